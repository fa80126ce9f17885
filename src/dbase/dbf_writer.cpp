#include "dbase/dbf_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "dbase/dbf_check.h"
#include "dbase/dbf_code_pages.h"
#include "dbase/dbf_record.h"
#include "dbase/dbf_variant.h"
#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "platform/utf8.h"
#include "source/cell_text.h"
#include "source/column_structure.h"

namespace tabrix {

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::int64_t kMsPerDay = 86'400'000;

template <typename T>
T At(const std::vector<T>& values, std::int32_t index, T otherwise) {
    return index >= 0 && index < static_cast<std::int32_t>(values.size()) ? values[index]
                                                                          : otherwise;
}

// The point in time of a date cell; with `toSecond` rounded to the whole second as the text
// of a time shows it (halves up, carried into the next day), else the day the date alone
// shows. False for a cell that is no date.
bool CellDateTime(const OpenBook& book, std::int32_t row, std::int32_t column, bool toSecond,
                  DateParts* parts) {
    const Sheet* sheet = book.sheet;
    if (!sheet || !book.book || sheet->CellType(row, column) != kCellNumber ||
        !sheet->IsDate(row, column))
        return false;
    const double value = sheet->ReadNum(row, column);
    return (toSecond ? book.book->DateUnpackToSecond(value, parts)
                     : book.book->DateUnpack(value, parts)) != 0;
}

// The longest cell text of a column over the data rows, in characters, counting each one past
// ASCII as `wideBytes` (trailing blanks counted too). At most the widest field.
int LongestText(const OpenBook& book, std::int32_t column, std::size_t wideBytes = 1) {
    return static_cast<int>(
        std::min<std::size_t>(LongestColumnText(book, column, wideBytes), kMaxFieldWidth));
}

std::string Shape(const DbfField& field) {
    std::string shape = std::string(1, field.type) + "(" + std::to_string(field.width);
    if (field.value == DbfValue::kNumber)
        shape += "," + std::to_string(field.decimals);
    return shape + ")";
}

// Checks the existing table that append mode adds rows to. *existing receives its head.
int CheckAppendTarget(OutputFile& file, const DbfLayout& layout, ExistingTable* existing,
                      std::string* error) {
    std::string head;
    if (!file.ReadAt(0, kMaxHeaderLength, &head)) {
        *error = std::string("the table to append to cannot be read: ") + std::strerror(errno);
        return 0;
    }
    const std::size_t descriptorSize =
        layout.variant == DbfVariant::kDbase7 ? kDescriptorSize7 : kDescriptorSize;
    std::string why;
    if (!ParseDbfHead(head, descriptorSize, existing, &why)) {
        *error = std::string("rows cannot be appended: the file is no ") +
                 VariantName(layout.variant) + " table (" + why + ")";
        return 0;
    }
    if (!SameTableStructure(*existing, layout, &why)) {
        *error = "rows cannot be appended to a table of another structure: " + why;
        return 0;
    }
    const std::uint64_t end =
        static_cast<std::uint64_t>(existing->headerLength) +
        static_cast<std::uint64_t>(existing->recordCount) * existing->recordLength;
    if (file.Size() < end) {
        *error = "rows cannot be appended: the table is shorter than its " +
                 std::to_string(existing->recordCount) + " records";
        return 0;
    }
    return 1;
}

}  // namespace

int DbfWriter::Prepare(RunState& run, std::string* error) {
    const DbfVariant variant =
        DecideDbfVariant(settings.commandLineMode != 0, settings.dbfVersionDefault != 0,
                         settings.dbfVersion, outputFormat_);

    const DbfText text = DecideDbfText(settings.dbfLanguageDriver, settings.oemText != 0,
                                       AnsiCodePage(), OemCodePage());
    needsOem_ = text.needsOem;
    textCodePage_ = text.codePage;
    multiByte_ = IsMultiByteCodePageName(textCodePage_);

    std::vector<DbfColumn> columns;
    const SourceTable& table = *run.table;
    const bool textDateTimes = variant == DbfVariant::kDbase3 || variant == DbfVariant::kDbase4;
    for (const std::int32_t position : run.selected) {
        const std::int32_t column = run.ColumnAt(position);
        DbfColumn entry;
        entry.name = ColumnName(column);
        entry.type = At(table.types, column, 'C');
        entry.width = At<std::uint8_t>(table.widths, column, 1);
        entry.decimals = At<std::uint8_t>(table.decimals, column, 0);
        entry.widthSet = At<std::uint8_t>(table.widthSet, column, 0) != 0;
        entry.position = position;
        entry.column = column;
        // A date and time as text takes the room of its longest text.
        if (entry.type == 'T' && textDateTimes && !entry.widthSet)
            entry.width = std::max(entry.width, LongestText(*run.openBook, column));
        // Widths count characters, fields bytes: in a code page of two bytes a character a
        // measured text field takes room for two bytes for each character past ASCII (one
        // byte more at worst for a character the page writes in one), so no text is cut.
        if (entry.type == 'C' && !entry.widthSet && multiByte_)
            entry.width = std::max(entry.width, LongestText(*run.openBook, column, 2));
        columns.push_back(std::move(entry));
    }
    if (!PlanDbfLayout(variant, columns, text.mark, &layout_, error))
        return 0;

    if (layout_.hasMemo &&
        MemoPathFor(run.outputPath, MemoLayoutOf(layout_.version)) == run.outputPath) {
        *error = "the table's memo file would have the table's own name";
        return 0;
    }

    for (const DbfField& field : layout_.fields) {
        if (field.value == DbfValue::kNumberText)
            notes_.Field(ColumnName(field.column), field.name,
                         "its numbers need " + std::to_string(field.width) +
                             " characters, more than the " + std::to_string(kMaxNumberWidth) +
                             " of a numeric field; it is written as a character field");
    }
    changes_.assign(layout_.fields.size(), FieldChanges{});
    date_ = TodayForDbf();
    return 1;
}

int DbfWriter::Head(RunState& run, std::string* error) {
    std::string cause;
    table_ = run.files->Open(run.outputPath, settings.appendOutput != 0, &cause);
    if (!table_) {
        *error = cause;
        return 0;
    }
    append_ = settings.appendOutput != 0 && table_->Size() > 0;
    if (append_) {
        ExistingTable existing;
        // Tables this program wrote before it marked every table have the mark 0; they take
        // more rows in the default code page and keep their mark.
        std::string head;
        if (settings.dbfLanguageDriver == 0 && table_->ReadAt(0, kTableHeaderSize, &head) &&
            head.size() == kTableHeaderSize && head[kHeaderCodePage] == 0)
            layout_.codePage = 0;
        if (!CheckAppendTarget(*table_, layout_, &existing, error))
            return 0;
        existingRecords_ = existing.recordCount;
        writeAt_ = static_cast<std::uint64_t>(existing.headerLength) +
                   static_cast<std::uint64_t>(existing.recordCount) * existing.recordLength;
    } else {
        writeAt_ = layout_.headerLength;
    }
    if (layout_.hasMemo) {
        const MemoLayout layout = MemoLayoutOf(layout_.version);
        const std::string path = MemoPathFor(run.outputPath, layout);
        OutputFile* memo = run.files->Open(path, append_, &cause);
        if (!memo) {
            *error = "the memo file " + path + " cannot be created: " + cause;
            return 0;
        }
        if (append_) {
            if (!memo_.OpenExisting(memo, layout, error))
                return 0;
        } else {
            memo_.Create(memo, layout);
        }
    }
    if (!append_)
        table_->WriteAt(0, DbfTableHead(layout_, date_));

    fieldAt_.assign(static_cast<std::size_t>(run.positionCount > 0 ? run.positionCount : 0), -1);
    for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
        const std::int32_t position = layout_.fields[i].position;
        if (position >= 0 && position < static_cast<std::int32_t>(fieldAt_.size()))
            fieldAt_[position] = static_cast<int>(i);
    }
    pending_.reserve(kWriteChunk + layout_.recordLength);
    blank_ = BlankRecordOf(layout_);
    return 1;
}

std::unique_ptr<FormatWriter> DbfWriter::LayoutWriter() const {
    auto copy = std::make_unique<DbfWriter>(outputFormat_);
    copy->needsOem_ = needsOem_;
    copy->layout_ = layout_;
    copy->date_ = date_;
    copy->textCodePage_ = textCodePage_;
    copy->multiByte_ = multiByte_;
    copy->fieldAt_ = fieldAt_;
    copy->blank_ = blank_;
    return copy;
}

void DbfWriter::RowStart(RunState& run) {
    run.line.assign(blank_);
}

void DbfWriter::AddRowNote(std::string& line, RowNote kind, std::size_t index,
                           std::string_view text) {
    const auto field = static_cast<std::uint32_t>(index);
    const auto length = static_cast<std::uint32_t>(text.size());
    line += static_cast<char>(kind);
    line.append(reinterpret_cast<const char*>(&field), sizeof field);
    line.append(reinterpret_cast<const char*>(&length), sizeof length);
    line.append(text);
}

void DbfWriter::TakeRowNotes(std::string& line, std::int32_t row) {
    constexpr std::size_t kNoteHead = 1 + 2 * sizeof(std::uint32_t);
    std::size_t at = layout_.recordLength;
    while (at + kNoteHead <= line.size()) {
        const auto kind = static_cast<RowNote>(line[at]);
        std::uint32_t index, length;
        std::memcpy(&index, line.data() + at + 1, sizeof index);
        std::memcpy(&length, line.data() + at + 1 + sizeof index, sizeof length);
        const std::string_view text(line.data() + at + kNoteHead, length);
        at += kNoteHead + length;
        const DbfField& field = layout_.fields[index];
        switch (kind) {
            case RowNote::kMemo:
                // The record comes before the notes: placing the block moves no text.
                PlaceMemoBlock(line, field, layout_.variant, memo_.Append(text));
                // The dBase III layout ends a text at the byte 1A: readers would cut it there.
                if (MemoLayoutOf(layout_.version) == MemoLayout::kDbase3 &&
                    text.find('\x1A') != std::string_view::npos)
                    NoteValue(row, field,
                              "the memo text holds the character 1A, where readers of this table "
                              "end it; /VFP or /dbase7 keep it whole");
                break;
            case RowNote::kValue:
                NoteValue(row, field, std::string(text));
                break;
            case RowNote::kCut:
                ++changes_[index].cut;
                break;
            case RowNote::kStarred:
                ++changes_[index].starred;
                break;
            case RowNote::kRounded:
                ++changes_[index].rounded;
                break;
        }
    }
}

void DbfWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                     char /*type*/, std::int32_t /*decimals*/) {
    if (position < 0 || position >= static_cast<std::int32_t>(fieldAt_.size()) ||
        fieldAt_[position] < 0)
        return;
    const std::size_t index = static_cast<std::size_t>(fieldAt_[position]);
    const DbfField& field = layout_.fields[index];
    const OpenBook& book = *run.openBook;
    switch (field.value) {
        case DbfValue::kText:
        case DbfValue::kNumberText:
        case DbfValue::kDateTimeText:
            CellText(book, row, column, text_);
            PlaceTextValue(run.line, field, index);
            break;
        case DbfValue::kLogical: {
            CellText(book, row, column, text_);
            while (!text_.empty() && text_.back() == ' ')
                text_.pop_back();
            if (text_.empty())
                break;
            const char value = LogicalValue(text_);
            if (value == 0) {
                AddRowNote(run.line, RowNote::kValue, index,
                           text_ + " is no logical value (T, F, Y, N); the field stays blank");
            } else {
                PlaceText(run.line, field, std::string_view(&value, 1));
            }
            break;
        }
        case DbfValue::kNumber:
            CellText(book, row, column, text_);
            PlaceNumberValue(run.line, field, index);
            break;
        case DbfValue::kDate:
        case DbfValue::kDateTime:
        case DbfValue::kTimestamp: {
            DateParts date;
            const bool isDate =
                CellDateTime(book, row, column, field.value != DbfValue::kDate, &date);
            const std::int64_t day = isDate ? JulianDay(date.year, date.month, date.day) : 0;
            if (day == 0) {
                CellText(book, row, column, text_);
                // The 1900 date system counts a 29 February 1900 that never was.
                if (isDate) {
                    AddRowNote(run.line, RowNote::kValue, index,
                               text_ + " is a day no calendar has; the field stays blank");
                } else if (!text_.empty()) {
                    AddRowNote(run.line, RowNote::kValue, index,
                               text_ + " is no date; the field stays blank");
                }
                break;
            }
            const std::uint32_t ms = static_cast<std::uint32_t>(
                ((date.hour * 60 + date.minute) * 60 + date.second) * 1000);
            if (field.value == DbfValue::kDate) {
                PlaceDate(run.line, field, date.year, date.month, date.day);
            } else if (field.value == DbfValue::kDateTime) {
                PlaceDateTime(run.line, field, day, ms);
            } else {
                PlaceTimestamp(run.line, field, day, ms);
            }
            break;
        }
        case DbfValue::kMemo: {
            CellText(book, row, column, text_);
            // Memo texts are in the code page of the mark, as the fields are.
            // Its block is known only in row order: RowEnd appends it.
            const std::string bytes = EncodeToCodePage(text_, textCodePage_);
            if (bytes.empty()) {
                PlaceMemoBlock(run.line, field, layout_.variant, 0);
            } else {
                AddRowNote(run.line, RowNote::kMemo, index, bytes);
            }
            break;
        }
    }
}

void DbfWriter::PlaceTextValue(std::string& line, const DbfField& field, std::size_t index) {
    while (!text_.empty() && text_.back() == ' ')
        text_.pop_back();
    bool cut = false;
    PlaceText(line, field, EncodeToWidth(text_, field.width, textCodePage_, &cut, multiByte_));
    if (cut)
        AddRowNote(line, RowNote::kCut, index);
}

void DbfWriter::PlaceNumberValue(std::string& line, const DbfField& field, std::size_t index) {
    while (!text_.empty() && text_.back() == ' ')
        text_.pop_back();
    bool rounded = false;
    const std::string number = NumberText(text_, field.decimals, &rounded);
    if (number.empty())
        return;
    // A text that is no number would make the table unreadable for its readers.
    if (!IsNumberText(number)) {
        AddRowNote(line, RowNote::kValue, index, text_ + " is no number; the field stays blank");
        return;
    }
    if (!PlaceNumber(line, field, number)) {
        AddRowNote(line, RowNote::kStarred, index);
        // A width set by hand is the user's choice: its overflows are counted, not listed.
        if (!field.widthSet)
            AddRowNote(line, RowNote::kValue, index,
                       "the number " + number + " does not fit the " +
                           std::to_string(field.width) +
                           " characters of the field; it holds '*' instead");
    } else if (rounded) {
        AddRowNote(line, RowNote::kRounded, index);
    }
}

void DbfWriter::RowEnd(RunState& run) {
    TakeRowNotes(run.line, run.row);
    pending_.append(run.line, 0, layout_.recordLength);
    if (pending_.size() >= kWriteChunk)
        WritePending();
}

void DbfWriter::WritePending() {
    table_->WriteAt(writeAt_, pending_);
    writeAt_ += pending_.size();
    pending_.clear();
}

int DbfWriter::Tail(RunState& run, std::string* error) {
    WritePending();
    table_->WriteAt(writeAt_, std::string(1, static_cast<char>(kEndOfFile)));
    // Appending over a longer file: nothing may follow the end-of-file byte.
    if (table_->Size() > writeAt_ + 1)
        table_->Truncate(writeAt_ + 1);
    const std::uint64_t total = static_cast<std::uint64_t>(existingRecords_) +
                                static_cast<std::uint64_t>(run.records > 0 ? run.records : 0);
    const bool countable = total <= std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t count =
        countable ? static_cast<std::uint32_t>(total) : std::numeric_limits<std::uint32_t>::max();
    table_->WriteAt(0, DbfTableHeader(layout_, count, date_));

    std::string memoError;
    const bool memoWritten = memo_.Flush(&memoError) != 0;
    if (!table_->Good()) {
        *error = "the table could not be written: " + table_->ErrorText();
        return 0;
    }
    if (!memoWritten) {
        *error = memoError;
        return 0;
    }
    if (!countable) {
        *error = "the table holds more records than its header can count";
        return 0;
    }
    std::string why;
    if (!CheckDbfTable(*table_, layout_, count, &why)) {
        *error = "the table failed its check after writing: " + why;
        return 0;
    }
    if (memo_.File() && !CheckMemoFile(*memo_.File(), memo_.Layout(), memo_.BlockSize(),
                                       memo_.NextBlock(), memo_.HighestBlock(), &why)) {
        *error = "the memo file " + memo_.Path() + " failed its check after writing: " + why;
        return 0;
    }
    NoteChangedValues();
    notes_.Deliver(run.outputPath);
    return 1;
}

void DbfWriter::NoteValue(std::int32_t row, const DbfField& field, const std::string& what) {
    notes_.Value(row, ColumnName(field.column), field.name, what);
}

void DbfWriter::NoteChangedValues() {
    for (std::size_t i = 0; i < layout_.fields.size() && i < changes_.size(); ++i) {
        const DbfField& field = layout_.fields[i];
        const FieldChanges& c = changes_[i];
        // Overflows of a measured field were told one by one already.
        const std::uint64_t counted = c.cut + c.rounded + (field.widthSet ? c.starred : 0);
        if (counted == 0)
            continue;
        std::string what = std::to_string(counted) + (counted == 1 ? " value was" : " values were");
        what += field.widthSet ? " changed to fit the size " + Shape(field) + " set for it: "
                               : " changed to fit the field " + Shape(field) + ": ";
        std::string parts;
        const auto add = [&parts](std::uint64_t count, const char* how) {
            if (count == 0)
                return;
            parts += (parts.empty() ? "" : ", ") + std::to_string(count) + how;
        };
        add(c.cut, " cut");
        add(c.rounded, " rounded");
        if (field.widthSet)
            add(c.starred, " too wide, filled with '*'");
        what += parts;
        notes_.Field(ColumnName(field.column), field.name, what);
    }
}

}  // namespace tabrix

namespace tabrix {

std::unique_ptr<FormatWriter> CreateDbfWriter(int outputFormat) {
    return std::make_unique<DbfWriter>(outputFormat);
}

}  // namespace tabrix
