/*
 * Reads and writes one CSV record. ReadCsvLine pulls lines from a LineReader, which folds "\r\n"
 * to "\n" and counts lines. It skips blank lines, then walks the record field by field, tracking
 * the line and a 1-based byte column so that errors point at the offending quote. A quoted field
 * may pull further lines until its closing quote. WriteCsvLine runs each field through CsvField,
 * which adds quotes and doubles inner quotes only where needed, and joins the results with commas.
 */
#include "text/csv_line.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "text/unicode_class.h"
#include "text/utf8.h"

namespace nimbo::text {
namespace {

// Hands out the input line by line with "\r\n" read as "\n", counting lines as it goes.
class LineReader {
 public:
  explicit LineReader(std::string_view s) : rest_(s) {}

  // The next line including its "\n"; empty at the end of the input.
  std::string Next() {
    // Once the input is used up, every call returns an empty string. A line returned earlier is
    // empty only when it is a final lone "\r".
    if (rest_.empty()) return {};
    const std::size_t nl = rest_.find('\n');
    // The length includes the "\n", so callers can tell a finished line from the input's
    // unterminated last one.
    const std::size_t len = nl == std::string_view::npos ? rest_.size() : nl + 1;
    std::string line(rest_.substr(0, len));
    rest_.remove_prefix(len);
    ++line_number_;
    if (nl == std::string_view::npos) {
      if (line.ends_with('\r')) line.pop_back();  // a final "\r" is dropped
    } else if (line.ends_with("\r\n")) {
      // Drops the "\r" of "\r\n" and keeps the "\n". A "\r" anywhere else stays, so "a\rb" reads
      // as one field.
      line.erase(line.size() - 2, 1);
    }
    return line;
  }

  int line_number() const { return line_number_; }

 private:
  std::string_view rest_;
  int line_number_ = 0;
};

// Gives 1 when the line ends in its "\n", else 0. It strips that break from a line's last unquoted
// field, and it tests whether only a break follows a closing quote.
std::size_t NewlineLength(std::string_view line) { return line.ends_with('\n') ? 1 : 0; }

}  // namespace

Result<std::vector<std::string>> ReadCsvLine(std::string_view s) {
  std::vector<std::string> fields;
  if (s.empty()) return fields;

  LineReader reader(s);
  std::string owned;
  // Lines holding only a break, "\n" or "\r\n", are skipped before the record. Input made only of
  // such lines runs out and fails with EOF.
  do {
    owned = reader.Next();
  } while (!owned.empty() && owned == "\n");
  if (owned.empty()) return Error::New("EOF");
  const int record_line = reader.line_number();
  int line_number = record_line;
  int col = 1;
  auto fail = [&](int line, int column, const char* what) {
    return line == record_line
               ? Error::Format("parse error on line {}, column {}: {}", line, column, what)
               : Error::Format("record on line {}; parse error on line {}, column {}: {}",
                               record_line, line, column, what);
  };
  constexpr const char* kBareQuote = "bare \" in non-quoted-field";
  constexpr const char* kQuote = "extraneous or missing \" in quoted-field";

  std::string_view line = owned;
  while (true) {
    // An unquoted field ends at the next comma or, when no comma is left, at the line's end
    // without its break.
    if (!line.starts_with('"')) {
      const std::size_t comma = line.find(',');
      std::string_view field = line;
      if (comma != std::string_view::npos) {
        field = field.substr(0, comma);
      } else {
        field.remove_suffix(NewlineLength(field));
      }
      if (const std::size_t q = field.find('"'); q != std::string_view::npos) {
        // Any quote inside an unquoted field fails at that quote's column. For a,b" the second
        // field starts at column 3, so the quote at offset 1 is column 4.
        return fail(line_number, col + static_cast<int>(q), kBareQuote);
      }
      fields.emplace_back(field);
      // The last field of the line ends the record, and later lines are never read.
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
      col += static_cast<int>(comma) + 1;
      continue;
    }

    // Quoted field; it may continue over further lines.
    std::string field;
    // Skips the opening quote, so col now points at the field's first character.
    line.remove_prefix(1);
    col += 1;
    bool more_input = true;
    while (true) {
      const std::size_t q = line.find('"');
      if (q != std::string_view::npos) {
        field.append(line.substr(0, q));
        line.remove_prefix(q + 1);
        col += static_cast<int>(q) + 1;
        // After a quote there are four cases. A second quote is an escaped quote. A comma ends the
        // field, with more to come. A lone break or the end of input ends the record. Anything
        // else fails at the closing quote's column, so "a"b fails at column 3.
        if (line.starts_with('"')) {
          field.push_back('"');
          line.remove_prefix(1);
          col += 1;
        } else if (line.starts_with(',')) {
          line.remove_prefix(1);
          col += 1;
          fields.push_back(std::move(field));
          break;
        } else if (NewlineLength(line) == line.size()) {
          fields.push_back(std::move(field));
          return fields;
        } else {
          return fail(line_number, col - 1, kQuote);
        }
      } else if (!line.empty()) {
        // With no quote on this line, the whole line, break included, belongs to the field and the
        // next line is read. The line count and column move on only when such a line exists, so
        // running out reports the end of the last line read.
        field.append(line);
        col += static_cast<int>(line.size());
        owned = reader.Next();
        line = owned;
        if (!line.empty()) {
          ++line_number;
          col = 1;
        }
      } else {
        // Input ran out inside the quotes. For example, """ reads one escaped quote and then fails
        // at column 4.
        more_input = false;
        break;
      }
    }
    if (!more_input) return fail(line_number, col, kQuote);
  }
  return fields;
}

namespace {

// The field as CSV writes it: in double quotes, with its quotes doubled, when it holds a comma,
// quote or line break, starts with white space, or is `\.`; otherwise as it is.
std::string CsvField(const std::string& field) {
  // A field that is exactly \. is always quoted, while an empty field never is and writes as
  // nothing.
  bool quote = field == "\\.";
  if (!field.empty() && !quote) {
    quote = field.find_first_of(",\"\r\n") != std::string::npos;
    std::size_t width = 0;
    // Only the first character is tested for white space. It is decoded from UTF-8, so a leading
    // no-break space also causes quoting.
    quote = quote || IsSpace(DecodeRune(field, &width));
  }
  if (!quote) return field;
  std::string out = "\"";
  for (const char c : field) {
    // Each quote is written twice, which is the form ReadCsvLine reads back inside quotes.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string WriteCsvLine(const std::vector<std::string>& fields) {
  std::vector<std::string> written;
  written.reserve(fields.size());
  for (const std::string& field : fields) written.push_back(CsvField(field));
  // fmt::join puts commas only between fields, so an empty list gives an empty string.
  return fmt::format("{}", fmt::join(written, ","));
}

}  // namespace nimbo::text
