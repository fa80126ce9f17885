// The names an SQL script gives its table and columns. A workbook's sheet and header texts can
// only ever name a table or a column: every character that could end a name or a statement
// early becomes '_', and a name that is no plain identifier, or is a word the dialect
// reserves, is written in the dialect's quotes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "sql/sql_dialect.h"

namespace tabrix {

// `name` with every apostrophe, double quote, back quote, square bracket, parenthesis, comma,
// semicolon, carriage return, line feed and '-' replaced by '_'; with `blanks`, every blank
// as well (column names).
std::string SanitizedSqlName(std::string_view name, bool blanks);

// [A-Za-z_][A-Za-z0-9_]*
bool IsPlainSqlIdentifier(std::string_view name);

// The name in the dialect's quotes: "name" (Ansi, Oracle, PostgreSQL), `name` (MySQL), [name]
// (MS SQL); a closing quote inside is doubled.
std::string QuotedSqlName(SqlDialect dialect, std::string_view name);

// The name as statements write it: bare, byte for byte, when it is a plain identifier the
// dialect does not reserve; quoted otherwise.
std::string WrittenSqlName(SqlDialect dialect, std::string_view name);

// Whether the dialect holds a name this long: 63 bytes of UTF-8 (Ansi, PostgreSQL), 64
// characters (MySQL), 128 characters (MS SQL), 128 bytes (Oracle).
bool FitsSqlNameLimit(SqlDialect dialect, std::string_view name);
// Cuts the name to the dialect's limit, never inside a character.
void CutToSqlNameLimit(SqlDialect dialect, std::string& name);

// The bare table name of a sheet: sanitised (blanks stay: they make the name quoted), cut to
// the dialect's limit; "Sheet1" for a sheet without a name.
std::string SqlTableName(SqlDialect dialect, std::string_view sheetName);

// The column names of one table, made unique as they are added. Names are compared without
// regard to letter case, since databases fold the case of names or compare it away.
class SqlColumnNames {
  public:
    explicit SqlColumnNames(SqlDialect dialect) : dialect_(dialect) {}

    // The bare name of the column at the 0-based selected `position`, from its output name:
    // sanitised (blanks too), "FIELD" and position + 1 when empty, cut to the dialect's limit.
    // A name taken already is changed as DBF field names are: while it fits, "1" is appended
    // (AMOUNT, AMOUNT1, AMOUNT11); a name at the limit has its end replaced by the position's
    // digits (the first two of them), and when that is taken too, by the numbers 1, 2, 3, ...
    std::string Add(std::string_view outputName, std::int32_t position);

  private:
    bool Taken(std::string_view name) const;

    SqlDialect dialect_;
    std::unordered_set<std::string> taken_;  // lower-cased
};

}  // namespace tabrix
