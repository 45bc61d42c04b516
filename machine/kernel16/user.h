// The 16-bit USER: windows with a 16-bit handle and a different 32-bit one, the mouse capture
// (which user32's GetCapture reads too), the message box and wvsprintf.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/kernel16/dialog_host.h"
#include "platform/memory.h"
#include "platform/user16.h"

namespace machine::kernel16 {

class User final : public platform::User16 {
 public:
  User(platform::Memory& memory, DialogHost* dialogs) : memory_(memory), dialogs_(dialogs) {}

  bool IsWindow(platform::HWND16 window) override { return Find(window) != nullptr; }
  platform::HWND16 SetCapture(platform::HWND16 window) override;
  void ReleaseCapture() override { capture_ = 0; }
  // Asks the dialog host; with none, answers IDNO and says so on standard error.
  int16_t MessageBox(platform::HWND16 owner, platform::FarPtr text, platform::FarPtr caption,
                     uint16_t style) override;
  int16_t wvsprintf(platform::FarPtr dest, platform::FarPtr format, platform::FarPtr args) override;

  // --- for the terminal, user32 and tests ---------------------------------------------------
  platform::HWND16 CreateWindow();
  void DestroyWindow(platform::HWND16 window);
  // The window's 32-bit handle (high word never 0); 0 when it is no window.
  uint32_t Window32Of(platform::HWND16 window) const;
  // The 16-bit handle of a 32-bit window handle; 0 when it is none.
  platform::HWND16 Window16Of(uint32_t window32) const;
  platform::HWND16 Capture() const { return capture_; }
  // What user32's GetCapture gives: the capture window's 32-bit handle, or 0.
  uint32_t Capture32() const { return Window32Of(capture_); }
  void SetDialogHost(DialogHost* dialogs) { dialogs_ = dialogs; }

 private:
  struct Window {
    platform::HWND16 handle16;
    uint32_t handle32;
  };
  const Window* Find(platform::HWND16 window) const;

  platform::Memory& memory_;
  DialogHost* dialogs_;
  std::vector<Window> windows_;
  uint32_t created_ = 0;
  platform::HWND16 capture_ = 0;
};

}  // namespace machine::kernel16
