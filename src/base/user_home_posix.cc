/*
 * Reads /etc/passwd whole and looks up the process's real uid in it; an unreadable file gives
 * nullopt.
 */
#include <unistd.h>

#include "base/file_read.h"
#include "base/user_home.h"

namespace nimbo {

std::optional<std::string> HomeOfCurrentUser() {
  const Result<std::string> passwd = ReadWholeFile("/etc/passwd");
  if (!passwd.ok()) return std::nullopt;
  return HomeInPasswdFile(*passwd, ::getuid());
}

}  // namespace nimbo
