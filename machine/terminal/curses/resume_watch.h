// Returns from a stop request (SIGTSTP). Curses handles the request itself (gives the terminal
// back, stops, takes the screen again), but turns mouse reporting back on in its own mode
// (clicks only, 1000), so drags would stop reporting. The watch goes around curses' handler and
// counts its returns; the front end looks at the count after each wait and sets its own mode
// (1002) again. Made once curses is up; a stop request that was ignored stays ignored.
#pragma once

#include <signal.h>

#include <cstdint>

namespace machine::terminal {

class ResumeWatch {
 public:
  ResumeWatch();
  ~ResumeWatch();
  ResumeWatch(const ResumeWatch&) = delete;
  ResumeWatch& operator=(const ResumeWatch&) = delete;

  uint32_t Resumes() const;

 private:
  bool installed_ = false;
};

}  // namespace machine::terminal
