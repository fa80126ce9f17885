// The conversion run: one call converts the current source table (one sheet of its open
// workbook) into one output in the chosen format.
#pragma once

#include <string>

namespace tabrix {

class OutputDocuments;
class ProgressBar;

// Converts the current table into settings.outputPath in settings.outputFormat, which holds
// the engine format afterwards (callers save and restore it). `progressBar` is the wizard's
// bar, or null. `finishBook`: workbook outputs save and release the shared book at the end
// (0 while more sheets of the same workbook follow). `sheetName`: the name of the sheet added
// to a workbook output ("Sheet1" when empty). `documents`: the outputs that span the runs of
// a batch (null: the run's files are its own); in append mode they collect every run.
//
// Every file of the run replaces its target only when the whole run succeeded; a failed run
// leaves every target as it was. Returns 1 when the output was written (or, for a table
// without rows, rightly not created), 0 when the run failed; the failure is reported in the
// log or as a message naming the output.
int RunConversion(ProgressBar* progressBar, int finishBook, const std::string& sheetName,
                  OutputDocuments* documents = nullptr);

}  // namespace tabrix
