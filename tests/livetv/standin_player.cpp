// A player that breaks the rules in the way ZOZI_STANDIN names, once the counter has asked it
// to play and granted it a slot; it goes on ticking, so the counter finds it by what it said.
//   shrink  - shrinks the frame buffer to nothing, then announces a frame in it
//   flood   - writes without end and never a newline
//   slot    - announces a frame in a slot the buffer has not got
//   ungranted - announces a frame in a slot it was not granted
//   future  - announces a frame of a medium it was never given
//   position - a position that is no number
// Plain POSIX: it must not share the real player's code.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    std::string out = line + '\n';
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0);
        p += n;
        left -= size_t(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int fd = -1;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--frames-fd") == 0) fd = std::atoi(argv[i + 1]);
    const char* env = std::getenv("ZOZI_STANDIN");
    const std::string mode = env ? env : "";
    say("ready");
    std::string input, gen;
    int granted = -1;
    bool done = false;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int r = ::poll(&p, 1, 250);
        if (r < 0 && errno != EINTR) return 1;
        if (r > 0) {
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) return 0; // the counter let go
            input.append(chunk, size_t(n));
            size_t end;
            while ((end = input.find('\n')) != std::string::npos) {
                const std::string line = input.substr(0, end);
                input.erase(0, end + 1);
                if (line.rfind("ack ", 0) == 0) granted = std::atoi(line.c_str() + 4);
                else if (line.rfind("play ", 0) == 0) gen = line.substr(5, line.find(' ', 5) - 5);
            }
        }
        say("tick");
        if (done || gen.empty() || granted < 0) continue;
        done = true;
        if (mode == "shrink") {
            if (::ftruncate(fd, 0) != 0) std::perror("stand-in player: shrink");
            say("frame " + gen + ' ' + std::to_string(granted));
        } else if (mode == "flood") {
            const std::string junk(65536, 'x');
            for (;;) {
                if (::write(STDOUT_FILENO, junk.data(), junk.size()) <= 0 && errno != EINTR) return 0;
            }
        } else if (mode == "slot") {
            say("frame " + gen + " 3");
        } else if (mode == "ungranted") {
            say("frame " + gen + ' ' + std::to_string((granted + 1) % 3));
        } else if (mode == "future") {
            say("frame " + std::to_string(std::stoull(gen) + 1000) + ' ' + std::to_string(granted));
        } else if (mode == "position") {
            say("pos " + gen + " 12x");
        }
    }
}
