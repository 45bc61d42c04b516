// The machine's 32-bit handles: files, searches, processes, threads, pens and device contexts in
// one table. A handle names a slot and that slot's generation, so a handle that was closed (its
// slot since reused or not) or never given out is rejected, as is one of another kind.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace machine::win32 {

enum class HandleKind : uint8_t { File, Find, Process, Thread, Pen, DeviceContext };

class HandleObject {
 public:
  virtual ~HandleObject() = default;
  virtual HandleKind Kind() const = 0;
};

// Base of the object behind a handle of kind K.
template <HandleKind K>
class Object : public HandleObject {
 public:
  static constexpr HandleKind kKind = K;
  HandleKind Kind() const override { return K; }
};

class HandleTable {
 public:
  // The new object's handle; 0 when the table is full.
  uint32_t Add(std::unique_ptr<HandleObject> object);

  // The object behind `handle` when it is live and of T's kind, else nullptr.
  template <class T>
  T* Get(uint32_t handle) const {
    HandleObject* object = Find(handle);
    return object != nullptr && object->Kind() == T::kKind ? static_cast<T*>(object) : nullptr;
  }
  HandleObject* Find(uint32_t handle) const;

  // Ends `handle` when it is live and of one of `kinds`; false otherwise.
  bool Close(uint32_t handle, std::initializer_list<HandleKind> kinds);

  size_t Count() const { return live_; }

  static constexpr uint32_t kCapacity = 0xFFFF;

 private:
  struct Slot {
    std::unique_ptr<HandleObject> object;
    uint16_t generation = 1;
  };
  // Index of the live slot `handle` names, or -1; a kernel object's handle with its low two
  // bits set names it too.
  long SlotOf(uint32_t handle) const;

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace machine::win32
