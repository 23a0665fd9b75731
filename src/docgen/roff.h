#pragma once

#include <string>
#include <string_view>

namespace nimbo::docgen {

// Text for the text lines of a roff page, shown as written: backslashes become "\e", a line
// that would start with a control character ("." or "'") starts with "\&", a character outside
// ASCII becomes "\[uXXXX]" (an invalid UTF-8 byte "?") and any other
// control character but the tab is dropped. Line breaks stay; hyphens stay hyphens.
std::string RoffText(std::string_view text);

// Like RoffText, with every "-" a minus sign ("\-"): for the command names, option names and
// example command lines that readers type or copy.
std::string RoffCode(std::string_view text);

}  // namespace nimbo::docgen
