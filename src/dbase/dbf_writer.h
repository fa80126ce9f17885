// The writer of DBF output: one dBase table (dBase III, dBase IV, Visual FoxPro or dBase 7) with
// its memo file when a field is a memo.
//
// The writer opens its own files through the run: the table's header is rewritten at the end
// with the record count, and append mode adds rows to an existing table in place (its
// end-of-file byte is overwritten and written again after the new rows). Prepare plans the
// whole table and refuses one the format cannot hold before any file is created; Head refuses
// an append to a table of another structure before anything is changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/format_writer.h"
#include "dbase/dbf_head.h"
#include "dbase/dbf_layout.h"
#include "dbase/dbf_notes.h"
#include "dbase/memo_file.h"

namespace tabrix {

class DbfWriter : public FormatWriter {
  public:
    explicit DbfWriter(int outputFormat) : outputFormat_(outputFormat) {}
    // Decides the variant, the code-page mark and the fields; refuses a type letter no table
    // holds.
    int Prepare(RunState& run, std::string* error) override;
    // A code-page mark that names no code page the program knows means the texts are in the
    // OEM code page.
    bool NeedsOemText() const override { return needsOem_; }
    // Creates the table (or opens the one appended to, after checking its structure) and its
    // memo file.
    int Head(RunState& run, std::string* error) override;
    // A copy of the planned table for laying rows out on another thread: it writes no file.
    std::unique_ptr<FormatWriter> LayoutWriter() const override;
    // Starts the row's record in run.line.
    void RowStart(RunState& run) override;
    // One value into the row's record in run.line; what must happen in row order (a memo
    // text's block, the lines about values, the counts of values changed) follows the record
    // in run.line as notes that RowEnd carries out. A text that is no number, date or logical value for its
    // field leaves it blank, and a number wider than its field fills it with '*'; each is told
    // in one line naming the row, the column and the text (the first 20 of a run; then their
    // count). Values cut to fit are counted per field.
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    void RowEnd(RunState& run) override;
    // Writes the end-of-file byte and the header with the record count; reports any failed
    // write of the table or the memo file (the run then leaves both targets as they were).
    // Then tells the values that could not be written as they are, and per field how many
    // were cut (in the log, else on standard error).
    int Tail(RunState& run, std::string* error) override;

  private:
    // Values of a field that were changed to fit it.
    struct FieldChanges {
        std::uint64_t cut = 0;      // texts cut
        std::uint64_t rounded = 0;  // numbers rounded to the field's decimals
        std::uint64_t starred = 0;  // numbers too wide, the field filled with '*'
    };

    // What a laid-out row asks RowEnd to do, in the order its cells asked.
    enum class RowNote : char { kMemo, kValue, kCut, kStarred, kRounded };

    void WritePending();
    void PlaceTextValue(std::string& line, const DbfField& field, std::size_t index);
    void PlaceNumberValue(std::string& line, const DbfField& field, std::size_t index);
    // Adds a note for field `index` to the laid-out row.
    static void AddRowNote(std::string& line, RowNote kind, std::size_t index,
                           std::string_view text = {});
    // Carries out the notes after the record in `line` for source row `row`.
    void TakeRowNotes(std::string& line, std::int32_t row);
    // One line about a value of (row, field) that could not be written as it is.
    void NoteValue(std::int32_t row, const DbfField& field, const std::string& what);
    void NoteChangedValues();

    int outputFormat_;
    bool needsOem_ = false;
    DbfLayout layout_;
    DbfDate date_;
    std::string textCodePage_;  // C and L values and memo texts: the code page of the mark
    bool multiByte_ = false;    // that code page takes two bytes for some characters
    DbfNotes notes_;
    std::vector<FieldChanges> changes_;  // per field
    bool append_ = false;
    std::uint32_t existingRecords_ = 0;
    std::uint64_t writeAt_ = 0;    // where the next record goes
    std::vector<int> fieldAt_;     // per output position: index into layout_.fields, or -1
    OutputFile* table_ = nullptr;  // the run's
    MemoFile memo_;
    std::string blank_;  // the record with every field blank
    std::string pending_;  // records gathered for one large write
    std::string text_;
};

std::unique_ptr<FormatWriter> CreateDbfWriter(int outputFormat);

}  // namespace tabrix
