#include "machine/terminal/console/program_input.h"

#include <sys/uio.h>

#include <cerrno>

namespace machine::terminal {
namespace {

constexpr size_t kPiecesPerWrite = 64;

}  // namespace

void ProgramInput::Push(std::string_view bytes) {
  if (bytes.empty()) return;
  pieces_.emplace_back(bytes);
  size_ += bytes.size();
  // The front piece may have gone in part already; what follows it goes first.
  const size_t keep = written_ > 0 ? 1 : 0;
  while (size_ > kLimit && pieces_.size() > keep + 1) {
    const auto oldest = pieces_.begin() + static_cast<std::ptrdiff_t>(keep);
    size_ -= oldest->size();
    pieces_.erase(oldest);
  }
}

void ProgramInput::Clear() {
  pieces_.clear();
  written_ = size_ = 0;
}

ProgramInput::Sent ProgramInput::WriteTo(int fd) {
  while (!pieces_.empty()) {
    iovec parts[kPiecesPerWrite];
    int count = 0;
    for (const std::string& piece : pieces_) {
      const size_t skip = count == 0 ? written_ : 0;
      parts[count++] = iovec{const_cast<char*>(piece.data()) + skip, piece.size() - skip};
      if (count == static_cast<int>(kPiecesPerWrite)) break;
    }
    ssize_t n = writev(fd, parts, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN ? Sent::Later : Sent::Failed;
    size_ -= static_cast<size_t>(n);
    while (n > 0) {
      const size_t left = pieces_.front().size() - written_;
      if (static_cast<size_t>(n) < left) {
        written_ += static_cast<size_t>(n);
        break;
      }
      n -= static_cast<ssize_t>(left);
      pieces_.pop_front();
      written_ = 0;
    }
  }
  return Sent::All;
}

}  // namespace machine::terminal
