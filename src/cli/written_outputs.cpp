#include "cli/written_outputs.h"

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
