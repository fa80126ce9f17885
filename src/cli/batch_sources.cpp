#include "cli/batch_sources.h"

#include <sys/stat.h>

namespace tabrix {

void BatchSources::Add(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        sources_.emplace(std::make_pair(info.st_dev, info.st_ino), path);
}

const std::string* BatchSources::SourceAt(const std::string& output) const {
    struct stat info;
    if (stat(output.c_str(), &info) != 0)
        return nullptr;
    const auto found = sources_.find({info.st_dev, info.st_ino});
    return found == sources_.end() ? nullptr : &found->second;
}

std::string OtherSourceText(const std::string& source, const std::string& output) {
    if (source == output)
        return "it is a source workbook of this batch; it is not overwritten";
    return "it is the source workbook " + source + " of this batch; it is not overwritten";
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace tabrix
