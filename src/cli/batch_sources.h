// The workbooks one batch reads, known by device and inode, so that no output of the batch is
// written over one of them: not through its own name, a symbolic or hard link, nor as the output
// of another source (a pattern whose matches include the outputs it makes, such as
// "*.xls" into the same folder with /TOxlsx).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>

namespace tabrix {

class BatchSources {
  public:
    // Records a source as it is now; a path that does not exist is left out.
    void Add(const std::string& path);
    // The recorded source that `output` is (the same file), or nullptr.
    const std::string* SourceAt(const std::string& output) const;

  private:
    std::map<std::pair<dev_t, ino_t>, std::string> sources_;
};

// Why `output` is not written when it is `source`, another workbook of the batch.
std::string OtherSourceText(const std::string& source, const std::string& output);

// The same file: both paths exist and have one device and inode.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace tabrix
