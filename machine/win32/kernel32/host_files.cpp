#include "machine/win32/kernel32/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "machine/win32/errors.h"

namespace machine::win32 {
namespace {

hostfs::WinError LastErrno() {
  return hostfs::WinErrorFromErrno(errno);
}

// Closes fd on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

hostfs::Status CopyContents(int in, int out) {
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, chunk.data(), chunk.size());
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return {LastErrno()};
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, chunk.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return {LastErrno()};
      }
      done += w;
    }
  }
}

}  // namespace

uint32_t DeviceAttributes(const Profile& profile) {
  constexpr uint32_t FILE_ATTRIBUTE_DEVICE = 0x40;
  return profile.system == System::Nt4 ? platform::FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_DEVICE;
}

bool IsReadOnlyMode(mode_t mode) {
  return (hostfs::Win32Attributes("", mode) & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

hostfs::Result<hostfs::HostStat> StatOpenFile(int fd) {
  // The descriptor's /proc link leads to the open file itself, renamed, deleted or opened
  // O_PATH alike, so hostfs's own stat serves.
  return hostfs::StatHost(("/proc/self/fd/" + std::to_string(fd)).c_str());
}

hostfs::Status CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
  Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return {LastErrno()};
  struct stat st;
  if (::fstat(in.fd, &st) != 0) return {LastErrno()};
  const bool existed = ::access(to.c_str(), F_OK) == 0;
  if (existed && failIfExists) return {ERROR_FILE_EXISTS};
  Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                st.st_mode & 07777)};
  if (out.fd < 0) return {errno == EEXIST ? ERROR_FILE_EXISTS : LastErrno()};
  hostfs::Status status = CopyContents(in.fd, out.fd);
  if (status) {
    const timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
    if (::fchmod(out.fd, st.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0) {
      status = {LastErrno()};
    }
  }
  if (!status && !existed) ::unlink(to.c_str());
  return status;
}

}  // namespace machine::win32
