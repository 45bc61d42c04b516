/*
 * Keeps a table of windows, each a pair of a 16-bit and a 32-bit handle, and searches it linearly
 * by either one. The capture is stored apart as a 16-bit handle, 0 for none, so creating and
 * destroying windows must keep it in step with the table. Message boxes and formatting take far
 * pointers and go through the task's memory.
 */
#include "machine/kernel16/user.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "machine/kernel16/wvsprintf.h"
#include "platform/fault.h"

namespace machine::kernel16 {
namespace {

// 16-bit handles step by 4 from here; a 32-bit handle carries a serial in its high word.
constexpr platform::HWND16 kFirstWindow16 = 0x2004;
// Handles run from 0x2004 to 0xFFFC in steps of 4: (0x10000 - 0x2004) / 4 = 14335 of them.
constexpr uint32_t kMaxWindows = (0x10000 - kFirstWindow16) / 4;

}  // namespace

const User::Window* User::Find(platform::HWND16 window) const {
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const Window& w) { return w.handle16 == window; });
  return it == windows_.end() ? nullptr : &*it;
}

// A handle that is no window gives 0 and leaves the capture as it was; 0 is also the answer when
// nothing held it before.
platform::HWND16 User::SetCapture(platform::HWND16 window) {
  if (!IsWindow(window)) return 0;
  const platform::HWND16 previous = capture_;
  capture_ = window;
  return previous;
}

int16_t User::MessageBox(platform::HWND16, platform::FarPtr text, platform::FarPtr caption,
                         uint16_t style) {
  const std::string message = text.IsNil() ? std::string() : memory_.ReadString(text);
  const std::string title = caption.IsNil() ? std::string("Error") : memory_.ReadString(caption);
  if (dialogs_ != nullptr) return dialogs_->AskMessageBox(message, title, style);
  std::fprintf(stderr, "reda: message box \"%s\": %s -- nothing can answer it; answering No\n",
               title.c_str(), message.c_str());
  return platform::IDNO;
}

int16_t User::wvsprintf(platform::FarPtr dest, platform::FarPtr format, platform::FarPtr args) {
  return Wvsprintf(memory_, dest, format, args);
}

platform::HWND16 User::CreateWindow() {
  platform::HWND16 handle = kFirstWindow16;
  while (Find(handle) != nullptr) handle = static_cast<platform::HWND16>(handle + 4);
  if (windows_.size() >= kMaxWindows || created_ >= 0xFFFF) {
    platform::RaiseFault("USER: no room for another window");
  }
  ++created_;
  // The serial makes a reused 16-bit handle distinct: create, destroy and create again gives
  // 0x00012004, then 0x00022004.
  windows_.push_back(Window{handle, created_ << 16 | handle});
  return handle;
}

void User::DestroyWindow(platform::HWND16 window) {
  std::erase_if(windows_, [&](const Window& w) { return w.handle16 == window; });
  // The 16-bit handle may be given out again, and a new window must not inherit the capture.
  if (capture_ == window) capture_ = 0;
}

uint32_t User::Window32Of(platform::HWND16 window) const {
  const Window* w = Find(window);
  return w == nullptr ? 0 : w->handle32;
}

platform::HWND16 User::Window16Of(uint32_t window32) const {
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const Window& w) { return w.handle32 == window32; });
  return it == windows_.end() ? 0 : it->handle16;
}

}  // namespace machine::kernel16
