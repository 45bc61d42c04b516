#include "machine/terminal/curses/resume_watch.h"

namespace machine::terminal {
namespace {

volatile sig_atomic_t resumes = 0;
struct sigaction cursesAction {};

void AroundCurses(int signal, siginfo_t* info, void* context) {
  if (cursesAction.sa_flags & SA_SIGINFO) {
    cursesAction.sa_sigaction(signal, info, context);
  } else {
    cursesAction.sa_handler(signal);
  }
  resumes = resumes + 1;
}

}  // namespace

ResumeWatch::ResumeWatch() {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  const bool function = (current.sa_flags & SA_SIGINFO) != 0 ||
                        (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
  if (!function) return;
  cursesAction = current;
  struct sigaction around = current;
  around.sa_flags |= SA_SIGINFO;
  around.sa_sigaction = AroundCurses;
  installed_ = sigaction(SIGTSTP, &around, nullptr) == 0;
}

ResumeWatch::~ResumeWatch() {
  if (installed_) sigaction(SIGTSTP, &cursesAction, nullptr);
}

uint32_t ResumeWatch::Resumes() const {
  return static_cast<uint32_t>(resumes);
}

}  // namespace machine::terminal
