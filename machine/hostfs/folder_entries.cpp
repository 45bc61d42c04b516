#include "machine/hostfs/folder_entries.h"

#include <fcntl.h>
#include <unistd.h>

#include "machine/hostfs/folder_index.h"
#include "machine/hostfs/host_path.h"

namespace machine::hostfs {

Result<OpenFolder> OpenFolderForReading(const std::string& hostFolder) {
  host::UniqueFd fd = OpenHostFolder(hostFolder, O_RDONLY);
  if (!fd.Valid()) return FolderOpenError(errno);
  OpenFolder dir(fdopendir(fd.Get()), closedir);
  if (!dir) return FolderOpenError(errno);  // fd still owned, and closed
  fd.Release();                             // the folder stream's now
  return dir;
}

}  // namespace machine::hostfs
