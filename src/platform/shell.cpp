#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tabrix {

int ShellOpen(const std::string& target) {
    // The target goes to xdg-open as one argv entry: no shell ever parses it. A short-lived
    // intermediate child starts the opener and exits at once, so the opener is not waited for
    // and leaves no zombie behind.
    char program[] = "xdg-open";
    std::string argument = target;
    char* argv[] = {program, argument.data(), nullptr};
    const pid_t child = fork();
    if (child < 0)
        return 0;
    if (child == 0) {
        pid_t opener;
        _exit(posix_spawnp(&opener, program, nullptr, nullptr, argv, environ) == 0 ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0)
        return 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

}  // namespace tabrix
