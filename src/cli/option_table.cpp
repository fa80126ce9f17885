#include "cli/option_table.h"

#include <array>

#include "foundation/text_functions.h"

namespace tabrix {

namespace {

using F = OptionForm;
using O = Option;

constexpr std::array<OptionRule, kOptionCount> kRules = {{
    {O::kAllToChar, "/AlltoChar", F::kFlag, false},
    {O::kNoSheetName, "/nosheetname", F::kFlag, false},
    {O::kRowId, "/rowid", F::kFlag, false},
    {O::kMdy, "/mdy", F::kFlag, false},
    {O::kDmy, "/dmy", F::kFlag, false},
    {O::kYmd, "/ymd", F::kFlag, false},
    {O::kCodepage, "/codepage", F::kTwoChars, false},
    {O::kAllQuotes, "/ALLQUOTES", F::kFlag, false},
    {O::kRemoveSource, "/rmsrc", F::kFlag, false},
    {O::kComma, "/comma", F::kFlag, false},
    {O::kOpen, "/open", F::kFlag, false},
    {O::kKeepDate, "/keepdate", F::kFlag, false},
    {O::kGoEvery, "/go:", F::kValue, false},
    {O::kGo, "/go", F::kFlag, false},
    {O::kInsertWithColumns, "/insertwithcolumns", F::kFlag, false},
    {O::kWholeRowFilter, "/WFILTER:", F::kValue, false},
    {O::kNoWriteHeader, "/nowritehdr", F::kFlag, false},
    {O::kNoHeader, "/nohdr", F::kFlag, false},
    {O::kHeaderLowerCase, "/hdrlowercase", F::kFlag, false},
    {O::kHeaderCapCase, "/hdrcapcase", F::kFlag, false},
    {O::kCreateOnly, "/createonly", F::kFlag, false},
    {O::kRootTag, "/roottag:", F::kValue, false},
    {O::kRecordTag, "/recordtag:", F::kValue, false},
    {O::kNoCreateTable, "/nocreatetable", F::kFlag, false},
    {O::kFixedWidth, "/fixedwidth", F::kFlag, false},
    {O::kNoTrim, "/notrim", F::kFlag, false},
    {O::kPadLeft, "/padl", F::kFlag, false},
    {O::kList, "/LIST:", F::kValue, false},
    {O::kNoStamp, "/nostamp", F::kFlag, false},
    {O::kLogAppend, "/logappend", F::kFlag, false},
    {O::kLogFile, "/LOG:", F::kValue, false},
    {O::kLog, "/LOG", F::kFlag, false},
    {O::kConsole, "/console", F::kFlag, false},
    {O::kRecurse, "/recurse", F::kFlag, false},
    {O::kTo, "/TO", F::kTarget, false},
    {O::kSheetNames, "/sheetnames:", F::kValue, false},
    {O::kExcludeSheetNames, "/exsheetnames:", F::kValue, false},
    {O::kFilterFile, "/FILTER:", F::kValue, false},
    {O::kColumns, "/COLUMNS:", F::kValue, false},
    {O::kFilterPairs, "/FILTER2:", F::kValue, false},
    {O::kColumnsList, "/COLUMNSLIST:", F::kValue, false},
    {O::kTypesList, "/TYPESLIST:", F::kValue, false},
    {O::kSkipEmpty, "/skipempty", F::kFlag, false},
    {O::kSheetNumber, "/sheetnum:", F::kValue, false},
    {O::kExclude, "/EXCLUDE", F::kFlag, false},
    {O::kTypes, "/TYPES:", F::kValue, false},
    {O::kOracle, "/ORACLE", F::kFlag, false},
    {O::kMySql, "/MYSQL", F::kFlag, false},
    {O::kSql2000, "/SQL2000", F::kFlag, false},
    {O::kMsSql, "/MSSQL", F::kFlag, false},
    {O::kPostgreSql, "/POSTGRESQL", F::kFlag, false},
    {O::kLineFeed, "/LF", F::kFlag, false},
    {O::kSkipDuplicates, "/SKIPDUPS", F::kFlag, false},
    {O::kOem, "/OEM", F::kFlag, true},
    {O::kChannel, "/CHANNEL", F::kFlag, false},
    {O::kRss2, "/RSS2", F::kFlag, true},
    {O::kHeader, "/HDR", F::kFlag, false},
    {O::kFirstRow, "/firstrow", F::kFlag, false},
    {O::kAutoHeader, "/autohdr", F::kFlag, false},
    {O::kUtf8, "/utf8", F::kFlag, false},
    {O::kNoBom, "/nobom", F::kFlag, false},
    {O::kDbase3, "/DBASE3", F::kFlag, false},
    {O::kDbase4, "/DBASE4", F::kFlag, false},
    {O::kFoxPro, "/VFP", F::kFlag, false},
    {O::kDbase7, "/dbase7", F::kFlag, false},
    {O::kSortBy, "/SORTBY:", F::kValue, false},
    {O::kDescending, "/DESC", F::kFlag, false},
    {O::kSheetsToBooks, "/SHEETS2BOOKS", F::kFlag, false},
    {O::kAsXml, "/ASXML", F::kFlag, true},
    {O::kAsForm, "/ASFORM", F::kFlag, false},
    {O::kNumberRows, "/NUMBER", F::kFlag, false},
    {O::kSingleQuote, "/SINGLEQUOTA", F::kFlag, false},
    {O::kDoubleQuote, "/DOUBLEQUOTA", F::kFlag, false},
    {O::kMaxPerPage, "/MAXPERPAGE=", F::kValue, true},
    {O::kTitle, "/TITLE=", F::kValue, true},
    {O::kColor, "/COLOR=", F::kValue, true},
    {O::kBackground, "/BACKGROUND=", F::kValue, true},
    {O::kBorder, "/BORDER=", F::kValue, true},
    {O::kSeparator, "/SEP", F::kSep, false},
    {O::kSourceHeader, "/SRCHDR", F::kFlag, false},
    {O::kTemplate, "/template:", F::kValue, false},
    {O::kClearHistory, "/clearhistory", F::kFlag, false},
    {O::kHistoryTo, "/historyto:", F::kValue, false},
    {O::kHistoryToAdd, "/historytoadd:", F::kValue, false},
}};

constexpr bool RulesInIdOrder() {
    for (std::size_t i = 0; i < kRules.size(); ++i)
        if (static_cast<std::size_t>(kRules[i].id) != i)
            return false;
    return true;
}
static_assert(RulesInIdOrder(), "the table must list every option in id order");

bool SameText(std::string_view a, std::string_view b, bool exactCase) {
    return exactCase ? a == b : EqualsNoCase(a, b);
}

bool StartsWith(std::string_view text, std::string_view prefix, bool exactCase) {
    return text.size() >= prefix.size() &&
           SameText(text.substr(0, prefix.size()), prefix, exactCase);
}

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `rest` (the text after the name) is a value the glued form accepts.
bool GluedValueFits(OptionForm form, std::string_view rest) {
    switch (form) {
        case F::kTarget:
            if (rest.empty() || rest.size() > 4)
                return false;
            for (const char c : rest)
                if (!IsLetterOrDigit(c))
                    return false;
            return true;
        case F::kSep:
            return rest.size() == 1 || EqualsNoCase(rest, "TAB") || EqualsNoCase(rest, "SPACE") ||
                   EqualsNoCase(rest, "PIPE");
        case F::kTwoChars:
            return rest.size() == 2;
        default:
            return false;
    }
}

}  // namespace

const OptionRule& RuleOf(Option id) {
    return kRules[static_cast<std::size_t>(id)];
}

std::optional<OptionMatch> MatchOption(std::string_view argument) {
    if (argument.empty() || argument[0] != '/')
        return std::nullopt;
    // Whole names first, so that /logappend is never read as /LOG glued to a value.
    for (const OptionRule& rule : kRules)
        if (rule.form == F::kFlag && SameText(argument, rule.name, rule.exactCase))
            return OptionMatch{rule.id, std::string()};
    // Of the names that start the argument, the longest decides (/historytoadd: before
    // /historyto:).
    const OptionRule* best = nullptr;
    for (const OptionRule& rule : kRules) {
        if (rule.form == F::kFlag || !StartsWith(argument, rule.name, rule.exactCase))
            continue;
        if (rule.form != F::kValue && !GluedValueFits(rule.form, argument.substr(rule.name.size())))
            continue;
        if (!best || rule.name.size() > best->name.size())
            best = &rule;
    }
    if (!best)
        return std::nullopt;
    return OptionMatch{best->id, std::string(argument.substr(best->name.size()))};
}

}  // namespace tabrix
