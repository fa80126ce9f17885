#include "sql/sql_writer.h"

#include <algorithm>
#include <charconv>

#include "contract/output_text.h"
#include "foundation/conversion_settings.h"
#include "platform/utf8.h"
#include "source/cell_text.h"
#include "source/column_structure.h"
#include "sql/sql_names.h"
#include "sql/sql_value.h"

namespace tabrix {

namespace {

// Statements are encoded and written in pieces of about this size, not one by one.
constexpr std::size_t kPendingBytes = 1 << 16;

constexpr char kNoColumns[] = "no columns are selected, and a table needs at least one column";

template <typename T>
T ColumnValue(const std::vector<T>& values, std::int32_t column, T fallback) {
    return column >= 0 && static_cast<std::size_t>(column) < values.size()
               ? values[static_cast<std::size_t>(column)]
               : fallback;
}

// The most characters a Character column of the dialect holds.
int CharacterLimit(SqlDialect dialect) {
    switch (dialect) {
        case SqlDialect::kMySql:
            return 255;
        case SqlDialect::kMsSql:
            return 8000;
        case SqlDialect::kOracle:
            return 2000;
        case SqlDialect::kAnsi:
        case SqlDialect::kPostgreSql:
            break;
    }
    return 10485760;
}

// The longest text of a column, in characters (at least 1).
int LongestText(const OpenBook& book, std::int32_t column) {
    const std::size_t longest = std::max<std::size_t>(1, LongestColumnText(book, column));
    return static_cast<int>(std::min<std::size_t>(longest, 1u << 30));
}

// A name inside a Clipper string literal, which has no escapes: what would end the literal or
// its line becomes '_'.
std::string ClipperLiteralText(std::string text) {
    for (char& c : text)
        if (c == '"' || c == '\r' || c == '\n')
            c = '_';
    return text;
}

}  // namespace

std::string SqlColumnType(SqlDialect dialect, char type, int width, int decimals) {
    const char* name = SqlTypeName(type);
    std::string declared = name ? name : "Character";
    if (type == 'T' && (dialect == SqlDialect::kMySql || dialect == SqlDialect::kMsSql))
        return "DateTime";
    const bool sized = declared != "Date" && declared != "Boolean" && declared != "Integer" &&
                       declared != "TimeStamp" && declared != "DateTime";
    if (!sized)
        return declared;
    if (width <= 0)
        width = 1;
    if (declared == "Character" && width > CharacterLimit(dialect)) {
        switch (dialect) {
            case SqlDialect::kMySql:
                return "MediumText";
            case SqlDialect::kMsSql:
                return "Varchar(max)";
            case SqlDialect::kOracle:
                return "Clob";
            case SqlDialect::kAnsi:
            case SqlDialect::kPostgreSql:
                break;
        }
    }
    declared += '(';
    declared += std::to_string(width);
    if (type == 'N' && decimals != 0) {
        declared += ',';
        declared += std::to_string(decimals);
    }
    declared += ')';
    return declared;
}

int SqlWriter::Prepare(RunState& run, std::string* error) {
    if (run.selected.empty()) {
        *error = kNoColumns;
        return 0;
    }
    dialect_ = CurrentSqlDialect();
    const SourceTable& table = *run.table;
    const OpenBook& book = *run.openBook;
    table_ = SqlTableName(dialect_, book.sheet ? book.sheet->Name() : std::string());

    SqlColumnNames names(dialect_);
    columns_.clear();
    if (settings.rowId)
        columns_.push_back({WrittenSqlName(dialect_, names.Add("ROWID", 0)), 'I', 1, 0});
    for (const std::int32_t position : run.selected) {
        const std::int32_t column = run.ColumnAt(position);
        Column entry;
        entry.name = WrittenSqlName(dialect_, names.Add(ColumnName(column), position));
        entry.type = ColumnValue(table.types, column, 'C');
        entry.width = ColumnValue<std::uint8_t>(table.widths, column, 1);
        entry.decimals = ColumnValue<std::uint8_t>(table.decimals, column, 0);
        // The measurement leaves a memo column at the 10 characters of a memo block number
        // and cuts a text column of a type the user set at 254: declared that narrow, their
        // longer texts would not load.
        const bool widthSet = ColumnValue<std::uint8_t>(table.widthSet, column, 0) != 0;
        const bool typeSet = ColumnValue<std::uint8_t>(table.typeSet, column, 0) != 0;
        if (!widthSet && (entry.type == 'M' || (entry.type == 'C' && typeSet)))
            entry.width = std::max(entry.width, LongestText(book, column));
        columns_.push_back(std::move(entry));
    }

    const bool msSql = dialect_ == SqlDialect::kMsSql;
    insertPrefix_ = "insert into ";
    if (settings.insertWithColumns) {
        insertPrefix_ += msSql ? QuotedSqlName(dialect_, table_) : WrittenSqlName(dialect_, table_);
        insertPrefix_ += " (";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i != 0)
                insertPrefix_ += ',';
            insertPrefix_ += columns_[i].name;
        }
        insertPrefix_ += ") values(";
    } else {
        insertPrefix_ += WrittenSqlName(dialect_, table_);
        insertPrefix_ += " values(";
    }
    return 1;
}

std::string SqlWriter::CreateTableText() const {
    const std::string& end = settings.lineEnd;
    std::string text;
    switch (dialect_) {
        case SqlDialect::kMsSql:
            // The existence test compares the bare name: it holds no apostrophe.
            text += "  if exists ( select * from sys.tables where name = N'" + table_ +
                    "')\r\n DROP TABLE " + QuotedSqlName(dialect_, table_) + ";\r\n";
            text += " CREATE TABLE " + QuotedSqlName(dialect_, table_) + " (\r\n";
            break;
        case SqlDialect::kMySql:
        case SqlDialect::kPostgreSql:
            // IF EXISTS: a first load finds no table to drop, and the script goes on.
            text += " DROP TABLE IF EXISTS " + WrittenSqlName(dialect_, table_) + ";" + end;
            text += " CREATE TABLE " + WrittenSqlName(dialect_, table_) + " (" + end;
            break;
        case SqlDialect::kAnsi:
        case SqlDialect::kOracle:
            text += " DROP TABLE " + WrittenSqlName(dialect_, table_) + ";" + end;
            text += " CREATE TABLE " + WrittenSqlName(dialect_, table_) + " (" + end;
            break;
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column& column = columns_[i];
        const std::size_t n = std::min<std::size_t>(CharCount(column.name), 30);
        text += column.name;
        text += "  ";
        text.append(31 - n, ' ');
        text += SqlColumnType(dialect_, column.type, column.width, column.decimals);
        text += i + 1 < columns_.size() ? ", " : ");";
        text += end;
    }
    return text;
}

int SqlWriter::Head(RunState& run, std::string* /*error*/) {
    if (settings.writeHeader)
        WriteOutputText(*run.output, CreateTableText());
    return 1;
}

bool SqlWriter::EndsAtHead() const {
    return settings.createOnly != 0;
}

void SqlWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                     char type, std::int32_t decimals) {
    AppendSqlValue(*run.openBook, row, column, type, decimals, CurrentSqlDialect(), cell_,
                   run.line);
    if (position != run.lastSelected)
        run.line += ',';
    else
        EncodeOutputTextInPlace(run.line);
}

void SqlWriter::RowEnd(RunState& run) {
    // The lines are encoded as they are laid out, and the statement's start once here.
    if (!prefixEncoded_) {
        EncodeOutputTextInPlace(insertPrefix_);
        prefixEncoded_ = true;
    }
    pending_ += insertPrefix_;
    if (settings.rowId) {
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, run.records).ptr;
        pending_.append(number, end);
        pending_ += ',';
    }
    pending_ += run.line;
    pending_ += ");";
    pending_ += settings.lineEnd;
    // GO ends a batch for MS SQL's tools; every other dialect would read it as a statement.
    const std::int32_t every = std::max<std::int32_t>(1, settings.goEvery);
    if (settings.writeGo && dialect_ == SqlDialect::kMsSql && run.records % every == 0)
        pending_ += "Go\r\n";
    if (pending_.size() >= kPendingBytes) {
        run.output->Write(pending_);
        pending_.clear();
    }
    run.line.clear();
}

int SqlWriter::Tail(RunState& run, std::string* /*error*/) {
    run.output->Write(pending_);
    pending_.clear();
    return 1;
}

int PrgWriter::Prepare(RunState& run, std::string* error) {
    if (run.selected.empty()) {
        *error = kNoColumns;
        return 0;
    }
    return 1;
}

int PrgWriter::Head(RunState& run, std::string* /*error*/) {
    const std::string& path = run.table->path;
    const std::size_t slash = path.rfind('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    // The table the script creates is named after the workbook, never the workbook itself:
    // "book.xlsx" gives "book.dbf", so that running the script leaves the workbook alone.
    const std::size_t dot = title.rfind('.');
    if (dot != std::string::npos && dot > 0)
        title.resize(dot);
    CutToChars(title, 251);
    title += ".dbf";
    std::string text = " DBCREATE (\"" + ClipperLiteralText(title) + "\", {;\r\n";
    for (const std::int32_t position : run.selected) {
        std::string name = ClipperLiteralText(ColumnName(run.ColumnAt(position)));
        // A field needs a name.
        if (name.empty())
            name = "FIELD" + std::to_string(position + 1);
        const std::size_t n = CharCount(name);
        text += "{\"" + name + "\",  ";
        if (n < 31)
            text.append(31 - n, ' ');
        text += "\"C\",  255,  0  },; \r\n";
        if (position == run.lastSelected)
            text += "\r\n })";
    }
    WriteOutputText(*run.output, text);
    return 1;
}

int PrgWriter::Tail(RunState& /*run*/, std::string* /*error*/) {
    return 1;
}

std::unique_ptr<FormatWriter> CreateSqlWriter(int /*outputFormat*/) {
    return std::make_unique<SqlWriter>();
}

std::unique_ptr<FormatWriter> CreatePrgWriter(int /*outputFormat*/) {
    return std::make_unique<PrgWriter>();
}

}  // namespace tabrix
