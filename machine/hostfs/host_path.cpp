#include "machine/hostfs/host_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace machine::hostfs {
namespace {

// The longest piece of `rest` that the host takes in one call: whole parts, fewer than PATH_MAX
// bytes. A part is at most NAME_MAX bytes, so a piece is never empty.
std::string_view NextPiece(std::string_view rest) {
  if (rest.size() < PATH_MAX) return rest;
  const size_t cut = rest.rfind('/', PATH_MAX - 1);
  return rest.substr(0, cut == std::string_view::npos || cut == 0 ? PATH_MAX - 1 : cut);
}

}  // namespace

host::UniqueFd OpenHostFolder(const std::string& hostPath, int flags) {
  flags |= O_DIRECTORY | O_CLOEXEC;
  if (hostPath.size() < PATH_MAX) return host::UniqueFd(open(hostPath.c_str(), flags));
  host::UniqueFd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string_view rest(hostPath);
  while (at.Valid()) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const std::string piece(NextPiece(rest));
    rest.remove_prefix(piece.size());
    const bool last = rest.find_first_not_of('/') == std::string_view::npos;
    host::UniqueFd next(
        openat(at.Get(), piece.c_str(), last ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (last || !next.Valid()) return next;  // errno as openat left it
    at = std::move(next);
  }
  return at;
}

Result<HostStat> StatHostPath(const std::string& hostPath) {
  if (hostPath.size() < PATH_MAX) return StatHost(hostPath.c_str());
  const size_t slash = hostPath.rfind('/');
  const host::UniqueFd folder = OpenHostFolder(hostPath.substr(0, slash), O_PATH);
  if (!folder.Valid()) return WinErrorFromErrno(errno);
  return StatHostAt(folder.Get(), hostPath.c_str() + slash + 1);
}

}  // namespace machine::hostfs
