// The contract between the conversion run and the writer of one output format.
//
// The run owns the loop: it opens the output, walks the rows through the row selection, and
// calls the writer at four fixed points: Head (after the output is open), Cell (once per
// selected position of a kept row), RowEnd (once per kept row, after the record counter counted
// it) and Tail (after the last row). Prepare runs before the output exists, so a writer can
// refuse a table it cannot hold before any file is created. A writer that makes its own file
// (RTF, workbooks) says so with UsesOutputFile and opens it in Head.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/output_file.h"
#include "source/source_table.h"

namespace tabrix {

// What one run knows; the writers read it and write through `output`.
struct RunState {
    SourceTable* table = nullptr;
    OpenBook* openBook = nullptr;
    int outputFormat = 0;  // the OutputFormat the run was called with (the dBase variant)
    int engineFormat = 0;
    std::string outputPath;  // copied at the start of the run
    std::string sheetName;   // for books: the name of the sheet the run adds
    int finishBook = 1;      // books: save and release the shared book at the end
    OutputFile output;       // open between Head and Tail unless the writer makes its own

    std::int32_t positionCount = 0;      // P
    std::vector<std::int32_t> selected;  // the selected positions, in order
    std::int32_t lastSelected = -1;      // the highest selected position
    std::int32_t records = 0;            // rows written so far

    std::string line;  // the output line being assembled
    std::string cell;  // scratch for one cell's text

    // The source column shown at a position.
    std::int32_t ColumnAt(std::int32_t position) const;
};

class FormatWriter {
  public:
    virtual ~FormatWriter() = default;

    // Before the output exists. Returns 1, or 0 with *error set to refuse the run.
    virtual int Prepare(RunState& run, std::string* error) {
        (void)run;
        (void)error;
        return 1;
    }
    // Whether the run creates run.output at the output path for this writer.
    virtual bool UsesOutputFile() const { return true; }
    // Whether rows are tested against the duplicate table (books keep every row).
    virtual bool SkipsDuplicates() const { return true; }
    // True when RowStart and Cell only read the source and write into run.line and run.cell:
    // the run may then lay rows out on several threads at once, each with a RunState of its own
    // (table, openBook, format, positions and line, but no output), while RowEnd still runs on
    // the run's thread, in row order, with the row's line in run.line.
    virtual bool FormatsRowsAlone() const { return false; }

    // Returns 1, or 0 with *error set when the output cannot be started.
    virtual int Head(RunState& run, std::string* error) = 0;
    virtual void RowStart(RunState& run) { (void)run; }
    virtual void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t decimals) = 0;
    virtual void RowEnd(RunState& run) = 0;
    // Returns 1, or 0 with *error set.
    virtual int Tail(RunState& run, std::string* error) = 0;
    // The record count of the log line (books report 0).
    virtual std::int32_t LoggedRecords(const RunState& run) const { return run.records; }
};

// The writer of an engine format, or null when this build has none for it.
std::unique_ptr<FormatWriter> CreateFormatWriter(int engineFormat);

}  // namespace tabrix
