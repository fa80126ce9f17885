/*
 * Builds paths from environment variables, the password database and /proc, and creates folders
 * and temporary files. The settings and log paths join fixed names to a base folder, which falls
 * back to one under the home folder. Building those paths creates nothing on disk;
 * CreateFolderPath does that, climbing to the parents through FolderOf.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tabrix {

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    // A relative value is ignored, because it would change meaning with the current folder.
    if (value && value[0] == '/')
        return value;
    return HomeFolder() + "/" + fallbackUnderHome;
}

}  // namespace

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length has to come from its result.
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

std::string ConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
std::string StateHome() {
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}
std::string SettingsFilePath() {
    return ConfigHome() + "/tabrix/registry.reg";
}
std::string DefaultLogPath() {
    return StateHome() + "/tabrix/tbrx.log";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Recurses up to a folder that exists, then makes the missing ones on the way back: for "a/b" it
// makes "a" first. An existing path that is no folder fails.
int CreateFolderPath(const std::string& folder) {
    if (folder.empty())
        return 1;
    struct stat info;
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 1 : 0;
    const std::string parent = FolderOf(folder);
    if (!parent.empty() && parent != folder && !CreateFolderPath(parent))
        return 0;
    // EEXIST counts as success: another process may have made the folder since the stat above.
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST)
        return 1;
    return 0;
}

std::string MakeTempFile(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    path += "/" + prefix + "XXXXXX";
    // mkstemp replaces the six X in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return "";
    close(fd);
    return name.data();
}

}  // namespace tabrix
