// The full-screen front end's state, shared by the files that implement it:
// curses_front_end.cpp (the screen, the one input loop and the FrontEnd operations) and
// curses_desktop.cpp (drawing the desktop). What keys and the mouse do is the Desktop's
// (desktop/desktop.h); the host terminal's bytes become its events in key_decoder.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "machine/signals/end_watch.h"
#include "machine/terminal/console/consoles.h"
#include "machine/terminal/console/event_loop.h"
#include "machine/terminal/curses/curses_front_end.h"
#include "machine/terminal/curses/curses_painter.h"
#include "machine/terminal/curses/host_terminal_guard.h"
#include "machine/terminal/curses/interrupt_key.h"
#include "machine/terminal/curses/key_decoder.h"
#include "machine/terminal/curses/resume_watch.h"
#include "machine/terminal/desktop/cover_map.h"
#include "machine/terminal/desktop/desktop.h"
#include "machine/terminal/window/line_history.h"
#include "machine/terminal/window/screen_model.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace machine::terminal {

using Clock = std::chrono::steady_clock;

struct CursesFrontEnd::Impl {
  static constexpr WindowId kProgram = Desktop::kProgram;

  Impl();
  ~Impl();

  ScreenModel* screen = nullptr;
  EndWatch* ends = nullptr;
  std::unique_ptr<HostTerminalGuard> guard;
  SCREEN* term = nullptr;
  Painter painter;
  terminal::Consoles consoles;
  EventLoop loop;
  Desktop desktop;
  KeyDecoder decoder{true};

  bool windowOpen = false;  // the program's own window
  bool programEnded = false;
  bool hostGone = false;
  bool modal = false;      // the program's message box is up
  bool allMotion = false;  // the host terminal reports motion with no button held (1003)
  uint32_t resizesSeen = 0;
  std::optional<ResumeWatch> resumeWatch;  // while the screen is up
  uint32_t resumesSeen = 0;
  std::deque<Key> typeAhead;
  LineHistory history;  // the prompts' lines, for recall
  Clock::time_point lastPump, lastPaint, lastInput;
  InterruptKey interruptKey{STDIN_FILENO};
  int readers = 0;

  // Held while the front end reads the keyboard: Ctrl+C is a key then, and a signal once the
  // machine runs again with the program's window in front.
  class Reading {
   public:
    explicit Reading(Impl& m);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    Impl& m_;
  };

  // --- the screen, reading input and waiting (curses_front_end.cpp)
  void StartScreen();
  void StopScreen();
  void CheckResize();
  // After a stop curses turns mouse reporting on in its own mode: the desktop's again.
  void CheckResume();
  // Draws when the last frame is older than kPaintInterval, and waits for any event, until the
  // next frame is due at most when it is not: a console that writes without pause costs a
  // frame per interval, not one per read.
  void PaceAndWait();
  // Waits for any event, `timeoutMs` at most (-1: without limit), and deals with what came.
  void RunEvents(int timeoutMs);
  // What the terminal has sent, into the decoder.
  void ReadTerminal();
  bool HostHungUp() const;
  bool EndPending() const;
  // The next input without waiting; false when there is none.
  bool NextInput(InputEvent& in);
  // The one input loop of every wait: hands each input to `take` until `done()` holds,
  // drawing and then sleeping until something happens whenever no input waits; with `wait`
  // false it returns once no input waits instead.
  void Serve(const std::function<bool()>& done, const std::function<void(const InputEvent&)>& take,
             bool wait);
  // Between writes: the consoles' news and the user's input, at most every kPumpInterval.
  void Pump();

  // --- drawing (curses_desktop.cpp)
  // What the last frame drew, so that a frame draws only what changed since: the whole screen
  // once what covers what has changed, else each window's frame when its look or view changed
  // and the rows of its buffer that changed, each clipped to the cells it shows in.
  struct Scene {
    std::vector<std::pair<WindowId, Rect>> frames;  // the windows shown, back to front
    Rect menu, editMenu, dialog;
    std::optional<Rect> selection;
    int columns = 0, rows = 0;
    friend bool operator==(const Scene&, const Scene&) = default;
  };
  struct Drawn {
    std::string caption;
    bool drawn = false, focused = false, finished = false, maximised = false;
    int lines = 0, columns = 0;
    View view;
  };
  Scene scene;
  bool sceneDrawn = false;  // false: the next frame draws everything
  CoverMap cover;
  std::vector<Drawn> drawn;  // by layer, as scene.frames
  Desktop::TaskBar barDrawn;
  std::string noticeDrawn;
  size_t barFocusDrawn = 0;
  uint64_t barVersion = 0, barEnds = 0;  // the desktop's, when the bar was last worked out
  std::string barCaption;                // the program's, then

  Scene SceneNow() const;
  CellRows* RowsOf(WindowId id);
  void Paint();
};

}  // namespace machine::terminal
