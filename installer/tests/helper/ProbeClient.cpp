// Stands in for the client in the installer's tests. Appends to the file
// named by KORA_PROBE_OUT one line per start: its program path, its working
// folder and its arguments, separated by '|'. With the argument "--wait" it
// then waits until it is ended. "--on-term=<file>": a stop request
// (SIGTERM) writes "stopped politely" to the file and ends the program
// normally, as the client leaves its room and logs out; "--ignore-term": a
// stop request is ignored, as by a client that hangs.

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_termNote = -1;

extern "C" void onTerm(int)
{
    const char text[] = "stopped politely\n";
    [[maybe_unused]] const ssize_t written = ::write(g_termNote, text, sizeof text - 1);
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    bool wait = false;
    if (const char* out = std::getenv("KORA_PROBE_OUT")) {
        char program[PATH_MAX] = {};
        char folder[PATH_MAX] = {};
        const ssize_t n = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
        if (n < 0 || !::getcwd(folder, sizeof(folder))) {
            return 2;
        }
        if (FILE* file = std::fopen(out, "a")) {
            std::fprintf(file, "%s|%s", program, folder);
            for (int i = 1; i < argc; ++i) {
                std::fprintf(file, "|%s", argv[i]);
            }
            std::fprintf(file, "\n");
            std::fclose(file);
        }
    }
    const char onTermOption[] = "--on-term=";
    for (int i = 1; i < argc; ++i) {
        wait = wait || std::strcmp(argv[i], "--wait") == 0;
        if (std::strncmp(argv[i], onTermOption, sizeof onTermOption - 1) == 0) {
            g_termNote = ::open(argv[i] + sizeof onTermOption - 1,
                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            std::signal(SIGTERM, onTerm);
        }
        if (std::strcmp(argv[i], "--ignore-term") == 0) {
            std::signal(SIGTERM, SIG_IGN);
        }
    }
    // Ready: the test waits for this line before it signals.
    std::printf("ready\n");
    std::fflush(stdout);
    while (wait) {
        ::pause();
    }
    return 0;
}
