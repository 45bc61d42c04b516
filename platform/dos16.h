// The 16-bit DOS file services the program relies on. Every path and record lives in task
// memory and is passed by far pointer.
#pragma once

#include <cstdint>

#include "platform/far_ptr.h"

namespace platform {

class Dos16 {
 public:
  virtual ~Dos16() = default;

  // The shared status word: 0 on success, else the DOS error code (2 file not found, 3 path not
  // found, 18 no more files). FindFirst16, FindNext16 and GetFileAttr16 set it; callers may too.
  uint16_t SearchStatus = 0;

  // pattern: zero-terminated (first 79 characters used); rec: a DosSearchRec.
  virtual void FindFirst16(FarPtr pattern, uint16_t attrMask, FarPtr rec) = 0;
  virtual void FindNext16(FarPtr rec) = 0;
  // The attribute word, 0 on failure; sets SearchStatus.
  virtual uint16_t GetFileAttr16(FarPtr name) = 0;
  // Upper-case full path of `name` into `dest` (80 bytes, zero-terminated).
  virtual void ExpandPath16(FarPtr dest, FarPtr name) = 0;
  // The text after "=" of the first environment variable whose name equals `name` without
  // regard to case, in the task's environment block; nil when absent.
  virtual FarPtr GetEnv16(FarPtr name) = 0;
  // drive: 0 current, 1 A, 2 B, ...; dest: a ShortString, filled with at most `capacity`
  // characters: drive letter, colon, backslash, then the directory.
  virtual void GetCurrentDir16(uint8_t drive, FarPtr dest, uint8_t capacity) = 0;
  // path: a ShortString (first 127 characters used); outcome through LastIoError16.
  virtual void ChangeDir16(FarPtr path) = 0;
  // 0 after success, 15 when the drive cannot be selected, else the DOS error; reading clears it.
  virtual uint16_t LastIoError16() = 0;
};

}  // namespace platform
