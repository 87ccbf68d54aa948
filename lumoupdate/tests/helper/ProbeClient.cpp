// Stands in for the client in the update program's tests. Appends to the
// file named by KORA_PROBE_OUT one line per start: its working folder and its
// arguments, separated by '|'. With the argument "--wait" it then waits until
// it is killed.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("KORA_PROBE_OUT")) {
        char folder[PATH_MAX] = {};
        if (!::getcwd(folder, sizeof(folder))) {
            return 2;
        }
        if (FILE* file = std::fopen(out, "a")) {
            std::fprintf(file, "%s", folder);
            for (int i = 1; i < argc; ++i) {
                std::fprintf(file, "|%s", argv[i]);
            }
            std::fprintf(file, "\n");
            std::fclose(file);
        }
    }
    bool wait = false;
    for (int i = 1; i < argc; ++i) {
        wait = wait || std::strcmp(argv[i], "--wait") == 0;
    }
    while (wait) {
        ::pause();
    }
    return 0;
}
