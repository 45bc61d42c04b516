// Everything a file descriptor of a regular or memory file holds, read from its start.
#pragma once

#include <string>

namespace test_support {

std::string ContentsOf(int fd);

}  // namespace test_support
