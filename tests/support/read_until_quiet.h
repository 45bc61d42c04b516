// What arrives on a descriptor (a pipe, a terminal's master side) until it has been quiet for a
// moment.
#pragma once

#include <chrono>
#include <string>

namespace test_support {

std::string ReadUntilQuiet(int fd,
                           std::chrono::milliseconds quiet = std::chrono::milliseconds(200));

}  // namespace test_support
