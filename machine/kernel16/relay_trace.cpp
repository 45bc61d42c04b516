#include "machine/kernel16/relay_trace.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace machine::kernel16 {
namespace {

std::atomic<RelayTrace*> gArmed{nullptr};

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex32(std::string& line, uint32_t value) {
  char text[10] = {'0', 'x'};
  for (int k = 0; k < 8; ++k) text[2 + k] = kHexDigits[value >> (28 - 4 * k) & 0xF];
  line.append(text, sizeof text);
}

// The string at a linear address, quoted, with bytes that could act on a terminal escaped.
void AppendString(std::string& line, std::string& text, const platform::Memory& memory,
                  uint32_t address) {
  text.clear();
  const bool whole = memory.ReadLinearString(address, text, kRelayStringMax);
  if (!whole && text.size() <= kRelayStringMax) {
    line += " <unreadable>";
    return;
  }
  if (!whole) text.resize(kRelayStringMax);
  line += " \"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      const char escaped[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      line.append(escaped, sizeof escaped);
    } else {
      line += c;
    }
  }
  line += whole ? "\"" : "\"...";
}

void AppendLine(std::string& line, std::string& scratch, const platform::Memory& memory,
                const RelayCall& call) {
  line += "relay: ";
  line += call.module;
  line += '!';
  line += call.function->name;
  line += '(';
  for (uint32_t i = 0; i < call.count; ++i) {
    if (i != 0) line += ", ";
    AppendHex32(line, call.pushed[i]);
    if ((call.convertMask >> (call.count - 1 - i) & 1) != 0) {
      line += " -> ";
      AppendHex32(line, call.translated[i]);
    }
    if (i < call.function->kinds.size() && call.function->kinds[i] == 's' &&
        call.translated[i] != 0) {
      AppendString(line, scratch, memory, call.translated[i]);
    }
  }
  line += ") = ";
  AppendHex32(line, call.result);
  line += '\n';
}

}  // namespace

std::string Hex32(uint32_t value) {
  std::string text;
  AppendHex32(text, value);
  return text;
}

// Async-signal-safe: write(2) and sigaction(2) alone.
void RelayTrace::OnFatalSignal(int sig) {
  RelayTrace* trace = gArmed.load(std::memory_order_acquire);
  if (trace == nullptr) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  WriteArmedNow();
  // Then as the process would have gone without this trace, the one before it included.
  gArmed.store(trace->previous_, std::memory_order_release);
  sigaction(sig, &trace->previousActions_[sig], nullptr);
  raise(sig);
}

void RelayTrace::WriteArmedNow() {
  RelayTrace* trace = gArmed.load(std::memory_order_acquire);
  if (trace == nullptr || trace->failed_ || trace->fd_ < 0) return;
  terminal::WriteAllSignalSafe(trace->fd_, trace->data_,
                               trace->size_.load(std::memory_order_acquire));
  trace->size_.store(0, std::memory_order_release);
}

RelayTrace::RelayTrace(std::FILE* out)
    : out_(out), fd_(fileno(out)), previous_(gArmed.exchange(this)) {
  terminal::CatchFatalSignals(OnFatalSignal, previousActions_);
}

RelayTrace::~RelayTrace() {
  Flush();
  terminal::PutBackFatalSignals(previousActions_);
  gArmed.store(previous_, std::memory_order_release);
}

void RelayTrace::Write(const platform::Memory& memory, const RelayCall& call) {
  if (failed_) return;
  line_.clear();
  AppendLine(line_, scratch_, memory, call);
  if (fd_ < 0) {  // a view in the process itself, not a file: each line as it comes
    Send(line_);
    return;
  }
  uint32_t size = size_.load(std::memory_order_relaxed);
  if (line_.size() > kRoom - size) {
    Flush();
    size = 0;
    if (line_.size() > kRoom) {  // never held: straight to the file
      Send(line_);
      return;
    }
  }
  std::memcpy(data_ + size, line_.data(), line_.size());
  size_.store(size + static_cast<uint32_t>(line_.size()), std::memory_order_release);
}

void RelayTrace::Flush() {
  if (size_.load(std::memory_order_relaxed) == 0 || failed_) return;
  // The fatal signals wait meanwhile, so their handler never writes the same lines again.
  static const sigset_t fatal = [] {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : terminal::FatalSignals()) sigaddset(&set, sig);
    sigaddset(&set, terminal::DeadlineSignal());
    return set;
  }();
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &fatal, &saved);
  Send(std::string_view(data_, size_.load(std::memory_order_relaxed)));
  size_.store(0, std::memory_order_release);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void RelayTrace::Send(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size() && std::fflush(out_) == 0) {
    return;
  }
  failed_ = true;
  std::fprintf(stderr, "reda: the relay trace cannot be written (%s); it stops here\n",
               std::strerror(errno));
}

}  // namespace machine::kernel16
