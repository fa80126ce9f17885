// The contract between the conversion run and the writer of one output format.
//
// The run owns the loop: it opens the output, walks the rows through the row selection, and
// calls the writer at four fixed points: Head (after the output is open), Cell (once per
// selected position of a kept row), RowEnd (once per kept row, after the record counter counted
// it) and Tail (after the last row). Prepare runs before any file exists, so a writer can
// refuse a table it cannot hold before anything is created. What a format is (its codes,
// extensions and traits) is said once, in the format table; a writer holds only what its own
// format needs, given by its factory.
//
// Every file a writer makes goes through run.files, which gives it the run's file duties: safe
// replacement, append with rollback, /keepdate times, every write and close checked. A failed
// run leaves every target as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contract/run_files.h"
#include "platform/output_file.h"
#include "source/source_table.h"

namespace tabrix {

// What every run knows; the writers read it and write through `output` or their own files.
struct RunState {
    SourceTable* table = nullptr;
    OpenBook* openBook = nullptr;
    int engineFormat = 0;
    std::string outputPath;  // copied at the start of the run
    std::string sheetName;   // for books: the name of the sheet the run adds
    int finishBook = 1;      // books: save and release the shared book at the end
    RunFiles* files = nullptr;
    // The main output, open between Head and Tail when the run opened it for the writer.
    OutputFile* output = nullptr;

    std::int32_t positionCount = 0;      // P
    std::vector<std::int32_t> selected;  // the selected positions, in order
    std::int32_t lastSelected = -1;      // the highest selected position
    std::int32_t records = 0;            // rows written so far
    // The row being ended (set before RowEnd): its source row, and its loop number, the first
    // data row plus the rows visited before it (the sheet row of an unsorted run).
    std::int32_t row = -1;
    std::int64_t loopRow = -1;

    std::string line;  // the output line being assembled

    // The source column shown at a position.
    std::int32_t ColumnAt(std::int32_t position) const;
};

class FormatWriter {
  public:
    virtual ~FormatWriter() = default;

    // Before any file exists. Returns 1, or 0 with *error set to refuse the run.
    virtual int Prepare(RunState& run, std::string* error) {
        (void)run;
        (void)error;
        return 1;
    }
    // After Prepare: whether C and L texts of this run must be written in the OEM code page
    // (the run makes that choice last for the rest of the process).
    virtual bool NeedsOemText() const { return false; }

    // Returns 1, or 0 with *error set when the output cannot be started.
    virtual int Head(RunState& run, std::string* error) = 0;
    // After a successful Head: true when the output is complete with its head alone (an SQL
    // script of the table statements only). The run then writes no rows and no tail, opens
    // nothing for the user and logs no record count.
    virtual bool EndsAtHead() const { return false; }
    // A writer that lays rows out (RowStart and Cell into run.line) on another thread as this
    // one would after Head, for formats whose rows may be laid out in parallel; nullptr when
    // the format's factory makes one (its Cell needs nothing that Prepare or Head settle).
    virtual std::unique_ptr<FormatWriter> LayoutWriter() const { return nullptr; }
    // Before the cells of a row are laid out; run.row is that row.
    virtual void RowStart(RunState& run) { (void)run; }
    virtual void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t decimals) = 0;
    virtual void RowEnd(RunState& run) = 0;
    // Returns 1, or 0 with *error set.
    virtual int Tail(RunState& run, std::string* error) = 0;
};

// Makes the writer of a format; `outputFormat` is the OutputFormat the run was asked for (the
// dBase variant, for one).
using WriterFactory = std::unique_ptr<FormatWriter> (*)(int outputFormat);

}  // namespace tabrix
