// Output that reaches people and programs safely: standard output that remembers why a write
// failed, texts with the characters a terminal would obey shown escaped, and JSON with every
// control character escaped.
#pragma once

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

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

// text with the bytes a terminal takes as commands (the C0 controls, DEL and the C1 controls
// U+0080 to U+009F) and the backslash written as \xHH and \\; everything else as it is.
std::string Printable(std::string_view text);
// As Printable, the backslash left as it is: for a message whose parts were made printable.
std::string WithoutControls(std::string_view text);

// A JSON text as nlohmann::json dumps it, with DEL and the C1 controls, which it leaves as they
// are, escaped as \u007f and \u0080 to \u009f too. Only valid inside strings, where they occur.
std::string EscapedJson(std::string dumped);

// True for a character code the window's name edit can show (no control character).
constexpr bool ShowableCode(int code) { return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF); }

}  // namespace corvan::patchtool
