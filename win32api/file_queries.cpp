/*
 * Answers both existence questions from a single attribute query, 32-bit or DOS, telling a failed
 * query apart from real attributes.
 */
#include "platform/dos_records.h"
#include "platform/win32_records.h"
#include "win32api/api.h"

namespace win32api {

bool Api::DirectoryExists(platform::FarPtr name) {
  if (Win32Available) {
    const uint32_t attributes = GetFileAttributes32(name);
    // The failure value has all bits set, the directory bit included, so it must be ruled out.
    return attributes != platform::INVALID_FILE_ATTRIBUTES &&
           (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const uint16_t attributes = dos_.GetFileAttr16(name);
  // SearchStatus tells how the query above went, so it is read after it.
  return (attributes & platform::faVolumeID) == 0 && (attributes & platform::faDirectory) != 0 &&
         dos_.SearchStatus == 0;
}

bool Api::FileExists(platform::FarPtr name) {
  if (Win32Available) return GetFileAttributes32(name) != platform::INVALID_FILE_ATTRIBUTES;
  const uint16_t attributes = dos_.GetFileAttr16(name);
  return (attributes & platform::faVolumeID) == 0 && dos_.SearchStatus == 0;
}

}  // namespace win32api
