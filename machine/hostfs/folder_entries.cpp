#include "machine/hostfs/folder_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include "machine/hostfs/folder_index.h"
#include "machine/hostfs/host_path.h"

namespace machine::hostfs {

Result<OpenFolder> OpenFolderForReading(const std::string& hostFolder) {
  const int fd = OpenHostFolder(hostFolder, O_RDONLY);
  if (fd < 0) return FolderOpenError(errno);
  OpenFolder dir(fdopendir(fd), closedir);
  if (!dir) {
    const int err = errno;
    close(fd);
    return FolderOpenError(err);
  }
  return dir;
}

}  // namespace machine::hostfs
