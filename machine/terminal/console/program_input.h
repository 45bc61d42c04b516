// What goes to a started program through its pty: the keys typed and the terminal's answers to
// its queries, in the order they came. A program that never reads would let them pile up, so
// beyond kLimit bytes the oldest pieces not yet begun are dropped; a program that cannot take
// all of them at once cannot want them all. Each piece is written where it lies, none moved.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace machine::terminal {

class ProgramInput {
 public:
  static constexpr size_t kLimit = size_t{64} * 1024;

  void Push(std::string_view bytes);
  bool Empty() const { return pieces_.empty(); }
  size_t Size() const { return size_; }
  void Clear();
  enum class Sent { All, Later, Failed };
  // Writes to `fd` (non-blocking) what it takes now: Later when it would block.
  Sent WriteTo(int fd);

 private:
  std::deque<std::string> pieces_;
  size_t written_ = 0;  // of the front piece
  size_t size_ = 0;     // bytes still to go
};

}  // namespace machine::terminal
