#include "machine/terminal/plain/plain_front_end.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "machine/terminal/window/cell_width.h"
#include "machine/terminal/window/line_editor.h"

namespace machine::terminal {
namespace {

std::string Prompt(std::string_view text, std::string_view caption, const ButtonSet& set) {
  std::string prompt(caption);
  if (!prompt.empty()) prompt += ": ";
  prompt += text;
  prompt += " [";
  for (size_t i = 0; i < set.buttons.size(); ++i) {
    if (i > 0) prompt += '/';
    prompt += set.buttons[i].label;
  }
  return prompt + "] ";
}

// More than any button's name, so that an answer cut to it matches none.
constexpr size_t kAnswerRoom = 255;

std::string_view LabelOf(int16_t id, const ButtonSet& set) {
  for (const Button& b : set.buttons)
    if (b.id == id) return b.label;
  return {};
}

}  // namespace

PlainFrontEnd::PlainFrontEnd(int inFd, int outFd, int errFd)
    : out_{outFd, std::nullopt}, err_{errFd, std::nullopt}, held_(outFd), in_(inFd) {
  if (isatty(outFd)) out_.filter.emplace();
  if (isatty(errFd)) {
    err_.filter.emplace();
    relayed_.emplace([this](std::string_view shown) { Send(err_, shown); },
                     [this](std::string_view outcome) { TellFailedStart(outcome); });
  }
  termios settings;
  inputEchoedByTerminal_ =
      isatty(inFd) && tcgetattr(inFd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

void PlainFrontEnd::Attach(ScreenModel& screen, EndWatch& ends) {
  screen_ = &screen;
  ends_ = &ends;
}

PlainFrontEnd::~PlainFrontEnd() {
  ends_ = nullptr;  // the window's watch may be gone before its front end
  Flush();
}

std::string_view PlainFrontEnd::Shown(Stream& stream, std::string_view bytes,
                                      std::string& scratch) {
  if (!stream.filter) return bytes;
  scratch = stream.filter->Filter(bytes);
  return scratch;
}

void PlainFrontEnd::Send(Stream& stream, std::string_view bytes) {
  while (!bytes.empty() && !stream.broken) {
    const ssize_t n = write(stream.fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd fd{stream.fd, POLLOUT, 0};
      poll(&fd, 1, -1);
      continue;
    }
    if (n <= 0) {
      // The reader is gone: for standard output that is the host terminal going away.
      stream.broken = true;
      if (&stream == &out_ && ends_ != nullptr) ends_->Request(EndRequest::Close);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PlainFrontEnd::Wrote(std::string_view bytes) {
  if (out_.broken) return;
  std::string scratch;
  std::string_view shown = Shown(out_, bytes, scratch);
  while (!shown.empty() && !out_.broken) {
    shown.remove_prefix(held_.Hold(shown));
    if (!shown.empty()) Flush();
  }
  // A terminal shows each line as it ends.
  if (out_.filter && bytes.find('\n') != std::string_view::npos) Flush();
}

bool PlainFrontEnd::Flush() {
  held_.Release([&](std::string_view bytes) { Send(out_, bytes); });
  if (relayed_) relayed_->Relay();
  return !out_.broken;
}

void PlainFrontEnd::Destroy() {
  Flush();
  // Programs started last may still be writing what they end with.
  constexpr auto kLastOutput = std::chrono::milliseconds(250);
  if (relayed_) relayed_->Drain(kLastOutput);
}

win32::ConsoleHost* PlainFrontEnd::Consoles() {
  if (relayed_) return &*relayed_;
  return &consoles_;
}

win32::ChildEnds* PlainFrontEnd::Children() const {
  return relayed_ ? relayed_->Children() : consoles_.Children();
}

void PlainFrontEnd::ToError(std::string_view bytes) {
  Flush();  // what was written before comes first, also where both go to one place
  if (err_.broken) return;
  std::string scratch;
  Send(err_, Shown(err_, bytes, scratch));
}

void PlainFrontEnd::Take(std::string_view bytes, size_t keep) {
  if (skippingRest_) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end);
    skippingRest_ = false;
  }
  pending_.append(bytes);
  // Only the line being read can have grown here: those before it have been taken.
  const size_t end = pending_.find('\n');
  const size_t length = end == std::string::npos ? pending_.size() : end;
  if (length <= keep) return;
  pending_.erase(keep, length - keep);
  skippingRest_ = end == std::string::npos;
}

PlainFrontEnd::Got PlainFrontEnd::NextLine(std::string& line, size_t room) {
  // Room for a CR before the line end and for the character the cut may fall in.
  const size_t keep = room + 4;
  while (true) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos || inputEnded_) {
      if (end == std::string::npos && pending_.empty()) return Got::EndOfInput;
      line = pending_.substr(0, end);
      pending_.erase(0, end == std::string::npos ? end : end + 1);
      skippingRest_ = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line.resize(CutAtCharacter(line, room));
      return Got::Line;
    }
    if (ends_->Pending() != EndRequest::None) return Got::Interrupted;
    win32::ChildEnds* children = Children();
    std::vector<pollfd> fds = {{in_, POLLIN, 0},
                               {ends_->WakeFd(), POLLIN, 0},
                               {children != nullptr ? children->ReadyFd() : -1, POLLIN, 0}};
    if (relayed_) relayed_->AddFds(fds);
    if (poll(fds.data(), fds.size(), -1) < 0) {  // a descriptor of -1 is not waited for
      if (errno != EINTR) inputEnded_ = true;
      continue;
    }
    if (fds[1].revents != 0) ends_->Drain();
    if (fds[2].revents != 0) children->ReapEnded();
    if (relayed_) relayed_->Relay();
    if (fds[0].revents == 0) continue;
    char buffer[4096];
    const ssize_t n = read(in_, buffer, sizeof buffer);
    if (n > 0) {
      Take(std::string_view(buffer, static_cast<size_t>(n)), keep);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      inputEnded_ = true;
    }
  }
}

std::optional<std::string> PlainFrontEnd::ReadLine(size_t maxBytes) {
  Flush();  // the prompt
  std::string line;
  if (NextLine(line, maxBytes) == Got::Interrupted) return std::nullopt;
  // What the program cannot read is not typed at all, so the echo shows what it gets.
  line = TypeableLine(screen_->TypingPage(), line, maxBytes);
  const std::string echo = line + "\r\n";
  if (!(inputEchoedByTerminal_ && out_.filter)) Wrote(echo);
  Flush();
  return line;
}

std::optional<int16_t> PlainFrontEnd::AskMessageBox(std::string_view text, std::string_view caption,
                                                    uint16_t style) {
  const ButtonSet set = ButtonsOf(style);
  if (set.buttons.size() == 1) {  // nothing to choose: shown and taken as read
    ShowScriptedAnswer(text, caption, style, set.buttons.front().id);
    return set.buttons.front().id;
  }
  while (true) {
    ToError(Prompt(text, caption, set));
    std::string line;
    switch (NextLine(line, kAnswerRoom)) {
      case Got::Interrupted:
        ToError("\n");
        return std::nullopt;
      case Got::EndOfInput:
        ToError(std::string(LabelOf(NoAnswer(set), set)) + "\n");
        return NoAnswer(set);
      case Got::Line:
        break;
    }
    if (!(inputEchoedByTerminal_ && err_.filter)) ToError(line + "\n");
    if (const std::optional<int16_t> answer = AnswerFromText(line, set)) return answer;
  }
}

void PlainFrontEnd::ShowScriptedAnswer(std::string_view text, std::string_view caption,
                                       uint16_t style, int16_t answer) {
  const ButtonSet set = ButtonsOf(style);
  ToError(Prompt(text, caption, set) + std::string(LabelOf(answer, set)) + "\n");
}

}  // namespace machine::terminal
