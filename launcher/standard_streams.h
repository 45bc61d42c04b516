// Standard input, output and error as the launcher needs them before it opens anything.
#pragma once

namespace launcher {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (read-only for input,
// write-only for the others), so that a closed input reads as its end, closed output is
// discarded, and no descriptor opened later can take their place. False when /dev/null cannot
// be opened.
bool OpenClosedStandardStreams();

}  // namespace launcher
