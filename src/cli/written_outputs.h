// The files one batch has written, so that a later output of the same batch never replaces an
// earlier one (two workbooks rep.xls and rep.xlsx into one folder, the sheets "a/b" and "a_b"
// of one workbook, x.xlsx with a sheet "1" next to x_1.xlsx).
#pragma once

#include <map>
#include <set>
#include <string>

namespace tabrix {

class WrittenOutputs {
  public:
    // `path` when this batch has not written it; otherwise the first of path_2, path_3, ...
    // ('_' and the number before the file name's extension) that it has not written. Paths are
    // compared in their absolute, normalised form (symbolic links of existing folders
    // resolved). A file that existed before the batch does not count.
    std::string FreePath(const std::string& path) const;
    // Records that the batch wrote `path`.
    void Add(const std::string& path);

  private:
    std::set<std::string> written_;  // normalised paths
};

// The absolute, normalised form of a path by which outputs are compared.
std::string NormalisedPath(const std::string& path);

// NormalisedPath of many paths taken at one moment, such as every source and output of a batch
// before it starts: the folders they lie in are resolved once each, not once per path. Only
// for as long as no folder on the way changes.
class PathNormaliser {
  public:
    std::string Normalised(const std::string& path);

  private:
    std::map<std::string, std::string, std::less<>> folders_;  // as named -> normalised
};

}  // namespace tabrix
