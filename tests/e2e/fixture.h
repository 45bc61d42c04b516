// The launch of reda on a test's folders with a fixed environment, and the masking of what differs
// from host to host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/reda_process.h"

namespace e2e {

// reda in `cwd` with the plain front end, no drives but those given, and an environment of
// PATH, windir and temp only.
Launch PlainLaunch(const std::string& cwd, std::vector<std::string> driveAndOtherArgs);

// The host's memory figures of the report replaced by "#", so that a transcript reads the same
// on every host; a negative figure keeps its "-" and shows.
std::string MaskMemoryFigures(std::string text);

}  // namespace e2e
