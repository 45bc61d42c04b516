#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/dos_attrib.h"
#include "machine/hostfs/host_path.h"
#include "machine/win32/kernel32/host_files.h"
#include "machine/win32/kernel32/kernel32.h"

namespace machine::win32 {
namespace {

using hostfs::ResolvedPath;
using hostfs::ResolveMode;
using hostfs::Result;

// Resolves a path to a host entry; a DOS device is none to change (ERROR_ACCESS_DENIED, as
// Windows refuses to delete or replace NUL). On failure the last error is set.
std::optional<ResolvedPath> ResolveText(Env& env, const std::string& text, ResolveMode mode) {
  if (text.empty()) {
    env.lastError = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  if (hostfs::DosDeviceName(text)) {
    env.lastError = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  Result<ResolvedPath> r = env.files.Resolve(text, mode);
  if (!r) {
    env.lastError = r.error();
    return std::nullopt;
  }
  return std::move(*r);
}

// Reads the string and resolves it; on failure the last error is set.
std::optional<ResolvedPath> ResolveArg(Env& env, Str name, ResolveMode mode) {
  const std::optional<std::string> text = ReadPathArg(env, name);
  if (!text) return std::nullopt;
  return ResolveText(env, *text, mode);
}

std::optional<struct stat> StatOf(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string ParentOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// The last part of a Win32 path as written, without the trailing periods and spaces Windows
// drops.
std::string LastPartAsWritten(std::string_view path) {
  const size_t sep = path.find_last_of("\\/:");
  std::string part(sep == std::string_view::npos ? path : path.substr(sep + 1));
  while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
  return part;
}

// The drive of a full path ("C:"), or its server and share.
std::string_view DriveOf(std::string_view longPath) {
  if (longPath.size() >= 2 && longPath[1] == ':') return longPath.substr(0, 2);
  size_t end = longPath.find_first_of("\\/", 2);
  if (end != std::string_view::npos) end = longPath.find_first_of("\\/", end + 1);
  return longPath.substr(0, end);
}

// Deleting or renaming an entry asks for delete access sharing everything: refused while an
// open of it does not share deletion.
uint32_t CheckDeletable(Env& env, const std::string& hostPath) {
  return env.shares.Check(hostPath, kShareDelete, kShareRead | kShareWrite | kShareDelete);
}

}  // namespace

// GetFileAttributesA (kernel32)
uint32_t GetFileAttributesA(Env& env, Str name) {
  const std::optional<std::string> text = ReadPathArg(env, name);
  if (!text) return platform::INVALID_FILE_ATTRIBUTES;
  if (text->empty()) return env.Fail(ERROR_PATH_NOT_FOUND, platform::INVALID_FILE_ATTRIBUTES);
  if (hostfs::DosDeviceName(*text)) return DeviceAttributes(env.profile);
  const Result<hostfs::EntryInfo> info = env.files.GetFileInformation(*text);
  if (!info) return env.Fail(info.error(), platform::INVALID_FILE_ATTRIBUTES);
  return info->attributes;
}

// SetFileAttributesA (kernel32)
// Read-only is a file's mode: it loses every write permission bit, or gets its owner's back.
// Hidden, system and archive, and a folder's read-only (whose mode bit would keep new entries
// out of it on the host, where Windows ignores it), are kept in the entry's user.DOSATTRIB
// extended attribute; a file system without those accepts them and keeps none.
uint32_t SetFileAttributesA(Env& env, Str name, uint32_t attributes) {
  const std::optional<ResolvedPath> path = ResolveArg(env, name, ResolveMode::Existing);
  if (!path) return 0;
  const std::optional<struct stat> st = StatOf(path->hostPath);
  if (!st) return FailErrno(env);
  constexpr uint32_t kKept = platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_HIDDEN |
                             platform::FILE_ATTRIBUTE_SYSTEM | platform::FILE_ATTRIBUTE_ARCHIVE;
  const uint32_t kept =
      (attributes & kKept) | (path->isDirectory ? platform::FILE_ATTRIBUTE_DIRECTORY : 0);
  const mode_t mode = path->isDirectory ? st->st_mode
                      : (attributes & platform::FILE_ATTRIBUTE_READONLY)
                          ? st->st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                          : (IsReadOnlyMode(st->st_mode) ? st->st_mode | S_IWUSR : st->st_mode);
  // A user extended attribute is written only with write permission: a read-only file gets it
  // for the moment of the write.
  const bool madeWritable = IsReadOnlyMode(st->st_mode) && !path->isDirectory;
  if (madeWritable && ::chmod(path->hostPath.c_str(), (st->st_mode | S_IWUSR) & 07777) != 0) {
    return FailErrno(env);
  }
  if (hostfs::WriteDosAttrib(path->hostPath, kept) == hostfs::DosAttribWrite::Failed) {
    const uint32_t failed = FailErrno(env);
    if (madeWritable) ::chmod(path->hostPath.c_str(), st->st_mode & 07777);
    return failed;
  }
  if ((madeWritable || mode != st->st_mode) && ::chmod(path->hostPath.c_str(), mode & 07777) != 0) {
    return FailErrno(env);
  }
  return 1;
}

// CopyFileA (kernel32)
uint32_t CopyFileA(Env& env, Str existing, Str newName, uint32_t failIfExists) {
  const std::optional<ResolvedPath> from = ResolveArg(env, existing, ResolveMode::Existing);
  if (!from) return 0;
  if (from->isDirectory) return env.Fail(ERROR_ACCESS_DENIED);
  const std::optional<ResolvedPath> to = ResolveArg(env, newName, ResolveMode::ParentExisting);
  if (!to) return 0;
  // The source is read sharing reading and writing, the destination written sharing reading,
  // as Windows' copy opens them.
  if (const uint32_t e = env.shares.Check(from->hostPath, kShareRead, kShareRead | kShareWrite)) {
    return env.Fail(e);
  }
  if (to->exists) {
    if (failIfExists) return env.Fail(ERROR_FILE_EXISTS);
    if (const uint32_t e = env.shares.Check(to->hostPath, kShareWrite, kShareRead)) {
      return env.Fail(e);
    }
    const std::optional<struct stat> a = StatOf(from->hostPath), b = StatOf(to->hostPath);
    if (to->isDirectory || (b && IsReadOnlyMode(b->st_mode))) {
      return env.Fail(ERROR_ACCESS_DENIED);
    }
    if (a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino) {
      return env.Fail(ERROR_SHARING_VIOLATION);
    }
  }
  const hostfs::Status status = CopyHostFile(from->hostPath, to->hostPath, failIfExists != 0);
  return status ? 1 : env.Fail(status.error);
}

// MoveFileA (kernel32)
// A file moves across devices by copy and delete, a folder does not. A new name that differs
// from the entry's own only in letter case renames it.
uint32_t MoveFileA(Env& env, Str existing, Str newName) {
  const std::optional<ResolvedPath> from = ResolveArg(env, existing, ResolveMode::Existing);
  if (!from) return 0;
  const std::optional<std::string> newText = ReadPathArg(env, newName);
  if (!newText) return 0;
  const std::optional<ResolvedPath> to = ResolveText(env, *newText, ResolveMode::ParentExisting);
  if (!to) return 0;
  if (const uint32_t e = CheckDeletable(env, from->hostPath)) return env.Fail(e);
  // "A new directory must be on the same drive": the drive letters, whatever the host devices.
  if (from->isDirectory && !hostfs::EqualsFolded(DriveOf(from->longPath), DriveOf(to->longPath))) {
    return env.Fail(ERROR_NOT_SAME_DEVICE);
  }
  std::string target = to->hostPath;
  if (to->exists) {
    const std::string written = LastPartAsWritten(*newText);
    const std::optional<struct stat> a = StatOf(from->hostPath), b = StatOf(to->hostPath);
    const bool sameEntry = a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino &&
                           hostfs::EqualsFolded(hostfs::HostBaseName(from->hostPath), written);
    if (!sameEntry) return env.Fail(ERROR_ALREADY_EXISTS);
    target = ParentOf(to->hostPath) + "/" + written;
    if (target == from->hostPath) return 1;
  }
  if (::rename(from->hostPath.c_str(), target.c_str()) == 0) return 1;
  if (errno != EXDEV) return FailErrno(env);
  if (from->isDirectory) return env.Fail(ERROR_NOT_SAME_DEVICE);
  const hostfs::Status copied = CopyHostFile(from->hostPath, target, true);
  if (!copied) return env.Fail(copied.error);
  if (::unlink(from->hostPath.c_str()) != 0) {
    const uint32_t failed = FailErrno(env);
    ::unlink(target.c_str());
    return failed;
  }
  return 1;
}

// DeleteFileA (kernel32)
// A read-only file is not deleted, as on Windows, though the host would allow it.
uint32_t DeleteFileA(Env& env, Str name) {
  const std::optional<ResolvedPath> path = ResolveArg(env, name, ResolveMode::Existing);
  if (!path) return 0;
  if (path->isDirectory) return env.Fail(ERROR_ACCESS_DENIED);
  const std::optional<struct stat> st = StatOf(path->hostPath);
  if (st && IsReadOnlyMode(st->st_mode)) return env.Fail(ERROR_ACCESS_DENIED);
  if (const uint32_t e = CheckDeletable(env, path->hostPath)) return env.Fail(e);
  return ::unlink(path->hostPath.c_str()) == 0 ? 1 : FailErrno(env);
}

// CreateDirectoryA (kernel32)
uint32_t CreateDirectoryA(Env& env, Str path, Ptr security) {
  if (!env.OptionalFits(security, kSecurityAttributesSize)) return 0;
  const std::optional<ResolvedPath> dir = ResolveArg(env, path, ResolveMode::ParentExisting);
  if (!dir) return 0;
  if (dir->exists) return env.Fail(ERROR_ALREADY_EXISTS);
  return ::mkdir(dir->hostPath.c_str(), 0777) == 0 ? 1 : FailErrno(env);
}

// RemoveDirectoryA (kernel32)
// The machine's current directory is in use, as on Windows, and is not removed.
uint32_t RemoveDirectoryA(Env& env, Str path) {
  const std::optional<ResolvedPath> dir = ResolveArg(env, path, ResolveMode::Existing);
  if (!dir) return 0;
  if (!dir->isDirectory) return env.Fail(ERROR_DIRECTORY);
  if (dir->isRoot) return env.Fail(ERROR_ACCESS_DENIED);
  const Result<ResolvedPath> current = env.files.Resolve(env.files.GetCurrentDirectory());
  if (current && current->hostPath == dir->hostPath) return env.Fail(ERROR_SHARING_VIOLATION);
  if (::rmdir(dir->hostPath.c_str()) == 0) return 1;
  return errno == EEXIST ? env.Fail(ERROR_DIR_NOT_EMPTY) : FailErrno(env);
}

}  // namespace machine::win32
