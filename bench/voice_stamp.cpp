// A voice for the speaker's --command that says nothing but notes when it was started: the
// wall clock (seconds since the epoch) as its first act, then the sentence, as one line
// appended to FILE. Plain C++, so that its own start-up adds as little as an exec can.
//
// Usage: voice_stamp FILE WORD...
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (argc < 2) {
        std::fprintf(stderr, "usage: voice_stamp FILE WORD...\n");
        return 2;
    }
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%09ld", static_cast<long long>(now.tv_sec),
                  now.tv_nsec);
    std::string line = stamp;
    for (int i = 2; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    line += '\n';
    // One write to a file opened for appending: lines of voices run one after the other
    // never mix.
    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::perror("voice_stamp");
        return 1;
    }
    close(fd);
    return 0;
}
