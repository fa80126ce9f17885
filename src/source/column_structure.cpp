#include "source/column_structure.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/utf8.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {
namespace {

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

// A column taken for 'L' that meets a value a logical field cannot hold goes back to 'C', with
// its width measured over the rows seen so far, and is not taken for 'L' again.
void RevertLogical(SourceTable& table, std::int32_t column, std::int32_t lastRow) {
    const std::size_t c = static_cast<std::size_t>(column);
    table.types[c] = 'C';
    table.widths[c] = 1;
    std::string text;
    for (std::int32_t r = table.openBook->firstDataRow; r <= lastRow; ++r) {
        CellText(*table.openBook, r, column, text);
        std::size_t n = CharCount(text);
        if (n > 254) {
            table.types[c] = 'M';
            n = 10;
        }
        if (n > table.widths[c])
            table.widths[c] = Width8(n);
    }
}

}  // namespace

int DecimalsOfText(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return 0;
    std::string_view digits = text.substr(dot + 1);
    while (!digits.empty() && digits.back() == '0')
        digits.remove_suffix(1);
    return digits.size() > 255 ? 255 : static_cast<int>(digits.size());
}

void NamesFromHeaderRow() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook)
        return;
    table->sourceColumnNames.Clear();
    std::string text;
    for (std::int32_t i = 0; i < table->columnCount; ++i) {
        CellText(*table->openBook, table->openBook->firstDataRow - 1, i, text);
        TrimRight(text);
        TrimLeft(text);
        if (text.empty()) {
            if (settings.excludedColumns.size() <= static_cast<std::size_t>(i))
                settings.excludedColumns.resize(static_cast<std::size_t>(i) + 1, 0);
            settings.excludedColumns[static_cast<std::size_t>(i)] = 1;
        }
        CutToChars(text, kMaxNameChars);
        AppendName(*table, text);
    }
    table->columnCount = table->sourceColumnNames.count;
}

void DefaultNames() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    table->sourceColumnNames.Clear();
    table->columnCount = table->openBook->sheet->LastCol();
    char name[32];
    for (std::int32_t i = 0; i < table->columnCount; ++i) {
        std::snprintf(name, sizeof name, "Field%d", static_cast<int>(i + 1));
        AppendName(*table, name);
    }
}

void InferColumnStructure() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    const OpenBook& openBook = *table->openBook;
    const std::size_t columns = static_cast<std::size_t>(table->columnCount);
    if (table->types.size() < columns || table->widths.size() < columns ||
        table->decimals.size() < columns)
        return;
    // Per column: 0, kMadeLogical when this pass turned it into 'L', kNoLogical once refused.
    constexpr char kMadeLogical = 1;
    constexpr char kNoLogical = 2;
    std::vector<char> logical(columns, 0);
    // Per numeric column: the longest integer part (sign included) seen, so that the width
    // holds every value at the column's decimals.
    std::vector<std::size_t> integerPart(columns, 0);
    std::string text;
    for (std::int32_t r = openBook.firstDataRow; r < openBook.rowCount; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const std::int32_t j = static_cast<std::int32_t>(c);
            switch (table->types[c]) {
                case 'C': {
                    CellText(openBook, r, j, text);
                    std::size_t n = CharCount(text);
                    if (n > 254) {
                        table->types[c] = 'M';
                        n = 10;
                    }
                    if (n > table->widths[c])
                        table->widths[c] = Width8(n);
                    if (table->types[c] == 'C' && logical[c] != kNoLogical &&
                        table->widths[c] == 1 && (text[0] == 'T' || text[0] == 'F')) {
                        table->types[c] = 'L';
                        logical[c] = kMadeLogical;
                    }
                    break;
                }
                case 'N': {
                    CellText(openBook, r, j, text);
                    const std::size_t n = CharCount(text);
                    if (n > table->widths[c])
                        table->widths[c] = Width8(n);
                    // The decimals are the most any value has, not the first value's: a column
                    // of 4.5 and 19.99 keeps its cents.
                    const std::size_t dot = text.find('.');
                    integerPart[c] = std::max(integerPart[c], dot == std::string::npos ? n : dot);
                    if (dot != std::string::npos) {
                        const int decimals = DecimalsOfText(text);
                        if (decimals > table->decimals[c])
                            table->decimals[c] = static_cast<std::uint8_t>(decimals);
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
                            RevertLogical(*table, j, r);
                        }
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    for (std::size_t c = 0; c < columns; ++c) {
        if (table->types[c] != 'N' || table->decimals[c] == 0)
            continue;
        const std::size_t needed = integerPart[c] + 1 + table->decimals[c];
        if (needed > table->widths[c])
            table->widths[c] = Width8(needed);
    }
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
