// The relay trace: one line for every call that CALLPROC32W makes, with the function, each
// argument as pushed and as translated (strings shown) and the result.
//
// Lines are held in a buffer and go to the trace's file when it is full, when asked (Flush) and
// when the trace goes, so a traced call costs no write of its own. A fatal signal, and the end
// deadline that ends a busy machine, write out the lines held before the process goes, so the
// trace still ends with the last call made. A write that fails is told once on standard error;
// the trace stops there and the program goes on. A stream with no descriptor (a live view inside
// the process) gets each line as it is made instead.
#pragma once

#include <csignal>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/signals/fatal_signals.h"
#include "machine/win32/export_table.h"
#include "platform/memory.h"

namespace machine::kernel16 {

struct RelayCall {
  std::string_view module;
  const win32::Export* function;
  const uint32_t* pushed;      // argument 1 first
  const uint32_t* translated;  // argument 1 first
  uint32_t count;
  uint32_t convertMask;  // bit k marks argument count - k
  uint32_t result;
};

// "0x0012ABCD": a 32-bit value as the trace and CALLPROC32W's faults show it.
std::string Hex32(uint32_t value);

// Strings longer than this are cut and shown with "..." behind them.
inline constexpr uint32_t kRelayStringMax = 64;

class RelayTrace {
 public:
  static constexpr size_t kRoom = 64 * 1024;

  // Lines for `out`, which nothing else writes to; arms the fatal signals' handler. The trace
  // made last is the armed one; each puts back the handlers and the trace it found.
  explicit RelayTrace(std::FILE* out);
  // Writes out what is held, then puts the handlers back.
  ~RelayTrace();
  RelayTrace(const RelayTrace&) = delete;
  RelayTrace& operator=(const RelayTrace&) = delete;

  void Write(const platform::Memory& memory, const RelayCall& call);
  // Hands the lines held to the file and flushes it.
  void Flush();
  // Writes the armed trace's lines held, for a handler that ends the process at once.
  // Async-signal-safe.
  static void WriteArmedNow();

 private:
  static void OnFatalSignal(int sig);
  void Send(std::string_view bytes);

  std::FILE* out_;
  int fd_;               // out_'s descriptor, for the signal handler; -1 when it has none
  bool failed_ = false;  // a write failed and was told: nothing more is written
  RelayTrace* previous_;
  struct sigaction previousActions_[_NSIG];  // by signal number
  std::string line_;                         // the line being made
  std::string scratch_;                      // a string argument read from memory
  char data_[kRoom];
  std::atomic<uint32_t> size_{0};  // what the handler may write: data_ is filled before
};

}  // namespace machine::kernel16
