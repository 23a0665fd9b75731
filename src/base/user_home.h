#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbo {

// The home directory of the user the process runs as, from the password database's file
// (/etc/passwd); nullopt when it names none, and on systems without one (Windows). The file is
// read directly: in this static program the C library's lookup would load the machine's NSS
// modules, which work only with the C library they were built with.
std::optional<std::string> HomeOfCurrentUser();

// The home directory field of the line for `uid` in the text of a passwd(5) file; nullopt when
// there is no such line or its field is empty.
std::optional<std::string> HomeInPasswdFile(std::string_view passwd, unsigned long uid);

}  // namespace nimbo
