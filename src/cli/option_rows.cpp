#include "cli/option_rows.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "cli/batch_log.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "platform/digits.h"
#include "platform/messages.h"
#include "selection/column_list.h"
#include "selection/column_list_lines.h"
#include "selection/filter_file.h"
#include "selection/source_list.h"
#include "selection/type_list.h"

namespace tabrix {

namespace {

using O = Option;
using S = ConversionSettings;
using B = BatchParameters;

// ---------------------------------------------------------------------------------------------
// Rows: "when the line holds this option, this field takes this value".

// Where a row's value comes from.
enum class ValueForm {
    kNumber,       // the row's number (number, character, byte and flag fields)
    kText,         // the row's text (text fields)
    kArgument,     // the option's value as written
    kTrimmed,      // the option's value without trailing blanks
    kUpperCase,    // the option's value in upper case
    kLowerCase,    // the option's value with A-Z in lower case
    kWholeNumber,  // the decimal number the option's value starts with
};

struct RowValue {
    ValueForm form;
    std::int32_t number = 0;
    const char* text = nullptr;
};

constexpr RowValue Is(std::int32_t number) {
    return {ValueForm::kNumber, number};
}
constexpr RowValue IsText(const char* text) {
    return {ValueForm::kText, 0, text};
}
constexpr RowValue TheArgument{ValueForm::kArgument};
constexpr RowValue Trimmed{ValueForm::kTrimmed};
constexpr RowValue UpperCased{ValueForm::kUpperCase};
constexpr RowValue LowerCased{ValueForm::kLowerCase};
constexpr RowValue WholeNumber{ValueForm::kWholeNumber};

// A field of the settings or of the batch parameters.
using Field = std::variant<std::int32_t S::*, char S::*, std::uint8_t S::*, std::string S::*,
                           std::optional<std::string> S::*, bool B::*, std::int32_t B::*,
                           std::string B::*, std::optional<std::string> B::*>;

struct OptionRow {
    Option option;
    Field field;
    RowValue value;
};

// The argument as the user wrote it, for messages.
std::string Written(const CommandArguments& line, Option id) {
    return std::string(RuleOf(id).name) + line.Value(id);
}

// The decimal number at the start of the option's value. A value that is not entirely a
// number is used for what it holds (0 without digits), and the user is told.
std::int32_t NumberValue(const CommandArguments& line, Option id) {
    const std::string& text = line.Value(id);
    std::int64_t number = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        number = number * 10 + (text[digits] - '0');
        if (number > INT32_MAX)
            number = INT32_MAX;
        ++digits;
    }
    if (digits == 0 || digits != text.size())
        ShowMessage("'" + Written(line, id) + "': '" + text + "' is not a whole number; " +
                    std::to_string(number) + " is used");
    return static_cast<std::int32_t>(number);
}

std::string TrimmedRight(std::string text) {
    TrimRight(text);
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string TextOf(const CommandArguments& line, const OptionRow& row) {
    const std::string& argument = line.Value(row.option);
    switch (row.value.form) {
        case ValueForm::kText:
            return row.value.text;
        case ValueForm::kArgument:
            return argument;
        case ValueForm::kTrimmed:
            return TrimmedRight(argument);
        case ValueForm::kUpperCase:
            return UpperCase(argument);
        case ValueForm::kLowerCase:
            return LowerAscii(argument);
        default:
            return std::string();  // a number form on a text field: refused by FormsFitFields
    }
}

std::int32_t NumberOf(const CommandArguments& line, const OptionRow& row) {
    return row.value.form == ValueForm::kWholeNumber ? NumberValue(line, row.option)
                                                     : row.value.number;
}

template <typename Member>
struct MemberTraits;
template <typename Owner, typename Type>
struct MemberTraits<Type Owner::*> {
    using OwnerType = Owner;
    using FieldType = Type;
};

void ApplyRow(const CommandArguments& line, BatchParameters& batch, const OptionRow& row) {
    std::visit(
        [&](auto member) {
            using Traits = MemberTraits<decltype(member)>;
            using Type = typename Traits::FieldType;
            auto& target = [&]() -> Type& {
                if constexpr (std::is_same_v<typename Traits::OwnerType, S>)
                    return settings.*member;
                else
                    return batch.*member;
            }();
            if constexpr (std::is_same_v<Type, std::string> ||
                          std::is_same_v<Type, std::optional<std::string>>)
                target = TextOf(line, row);
            else
                target = static_cast<Type>(NumberOf(line, row));
        },
        row.field);
}

// Walks the rows in their order.
void ApplyRows(const CommandArguments& line, BatchParameters& batch,
               std::span<const OptionRow> rows) {
    for (const OptionRow& row : rows)
        if (line.Has(row.option))
            ApplyRow(line, batch, row);
}

// Whether every row's value form fits its field: texts for text fields, numbers for the rest.
template <std::size_t N>
constexpr bool FormsFitFields(const OptionRow (&rows)[N]) {
    for (const OptionRow& row : rows) {
        const bool textField = std::visit(
            [](auto member) {
                using Type = typename MemberTraits<decltype(member)>::FieldType;
                return std::is_same_v<Type, std::string> ||
                       std::is_same_v<Type, std::optional<std::string>>;
            },
            row.field);
        const bool numberForm =
            row.value.form == ValueForm::kNumber || row.value.form == ValueForm::kWholeNumber;
        if (textField == numberForm)
            return false;
    }
    return true;
}

// The tables, in evaluation order; the named steps between them are in the Evaluate functions.

constexpr OptionRow kCharacterAndDateRows[] = {
    {O::kAllToChar, &S::allToChar, Is(1)},   {O::kNoSheetName, &B::noSheetName, Is(1)},
    {O::kRowId, &S::rowId, Is(1)},           {O::kMdy, &S::dateOrder, Is('0')},
    {O::kMdy, &S::explicitDateOrder, Is(1)}, {O::kDmy, &S::dateOrder, Is('1')},
    {O::kDmy, &S::explicitDateOrder, Is(1)}, {O::kYmd, &S::dateOrder, Is('2')},
    {O::kYmd, &S::explicitDateOrder, Is(1)},
};

// (The quote character /ALLQUOTES also sets is the quote step's.)
constexpr OptionRow kAllQuotesRows[] = {
    {O::kAllQuotes, &S::allQuotes, Is(1)},
};

constexpr OptionRow kRunRows[] = {
    {O::kRemoveSource, &S::removeSource, Is(1)},
    {O::kComma, &S::decimalSeparator, Is(',')},
    {O::kOpen, &S::openAfter, Is(1)},
    {O::kKeepDate, &S::keepDate, Is(1)},
};

constexpr OptionRow kScriptAndHeaderRows[] = {
    {O::kGo, &S::writeGo, Is(1)},
    {O::kInsertWithColumns, &S::insertWithColumns, Is(1)},
    {O::kWholeRowFilter, &S::wholeRowFilter, UpperCased},
    {O::kNoWriteHeader, &S::workbookHeaderRow, Is(0)},
    {O::kNoWriteHeader, &S::writeHeader, Is(0)},
    {O::kNoHeader, &S::sourceNoHeader, Is(1)},
    {O::kNoHeader, &S::writeHeader, Is(0)},
    {O::kHeaderLowerCase, &S::writeHeader, Is(1)},
    {O::kHeaderLowerCase, &S::headerLowerCase, Is(1)},
    {O::kHeaderCapCase, &S::writeHeader, Is(1)},
    {O::kHeaderCapCase, &S::headerCapCase, Is(1)},
    {O::kCreateOnly, &S::createOnly, Is(1)},
    {O::kCreateOnly, &S::writeHeader, Is(1)},
};

constexpr OptionRow kTagAndLayoutRows[] = {
    {O::kRootTag, &S::xmlRootTag, Trimmed},
    {O::kRecordTag, &S::xmlRecordTag, Trimmed},
    {O::kNoCreateTable, &S::writeHeader, Is(0)},
    {O::kFixedWidth, &S::fixedWidth, Is(1)},
    {O::kNoTrim, &S::noTrim, Is(1)},
    {O::kPadLeft, &S::padLeft, Is(1)},
};

constexpr OptionRow kLogRows[] = {
    {O::kNoStamp, &S::logTimeStamps, Is(0)},
    {O::kLogAppend, &B::logAppend, Is(1)},
};

constexpr OptionRow kSourceRows[] = {
    {O::kRecurse, &B::recurse, Is(1)},
    {O::kTo, &B::targetExtension, LowerCased},
};

constexpr OptionRow kSheetListRows[] = {
    {O::kSheetNames, &S::includeSheets, TheArgument},
    {O::kExcludeSheetNames, &S::excludeSheets, TheArgument},
};

constexpr OptionRow kSkipEmptyRows[] = {
    {O::kSkipEmpty, &S::skipEmptyRows, Is(1)},
};

constexpr OptionRow kSheetNumberRows[] = {
    {O::kSheetNumber, &B::sheetNumber, WholeNumber},
    {O::kExclude, &S::excludeListed, Is(1)},
};

constexpr OptionRow kFormatRows[] = {
    {O::kOracle, &S::sqlDialect, Is(1)},
    {O::kMySql, &S::sqlDialect, Is(2)},
    {O::kSql2000, &S::sqlDialect, Is(3)},
    {O::kMsSql, &S::sqlDialect, Is(3)},
    {O::kPostgreSql, &S::sqlDialect, Is(4)},
    {O::kLineFeed, &S::lineEnd, IsText("\n")},
    {O::kSkipDuplicates, &S::skipDuplicates, Is(1)},
    {O::kOem, &S::oemText, Is(1)},
    {O::kChannel, &S::rssChannel, Is(1)},
    {O::kRss2, &S::rss2, Is(1)},
    {O::kHeader, &S::writeHeader, Is(1)},
    // /hdrlowercase and /hdrcapcase count as /HDR too, here in its place of the order.
    {O::kHeaderLowerCase, &S::writeHeader, Is(1)},
    {O::kHeaderCapCase, &S::writeHeader, Is(1)},
    {O::kFirstRow, &S::writeHeader, Is(1)},
    {O::kFirstRow, &S::firstRowHeader, Is(1)},
    {O::kAutoHeader, &S::writeHeader, Is(1)},
    {O::kAutoHeader, &S::autoHeader, Is(1)},
    {O::kAutoHeader, &S::firstRowHeader, Is(0)},
    {O::kUtf8, &S::utf8, Is(1)},
    {O::kNoBom, &S::noBom, Is(1)},
    {O::kDbase3, &S::dbfVersion, Is(0x03)},
    {O::kDbase3, &S::dbfVersionDefault, Is(0)},
    {O::kDbase4, &S::dbfVersion, Is(0x43)},
    {O::kDbase4, &S::dbfVersionDefault, Is(0)},
    {O::kFoxPro, &S::dbfVersion, Is(0x30)},
    {O::kFoxPro, &S::dbfVersionDefault, Is(0)},
    {O::kDbase7, &S::dbfVersion, Is(0x04)},
    {O::kDbase7, &S::dbfVersionDefault, Is(0)},
    {O::kSortBy, &S::sortEnabled, Is(1)},
    {O::kSortBy, &B::sortColumnName, Trimmed},
};

constexpr OptionRow kBookAndHtmlRows[] = {
    {O::kSheetsToBooks, &S::sheetsToBooks, Is(1)},
    {O::kAsXml, &S::xlsAsXml, Is(1)},
    {O::kAsForm, &S::htmlAsForm, Is(1)},
    {O::kNumberRows, &S::numberRows, Is(1)},
};

constexpr OptionRow kPageLookRows[] = {
    {O::kTitle, &S::htmlTitle, TheArgument},
    {O::kColor, &S::htmlTextColor, TheArgument},
    {O::kBackground, &S::htmlBackground, TheArgument},
    {O::kBorder, &S::htmlBorder, WholeNumber},
};

constexpr OptionRow kSourceHeaderRows[] = {
    {O::kSourceHeader, &S::writeHeader, Is(1)},
    {O::kSourceHeader, &B::sourceHeader, Is(1)},
    {O::kTemplate, &B::templatePath, Trimmed},
};

static_assert(FormsFitFields(kCharacterAndDateRows) && FormsFitFields(kAllQuotesRows) &&
                  FormsFitFields(kRunRows) && FormsFitFields(kScriptAndHeaderRows) &&
                  FormsFitFields(kTagAndLayoutRows) && FormsFitFields(kLogRows) &&
                  FormsFitFields(kSourceRows) && FormsFitFields(kSheetListRows) &&
                  FormsFitFields(kSkipEmptyRows) && FormsFitFields(kSheetNumberRows) &&
                  FormsFitFields(kFormatRows) && FormsFitFields(kBookAndHtmlRows) &&
                  FormsFitFields(kPageLookRows) && FormsFitFields(kSourceHeaderRows),
              "a row's value must fit its field");

// ---------------------------------------------------------------------------------------------
// The named steps.

// The number of fields GetListField finds in a comma-separated list (a double-quoted field
// may hold a comma).
int ListFieldCount(std::string_view list) {
    int count = 1;
    std::size_t p = 0;
    for (;;) {
        const std::string_view rest = list.substr(p);
        const std::size_t found = rest.find(',', SkipQuoted(rest));
        if (found == kNotFound)
            return count;
        p += found + 1;
        ++count;
    }
}

template <typename Function>
void ForEachListField(std::string_view list, Function&& fn) {
    const int count = ListFieldCount(list);
    std::string field;
    for (int n = 0; n < count; ++n) {
        GetListField(field, list, n, ',');
        fn(field);
    }
}

// Adds a name once (names are compared without regard to case, as the columns are).
void RememberName(std::vector<std::string>& names, std::string_view name) {
    if (name.empty())
        return;
    for (const std::string& known : names)
        if (EqualsNoCase(known, name))
            return;
    names.emplace_back(name);
}

// Whether a file can be opened for reading (a folder or a device cannot); otherwise the message,
// which names the file and the cause, is shown and kept for the batch.
bool CheckReadable(BatchParameters& batch, const char* what, const std::string& path) {
    std::string cause;
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        cause = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        cause = "it is a folder";
    } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode)) {
        // A device may never end (/dev/zero); a pipe ends with its writer and is read.
        cause = "it is a device, not a file";
    } else if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    } else {
        cause = std::strerror(errno);
    }
    const std::string message = std::string("cannot read the ") + what + " " + path + ": " + cause;
    ShowMessage(message);
    batch.unreadableFiles.push_back(message);
    return false;
}

// A reader that still fails after the check (the file went away in between).
void ReportReadFailure(BatchParameters& batch, const char* what, const std::string& path) {
    const std::string message =
        std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno);
    ShowMessage(message);
    batch.unreadableFiles.push_back(message);
}

// The fixed start of every command line.
void StartCommandLine() {
    settings.commandLineMode = 1;
    settings.dbfVersionDefault = 1;
    settings.workbookHeaderRow = 1;
}

// /codepage: two hexadecimal digits, high digit first.
void ReadCodepageByte(const CommandArguments& line) {
    if (!line.Has(O::kCodepage))
        return;
    const std::string& hex = line.Value(O::kCodepage);
    const int high = HexDigitValue(hex[0]);
    const int low = HexDigitValue(hex[1]);
    if (high < 0 || low < 0)
        ShowMessage("'" + Written(line, O::kCodepage) +
                    "': the code page byte must be two hexadecimal digits (0-9, A-F); the "
                    "option is ignored");
    else
        settings.dbfLanguageDriver = static_cast<std::uint8_t>(high * 16 + low);
}

// Most choices a run leaves in the settings are inherited by the next one (the header, UTF-8,
// /ALLQUOTES, the SQL dialect, ...); opening the outputs is not: the stored choice is the
// wizard's, and a command line opens them only with /open.
void ForgetStoredOpenChoice() {
    settings.openAfter = 0;
}

// /go:N: a GO separator after every N INSERT lines (/go alone is a row).
void ReadGoEvery(const CommandArguments& line) {
    if (!line.Has(O::kGoEvery))
        return;
    const std::int32_t every = NumberValue(line, O::kGoEvery);
    settings.writeGo = 1;
    // A separator "after every 0 records" means nothing; the count in force stays.
    if (every > 0)
        settings.goEvery = every;
    else
        ShowMessage("'" + Written(line, O::kGoEvery) + "': the count must be at least 1; " +
                    std::to_string(settings.goEvery) + " is used");
}

// The XML tags without /roottag: and /recordtag:.
void DefaultXmlTags() {
    settings.xmlRootTag = "Root";
    settings.xmlRecordTag = "Record";
}

// /LIST: the workbooks of the batch, one a line. Blanks, tabs and the CR of a CR LF file around
// a path are not part of it.
void ReadSourceList(const CommandArguments& line, BatchParameters& batch) {
    if (!line.Has(O::kList))
        return;
    const std::string& path = line.Value(O::kList);
    if (!CheckReadable(batch, "list file", path))
        return;
    if (!ReadSourceListFile(path)) {
        ReportReadFailure(batch, "list file", path);
        return;
    }
    for (auto* node = settings.sourceFileList.first; node; node = node->next) {
        const std::string& entry = node->item->data;
        const std::size_t first = entry.find_first_not_of(" \t\r");
        const std::size_t last = entry.find_last_not_of(" \t\r");
        node->item->Assign(first == std::string::npos ? std::string()
                                                      : entry.substr(first, last - first + 1));
    }
}

void OpenLogAndConsole(const CommandArguments& line, const BatchParameters& batch) {
    if (line.Has(O::kLog) || line.Has(O::kLogFile) || batch.logAppend)
        OpenBatchLog(line.Value(O::kLogFile), batch.logAppend);
    if (line.Has(O::kConsole))
        AttachConsole();
}

// /FILTER: a filter file of "name:condition" lines.
void ReadFilterFileOption(const CommandArguments& line, BatchParameters& batch) {
    if (!line.Has(O::kFilterFile))
        return;
    const std::string& path = line.Value(O::kFilterFile);
    if (!CheckReadable(batch, "filter file", path))
        return;
    std::string problem;
    ReadFilterFile(path, &problem);
    if (!problem.empty())
        ShowMessage(problem);
}

// /COLUMNS: per field a name, or a name, ':' and a new name.
void ReadColumnsOption(const CommandArguments& line, BatchParameters& batch) {
    if (!line.Has(O::kColumns))
        return;
    ForEachListField(line.Value(O::kColumns), [&batch](const std::string& field) {
        const std::size_t colon = field.find(':');
        const std::string_view text = field;
        const std::string_view name = colon == kNotFound ? text : text.substr(0, colon);
        const std::string_view newName = colon == kNotFound ? text : text.substr(colon + 1);
        settings.columnNames.Append(NewNameBuffer(name));
        settings.columnNewNames.Append(NewNameBuffer(newName));
        RememberName(batch.columnsOptionNames, name);
    });
}

// /FILTER2: per field a name, ':' and a condition; other fields are passed over.
void ReadFilterPairsOption(const CommandArguments& line, BatchParameters& batch) {
    if (!line.Has(O::kFilterPairs))
        return;
    const std::string written = Written(line, O::kFilterPairs);
    ForEachListField(line.Value(O::kFilterPairs), [&](const std::string& field) {
        const std::size_t colon = field.find(':');
        if (colon == kNotFound || colon == 0 || colon + 1 == field.size()) {
            ShowMessage("'" + written + "': '" + field +
                        "' is not a column name, ':' and a condition; it is passed over");
            return;
        }
        settings.filterList.Append(new FilterPair{field.substr(0, colon), field.substr(colon + 1)});
        RememberName(batch.filterOptionNames, field.substr(0, colon));
    });
}

// /COLUMNSLIST: and /TYPESLIST: files.
void ReadColumnAndTypeListFiles(const CommandArguments& line, BatchParameters& batch) {
    if (line.Has(O::kColumnsList)) {
        const std::string& path = line.Value(O::kColumnsList);
        if (CheckReadable(batch, "column list", path) && !ReadColumnListFile(path))
            ReportReadFailure(batch, "column list", path);
    }
    if (line.Has(O::kTypesList)) {
        const std::string& path = line.Value(O::kTypesList);
        if (CheckReadable(batch, "type list", path) && !ReadTypeListFile(path))
            ReportReadFailure(batch, "type list", path);
    }
}

// Every command line starts with all sheets and the column list as a list of columns to keep.
void StartSheetChoices(BatchParameters& batch) {
    settings.excludeListed = 0;
    batch.sheetNumber = 0;
}

// /TYPES: per field a type entry (name:LetterWidth.Decimals).
void ReadTypesOption(const CommandArguments& line, BatchParameters& batch) {
    if (!line.Has(O::kTypes))
        return;
    const std::string written = Written(line, O::kTypes);
    ForEachListField(line.Value(O::kTypes), [&](const std::string& field) {
        ColumnInfo entry;
        std::string problem;
        switch (ParseTypeEntry(field, entry, problem)) {
            case TypeEntryParse::kEntry:
                RememberName(batch.typesOptionNames, entry.name);
                settings.typeList.Append(new ColumnInfo(std::move(entry)));
                break;
            case TypeEntryParse::kNoColon:
                // An entry with an empty name, which names no column.
                settings.typeList.Append(new ColumnInfo());
                ShowMessage("'" + written + "': '" + field +
                            "' is not a column name, ':' and a type; it names no column");
                break;
            case TypeEntryParse::kRefused:
                ShowMessage("'" + written + "': '" + field + "': " + problem +
                            "; the entry is not used");
                break;
        }
    });
}

// /DESC counts only together with /SORTBY:.
void ReadSortDirection(const CommandArguments& line) {
    if (line.Has(O::kSortBy) && line.Has(O::kDescending))
        settings.sortAscending = 0;
}

// The quote character: /ALLQUOTES gives the double quote, an SQL output the apostrophe, and
// /SINGLEQUOTA or /DOUBLEQUOTA, in that order, override both.
void ChooseQuoteCharacter(const CommandArguments& line) {
    if (line.Has(O::kAllQuotes))
        settings.quoteChar = '"';
    if (settings.outputFormat == kFormatSql)
        settings.quoteChar = '\'';
    if (line.Has(O::kSingleQuote))
        settings.quoteChar = '\'';
    if (line.Has(O::kDoubleQuote))
        settings.quoteChar = '"';
}

// /MAXPERPAGE=N: N rows a page; 0 keeps one page.
void ReadRowsPerPage(const CommandArguments& line) {
    if (!line.Has(O::kMaxPerPage))
        return;
    settings.rowsPerPage = NumberValue(line, O::kMaxPerPage);
    if (settings.rowsPerPage != 0)
        settings.htmlPaging = 1;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The delimiter: the comma, TAB for a .tsv output or /TOtsv, and /SEP: the words TAB, SPACE
// and PIPE, else the one character after it.
void ChooseDelimiter(const CommandArguments& line, const BatchParameters& batch,
                     const std::string& outputToken) {
    const bool tab = EndsWithNoCase(outputToken, ".tsv") || batch.targetExtension == "tsv";
    settings.delimiter = tab ? "\t" : ",";
    if (!line.Has(O::kSeparator))
        return;
    const std::string& value = line.Value(O::kSeparator);
    if (EqualsNoCase(value, "TAB"))
        settings.delimiter = "\t";
    else if (EqualsNoCase(value, "SPACE"))
        settings.delimiter = " ";
    else if (EqualsNoCase(value, "PIPE"))
        settings.delimiter = "|";
    else
        settings.delimiter = value.substr(0, 1);
}

// /template: is loaded anew for every sheet; that it can be read is known before any output.
void CheckTemplate(BatchParameters& batch) {
    if (batch.templatePath)
        CheckReadable(batch, "template", *batch.templatePath);
}

}  // namespace

bool EvaluateLineOptions(const CommandArguments& line, BatchParameters& batch) {
    const std::size_t unreadable = batch.unreadableFiles.size();
    StartCommandLine();
    ApplyRows(line, batch, kCharacterAndDateRows);
    ReadCodepageByte(line);
    ApplyRows(line, batch, kAllQuotesRows);
    ForgetStoredOpenChoice();
    ApplyRows(line, batch, kRunRows);
    ReadGoEvery(line);
    ApplyRows(line, batch, kScriptAndHeaderRows);
    DefaultXmlTags();
    ApplyRows(line, batch, kTagAndLayoutRows);
    ReadSourceList(line, batch);
    ApplyRows(line, batch, kLogRows);
    OpenLogAndConsole(line, batch);
    return batch.unreadableFiles.size() == unreadable;
}

void EvaluateSourceOptions(const CommandArguments& line, BatchParameters& batch) {
    ApplyRows(line, batch, kSourceRows);
}

bool EvaluateFormatOptions(const CommandArguments& line, BatchParameters& batch,
                           const std::string& outputToken) {
    const std::size_t unreadable = batch.unreadableFiles.size();
    ApplyRows(line, batch, kSheetListRows);
    ReadFilterFileOption(line, batch);
    ReadColumnsOption(line, batch);
    ReadFilterPairsOption(line, batch);
    ReadColumnAndTypeListFiles(line, batch);
    ApplyRows(line, batch, kSkipEmptyRows);
    StartSheetChoices(batch);
    ApplyRows(line, batch, kSheetNumberRows);
    ReadTypesOption(line, batch);
    ApplyRows(line, batch, kFormatRows);
    ReadSortDirection(line);
    ApplyRows(line, batch, kBookAndHtmlRows);
    ChooseQuoteCharacter(line);
    ReadRowsPerPage(line);
    ApplyRows(line, batch, kPageLookRows);
    ChooseDelimiter(line, batch, outputToken);
    return batch.unreadableFiles.size() == unreadable;
}

bool EvaluateSourceHeaderOptions(const CommandArguments& line, BatchParameters& batch) {
    const std::size_t unreadable = batch.unreadableFiles.size();
    ApplyRows(line, batch, kSourceHeaderRows);
    CheckTemplate(batch);
    return batch.unreadableFiles.size() == unreadable;
}

}  // namespace tabrix
