#include "platform/data_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/paths.h"

namespace tabrix {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first candidate that is a file, with "bin/.." folded away for messages and addresses.
std::string FirstFile(std::initializer_list<std::string> candidates) {
    for (const std::string& candidate : candidates) {
        if (IsRegularFile(candidate)) {
            char* resolved = realpath(candidate.c_str(), nullptr);
            if (!resolved)
                return candidate;
            std::string path = resolved;
            std::free(resolved);
            return path;
        }
    }
    return std::string();
}

bool KeptInAddress(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string HelpPageFile() {
    const std::string program = ProgramFolder();
    return FirstFile({program + "/../share/tabrix/help/index.html",
                      program + "/docs/help/index.html"});
}

std::string TranslationFile(const std::string& name) {
    const std::string program = ProgramFolder();
    return FirstFile({program + "/../share/tabrix/translations/" + name, program + "/" + name});
}

std::string HelpPageAddress(const std::string& section) {
    const std::string page = HelpPageFile();
    if (page.empty())
        return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : page) {
        if (KeptInAddress(c)) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    if (!section.empty())
        address += "#" + section;
    return address;
}

}  // namespace tabrix
