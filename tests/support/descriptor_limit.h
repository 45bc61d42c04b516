// While one of these lives, the process can open no more descriptors (EMFILE), as a machine
// that ran out of them meets it: the soft limit stands at the lowest free descriptor.
#pragma once

#include <sys/resource.h>

namespace test_support {

class NoFreeDescriptors {
 public:
  NoFreeDescriptors();
  ~NoFreeDescriptors();
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;
  // False when the limit could not be lowered.
  bool Holds() const { return holds_; }

 private:
  rlimit saved_{};
  bool holds_ = false;
};

}  // namespace test_support
