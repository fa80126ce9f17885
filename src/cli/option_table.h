// The option vocabulary of the command line: every option, how an argument matches it and
// where its value comes from. The ids are in evaluation order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabrix {

enum class Option : int {
    kAllToChar,
    kNoSheetName,
    kRowId,
    kMdy,
    kDmy,
    kYmd,
    kCodepage,
    kAllQuotes,
    kRemoveSource,
    kComma,
    kOpen,
    kKeepDate,
    kGoEvery,  // /go:N
    kGo,       // /go alone
    kInsertWithColumns,
    kWholeRowFilter,
    kNoWriteHeader,
    kNoHeader,
    kHeaderLowerCase,
    kHeaderCapCase,
    kCreateOnly,
    kRootTag,
    kRecordTag,
    kNoCreateTable,
    kFixedWidth,
    kNoTrim,
    kPadLeft,
    kList,
    kNoStamp,
    kLogAppend,
    kLogFile,  // /LOG:FILE
    kLog,      // /LOG alone
    kConsole,
    // Evaluated only when the line names a source:
    kRecurse,
    kTo,
    kSheetNames,
    kExcludeSheetNames,
    kFilterFile,
    kColumns,
    kFilterPairs,
    kColumnsList,
    kTypesList,
    kSkipEmpty,
    kSheetNumber,
    kExclude,
    kTypes,
    kOracle,
    kMySql,
    kSql2000,
    kMsSql,
    kPostgreSql,
    kLineFeed,
    kSkipDuplicates,
    kOem,
    kChannel,
    kRss2,
    kHeader,
    kFirstRow,
    kAutoHeader,
    kUtf8,
    kNoBom,
    kDbase3,
    kDbase4,
    kFoxPro,
    kDbase7,
    kSortBy,
    kDescending,
    kSheetsToBooks,
    kAsXml,
    kAsForm,
    kNumberRows,
    kSingleQuote,
    kDoubleQuote,
    kMaxPerPage,
    kTitle,
    kColor,
    kBackground,
    kBorder,
    kSeparator,
    kSourceHeader,
    kTemplate,
    // Handled by the program entry before the batch; known here so that they are not reported.
    kClearHistory,
    kHistoryTo,
    kHistoryToAdd,
    kCount
};

constexpr std::size_t kOptionCount = static_cast<std::size_t>(Option::kCount);

// How an argument matches an option.
enum class OptionForm {
    kFlag,      // the whole argument is the name
    kValue,     // the argument starts with the name (ending in ':' or '='); value = the rest
    kTarget,    // the name glued to 1 to 4 letters or digits (/TOcsv)
    kSep,       // the name glued to TAB, SPACE, PIPE (any case) or exactly one character
    kTwoChars,  // the name glued to exactly two characters (/codepageC9)
};

struct OptionRule {
    Option id;
    std::string_view name;
    OptionForm form;
    bool exactCase;  // names compared with their case (the few options that need it)
};

// The rule of an option (every id has one).
const OptionRule& RuleOf(Option id);

struct OptionMatch {
    Option id;
    std::string value;  // empty for flags
};

// The option an argument is, or nothing when it is none of the vocabulary.
std::optional<OptionMatch> MatchOption(std::string_view argument);

}  // namespace tabrix
