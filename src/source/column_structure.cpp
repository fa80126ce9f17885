#include "source/column_structure.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/utf8.h"
#include "platform/worker_threads.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {
namespace {

// Below this many cells the measurement stays on the calling thread.
constexpr std::int64_t kParallelMeasureCells = 100000;
// Below this many rows a column's longest text is found on the calling thread.
constexpr std::int32_t kParallelLongestRows = 20000;

struct TypeRow {
    char letter;
    const char* name;
};

constexpr TypeRow kTypeNames[] = {
    {'C', "Character"},     {'N', "Numeric"},   {'D', "Date"},    {'L', "Logical"},
    {'M', "Memo"},          {'Y', "Currency"},  {'F', "Float"},   {'B', "Double"},
    {'I', "Integer"},       {'T', "DateTime"},  {'G', "General"}, {'P', "Picture"},
    {'+', "Autoincrement"}, {'@', "Timestamp"}, {'O', "Double"},  {'Q', "VARBINARY"},
    {'V', "Varchar"},
};

constexpr TypeRow kSqlNames[] = {
    {'C', "Character"}, {'N', "Numeric"}, {'D', "Date"},    {'L', "Boolean"},  {'M', "Character"},
    {'Y', "Numeric"},   {'F', "Numeric"}, {'B', "Numeric"}, {'I', "Integer"},  {'T', "TimeStamp"},
    {'G', "General"},   {'P', "Picture"}, {'+', "Numeric"}, {'@', "DateTime"}, {'O', "Numeric"},
};

std::uint8_t Width8(std::size_t n) {
    return static_cast<std::uint8_t>(n > 255 ? 255 : n);
}

void AppendName(SourceTable& table, const std::string& text) {
    auto* name = new TextBuffer(255u);
    name->Assign(text);
    table.sourceColumnNames.Append(name);
}

// A value that a logical field holds without loss: T, F, TRUE, FALSE (any case but the single
// letters, which must be capitals as the first test asks).
bool IsLogicalText(const std::string& text) {
    return text == "T" || text == "F" || EqualsNoCase(text, "true") || EqualsNoCase(text, "false");
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool Kept(const std::vector<std::uint8_t>& flags, std::size_t c) {
    return c < flags.size() && flags[c] != 0;
}

// A column taken for 'L', 'D' or 'T' that meets a value such a field cannot hold goes back to
// 'C', with its width measured over the rows seen so far (unless the user set it), and is not
// taken for 'L' again.
void RevertToCharacter(SourceTable& table, std::int32_t column, std::int32_t lastRow) {
    const std::size_t c = static_cast<std::size_t>(column);
    const bool widthKept = Kept(table.widthSet, c);
    table.types[c] = 'C';
    if (!widthKept)
        table.widths[c] = 1;
    std::string text;
    for (std::int32_t r = table.openBook->firstDataRow; r <= lastRow; ++r) {
        CellText(*table.openBook, r, column, text);
        std::size_t n = CharCount(text);
        if (n > 254) {
            table.types[c] = 'M';
            n = 10;
        }
        if (!widthKept && n > table.widths[c])
            table.widths[c] = Width8(n);
    }
}

// Whether a date cell holds a time of day other than midnight, to the millisecond: a value
// such as 23:59:59.6 has one, though its text shows the next midnight, since as a date alone
// it would be the day before.
bool HasTimeOfDay(const OpenBook& openBook, std::int32_t row, std::int32_t column) {
    DateParts parts;
    return openBook.book->DateUnpack(openBook.sheet->ReadNum(row, column), &parts) &&
           (parts.hour != 0 || parts.minute != 0 || parts.second != 0 || parts.millisecond != 0);
}

// How a number's text fills a numeric field: its length, the length of its integer part (sign
// included) and its decimals. The exponent forms count as the plain digits a field holds:
// 1.5E+20 as 21 digits, 2.5E-21 as 0.
struct NumberShape {
    std::size_t length = 0;
    std::size_t integerPart = 0;
    int decimals = 0;
};

NumberShape ShapeOf(const std::string& text) {
    NumberShape shape;
    const std::size_t e = text.find('E');
    if (e != std::string::npos && e > 0 && e + 2 < text.size() &&
        (text[e + 1] == '+' || text[e + 1] == '-') && IsDigit(text[e - 1])) {
        int exponent = 0;
        for (std::size_t i = e + 2; i < text.size() && IsDigit(text[i]) && exponent < 1000; ++i)
            exponent = exponent * 10 + (text[i] - '0');
        const std::size_t sign = text[0] == '-' ? 1 : 0;
        shape.integerPart =
            sign + (text[e + 1] == '+' ? static_cast<std::size_t>(exponent) + 1 : 1);
        shape.length = shape.integerPart;
        return shape;
    }
    shape.length = CharCount(text);
    const std::size_t dot = text.find('.');
    shape.integerPart = dot == std::string::npos ? shape.length : dot;
    shape.decimals = DecimalsOfText(text);
    return shape;
}

}  // namespace

int DecimalsOfText(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return 0;
    std::size_t end = dot + 1;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    // The digits of an exponent form (1.5E+20) are no decimals.
    if (end < text.size() && (text[end] == 'E' || text[end] == 'e'))
        return 0;
    while (end > dot + 1 && text[end - 1] == '0')
        --end;
    const std::size_t digits = end - dot - 1;
    return digits > 255 ? 255 : static_cast<int>(digits);
}

void NamesFromHeaderRow() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook)
        return;
    table->sourceColumnNames.Clear();
    for (std::int32_t i = 0; i < table->columnCount; ++i) {
        const std::string text =
            HeaderCellName(*table->openBook, table->openBook->firstDataRow - 1, i);
        if (text.empty()) {
            if (settings.excludedColumns.size() <= static_cast<std::size_t>(i))
                settings.excludedColumns.resize(static_cast<std::size_t>(i) + 1, 0);
            settings.excludedColumns[static_cast<std::size_t>(i)] = 1;
        }
        AppendName(*table, text);
    }
    table->columnCount = table->sourceColumnNames.count;
}

std::string HeaderCellName(const OpenBook& book, std::int32_t row, std::int32_t column) {
    std::string text;
    CellText(book, row, column, text);
    TrimRight(text);
    TrimLeft(text);
    CutToChars(text, kMaxNameChars);
    return text;
}

std::string DefaultColumnName(std::int32_t column) {
    return "Field" + std::to_string(column + 1);
}

void DefaultNames() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    table->sourceColumnNames.Clear();
    table->columnCount = table->openBook->sheet->LastCol();
    for (std::int32_t i = 0; i < table->columnCount; ++i)
        AppendName(*table, DefaultColumnName(i));
}

namespace {

constexpr char kMadeLogical = 1;  // this pass turned the column into 'L'
constexpr char kNoLogical = 2;    // the column was refused for 'L'

// Runs fn(0) ... fn(count - 1) at once, fn(0) on this thread; where no thread is to be had,
// this one runs that part too.
template <typename Fn>
void RunOnThreads(std::size_t count, const Fn& fn) {
    std::vector<std::thread> pool;
    std::vector<std::size_t> own{0};
    for (std::size_t t = 1; t < count; ++t) {
        try {
            pool.emplace_back([&fn, t] { fn(t); });
        } catch (const std::system_error&) {
            own.push_back(t);
        }
    }
    for (const std::size_t t : own)
        fn(t);
    for (std::thread& thread : pool)
        thread.join();
}

// What one block of rows found per column, given the letters and widths the rows before it
// left: the longest text, integer part and date-and-time text, the most decimals, and whether
// a value could change the column's letter (a long text, a T or F in a column one character
// wide, a time without a date, a time of day in a date column, a non-logical value in a column
// made logical).
struct BlockMaxima {
    explicit BlockMaxima(std::size_t columns)
        : width(columns, 0), integerPart(columns, 0), dateTimeWidth(columns, 0),
          decimals(columns, 0), changes(columns, 0) {}
    std::vector<std::size_t> width, integerPart, dateTimeWidth;
    std::vector<int> decimals;
    std::vector<char> changes;
};

void MeasureBlock(const SourceTable& table, const std::vector<char>& logical,
                  std::int32_t fromRow, std::int32_t toRow, BlockMaxima& block) {
    const OpenBook& openBook = *table.openBook;
    const std::size_t columns = block.width.size();
    std::string text;
    for (std::int32_t r = fromRow; r < toRow; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (block.changes[c])
                continue;
            const std::int32_t j = static_cast<std::int32_t>(c);
            const bool typeKept = Kept(table.typeSet, c);
            const bool widthKept = Kept(table.widthSet, c);
            switch (table.types[c]) {
                case 'C': {
                    if (typeKept && widthKept)
                        break;
                    const std::string_view view = CellTextView(openBook, r, j, text);
                    std::size_t n = CharCount(view);
                    if (n > 254 && !typeKept) {
                        block.changes[c] = 1;
                        break;
                    }
                    n = std::min<std::size_t>(n, 254);
                    if (!typeKept && logical[c] != kNoLogical && table.widths[c] == 1 &&
                        !view.empty() && (view[0] == 'T' || view[0] == 'F')) {
                        block.changes[c] = 1;
                        break;
                    }
                    block.width[c] = std::max(block.width[c], n);
                    break;
                }
                case 'N': {
                    const bool decimalsKept = Kept(table.decimalsSet, c);
                    if (widthKept && decimalsKept)
                        break;
                    CellText(openBook, r, j, text);
                    const NumberShape shape = ShapeOf(text);
                    block.width[c] = std::max(block.width[c], shape.length);
                    block.integerPart[c] = std::max(block.integerPart[c], shape.integerPart);
                    block.decimals[c] = std::max(block.decimals[c], shape.decimals);
                    break;
                }
                case 'D':
                case 'T': {
                    if (!typeKept) {
                        const DateForm form = CellDateForm(openBook, r, j);
                        if (form == DateForm::kTimeOfDay || form == DateForm::kElapsed ||
                            (table.types[c] == 'D' && form == DateForm::kDateTime &&
                             HasTimeOfDay(openBook, r, j))) {
                            block.changes[c] = 1;
                            break;
                        }
                    }
                    if (table.types[c] == 'T' && !widthKept) {
                        CellText(openBook, r, j, text);
                        block.dateTimeWidth[c] = std::max(block.dateTimeWidth[c], CharCount(text));
                    }
                    break;
                }
                case 'L': {
                    if (logical[c] == kMadeLogical) {
                        CellText(openBook, r, j, text);
                        if (!text.empty() && !IsLogicalText(text))
                            block.changes[c] = 1;
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
}

// Column c takes a block's maxima as the rows in order would have.
void TakeMaxima(SourceTable& table, const BlockMaxima& block, std::size_t c,
                std::vector<std::size_t>& integerPart, std::vector<std::size_t>& dateTimeWidth) {
    const bool widthKept = Kept(table.widthSet, c);
    switch (table.types[c]) {
        case 'C':
            if (!widthKept && block.width[c] > table.widths[c])
                table.widths[c] = Width8(block.width[c]);
            break;
        case 'N': {
            const bool decimalsKept = Kept(table.decimalsSet, c);
            if (!widthKept && !decimalsKept && block.width[c] > table.widths[c])
                table.widths[c] = Width8(block.width[c]);
            integerPart[c] = std::max(integerPart[c], block.integerPart[c]);
            if (!decimalsKept && block.decimals[c] > table.decimals[c])
                table.decimals[c] = static_cast<std::uint8_t>(block.decimals[c]);
            break;
        }
        case 'T':
            dateTimeWidth[c] = std::max(dateTimeWidth[c], block.dateTimeWidth[c]);
            break;
        default:
            break;
    }
}

}  // namespace

void InferColumnStructure(unsigned threads) {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    const OpenBook& openBook = *table->openBook;
    const std::size_t columns = static_cast<std::size_t>(table->columnCount);
    if (table->types.size() < columns || table->widths.size() < columns ||
        table->decimals.size() < columns)
        return;
    // Per column: 0, kMadeLogical or kNoLogical.
    std::vector<char> logical(columns, 0);
    // Per numeric column: the longest integer part (sign included) seen, so that the width
    // holds every value at the column's decimals.
    std::vector<std::size_t> integerPart(columns, 0);
    // Per 'T' column: its longest text.
    std::vector<std::size_t> dateTimeWidth(columns, 0);
    // Each column is measured on its own, so that the columns of a big sheet share the worker
    // threads: the thread that measures column c alone writes its entries. The running maxima
    // are kept in the thread's own arrays and handed over at the end: entries of neighbouring
    // columns share a cache line, and a store on every cell would bounce it between the threads.
    // Measures the columns list[first], list[first + stride], ... over rows [fromRow, toRow),
    // going on from the state the rows before left.
    auto measure = [&](const std::vector<std::size_t>& list, std::size_t first,
                       std::size_t stride, std::int32_t fromRow, std::int32_t toRow) {
        std::string text;
        std::vector<std::size_t> ownIntegerPart(integerPart);
        std::vector<std::size_t> ownDateTimeWidth(dateTimeWidth);
        for (std::int32_t r = fromRow; r < toRow; ++r) {
            for (std::size_t i = first; i < list.size(); i += stride) {
                const std::size_t c = list[i];
                const std::int32_t j = static_cast<std::int32_t>(c);
                // What a type list, a template or the field dialog set stays as it is.
                const bool typeKept = Kept(table->typeSet, c);
                const bool widthKept = Kept(table->widthSet, c);
                switch (table->types[c]) {
                    case 'C': {
                        if (typeKept && widthKept)
                            break;
                        const std::string_view view = CellTextView(openBook, r, j, text);
                        std::size_t n = CharCount(view);
                        if (n > 254 && typeKept) {
                            n = 254;
                        } else if (n > 254) {
                            table->types[c] = 'M';
                            n = 10;
                        }
                        if (!widthKept && n > table->widths[c])
                            table->widths[c] = Width8(n);
                        if (!typeKept && table->types[c] == 'C' && logical[c] != kNoLogical &&
                            table->widths[c] == 1 && !view.empty() &&
                            (view[0] == 'T' || view[0] == 'F')) {
                            table->types[c] = 'L';
                            logical[c] = kMadeLogical;
                        }
                        break;
                    }
                    case 'N': {
                        const bool decimalsKept = Kept(table->decimalsSet, c);
                        if (widthKept && decimalsKept)
                            break;
                        CellText(openBook, r, j, text);
                        const NumberShape shape = ShapeOf(text);
                        // Kept decimals decide the width with the integer parts alone: a value
                        // with more digits is cut to them.
                        if (!widthKept && !decimalsKept && shape.length > table->widths[c])
                            table->widths[c] = Width8(shape.length);
                        ownIntegerPart[c] = std::max(ownIntegerPart[c], shape.integerPart);
                        // The decimals are the most any value has, not the first value's: a column
                        // of 4.5 and 19.99 keeps its cents.
                        if (!decimalsKept && shape.decimals > table->decimals[c])
                            table->decimals[c] = static_cast<std::uint8_t>(shape.decimals);
                        break;
                    }
                    case 'D':
                    case 'T': {
                        if (!typeKept) {
                            // A time without a date is no date; a time of day makes a date column
                            // one of dates and times, whose width is that of its texts.
                            const DateForm form = CellDateForm(openBook, r, j);
                            if (form == DateForm::kTimeOfDay || form == DateForm::kElapsed) {
                                logical[c] = kNoLogical;
                                RevertToCharacter(*table, j, r);
                                break;
                            }
                            if (table->types[c] == 'D') {
                                if (form != DateForm::kDateTime || !HasTimeOfDay(openBook, r, j))
                                    break;
                                table->types[c] = 'T';
                                for (std::int32_t before = openBook.firstDataRow; before < r;
                                     ++before) {
                                    CellText(openBook, before, j, text);
                                    ownDateTimeWidth[c] = std::max(ownDateTimeWidth[c], CharCount(text));
                                }
                            }
                        }
                        if (table->types[c] == 'T' && !widthKept) {
                            CellText(openBook, r, j, text);
                            ownDateTimeWidth[c] = std::max(ownDateTimeWidth[c], CharCount(text));
                        }
                        break;
                    }
                    case 'L': {
                        // Only a column this pass made logical is checked again; a type given by
                        // the user stays.
                        if (logical[c] == kMadeLogical) {
                            CellText(openBook, r, j, text);
                            if (!text.empty() && !IsLogicalText(text)) {
                                logical[c] = kNoLogical;
                                RevertToCharacter(*table, j, r);
                            }
                        }
                        break;
                    }
                    default:
                        break;
                }
            }
        }
        for (std::size_t i = first; i < list.size(); i += stride) {
            integerPart[list[i]] = ownIntegerPart[list[i]];
            dateTimeWidth[list[i]] = ownDateTimeWidth[list[i]];
        }
    };
    const std::int64_t cells =
        static_cast<std::int64_t>(openBook.rowCount - openBook.firstDataRow) *
        static_cast<std::int64_t>(columns);
    if (threads == 0)
        threads = cells < kParallelMeasureCells ? 1 : WorkerThreadCount();
    threads = std::max(1u, threads);
    UserDateFormat();  // settled before the threads read it

    std::vector<std::size_t> all(columns);
    for (std::size_t c = 0; c < columns; ++c)
        all[c] = c;
    // The columns of `list` over rows [fromRow, toRow), spread over the threads by column.
    auto byColumn = [&](const std::vector<std::size_t>& list, std::int32_t fromRow,
                        std::int32_t toRow) {
        const std::size_t stride =
            std::max<std::size_t>(1, std::min<std::size_t>(threads, list.size()));
        RunOnThreads(stride,
                     [&](std::size_t t) { measure(list, t, stride, fromRow, toRow); });
    };
    const std::int32_t rows = openBook.rowCount - openBook.firstDataRow;
    if (threads == 1 || rows < static_cast<std::int32_t>(2 * threads)) {
        byColumn(all, openBook.firstDataRow, openBook.rowCount);
    } else {
        // The first rows settle most columns' letters (a memo, a logical, a date with a time);
        // the rest are then measured on every thread by blocks of rows, each block taking the
        // maxima of its own. A column in which a block met a value that could change its letter
        // is measured again, in row order, from the end of the first rows; every other column
        // takes the blocks' maxima, which is what the rows in order would have given it.
        const std::int32_t settled =
            openBook.firstDataRow + std::clamp<std::int32_t>(rows / 64, 1, 4096);
        byColumn(all, openBook.firstDataRow, settled);
        std::vector<BlockMaxima> blocks(threads, BlockMaxima(columns));
        const std::int64_t rest = openBook.rowCount - settled;
        RunOnThreads(threads, [&](std::size_t t) {
            const std::int32_t from = settled + static_cast<std::int32_t>(rest * t / threads);
            const std::int32_t to = settled + static_cast<std::int32_t>(rest * (t + 1) / threads);
            MeasureBlock(*table, logical, from, to, blocks[t]);
        });
        std::vector<std::size_t> again;
        for (std::size_t c = 0; c < columns; ++c) {
            bool changes = false;
            for (const BlockMaxima& block : blocks)
                changes = changes || block.changes[c] != 0;
            if (changes) {
                again.push_back(c);
                continue;
            }
            for (const BlockMaxima& block : blocks)
                TakeMaxima(*table, block, c, integerPart, dateTimeWidth);
        }
        if (!again.empty())
            byColumn(again, settled, openBook.rowCount);
    }

    for (std::size_t c = 0; c < columns; ++c) {
        if (Kept(table->widthSet, c)) {
            // Measured decimals fit a width the user gave, beside the longest integer part,
            // so that the field stays well formed (fewer decimals than its width).
            if (table->types[c] == 'N' && !Kept(table->decimalsSet, c)) {
                const std::size_t room = table->widths[c] > integerPart[c] + 1
                                             ? table->widths[c] - integerPart[c] - 1
                                             : 0;
                if (table->decimals[c] > room)
                    table->decimals[c] = static_cast<std::uint8_t>(room);
            }
            continue;
        }
        if (table->types[c] == 'N') {
            const std::size_t decimals = table->decimals[c];
            const std::size_t needed = integerPart[c] + (decimals != 0 ? 1 + decimals : 0);
            if (needed > table->widths[c])
                table->widths[c] = Width8(needed);
        } else if (table->types[c] == 'T' && dateTimeWidth[c] != 0) {
            table->widths[c] = Width8(dateTimeWidth[c]);
        }
    }
}

std::size_t LongestColumnText(const OpenBook& book, std::int32_t column, std::size_t wideBytes) {
    const std::int32_t rows = book.rowCount - book.firstDataRow;
    if (rows <= 0)
        return 0;
    const std::size_t threads =
        rows < kParallelLongestRows ? 1 : std::min<std::size_t>(WorkerThreadCount(), rows);
    UserDateFormat();  // settled before the threads read it
    std::vector<std::size_t> longest(threads, 0);
    RunOnThreads(threads, [&](std::size_t t) {
        const std::int32_t from = book.firstDataRow + static_cast<std::int32_t>(
                                                          std::int64_t{rows} * t / threads);
        const std::int32_t to = book.firstDataRow + static_cast<std::int32_t>(
                                                        std::int64_t{rows} * (t + 1) / threads);
        std::string text;
        std::size_t most = 0;
        for (std::int32_t r = from; r < to; ++r) {
            const std::string_view view = CellTextView(book, r, column, text);
            std::size_t length = 0;
            if (wideBytes == 1) {
                length = CharCount(view);
            } else {
                for (std::size_t pos = 0; pos < view.size();)
                    length += DecodeUtf8(view, pos) < 0x80 ? 1 : wideBytes;
            }
            most = std::max(most, length);
        }
        longest[t] = most;
    });
    return *std::max_element(longest.begin(), longest.end());
}

const char* TypeName(char letter, int* position) {
    for (std::size_t i = 0; i < std::size(kTypeNames); ++i) {
        if (kTypeNames[i].letter == letter) {
            if (position)
                *position = static_cast<int>(i);
            return kTypeNames[i].name;
        }
    }
    if (position)
        *position = -1;
    return "Unknown";
}

const char* SqlTypeName(char letter) {
    for (const TypeRow& row : kSqlNames)
        if (row.letter == letter)
            return row.name;
    return nullptr;
}

}  // namespace tabrix
