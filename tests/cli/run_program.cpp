/*
 * Runs the built program in a forked child and collects its exit status and both output streams.
 * The child gets the test's environment with the caller's entries in place of those of the same
 * name, and its streams go to files in the given folder, read back and unlinked once it has ended.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "support/file_text.h"

extern char** environ;

namespace tabrix::testing {

ProgramResult RunTbrx(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& folder) {
    const std::string program = TABRIX_BINARY_DIR "/tbrx";
    const std::string outPath = folder + "/.stdout";
    const std::string errPath = folder + "/.stderr";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        // Compares up to and including the '=': "PATH=x" replaces "PATH=/bin" but leaves
        // "PATHEXT=y".
        for (const std::string& mine : environment)
            overridden |= entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!overridden)
            env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached when execve fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    ProgramResult result;
    int status = 0;
    // A child killed by a signal fails WIFEXITED, so status keeps its -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

}  // namespace tabrix::testing
