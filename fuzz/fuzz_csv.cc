// Reads a CSV record; a failure must say why, and a record read must write back to text that
// reads as the same fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/csv_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto fields = nimbo::text::ReadCsvLine(input);
  if (!fields.ok()) {
    if (fields.error().text().empty()) __builtin_trap();
    return 0;
  }
  // One empty field writes as an empty line, which holds no record; a carriage return inside a
  // quoted field reads back as a plain line break, as RFC 4180 readers do.
  if (fields->size() == 1 && fields->front().empty()) return 0;
  for (const std::string& field : *fields) {
    if (field.find('\r') != std::string::npos) return 0;
  }
  const auto again = nimbo::text::ReadCsvLine(nimbo::text::WriteCsvLine(*fields));
  if (!again.ok() || *again != *fields) __builtin_trap();
  return 0;
}
