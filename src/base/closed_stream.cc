/*
 * Each output hook sets errno to EBADF and reports failure: end-of-file, zero bytes written, or
 * -1.
 */
#include "base/closed_stream.h"

#include <cerrno>

namespace nimbo {

ClosedStreamBuffer::int_type ClosedStreamBuffer::overflow(int_type) {
  errno = EBADF;
  return traits_type::eof();
}

std::streamsize ClosedStreamBuffer::xsputn(const char_type*, std::streamsize) {
  errno = EBADF;
  return 0;
}

int ClosedStreamBuffer::sync() {
  errno = EBADF;
  return -1;
}

}  // namespace nimbo
