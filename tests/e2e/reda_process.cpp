#include "tests/e2e/reda_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

// Appends what is ready on `fd`; closes it at its end.
void Drain(int& fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      CloseFd(fd);
      return;
    } else if (errno == EAGAIN) {
      return;
    }
  }
}

}  // namespace

std::string RedaBinary() {
  return REDA_BINARY;
}

RedaProcess::RedaProcess(const Launch& launch) {
  // A child that ends before reading all its input must not take the test down with it.
  std::signal(SIGPIPE, SIG_IGN);

  int in[2], out[2], err[2];
  Check(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0,
        "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv{RedaBinary()};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, &attr, Pointers(argv).data(),
                                  Pointers(launch.env).data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  for (int fd : {in_, out_, err_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  errno = spawned;
  Check(spawned == 0, "posix_spawn");
}

RedaProcess::~RedaProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseFd(in_);
  CloseFd(out_);
  CloseFd(err_);
}

void RedaProcess::Write(std::string_view text) {
  while (!text.empty() && in_ >= 0) {
    const ssize_t n = write(in_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (errno == EAGAIN) {
      Pump(std::chrono::milliseconds(50));  // the child reads once it has written its output
    } else if (errno != EINTR) {
      CloseFd(in_);  // the child is gone; what it did not read is lost, as for a user
    }
  }
}

void RedaProcess::CloseInput() {
  CloseFd(in_);
}

bool RedaProcess::Pump(std::chrono::milliseconds timeout) {
  pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {out_, err_})
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  if (count == 0) return false;
  if (poll(fds, count, static_cast<int>(timeout.count())) > 0) {
    Drain(out_, outcome_.out);
    if (err_ >= 0) Drain(err_, outcome_.err);
  }
  return out_ >= 0 || err_ >= 0;
}

bool RedaProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (outcome_.out.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !Pump(left)) return outcome_.out.find(text) != std::string::npos;
  }
  return true;
}

void RedaProcess::Signal(int signal) {
  kill(pid_, signal);
}

Outcome RedaProcess::Finish(Input input, std::chrono::milliseconds timeout) {
  if (input == Input::Close) CloseInput();
  const auto deadline = Clock::now() + timeout;
  bool open = true;
  while (open && Clock::now() < deadline) open = Pump(std::chrono::milliseconds(100));
  if (open) {
    ADD_FAILURE() << "reda still running after " << timeout.count() << " ms; killed";
    kill(pid_, SIGKILL);
  }
  CloseInput();
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) outcome_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome_.signal = WTERMSIG(status);
  return outcome_;
}

Outcome RunReda(const Launch& launch, std::string_view input) {
  RedaProcess process(launch);
  process.Write(input);
  return process.Finish();
}

}  // namespace e2e
