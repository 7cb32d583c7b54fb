#pragma once

namespace support {

// How long a test waits for an event before it calls it missing, in seconds. Other builds and tests share the
// machine, and under the sanitizers the web engine alone can take tens of seconds to start, so the ceiling is far
// beyond what a quiet run needs; a passing test never waits for it.
inline constexpr double waitCeiling = 60;

// A test server's delay that stands for a reply that never comes: far beyond every ceiling, so that no loaded
// machine sees the reply first. The test servers cut a delay short when they stop.
inline constexpr double hungReplyDelay = 10 * waitCeiling;

}
