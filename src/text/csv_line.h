#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nimbo::text {

// Reads the first record of RFC 4180 CSV text: comma-separated fields, a field in double
// quotes may hold commas, line breaks and doubled quotes, blanks are kept, empty lines before
// the record are skipped and anything after it is ignored. An empty input gives no fields.
// Fails with an error such as
// `parse error on line 1, column 2: bare " in non-quoted-field`, or "EOF" when the text holds
// only line breaks.
Result<std::vector<std::string>> ReadCsvLine(std::string_view s);

// The fields as one CSV record without a line break; a field is quoted when it holds a comma,
// quote or line break, starts with white space, or is `\.`.
std::string WriteCsvLine(const std::vector<std::string>& fields);

}  // namespace nimbo::text
