#include "crashpoint.h"

namespace zozi {

// The test build links its own version, which kills the process at the point named by an
// environment variable.
void crashPoint(const char*) {}

} // namespace zozi
