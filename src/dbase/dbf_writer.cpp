#include "dbase/dbf_writer.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "contract/run_log.h"
#include "dbase/dbf_record.h"
#include "dbase/dbf_variant.h"
#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

constexpr std::size_t kWriteChunk = 1 << 20;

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

    // A mark of a DOS code page means the table's texts are in the OEM code page.
    const std::uint8_t explicitMark = settings.dbfLanguageDriver;
    needsOem_ = explicitMark != 0 && !IsWindowsCodePageMark(explicitMark);
    textCodePage_ = (settings.oemText || needsOem_) ? OemCodePage() : AnsiCodePage();

    std::vector<DbfColumn> columns;
    const SourceTable& table = *run.table;
    for (const std::int32_t position : run.selected) {
        const std::int32_t column = run.ColumnAt(position);
        DbfColumn entry;
        entry.name = ColumnName(column);
        const bool known = column >= 0 && column < static_cast<std::int32_t>(table.types.size());
        entry.type = known ? table.types[column] : 'C';
        entry.width = column >= 0 && column < static_cast<std::int32_t>(table.widths.size())
                          ? table.widths[column]
                          : 1;
        entry.decimals = column >= 0 && column < static_cast<std::int32_t>(table.decimals.size())
                             ? table.decimals[column]
                             : 0;
        entry.position = position;
        entry.column = column;
        columns.push_back(std::move(entry));
    }
    if (!PlanDbfLayout(variant, columns, DecideCodePageMark(variant, explicitMark, textCodePage_),
                       &layout_, error))
        return 0;

    if (layout_.hasMemo &&
        MemoPathFor(run.outputPath, MemoLayoutOf(layout_.version)) == run.outputPath) {
        *error = "the table's memo file would have the table's own name";
        return 0;
    }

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
    return 1;
}

void DbfWriter::RowStart(RunState& /*run*/) {
    BlankRecord(record_, layout_.recordLength);
}

void DbfWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                     char /*type*/, std::int32_t /*decimals*/) {
    if (position < 0 || position >= static_cast<std::int32_t>(fieldAt_.size()) ||
        fieldAt_[position] < 0)
        return;
    const DbfField& field = layout_.fields[fieldAt_[position]];
    const OpenBook& book = *run.openBook;
    switch (field.type) {
        case 'C':
        case 'L':
            CellText(book, row, column, text_);
            while (!text_.empty() && text_.back() == ' ')
                text_.pop_back();
            PlaceText(record_, field, EncodeToWidth(text_, field.width, textCodePage_));
            break;
        case 'N': {
            CellText(book, row, column, text_);
            const std::string number = NumberText(text_, field.decimals);
            if (number.empty())
                break;
            // A text that is no number would make the table unreadable for its readers.
            if (!IsNumberText(number)) {
                LogField(run, row, field, number + " is no number; the field stays blank");
            } else if (!PlaceNumber(record_, field, number)) {
                LogField(run, row, field,
                         "the number " + number + " does not fit the " +
                             std::to_string(field.width) +
                             " characters of the field; it holds '*' instead");
            }
            break;
        }
        case 'D': {
            const Sheet* sheet = book.sheet;
            DateParts date;
            if (sheet && book.book && sheet->CellType(row, column) == kCellNumber &&
                sheet->IsDate(row, column) &&
                book.book->DateUnpack(sheet->ReadNum(row, column), &date))
                PlaceDate(record_, field, date.year, date.month, date.day);
            break;
        }
        case 'M': {
            CellText(book, row, column, text_);
            // Memo texts keep the ANSI code page, also when C and L values go to OEM.
            const std::string bytes = EncodeAnsi(text_);
            const std::uint32_t block = bytes.empty() ? 0 : memo_.Append(bytes);
            PlaceMemoBlock(record_, field, layout_.variant, block);
            break;
        }
        default:
            break;  // a letter without a value form of its own stays blank
    }
}

void DbfWriter::RowEnd(RunState& /*run*/) {
    pending_ += record_;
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
    return 1;
}

void DbfWriter::LogField(const RunState& run, std::int32_t row, const DbfField& field,
                         const std::string& what) const {
    WriteLog(NowStamp() + " " + run.outputPath + ": row " + std::to_string(row + 1) +
             ", column \"" + ColumnName(field.column) + "\" (field " + field.name + "): " + what +
             "\r\n");
}

}  // namespace tabrix

namespace tabrix {

std::unique_ptr<FormatWriter> CreateDbfWriter(int outputFormat) {
    return std::make_unique<DbfWriter>(outputFormat);
}

}  // namespace tabrix
