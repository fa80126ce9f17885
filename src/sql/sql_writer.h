// The script writers: an SQL script that drops, creates and fills a table named after the
// sheet, in one of five dialects; and the Clipper program fragment whose DBCREATE call
// declares the selected columns.
//
// Both write their whole text through the run's encoding: UTF-8 with /utf8, the ANSI code page
// otherwise, statements and values alike.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contract/format_writer.h"
#include "sql/sql_dialect.h"

namespace tabrix {

class SqlWriter : public FormatWriter {
  public:
    // Names the table and the columns and sizes the text columns; refuses a run without
    // columns.
    int Prepare(RunState& run, std::string* error) override;
    // DROP and CREATE TABLE, when the table statements are on.
    int Head(RunState& run, std::string* error) override;
    // With /createonly the script is the table statements alone.
    bool EndsAtHead() const override;
    // One value and the comma after it. Reads the source and the settings alone, so rows may
    // be laid out by writers that were never prepared.
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
              char type, std::int32_t decimals) override;
    // The INSERT statement of the row, and the MS SQL batch separator after every /go:N rows.
    void RowEnd(RunState& run) override;
    int Tail(RunState& run, std::string* error) override;

  private:
    struct Column {
        std::string name;  // as statements write it
        char type = 'C';
        int width = 1;
        int decimals = 0;
    };
    std::string CreateTableText() const;

    SqlDialect dialect_ = SqlDialect::kAnsi;
    std::string table_;            // the bare table name
    std::vector<Column> columns_;  // the record number's column first, with /rowid
    std::string insertPrefix_;     // "insert into ... values("
    bool prefixEncoded_ = false;   // insertPrefix_ is in the run's encoding
    std::string pending_;          // statements not written yet (UTF-8)
    std::string cell_;             // work space of Cell
};

class PrgWriter : public FormatWriter {
  public:
    // Refuses a run without columns: DBCREATE needs one field at least.
    int Prepare(RunState& run, std::string* error) override;
    // The whole fragment: PRG has no rows and no tail.
    int Head(RunState& run, std::string* error) override;
    void Cell(RunState&, std::int32_t, std::int32_t, std::int32_t, char, std::int32_t) override {}
    void RowEnd(RunState&) override {}
    int Tail(RunState& run, std::string* error) override;
};

std::unique_ptr<FormatWriter> CreateSqlWriter(int outputFormat);
std::unique_ptr<FormatWriter> CreatePrgWriter(int outputFormat);

// The SQL type a CREATE TABLE statement declares for a column: the type name of the letter
// with its size, where the dialect's type takes one. Letters without an SQL name are
// Character. Dates, logical values, integers and time stamps take no size; a date-and-time
// column is DateTime in MySQL and MS SQL (whose TimeStamp is no date); a text column wider
// than the dialect's Character holds is MediumText (MySQL), Varchar(max) (MS SQL) or Clob
// (Oracle).
std::string SqlColumnType(SqlDialect dialect, char type, int width, int decimals);

}  // namespace tabrix
