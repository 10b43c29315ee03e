// A Link peer of its own process for the end-to-end tests (closing.py): it
// joins the session on every interface and writes "ready", then
// "peers <n>" each time the number of other peers changes, one a line. It
// ends when its standard input ends.

#include <ableton/Link.hpp>

#include <cstdio>

int main()
{
    ableton::Link link(120.0);
    link.setNumPeersCallback([](std::size_t peers) {
        std::printf("peers %zu\n", peers);
        std::fflush(stdout);
    });
    link.enable(true);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}
