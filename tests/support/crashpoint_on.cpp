// Test builds only: the process kills itself, as hard as a power cut allows a process to be
// killed, at the crash point named by ZOZI_CRASH_AT: the first time it is reached, or the nth
// when ZOZI_CRASH_HIT says n.
#include "common/crashpoint.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zozi {

void crashPoint(const char* name)
{
    const char* at = std::getenv("ZOZI_CRASH_AT");
    if (at && std::strcmp(at, name) == 0) {
        static int hits = 0;
        const char* hit = std::getenv("ZOZI_CRASH_HIT");
        if (hit && ++hits < std::atoi(hit)) return;
        // Mark that the point was reached, for the test to tell a crash from a missed point.
        if (const char* mark = std::getenv("ZOZI_CRASH_MARK")) {
            if (FILE* f = std::fopen(mark, "w")) std::fclose(f);
        }
        ::kill(::getpid(), SIGKILL);
    }
}

} // namespace zozi
