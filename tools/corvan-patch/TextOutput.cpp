#include "tools/corvan-patch/TextOutput.h"

#include <unistd.h>

#include <cerrno>

namespace corvan::patchtool {

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

bool DescriptorBuffer::Drain() {
  const char* from = pbase();
  const char* const end = pptr();
  while (from < end && error_ == 0) {
    const ssize_t n = ::write(fd_, from, static_cast<std::size_t>(end - from));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else {
      from += n;
    }
  }
  // What could not be written is dropped: the failure is what will be reported.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

}  // namespace corvan::patchtool
