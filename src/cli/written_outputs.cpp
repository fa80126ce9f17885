#include "cli/written_outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/output_naming.h"

namespace tabrix {

namespace fs = std::filesystem;

std::string NormalisedPath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return fs::path(path).lexically_normal().string();
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        return absolute.lexically_normal().string();
    return resolved.lexically_normal().string();
}

std::string PathNormaliser::Normalised(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    struct stat info;
    // A name that steps between folders, or a link (followed when it leads somewhere), is
    // resolved in full.
    if (name.empty() || name == "." || name == ".." ||
        (lstat(path.c_str(), &info) != 0 ? errno != ENOENT : S_ISLNK(info.st_mode)))
        return NormalisedPath(path);
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    auto found = folders_.find(folder);
    if (found == folders_.end())
        found = folders_.emplace(folder, NormalisedPath(folder)).first;
    std::string normalised = found->second;
    if (normalised.empty() || normalised.back() != '/')
        normalised += '/';
    normalised.append(name);
    return normalised;
}

std::string WrittenOutputs::FreePath(const std::string& path) const {
    if (!written_.contains(NormalisedPath(path)))
        return path;
    for (int number = 2;; ++number) {
        std::string candidate = WithCopyNumber(path, number);
        if (!written_.contains(NormalisedPath(candidate)))
            return candidate;
    }
}

void WrittenOutputs::Add(const std::string& path) {
    written_.insert(NormalisedPath(path));
}

}  // namespace tabrix
