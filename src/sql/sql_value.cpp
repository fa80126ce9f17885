#include "sql/sql_value.h"

#include "contract/field_rules.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/digits.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Columns whose values are text: a value of any other column that is empty has no literal
// of the column's type, and is null.
bool HoldsText(char type) {
    switch (type) {
        case 'N':
        case 'D':
        case 'L':
        case 'Y':
        case 'F':
        case 'B':
        case 'I':
        case 'T':
        case '+':
        case '@':
        case 'O':
            return false;
        default:
            return true;
    }
}

bool IsNumericType(char type) {
    switch (type) {
        case 'N':
        case 'Y':
        case 'F':
        case 'B':
        case 'I':
        case '+':
        case 'O':
            return true;
        default:
            return false;
    }
}

bool HasBooleanKeywords(SqlDialect dialect) {
    return dialect == SqlDialect::kAnsi || dialect == SqlDialect::kMySql ||
           dialect == SqlDialect::kPostgreSql;
}

bool EqualsLetters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

}  // namespace

bool IsPlainSqlNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == text.size();
}

void AppendQuotedSqlText(std::string& out, std::string_view text, char quote, SqlDialect dialect) {
    out.push_back(quote);
    if (dialect == SqlDialect::kMySql) {
        for (const char c : text) {
            out.push_back(c);
            if (c == quote || c == '\\')
                out.push_back(c);
        }
    } else {
        // Runs without a quote go whole: most texts hold none.
        for (std::size_t at = text.find(quote); at != std::string_view::npos;
             at = text.find(quote)) {
            out.append(text.substr(0, at + 1));
            out.push_back(quote);
            text.remove_prefix(at + 1);
        }
        out.append(text);
    }
    out.push_back(quote);
}

bool SqlDateText(const OpenBook& openBook, std::int32_t row, std::int32_t column, bool withTime,
                 std::string& out) {
    out.clear();
    if (!openBook.sheet || !openBook.book)
        return false;
    const Sheet& sheet = *openBook.sheet;
    if (sheet.CellType(row, column) != kCellNumber || !sheet.IsDate(row, column))
        return false;
    const double value = sheet.ReadNum(row, column);
    DateParts parts;
    const Book& book = *openBook.book;
    if (!(withTime ? book.DateUnpackToSecond(value, &parts) : book.DateUnpack(value, &parts)))
        return false;
    AppendDecimal(out, parts.year, 4);
    out.push_back('-');
    AppendDecimal(out, parts.month, 2);
    out.push_back('-');
    AppendDecimal(out, parts.day, 2);
    if (withTime) {
        out.push_back(' ');
        AppendDecimal(out, parts.hour, 2);
        out.push_back(':');
        AppendDecimal(out, parts.minute, 2);
        out.push_back(':');
        AppendDecimal(out, parts.second, 2);
    }
    return true;
}

void AppendSqlValue(const OpenBook& openBook, std::int32_t row, std::int32_t column, char type,
                    std::int32_t /*decimals*/, SqlDialect dialect, std::string& scratch,
                    std::string& line) {
    std::string& text = scratch;
    if (type == 'D' || type == 'T') {
        const bool withTime = type == 'T';
        if (!SqlDateText(openBook, row, column, withTime, text)) {
            line += "null";
            return;
        }
        // A call, not a value: quotes around it would make it a text.
        if (dialect == SqlDialect::kOracle) {
            line += "to_date('";
            line += text;
            line += withTime ? "','YYYY-MM-DD HH24:MI:SS')" : "','YYYY-MM-DD')";
            return;
        }
    } else {
        // Numbers keep every digit: the column's declared scale has the database round them,
        // as it rounds every value it stores there.
        CellText(openBook, row, column, text);
        BlankLineBreaks(text);
    }

    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() && !HoldsText(type)) {
        line += "null";
        return;
    }
    if (type == 'L' && HasBooleanKeywords(dialect)) {
        if (EqualsLetters(trimmed, "T") || EqualsLetters(trimmed, "TRUE")) {
            line += "TRUE";
            return;
        }
        if (EqualsLetters(trimmed, "F") || EqualsLetters(trimmed, "FALSE")) {
            line += "FALSE";
            return;
        }
    }
    char quote = SettingsQuoteFor(type);
    if (!quote) {
        if (IsNumericType(type) && IsPlainSqlNumber(trimmed)) {
            line += trimmed;
            return;
        }
        quote = settings.quoteChar ? settings.quoteChar : '\'';
    }
    AppendQuotedSqlText(line, text, quote, dialect);
}

}  // namespace tabrix
