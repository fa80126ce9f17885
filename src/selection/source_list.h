// Source lists: one workbook path a line, for a batch over several files.
#pragma once

#include <string>

namespace tabrix {

// Appends to settings.sourceFileList every line that, with its trailing blanks removed, is not
// empty and contains ".xls" (without regard to case); other lines are passed over. Paths are
// cut to 254 characters. Returns 1, or 0 when the file cannot be opened (nothing is added).
int ReadSourceListFile(const std::string& path);

}  // namespace tabrix
