// The wizard's conversion of a source folder: one run per workbook found.
#pragma once

namespace tabrix {

class ProgressBar;

// Converts the first sheet of every table in settings.sourceTables (one per workbook, found by
// EnumerateFiles in settings.sourcePath). Without appendOutput each workbook gets its own
// output: its path with the text from the first ".xls" on replaced by the extension of
// settings.outputFormat, settings.sourcePath at its start replaced by settings.exportPath, the
// missing folders created. With appendOutput every workbook is appended to
// settings.outputPath. An output that would replace the source itself, or another workbook of
// the batch, is refused with a message.
// `progressBar` (the wizard page's, may be null) shows each run's progress. Returns 1 when
// every workbook was converted, 0 when one could not be opened or written (each reported).
int FolderBatch(ProgressBar* progressBar);

}  // namespace tabrix
