#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "machine/hostfs/case_fold.h"
#include "machine/win32/kernel32/host_files.h"
#include "machine/win32/kernel32/kernel32.h"
#include "machine/win32/kernel32/kernel_objects.h"
#include "machine/win32/kernel32/time_conversions.h"

namespace machine::win32 {
namespace {

constexpr uint32_t GENERIC_READ = 0x80000000;
constexpr uint32_t GENERIC_WRITE = 0x40000000;
constexpr uint32_t GENERIC_ALL = 0x10000000;
constexpr uint32_t FILE_READ_DATA = 0x0001;
constexpr uint32_t FILE_WRITE_DATA = 0x0002;
constexpr uint32_t FILE_APPEND_DATA = 0x0004;

constexpr uint32_t CREATE_NEW = 1;
constexpr uint32_t CREATE_ALWAYS = 2;  // 3 is OPEN_EXISTING
constexpr uint32_t OPEN_ALWAYS = 4;
constexpr uint32_t TRUNCATE_EXISTING = 5;

constexpr uint32_t FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr uint32_t FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;
constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr uint32_t INVALID_FILE_SIZE = 0xFFFFFFFF;

#pragma pack(push, 1)
struct OVERLAPPED {
  uint32_t Internal, InternalHigh, Offset, OffsetHigh, hEvent;
};
#pragma pack(pop)
static_assert(sizeof(OVERLAPPED) == 20);

// The file behind `handle`, or nullptr with ERROR_INVALID_HANDLE.
FileObject* FileOf(Env& env, uint32_t handle) {
  FileObject* file = env.handles.Get<FileObject>(handle);
  if (file == nullptr) env.lastError = ERROR_INVALID_HANDLE;
  return file;
}

std::optional<off_t> OverlappedOffset(Env& env, Ptr overlapped) {
  const std::optional<OVERLAPPED> o = env.Load<OVERLAPPED>(overlapped);
  if (!o) return std::nullopt;
  return static_cast<off_t>(static_cast<uint64_t>(o->OffsetHigh) << 32 | o->Offset);
}

// One transfer of ReadFile or WriteFile: at the file pointer, or, given an OVERLAPPED, at its
// offset, the pointer then moving behind the data as Windows moves it for a synchronous handle.
ssize_t Transfer(int fd, bool write, void* data, size_t count, std::optional<off_t> at) {
  ssize_t n;
  do {
    if (at) {
      n = write ? ::pwrite(fd, data, count, *at) : ::pread(fd, data, count, *at);
    } else {
      n = write ? ::write(fd, data, count) : ::read(fd, data, count);
    }
  } while (n < 0 && errno == EINTR);
  if (n >= 0 && at) ::lseek(fd, *at + n, SEEK_SET);
  return n;
}

uint32_t ReadOrWrite(Env& env, bool write, uint32_t handle, Ptr buffer, uint32_t count, Ptr done,
                     Ptr overlapped) {
  // The count is emptied before anything is looked at, so a failure leaves it 0.
  if (!done.IsNull() && env.memory.LinearOk(done.addr, 4)) env.Store(done, uint32_t{0});
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return 0;
  std::optional<off_t> at;
  if (!overlapped.IsNull()) {
    at = OverlappedOffset(env, overlapped);
    if (!at) return 0;
  }
  // The count may be left out only with an OVERLAPPED.
  if (!(done.IsNull() && at) && !env.Fits(done, 4)) return 0;
  if (!(write ? file->canWrite : file->canRead)) return env.Fail(ERROR_ACCESS_DENIED);
  if (count == 0) return done.IsNull() || env.Store(done, uint32_t{0}) ? 1 : 0;
  // A write from no buffer at all is the caller's buffer fault, not a memory fault.
  if (write && buffer.IsNull()) return env.Fail(ERROR_INVALID_USER_BUFFER);
  if (!env.Fits(buffer, count)) return 0;
  const auto data = std::make_unique_for_overwrite<uint8_t[]>(count);  // filled before it is read
  if (write) env.Read(buffer, data.get(), count);
  const ssize_t n = Transfer(file->fd, write, data.get(), count, at);
  if (n < 0) return FailErrno(env);
  if (!write) env.Write(buffer, data.get(), static_cast<uint32_t>(n));
  return done.IsNull() || env.Store(done, static_cast<uint32_t>(n)) ? 1 : 0;
}

std::optional<timespec> TimespecOf(Env& env, Ptr fileTime, bool& ok) {
  if (fileTime.IsNull()) return std::nullopt;
  const std::optional<platform::FILETIME> ft = env.Load<platform::FILETIME>(fileTime);
  if (!ft) {
    ok = false;
    return std::nullopt;
  }
  const uint64_t ticks = Ticks(*ft);
  // 0 leaves the time as it is, as does all bits set.
  if (ticks == 0 || ticks == UINT64_MAX) return std::nullopt;
  return hostfs::TimespecOf(*ft);
}

// NUL reads nothing and takes every write, as the host's null device does; the machine has no
// console, port or printer behind the other device names, so they are not there, as a port
// Windows lacks is ERROR_FILE_NOT_FOUND.
uint32_t OpenDevice(Env& env, std::string_view device, bool canRead, bool canWrite) {
  constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;
  if (!hostfs::EqualsFolded(device, "nul")) return env.Fail(ERROR_FILE_NOT_FOUND, kFailed);
  const int fd = ::open("/dev/null", O_CLOEXEC | O_RDWR);
  if (fd < 0) return FailErrno(env, kFailed);
  const uint32_t handle = env.handles.Add(std::make_unique<FileObject>(fd, canRead, canWrite));
  return env.Fail(handle != 0 ? ERROR_SUCCESS : ERROR_TOO_MANY_OPEN_FILES,
                  handle != 0 ? handle : kFailed);
}

}  // namespace

// CreateFileA (kernel32)
// Share modes hold among the machine's own opens (`ShareTable`), which also remove a file opened
// with FILE_FLAG_DELETE_ON_CLOSE at its last close. Other flags than that and
// FILE_FLAG_BACKUP_SEMANTICS (to open a folder) have no host form and are not looked at; of the
// attributes only read-only is given to a file made here.
uint32_t CreateFileA(Env& env, Str name, uint32_t access, uint32_t share, Ptr security,
                     uint32_t disposition, uint32_t flags, uint32_t) {
  constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;
  const std::optional<std::string> text = ReadPathArg(env, name);
  if (!text || !env.OptionalFits(security, kSecurityAttributesSize)) return kFailed;
  if (text->empty()) return env.Fail(ERROR_PATH_NOT_FOUND, kFailed);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    return env.Fail(ERROR_INVALID_PARAMETER, kFailed);
  }
  const bool canRead = access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool canWrite = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  if (const std::optional<std::string> device = hostfs::DosDeviceName(*text)) {
    return OpenDevice(env, *device, canRead, canWrite);
  }
  const bool mayCreate =
      disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  const hostfs::Result<hostfs::ResolvedPath> path = env.files.Resolve(
      *text, mayCreate ? hostfs::ResolveMode::ParentExisting : hostfs::ResolveMode::Existing);
  if (!path) return env.Fail(path.error(), kFailed);

  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // Delete on close asks for delete access, which a read-only file refuses.
  const bool deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;
  if (path->exists) {
    if (disposition == CREATE_NEW) {
      return env.Fail(path->isDirectory ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS, kFailed);
    }
    // A folder opens only with backup semantics, for reading or writing its own record (the
    // host opens it for reading either way), and is never emptied.
    if (path->isDirectory) {
      if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || truncates) {
        return env.Fail(ERROR_ACCESS_DENIED, kFailed);
      }
    } else {
      struct stat st;
      if (::stat(path->hostPath.c_str(), &st) != 0) return FailErrno(env, kFailed);
      if ((canWrite || truncates || deleteOnClose) && IsReadOnlyMode(st.st_mode)) {
        return env.Fail(ERROR_ACCESS_DENIED, kFailed);
      }
    }
  }
  if (disposition == TRUNCATE_EXISTING && !canWrite) {
    return env.Fail(ERROR_INVALID_PARAMETER, kFailed);
  }
  const uint32_t shareAccess = ShareAccessOf(access) | (deleteOnClose ? uint32_t{kShareDelete} : 0);
  const uint32_t sharing = share & (kShareRead | kShareWrite | kShareDelete);
  if (path->exists) {
    const uint32_t shared = env.shares.Check(path->hostPath, shareAccess, sharing);
    if (shared != ERROR_SUCCESS) return env.Fail(shared, kFailed);
  }

  // Without read or write access the handle only queries, as O_PATH does.
  const bool folder = path->exists && path->isDirectory;
  int oflags = O_CLOEXEC | (folder && (canRead || canWrite) ? O_RDONLY | O_DIRECTORY
                            : canRead && canWrite           ? O_RDWR
                            : canWrite                      ? O_WRONLY
                            : canRead                       ? O_RDONLY
                                                            : O_PATH);
  if (mayCreate && !folder) oflags |= O_CREAT;
  if (disposition == CREATE_NEW) oflags |= O_EXCL;
  if (truncates) oflags |= O_TRUNC;
  const mode_t mode = (flags & platform::FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  const auto OpenFailed = [&] {
    return errno == EEXIST ? env.Fail(ERROR_FILE_EXISTS, kFailed) : FailErrno(env, kFailed);
  };
  // O_PATH ignores O_CREAT, O_EXCL and O_TRUNC: a query-only handle to a file that must first
  // be made or emptied gets it made or emptied by a write-only open.
  if ((oflags & O_PATH) != 0 && ((mayCreate && !path->exists) || truncates)) {
    const int made = ::open(path->hostPath.c_str(), O_WRONLY | (oflags & ~O_PATH), mode);
    if (made < 0) return OpenFailed();
    ::close(made);
    oflags &= ~(O_CREAT | O_EXCL | O_TRUNC);
  }
  const int fd = ::open(path->hostPath.c_str(), oflags, mode);
  if (fd < 0) return OpenFailed();
  const uint32_t handle = env.handles.Add(std::make_unique<FileObject>(
      fd, canRead, canWrite,
      env.shares.Claim(fd, shareAccess, sharing, deleteOnClose, path->hostPath)));
  if (handle == 0) return env.Fail(ERROR_TOO_MANY_OPEN_FILES, kFailed);
  // Success sets the last error too: ERROR_ALREADY_EXISTS where an existing file was opened
  // by a disposition that could have made it, else 0.
  const bool couldMake = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  env.lastError = couldMake && path->exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  return handle;
}

// ReadFile (kernel32)
uint32_t ReadFile(Env& env, uint32_t file, Ptr buffer, uint32_t count, Ptr read, Ptr overlapped) {
  return ReadOrWrite(env, false, file, buffer, count, read, overlapped);
}

// WriteFile (kernel32)
uint32_t WriteFile(Env& env, uint32_t file, Ptr buffer, uint32_t count, Ptr written,
                   Ptr overlapped) {
  return ReadOrWrite(env, true, file, buffer, count, written, overlapped);
}

// SetFilePointer (kernel32)
uint32_t SetFilePointer(Env& env, uint32_t handle, uint32_t distance, Ptr distanceHigh,
                        uint32_t method) {
  constexpr uint32_t kFailed = INVALID_SET_FILE_POINTER;
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return kFailed;
  int64_t move = static_cast<int32_t>(distance);
  if (!distanceHigh.IsNull()) {
    const std::optional<uint32_t> high = env.Load<uint32_t>(distanceHigh);
    if (!high) return kFailed;
    move = static_cast<int64_t>(static_cast<uint64_t>(*high) << 32 | distance);
  }
  int64_t base;
  if (method == FILE_BEGIN) {
    base = 0;
  } else if (method == FILE_CURRENT) {
    base = ::lseek(file->fd, 0, SEEK_CUR);
  } else if (method == FILE_END) {
    base = ::lseek(file->fd, 0, SEEK_END);
  } else {
    return env.Fail(ERROR_INVALID_PARAMETER, kFailed);
  }
  if (base < 0) return FailErrno(env, kFailed);
  if (move > 0 ? base > INT64_MAX - move : base + move < 0) {
    return env.Fail(ERROR_NEGATIVE_SEEK, kFailed);
  }
  const int64_t target = base + move;
  // Without a high word the position must fit the low one.
  if (distanceHigh.IsNull() && target >= static_cast<int64_t>(kFailed)) {
    return env.Fail(ERROR_INVALID_PARAMETER, kFailed);
  }
  if (::lseek(file->fd, target, SEEK_SET) < 0) return FailErrno(env, kFailed);
  if (!distanceHigh.IsNull() &&
      !env.Store(distanceHigh, static_cast<uint32_t>(static_cast<uint64_t>(target) >> 32))) {
    return kFailed;
  }
  const uint32_t low = static_cast<uint32_t>(target);
  if (low == kFailed) env.lastError = ERROR_SUCCESS;  // a real position, not the failure value
  return low;
}

// FlushFileBuffers (kernel32)
uint32_t FlushFileBuffers(Env& env, uint32_t handle) {
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return 0;
  if (!file->canWrite) return env.Fail(ERROR_ACCESS_DENIED);
  return ::fsync(file->fd) == 0 ? 1 : FailErrno(env);
}

// GetFileSize (kernel32)
uint32_t GetFileSize(Env& env, uint32_t handle, Ptr sizeHigh) {
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return INVALID_FILE_SIZE;
  const hostfs::Result<hostfs::HostStat> st = StatOpenFile(file->fd);
  if (!st) return env.Fail(st.error(), INVALID_FILE_SIZE);
  if (!sizeHigh.IsNull() && !env.Store(sizeHigh, static_cast<uint32_t>(st->size >> 32))) {
    return INVALID_FILE_SIZE;
  }
  const uint32_t low = static_cast<uint32_t>(st->size);
  if (low == INVALID_FILE_SIZE) env.lastError = ERROR_SUCCESS;
  return low;
}

// GetFileTime (kernel32)
uint32_t GetFileTime(Env& env, uint32_t handle, Ptr creation, Ptr lastAccess, Ptr lastWrite) {
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return 0;
  const hostfs::Result<hostfs::HostStat> st = StatOpenFile(file->fd);
  if (!st) return env.Fail(st.error());
  const hostfs::EntryInfo info = hostfs::EntryInfoOf("", *st);
  for (const auto& [out, time] :
       {std::pair{creation, info.creationTime}, std::pair{lastAccess, info.lastAccessTime},
        std::pair{lastWrite, info.lastWriteTime}}) {
    if (!out.IsNull() && !env.Store(out, time)) return 0;
  }
  return 1;
}

// SetFileTime (kernel32)
// The host keeps no settable creation time; that one is accepted and left.
uint32_t SetFileTime(Env& env, uint32_t handle, Ptr creation, Ptr lastAccess, Ptr lastWrite) {
  FileObject* file = FileOf(env, handle);
  if (file == nullptr) return 0;
  bool ok = true;
  TimespecOf(env, creation, ok);
  const std::optional<timespec> access = TimespecOf(env, lastAccess, ok);
  const std::optional<timespec> write = TimespecOf(env, lastWrite, ok);
  if (!ok) return 0;
  if (!file->canWrite) return env.Fail(ERROR_ACCESS_DENIED);
  const timespec omit{0, UTIME_OMIT};
  const timespec times[2] = {access.value_or(omit), write.value_or(omit)};
  return ::futimens(file->fd, times) == 0 ? 1 : FailErrno(env);
}

}  // namespace machine::win32
