// The 16-bit KERNEL: its module table (KERNEL and USER, with usage counts), the global heap,
// the string and system queries, WinExec, and the generic-thunk services among its exports on
// the systems that have them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "machine/fault_plan.h"
#include "machine/kernel16/global_heap.h"
#include "machine/kernel16/module16_table.h"
#include "machine/kernel16/module32_table.h"
#include "machine/kernel16/thunk_services.h"
#include "machine/profiles.h"
#include "platform/cpu.h"
#include "platform/kernel16.h"
#include "platform/memory.h"

namespace machine::kernel16 {

// Starts a program for WinExec: above 31 on success, else the error code.
using WinExecHandler = std::function<uint16_t(std::string commandLine, uint16_t show)>;

class Kernel final : public platform::Kernel16 {
 public:
  Kernel(platform::Memory& memory, platform::Cpu& cpu, GlobalHeap& heap, Module32Table& modules32,
         FaultPlan& faults, const Profile& profile, std::FILE* trace);

  platform::HINSTANCE16 LoadLibrary(platform::FarPtr moduleName) override;
  platform::FarProc GetProcAddress(platform::HINSTANCE16 module,
                                   platform::FarPtr procName) override;
  void FreeLibrary(platform::HINSTANCE16 module) override;

  platform::HGLOBAL16 GlobalAlloc(uint16_t flags, uint32_t size) override {
    return heap_.Alloc(flags, size);
  }
  platform::HGLOBAL16 GlobalReAlloc(platform::HGLOBAL16 block, uint32_t size,
                                    uint16_t flags) override {
    return heap_.ReAlloc(block, size, flags);
  }
  platform::FarPtr GlobalLock(platform::HGLOBAL16 block) override { return heap_.Lock(block); }
  bool GlobalUnlock(platform::HGLOBAL16 block) override { return heap_.Unlock(block); }
  platform::HGLOBAL16 GlobalFree(platform::HGLOBAL16 block) override { return heap_.Free(block); }

  int16_t lstrlen(platform::FarPtr text) override;
  uint32_t GetWinFlags() override { return profile_.winFlags; }
  uint16_t WinExec(platform::FarPtr commandLine, uint16_t showCommand) override;

  // Until a handler is set, WinExec finds no program (error 2).
  void SetWinExecHandler(WinExecHandler handler) { winExec_ = std::move(handler); }
  ThunkServices& thunkServices() { return thunks_; }
  const Module16Table& modules() const { return modules_; }

 private:
  platform::Memory& memory_;
  GlobalHeap& heap_;
  FaultPlan& faults_;
  const Profile& profile_;
  ThunkServices thunks_;
  Module16Table modules_;
  WinExecHandler winExec_;
};

}  // namespace machine::kernel16
