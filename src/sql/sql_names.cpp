#include "sql/sql_names.h"

#include "foundation/conversion_settings.h"
#include "platform/case_mapping.h"
#include "platform/utf8.h"

namespace tabrix {

namespace {

bool EndsNameOrStatement(char c) {
    switch (c) {
        case '\'':
        case '"':
        case '`':
        case '[':
        case ']':
        case '(':
        case ')':
        case ',':
        case ';':
        case '\r':
        case '\n':
        case '-':
            return true;
        default:
            return false;
    }
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// `name` less its last `drop` characters.
std::string_view WithoutLastChars(std::string_view name, std::size_t drop) {
    const std::size_t chars = CharCount(name);
    return name.substr(0, ByteLengthOfChars(name, chars > drop ? chars - drop : 0));
}

}  // namespace

SqlDialect CurrentSqlDialect() {
    const std::int32_t value = settings.sqlDialect;
    return value >= 0 && value <= 4 ? static_cast<SqlDialect>(value) : SqlDialect::kAnsi;
}

std::string SanitizedSqlName(std::string_view name, bool blanks) {
    std::string out(name);
    for (char& c : out)
        if (EndsNameOrStatement(c) || (blanks && c == ' '))
            c = '_';
    return out;
}

bool IsPlainSqlIdentifier(std::string_view name) {
    if (name.empty() || !IsLetter(name[0]))
        return false;
    for (const char c : name)
        if (!IsLetter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

std::string QuotedSqlName(SqlDialect dialect, std::string_view name) {
    char open = '"';
    char close = '"';
    if (dialect == SqlDialect::kMySql) {
        open = close = '`';
    } else if (dialect == SqlDialect::kMsSql) {
        open = '[';
        close = ']';
    }
    std::string out(1, open);
    for (const char c : name) {
        out.push_back(c);
        if (c == close)
            out.push_back(c);
    }
    out.push_back(close);
    return out;
}

std::string WrittenSqlName(SqlDialect dialect, std::string_view name) {
    if (IsPlainSqlIdentifier(name) && !IsReservedSqlWord(dialect, name))
        return std::string(name);
    return QuotedSqlName(dialect, name);
}

bool FitsSqlNameLimit(SqlDialect dialect, std::string_view name) {
    switch (dialect) {
        case SqlDialect::kAnsi:
        case SqlDialect::kPostgreSql:
            return name.size() <= 63;
        case SqlDialect::kMySql:
            return CharCount(name) <= 64;
        case SqlDialect::kMsSql:
            return CharCount(name) <= 128;
        case SqlDialect::kOracle:
            return name.size() <= 128;
    }
    return true;
}

void CutToSqlNameLimit(SqlDialect dialect, std::string& name) {
    while (!FitsSqlNameLimit(dialect, name))
        name.resize(WithoutLastChars(name, 1).size());
}

std::string SqlTableName(SqlDialect dialect, std::string_view sheetName) {
    std::string name = SanitizedSqlName(sheetName.empty() ? "Sheet1" : sheetName, false);
    CutToSqlNameLimit(dialect, name);
    return name;
}

bool SqlColumnNames::Taken(std::string_view name) const {
    return taken_.count(LowerCase(name)) != 0;
}

std::string SqlColumnNames::Add(std::string_view outputName, std::int32_t position) {
    std::string name = SanitizedSqlName(outputName, true);
    if (name.empty())
        name = "FIELD" + std::to_string(position + 1);
    CutToSqlNameLimit(dialect_, name);

    while (Taken(name) && FitsSqlNameLimit(dialect_, name + "1"))
        name.push_back('1');
    if (Taken(name)) {
        // `digits` in place of as many characters at the end, and of more while the name
        // would not fit.
        auto withEnding = [this](std::string_view stem, const std::string& digits) {
            std::string result = std::string(WithoutLastChars(stem, CharCount(digits))) + digits;
            while (!FitsSqlNameLimit(dialect_, result) && result.size() > digits.size())
                result =
                    std::string(WithoutLastChars(
                        std::string_view(result).substr(0, result.size() - digits.size()), 1)) +
                    digits;
            return result;
        };
        const std::string digits = std::to_string(position);
        name = withEnding(name, digits.size() == 1 ? digits : digits.substr(0, 2));
        // Endings of the same count of digits differ, and only as many names as were added
        // can be in the way, so a free one comes long before the digits fill the name.
        const std::string base = name;
        for (std::uint64_t number = 1; Taken(name); ++number)
            name = withEnding(base, std::to_string(number));
    }
    taken_.insert(LowerCase(name));
    return name;
}

}  // namespace tabrix
