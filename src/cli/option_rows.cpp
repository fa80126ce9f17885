#include "cli/option_rows.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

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

std::string Trimmed(std::string text) {
    TrimRight(text);
    return text;
}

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

void ReadColumnsOption(const std::string& list) {
    ForEachListField(list, [](const std::string& field) {
        const std::size_t colon = field.find(':');
        const std::string_view text = field;
        const std::string_view name = colon == kNotFound ? text : text.substr(0, colon);
        const std::string_view newName = colon == kNotFound ? text : text.substr(colon + 1);
        settings.columnNames.Append(NewNameBuffer(name));
        settings.columnNewNames.Append(NewNameBuffer(newName));
    });
}

void ReadFilterPairsOption(const std::string& list) {
    ForEachListField(list, [](const std::string& field) {
        const std::size_t colon = field.find(':');
        if (colon == kNotFound || colon == 0 || colon + 1 == field.size())
            return;
        settings.filterList.Append(new FilterPair{field.substr(0, colon), field.substr(colon + 1)});
    });
}

void ReadTypesOption(const std::string& list, const std::string& written) {
    ForEachListField(list, [&written](const std::string& field) {
        ColumnInfo entry;
        std::string problem;
        switch (ParseTypeEntry(field, entry, problem)) {
            case TypeEntryParse::kEntry:
                settings.typeList.Append(new ColumnInfo(std::move(entry)));
                break;
            case TypeEntryParse::kNoColon:
                // An entry with an empty name, which names no column.
                settings.typeList.Append(new ColumnInfo());
                break;
            case TypeEntryParse::kRefused:
                ShowMessage("'" + written + "': '" + field + "': " + problem +
                            "; the entry is not used");
                break;
        }
    });
}

void ReportUnreadable(const char* what, const std::string& path) {
    ShowMessage(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno));
}

// /SEP: the words TAB, SPACE and PIPE, else the one character.
std::string SeparatorOf(const std::string& value) {
    if (EqualsNoCase(value, "TAB"))
        return "\t";
    if (EqualsNoCase(value, "SPACE"))
        return " ";
    if (EqualsNoCase(value, "PIPE"))
        return "|";
    return value.substr(0, 1);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

void EvaluateLineOptions(const CommandArguments& line, BatchParameters& batch) {
    settings.commandLineMode = 1;
    settings.dbfVersionDefault = 1;
    settings.workbookHeaderRow = 1;

    if (line.Has(O::kAllToChar))
        settings.allToChar = 1;
    if (line.Has(O::kNoSheetName))
        batch.noSheetName = true;
    if (line.Has(O::kRowId))
        settings.rowId = 1;
    const struct {
        Option id;
        char order;
    } dateOrders[] = {{O::kMdy, '0'}, {O::kDmy, '1'}, {O::kYmd, '2'}};
    for (const auto& d : dateOrders) {
        if (line.Has(d.id)) {
            settings.dateOrder = d.order;
            settings.explicitDateOrder = 1;
        }
    }
    if (line.Has(O::kCodepage)) {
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
    if (line.Has(O::kAllQuotes)) {
        settings.allQuotes = 1;
        settings.quoteChar = '"';
    }
    settings.openAfter = 0;
    if (line.Has(O::kRemoveSource))
        settings.removeSource = 1;
    if (line.Has(O::kComma))
        settings.decimalSeparator = ',';
    if (line.Has(O::kOpen))
        settings.openAfter = 1;
    if (line.Has(O::kKeepDate))
        settings.keepDate = 1;
    if (line.Has(O::kGoEvery)) {
        const std::int32_t every = NumberValue(line, O::kGoEvery);
        settings.writeGo = 1;
        // A separator "after every 0 records" means nothing; the count in force stays.
        if (every > 0)
            settings.goEvery = every;
        else
            ShowMessage("'" + Written(line, O::kGoEvery) + "': the count must be at least 1; " +
                        std::to_string(settings.goEvery) + " is used");
    } else if (line.Has(O::kGo)) {
        settings.writeGo = 1;
    }
    if (line.Has(O::kInsertWithColumns))
        settings.insertWithColumns = 1;
    if (line.Has(O::kWholeRowFilter))
        settings.wholeRowFilter = UpperCase(line.Value(O::kWholeRowFilter));
    if (line.Has(O::kNoWriteHeader)) {
        settings.workbookHeaderRow = 0;
        settings.writeHeader = 0;
    }
    if (line.Has(O::kNoHeader)) {
        settings.sourceNoHeader = 1;
        settings.writeHeader = 0;
    }
    if (line.Has(O::kHeaderLowerCase)) {
        settings.writeHeader = 1;
        settings.headerLowerCase = 1;
    }
    if (line.Has(O::kHeaderCapCase)) {
        settings.writeHeader = 1;
        settings.headerCapCase = 1;
    }
    if (line.Has(O::kCreateOnly)) {
        settings.createOnly = 1;
        settings.writeHeader = 1;
    }
    settings.xmlRootTag = line.Has(O::kRootTag) ? Trimmed(line.Value(O::kRootTag)) : "Root";
    settings.xmlRecordTag = line.Has(O::kRecordTag) ? Trimmed(line.Value(O::kRecordTag)) : "Record";
    if (line.Has(O::kNoCreateTable))
        settings.writeHeader = 0;
    if (line.Has(O::kFixedWidth))
        settings.fixedWidth = 1;
    if (line.Has(O::kNoTrim))
        settings.noTrim = 1;
    if (line.Has(O::kPadLeft))
        settings.padLeft = 1;
    if (line.Has(O::kList) && !ReadSourceListFile(line.Value(O::kList)))
        ReportUnreadable("list file", line.Value(O::kList));
    if (line.Has(O::kNoStamp))
        settings.logTimeStamps = 0;
    if (line.Has(O::kLogAppend))
        batch.logAppend = true;
    if (line.Has(O::kLog) || line.Has(O::kLogFile) || batch.logAppend)
        OpenBatchLog(line.Value(O::kLogFile), batch.logAppend);
    if (line.Has(O::kConsole))
        AttachConsole();
}

void EvaluateSourceOptions(const CommandArguments& line, BatchParameters& batch) {
    if (line.Has(O::kRecurse))
        batch.recurse = true;
    if (line.Has(O::kTo)) {
        batch.targetExtension = line.Value(O::kTo);
        for (char& c : batch.targetExtension)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    }
}

void EvaluateFormatOptions(const CommandArguments& line, BatchParameters& batch,
                           const std::string& outputToken) {
    if (line.Has(O::kSheetNames))
        settings.includeSheets = line.Value(O::kSheetNames);
    if (line.Has(O::kExcludeSheetNames))
        settings.excludeSheets = line.Value(O::kExcludeSheetNames);
    if (line.Has(O::kFilterFile)) {
        std::string problem;
        ReadFilterFile(line.Value(O::kFilterFile), &problem);
        if (!problem.empty())
            ShowMessage(problem);
    }
    if (line.Has(O::kColumns))
        ReadColumnsOption(line.Value(O::kColumns));
    if (line.Has(O::kFilterPairs))
        ReadFilterPairsOption(line.Value(O::kFilterPairs));
    if (line.Has(O::kColumnsList) && !ReadColumnListFile(line.Value(O::kColumnsList)))
        ReportUnreadable("column list", line.Value(O::kColumnsList));
    if (line.Has(O::kTypesList) && !ReadTypeListFile(line.Value(O::kTypesList)))
        ReportUnreadable("type list", line.Value(O::kTypesList));
    if (line.Has(O::kSkipEmpty))
        settings.skipEmptyRows = 1;
    settings.excludeListed = 0;
    batch.sheetNumber = 0;
    if (line.Has(O::kSheetNumber))
        batch.sheetNumber = NumberValue(line, O::kSheetNumber);
    if (line.Has(O::kExclude))
        settings.excludeListed = 1;
    if (line.Has(O::kTypes))
        ReadTypesOption(line.Value(O::kTypes), Written(line, O::kTypes));
    if (line.Has(O::kOracle))
        settings.sqlDialect = 1;
    if (line.Has(O::kMySql))
        settings.sqlDialect = 2;
    if (line.Has(O::kSql2000) || line.Has(O::kMsSql))
        settings.sqlDialect = 3;
    if (line.Has(O::kPostgreSql))
        settings.sqlDialect = 4;
    if (line.Has(O::kLineFeed))
        settings.lineEnd = "\n";
    if (line.Has(O::kSkipDuplicates))
        settings.skipDuplicates = 1;
    if (line.Has(O::kOem))
        settings.oemText = 1;
    if (line.Has(O::kChannel))
        settings.rssChannel = 1;
    if (line.Has(O::kRss2))
        settings.rss2 = 1;
    // /hdrlowercase and /hdrcapcase count as /HDR too, here in its place of the order.
    if (line.Has(O::kHeader) || line.Has(O::kHeaderLowerCase) || line.Has(O::kHeaderCapCase))
        settings.writeHeader = 1;
    if (line.Has(O::kFirstRow)) {
        settings.writeHeader = 1;
        settings.firstRowHeader = 1;
    }
    if (line.Has(O::kAutoHeader)) {
        settings.writeHeader = 1;
        settings.autoHeader = 1;
        settings.firstRowHeader = 0;
    }
    if (line.Has(O::kUtf8))
        settings.utf8 = 1;
    if (line.Has(O::kNoBom))
        settings.noBom = 1;
    const struct {
        Option id;
        std::uint8_t version;
    } dbfVersions[] = {
        {O::kDbase3, 0x03}, {O::kDbase4, 0x43}, {O::kFoxPro, 0x30}, {O::kDbase7, 0x04}};
    for (const auto& v : dbfVersions) {
        if (line.Has(v.id)) {
            settings.dbfVersion = v.version;
            settings.dbfVersionDefault = 0;
        }
    }
    if (line.Has(O::kSortBy)) {
        settings.sortEnabled = 1;
        batch.sortColumnName = Trimmed(line.Value(O::kSortBy));
        if (line.Has(O::kDescending))
            settings.sortAscending = 0;
    }
    if (line.Has(O::kSheetsToBooks))
        settings.sheetsToBooks = 1;
    if (line.Has(O::kAsXml))
        settings.xlsAsXml = 1;
    if (line.Has(O::kAsForm))
        settings.htmlAsForm = 1;
    if (line.Has(O::kNumberRows))
        settings.numberRows = 1;
    if (line.Has(O::kSingleQuote))
        settings.quoteChar = '\'';
    if (line.Has(O::kDoubleQuote))
        settings.quoteChar = '"';
    if (line.Has(O::kMaxPerPage)) {
        settings.rowsPerPage = NumberValue(line, O::kMaxPerPage);
        if (settings.rowsPerPage != 0)
            settings.htmlPaging = 1;
    }
    if (line.Has(O::kTitle))
        settings.htmlTitle = line.Value(O::kTitle);
    if (line.Has(O::kColor))
        settings.htmlTextColor = line.Value(O::kColor);
    if (line.Has(O::kBackground))
        settings.htmlBackground = line.Value(O::kBackground);
    if (line.Has(O::kBorder))
        settings.htmlBorder = NumberValue(line, O::kBorder);
    const bool tab = EndsWithNoCase(outputToken, ".tsv") || batch.targetExtension == "tsv";
    settings.delimiter = tab ? "\t" : ",";
    if (line.Has(O::kSeparator))
        settings.delimiter = SeparatorOf(line.Value(O::kSeparator));
}

void EvaluateSourceHeaderOptions(const CommandArguments& line, BatchParameters& batch) {
    if (line.Has(O::kSourceHeader)) {
        settings.writeHeader = 1;
        batch.sourceHeader = true;
    }
    if (line.Has(O::kTemplate))
        batch.templatePath = Trimmed(line.Value(O::kTemplate));
}

}  // namespace tabrix
