#pragma once
// Named points in the money paths where a test build can make the program die on purpose
// (the crash test kills it at each one and checks what a restart finds). The shipped program
// links the empty version: there a crash point does nothing.
namespace zozi {

void crashPoint(const char* name);

} // namespace zozi
