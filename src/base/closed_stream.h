#pragma once

#include <streambuf>

namespace nimbo {

// The buffer of a standard stream that was closed when the process started: every write fails
// as a write to a closed descriptor does (errno EBADF), so that output meant for it counts as
// not written, while the descriptor number itself stays held on the null device.
class ClosedStreamBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;
};

}  // namespace nimbo
