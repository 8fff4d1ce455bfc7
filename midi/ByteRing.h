// A lock-free byte ring for one writer thread and one reader thread: the editor's thread queues
// whole MIDI blocks, the JACK process thread takes them out period by period.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvan {

class ByteRing {
 public:
  // capacity is rounded up to a power of two.
  explicit ByteRing(std::size_t capacity) : bytes_(RoundUp(capacity)), mask_(bytes_.size() - 1) {}

  std::size_t Capacity() const { return bytes_.size(); }

  // Writer side.
  std::size_t Free() const {
    return bytes_.size() - (head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire));
  }

  // Writes both pieces as one unit: the reader sees all of it or none. False when it does not fit.
  bool Write(const void* first, std::size_t firstSize, const void* second, std::size_t secondSize) {
    if (Free() < firstSize + secondSize) return false;
    std::size_t head = head_.load(std::memory_order_relaxed);
    CopyIn(head, first, firstSize);
    CopyIn(head + firstSize, second, secondSize);
    head_.store(head + firstSize + secondSize, std::memory_order_release);
    return true;
  }

  // Reader side. Positions are running totals of bytes: the reader may look at what lies between
  // its read position and the write position in any order, and gives bytes back to the writer
  // only when it moves its read position on.
  std::size_t Readable() const { return WritePosition() - ReadPosition(); }
  std::size_t ReadPosition() const { return tail_.load(std::memory_order_relaxed); }
  std::size_t WritePosition() const { return head_.load(std::memory_order_acquire); }

  // Copies size bytes from position on, without taking them.
  void PeekAt(std::size_t position, void* out, std::size_t size) const {
    const std::size_t at = position & mask_;
    const std::size_t firstPart = std::min(size, bytes_.size() - at);
    std::memcpy(out, bytes_.data() + at, firstPart);
    std::memcpy(static_cast<std::uint8_t*>(out) + firstPart, bytes_.data(), size - firstPart);
  }
  // Copies size bytes from offset bytes past the read position, without taking them.
  void Peek(std::size_t offset, void* out, std::size_t size) const { PeekAt(ReadPosition() + offset, out, size); }

  // Gives everything before position (at most the write position) back to the writer.
  void ReleaseTo(std::size_t position) { tail_.store(position, std::memory_order_release); }
  void Consume(std::size_t size) { ReleaseTo(ReadPosition() + size); }

 private:
  static std::size_t RoundUp(std::size_t n) {
    std::size_t size = 64;
    while (size < n) size *= 2;
    return size;
  }

  void CopyIn(std::size_t position, const void* data, std::size_t size) {
    if (size == 0) return;
    const std::size_t at = position & mask_;
    const std::size_t firstPart = std::min(size, bytes_.size() - at);
    std::memcpy(bytes_.data() + at, data, firstPart);
    std::memcpy(bytes_.data(), static_cast<const std::uint8_t*>(data) + firstPart, size - firstPart);
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t mask_;
  // Running totals of bytes written and read; their difference is what is queued.
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace corvan
