#include "machine/win32/process/error_text.h"

#include <cstdint>

namespace machine::win32 {

std::string_view ErrorText(WinError error) {
  switch (static_cast<uint32_t>(error)) {
    case static_cast<uint32_t>(ERROR_FILE_NOT_FOUND):
      return "The system cannot find the file specified.";
    case static_cast<uint32_t>(ERROR_PATH_NOT_FOUND):
      return "The system cannot find the path specified.";
    case static_cast<uint32_t>(ERROR_ACCESS_DENIED):
      return "Access is denied.";
    case static_cast<uint32_t>(ERROR_BAD_EXE_FORMAT):
      return "The program is not a valid Win32 application.";
    case static_cast<uint32_t>(ERROR_DIRECTORY):
      return "The directory name is invalid.";
    case static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY):
      return "Not enough storage is available to process this command.";
    case static_cast<uint32_t>(ERROR_TOO_MANY_OPEN_FILES):
      return "The system cannot open the file.";
    case static_cast<uint32_t>(ERROR_INVALID_PARAMETER):
      return "The parameter is incorrect.";
    case static_cast<uint32_t>(ERROR_INVALID_NAME):
      return "The filename, directory name, or volume label syntax is incorrect.";
    case static_cast<uint32_t>(ERROR_NO_ASSOCIATION):
      return "No application is associated with the specified file for this operation.";
    default:
      return "The program could not be started.";
  }
}

}  // namespace machine::win32
