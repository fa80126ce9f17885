// The five SQL dialects a script is written in, and what tells them apart.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabrix {

// The values of the SQL dialect setting.
enum class SqlDialect : std::int32_t {
    kAnsi = 0,
    kOracle = 1,
    kMySql = 2,
    kMsSql = 3,
    kPostgreSql = 4,
};

// The dialect of settings.sqlDialect; a value outside the five is Ansi.
SqlDialect CurrentSqlDialect();

// Whether `word` (ASCII letters, digits and '_', any case) is a word the dialect reserves, so
// that a table or column of that name must be quoted.
bool IsReservedSqlWord(SqlDialect dialect, std::string_view word);

}  // namespace tabrix
