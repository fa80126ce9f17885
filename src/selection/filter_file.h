// Filter files (".flt"): one "name:condition" line per column with a condition, CR LF after
// each, UTF-8. A line counts only when it has a ':' that is neither its first nor its last
// character; the name is the text before the first ':', the condition the text after it.
//
// The functions return values, never throw; a `problem` argument (optional) receives a text
// naming the file and the cause when something could not be read or written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/column_info.h"
#include "foundation/item_list.h"

namespace tabrix {

// Most bytes of a line and most lines read from one filter file.
constexpr std::size_t kFilterLineBytes = 4'096;
constexpr int kFilterFileLines = 4'096;

// Appends the pairs of the file at `path` to `pairs` (new items, owned by the list from then
// on) and returns how many were appended. A file that cannot be opened adds nothing. A line
// longer than kFilterLineBytes is passed over whole, and lines past kFilterFileLines are not
// read; both are reported in *problem. A UTF-8 byte order mark at the start is ignored.
int ReadFilterPairs(const std::string& path, ItemList<FilterPair>& pairs,
                    std::string* problem = nullptr);
// The same into settings.filterList.
int ReadFilterFile(const std::string& path, std::string* problem = nullptr);

// The condition fields of the filter dialog, one per source column (a column the dialog shows
// no row for has an empty text). The dialog implements this; the file side needs no more.
class FilterFields {
  public:
    virtual ~FilterFields() = default;
    virtual std::int32_t FieldCount() const = 0;
    virtual std::string ColumnName(std::int32_t column) const = 0;
    virtual std::string FieldText(std::int32_t column) const = 0;
    virtual void SetFieldText(std::int32_t column, std::string_view text) = 0;
};

// The name the save dialog proposes: the output path cut at the first '.' of its file name.
std::string ProposedFilterFileName(std::string_view outputPath);

// Writes the fields whose text is not empty to `path` (".flt" appended when its file name does
// not contain ".flt" in any case), creating or replacing the file. A column whose name or
// condition cannot be written in the line format (a ':' in the name, a line break in either)
// is left out and reported in *problem. Returns 1 when the file was written, 0 when it could
// not be created or written.
int SaveFilterFile(std::string path, const FilterFields& fields, std::string* problem = nullptr);

// Clears every field, then fills them from the file at `path` (".flt" appended when its file
// name has no '.'): for each column, the first pair whose name equals the column's name without
// regard to case gives its condition text, leading blanks removed and cut at its first ','.
// Returns 1 when the file was read; 0 when it could not be opened (the fields stay cleared).
int LoadFilterFile(std::string path, FilterFields& fields, std::string* problem = nullptr);

}  // namespace tabrix
