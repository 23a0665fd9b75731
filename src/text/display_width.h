#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbo::text {

// The columns a terminal gives a character: 0 for combining marks and invisible format
// characters, 2 for East Asian wide and full-width characters (ideographs, kana, Hangul
// syllables, emoji), 1 for the rest. Where terminals disagree the count errs towards more, so
// that text measured to fit a line never wraps (a variation selector counts one column, since it
// may turn a symbol into a wide emoji; characters of ambiguous width count one, as terminals
// outside East Asian locales show them).
int RuneColumns(char32_t r);

// The columns of `text` on a terminal; each byte of bad UTF-8 counts one (a replacement
// character).
std::size_t DisplayColumns(std::string_view text);

// `text` as it fits in `columns` columns: unchanged when it does, otherwise cut after a whole
// character and ending in "…" (one column), so that the cut shows. Empty when `columns` is 0.
std::string CutToColumns(std::string_view text, std::size_t columns);

}  // namespace nimbo::text
