// The 16-bit DOS file services on the machine's drives: a thin layer that reads its arguments
// from task memory, asks the file system kernel32 also uses, and writes the answers back. Names
// cross in the file system's ANSI page.
#pragma once

#include "machine/environment/environment_block.h"
#include "machine/hostfs/file_system.h"
#include "platform/dos16.h"
#include "platform/memory.h"

namespace machine::dos {

using platform::FarPtr;

class DosServices final : public platform::Dos16 {
 public:
  // Names DOS reads from a zero-terminated string, and the part of a short string ChangeDir16
  // uses.
  static constexpr size_t kNameMax = 79;
  static constexpr size_t kChangeDirMax = 127;

  DosServices(platform::Memory& memory, hostfs::FileSystem& files,
              const environment::EnvironmentBlock& environment)
      : memory_(memory), files_(files), environment_(environment) {}

  void FindFirst16(FarPtr pattern, uint16_t attrMask, FarPtr rec) override;
  void FindNext16(FarPtr rec) override;
  uint16_t GetFileAttr16(FarPtr name) override;
  void ExpandPath16(FarPtr dest, FarPtr name) override;
  FarPtr GetEnv16(FarPtr name) override;
  void GetCurrentDir16(uint8_t drive, FarPtr dest, uint8_t capacity) override;
  void ChangeDir16(FarPtr path) override;
  uint16_t LastIoError16() override;

 private:
  platform::Memory& memory_;
  hostfs::FileSystem& files_;
  const environment::EnvironmentBlock& environment_;
  uint16_t lastIoError_ = 0;
};

}  // namespace machine::dos
