// Output that reaches people and programs safely: standard output that remembers why a write
// failed, and the device library's escaped texts.
#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

#include "device/PrintableText.h"

namespace corvan::patchtool {

// A buffered stream buffer on a file descriptor that keeps the errno of the first write that
// failed, so that a full disk or a closed pipe is reported in words at the end.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
  ~DescriptorBuffer() override { Drain(); }

  // 0 while every write went through.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  std::array<char, 8192> buffer_{};
};

// The safe texts are the device library's, shared with the editor.
using device::EscapedJson;
using device::Printable;
using device::ShowableCode;
using device::WithoutControls;

}  // namespace corvan::patchtool
