// Everything the program reaches of its platform, handed to each subsystem's object.
#pragma once

#include "platform/cpu.h"
#include "platform/data_segment.h"
#include "platform/dos16.h"
#include "platform/heap.h"
#include "platform/kernel16.h"
#include "platform/memory.h"
#include "platform/runtime.h"
#include "platform/terminal.h"
#include "platform/user16.h"

namespace platform {

struct Task {
  Memory& memory;
  Cpu& cpu;
  DataSegment& data;
  TaskHeap& heap;
  Runtime& runtime;
  Kernel16& kernel;
  User16& user;
  Dos16& dos;
  Terminal& terminal;
};

}  // namespace platform
