// The option vocabulary: how arguments match options, and what the evaluation in the fixed
// order leaves in the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

#include "cli/command_arguments.h"
#include "cli/option_rows.h"
#include "cli/option_table.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/messages.h"
#include "source/source_table.h"
#include "support/fresh_settings.h"

namespace tabrix {
namespace {

// Collects the messages shown while it lives.
class MessageCatcher {
  public:
    MessageCatcher() {
        previous_ = SetMessageHandler([this](const std::string& text) { texts.push_back(text); });
    }
    ~MessageCatcher() { SetMessageHandler(previous_); }
    std::vector<std::string> texts;

  private:
    MessageHandler previous_;
};

TEST(OptionMatchTest, NamesCaseGluedValuesAndNonOptions) {
    struct Case {
        const char* argument;
        std::optional<Option> id;
        const char* value;
    } cases[] = {
        {"/HDR", Option::kHeader, ""},
        {"/hDr", Option::kHeader, ""},
        {"/OEM", Option::kOem, ""},
        {"/oem", std::nullopt, ""},  // the exact-case names
        {"/asxml", std::nullopt, ""},
        {"/TITLE=Sales 2024", Option::kTitle, "Sales 2024"},
        {"/title=x", std::nullopt, ""},
        {"/logappend", Option::kLogAppend, ""},
        {"/LOG", Option::kLog, ""},
        {"/log:/var/tmp/run.log", Option::kLogFile, "/var/tmp/run.log"},
        {"/TOcsv", Option::kTo, "csv"},
        {"/tohtml", Option::kTo, "html"},
        {"/TO", std::nullopt, ""},
        {"/TOcsvxx", std::nullopt, ""},
        {"/TOc.s", std::nullopt, ""},
        {"/SEP;", Option::kSeparator, ";"},
        {"/SEPtab", Option::kSeparator, "tab"},
        {"/sepPIPE", Option::kSeparator, "PIPE"},
        {"/SEP", std::nullopt, ""},
        {"/SEPab", std::nullopt, ""},
        {"/codepageC9", Option::kCodepage, "C9"},
        {"/codepagezz", Option::kCodepage, "zz"},  // matched; the evaluation refuses it
        {"/codepageC", std::nullopt, ""},
        {"/codepageC9A", std::nullopt, ""},
        {"/go", Option::kGo, ""},
        {"/GO:500", Option::kGoEvery, "500"},
        {"/sheetnames:My Sheet", Option::kSheetNames, "My Sheet"},
        {"/COLUMNSLIST:cols.txt", Option::kColumnsList, "cols.txt"},
        {"/COLUMNS:a,b", Option::kColumns, "a,b"},
        {"/FILTER2:a:1", Option::kFilterPairs, "a:1"},
        {"/FILTER:f.flt", Option::kFilterFile, "f.flt"},
        {"/historytoadd:h.txt", Option::kHistoryToAdd, "h.txt"},
        {"/historyto:h.txt", Option::kHistoryTo, "h.txt"},
        {"/HDRX", std::nullopt, ""},
        {"/data/in.xls", std::nullopt, ""},
        {"in.xls", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<OptionMatch> match = MatchOption(c.argument);
        ASSERT_EQ(match.has_value(), c.id.has_value()) << c.argument;
        if (match) {
            EXPECT_EQ(match->id, *c.id) << c.argument;
            EXPECT_EQ(match->value, c.value) << c.argument;
        }
    }
}

TEST(GatherArgumentsTest, PathsArePositionalAndUnknownOptionsAreReported) {
    MessageCatcher messages;
    const CommandArguments line = GatherArguments({"/data/in.xls", "/HDR", "/out", "out dir/x.csv",
                                                   "/SEP;", "/SEP|", "/BOGUS:1", "third", "/hdr"});
    EXPECT_EQ(line.positionals,
              (std::vector<std::string>{"/data/in.xls", "out dir/x.csv", "third"}));
    EXPECT_TRUE(line.Has(Option::kHeader));
    EXPECT_EQ(line.Value(Option::kSeparator), ";");  // the first occurrence counts
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"ignoring argument '/out'",
                                                        "ignoring argument '/BOGUS:1'"}));
}

// The settings as a fresh process has them, with the lists set up.
class OptionRowsTest : public ::testing::Test {
  protected:
    void SetUp() override { FreshSettings(DestroySourceTable); }
    void TearDown() override { StaticTearDown(); }

    // Evaluates every group in order, as a batch with a source does.
    BatchParameters Evaluate(const std::vector<std::string>& arguments,
                             const std::string& output = "out.csv") {
        BatchParameters batch;
        const CommandArguments line = GatherArguments(arguments);
        EvaluateLineOptions(line, batch);
        EvaluateSourceOptions(line, batch);
        EvaluateFormatOptions(line, batch, output);
        EvaluateSourceHeaderOptions(line, batch);
        return batch;
    }

    static std::vector<std::string> Texts(const ItemList<TextBuffer>& list) {
        std::vector<std::string> texts;
        for (auto* n = list.first; n; n = n->next)
            texts.push_back(n->item->data);
        return texts;
    }
};

TEST_F(OptionRowsTest, EachOptionSetsItsFieldsAndTheLaterOneInTheOrderWins) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::function<void(const BatchParameters&)> check;
    } cases[] = {
        {{},
         "out.csv",
         [](const BatchParameters& b) {
             EXPECT_EQ(settings.delimiter, ",");
             EXPECT_EQ(settings.openAfter, 0);
             EXPECT_EQ(settings.commandLineMode, 1);
             EXPECT_EQ(settings.dbfVersionDefault, 1);
             EXPECT_EQ(settings.workbookHeaderRow, 1);
             EXPECT_EQ(settings.xmlRootTag, "Root");
             EXPECT_EQ(settings.xmlRecordTag, "Record");
             EXPECT_EQ(b.sheetNumber, 0);
         }},
        {{"/nohdr", "/HDR"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.sourceNoHeader, 1);
             EXPECT_EQ(settings.writeHeader, 1);
         }},
        {{"/HDR", "/nocreatetable"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.writeHeader, 1); }},
        {{"/nocreatetable", "/hdrcapcase"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.writeHeader, 1);  // counts as /HDR, later in the order
             EXPECT_EQ(settings.headerCapCase, 1);
         }},
        {{"/nowritehdr", "/SRCHDR"},
         "out.csv",
         [](const BatchParameters& b) {
             EXPECT_EQ(settings.workbookHeaderRow, 0);
             EXPECT_EQ(settings.writeHeader, 1);
             EXPECT_TRUE(b.sourceHeader);
         }},
        {{"/SEPtab"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, "\t"); }},
        {{"/SEPPIPE"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, "|"); }},
        {{"/SEP|"}, "out.csv", [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, "|"); }},
        {{"/SEPSpace"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, " "); }},
        {{"/SEP:"}, "out.tsv", [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, ":"); }},
        {{}, "out.TSV", [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, "\t"); }},
        {{"/TOTSV"},
         "outdir",
         [](const BatchParameters& b) {
             EXPECT_EQ(b.targetExtension, "tsv");
             EXPECT_EQ(settings.delimiter, "\t");
         }},
        {{},
         "my.tsv.d/out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.delimiter, ","); }},
        {{"/codepageC9"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.dbfLanguageDriver, 0xC9); }},
        {{"/codepage03"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.dbfLanguageDriver, 0x03); }},
        {{"/ALLQUOTES"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.allQuotes, 1);
             EXPECT_EQ(settings.quoteChar, '"');
         }},
        {{"/ALLQUOTES", "/SINGLEQUOTA"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.quoteChar, '\''); }},
        {{"/DOUBLEQUOTA", "/SINGLEQUOTA"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.quoteChar, '"'); }},
        {{"/go:500"},
         "out.sql",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.writeGo, 1);
             EXPECT_EQ(settings.goEvery, 500);
         }},
        {{"/go"},
         "out.sql",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.writeGo, 1);
             EXPECT_EQ(settings.goEvery, 100);
         }},
        {{"/firstrow", "/autohdr"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.firstRowHeader, 0);
             EXPECT_EQ(settings.autoHeader, 1);
         }},
        {{"/ORACLE", "/POSTGRESQL", "/VFP"},
         "out.sql",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.sqlDialect, 4);
             EXPECT_EQ(settings.dbfVersion, 0x30);
             EXPECT_EQ(settings.dbfVersionDefault, 0);
         }},
        {{"/mdy", "/ymd"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.dateOrder, '2');
             EXPECT_EQ(settings.explicitDateOrder, 1);
         }},
        {{"/WFILTER:*ab c*"},
         "out.csv",
         [](const BatchParameters&) { EXPECT_EQ(settings.wholeRowFilter, "*AB C*"); }},
        {{"/roottag:Items  ", "/recordtag:Item"},
         "out.xml",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.xmlRootTag, "Items");
             EXPECT_EQ(settings.xmlRecordTag, "Item");
         }},
        {{"/SORTBY:Price ", "/DESC"},
         "out.csv",
         [](const BatchParameters& b) {
             EXPECT_EQ(settings.sortEnabled, 1);
             EXPECT_EQ(b.sortColumnName, "Price");
             EXPECT_EQ(settings.sortAscending, 0);
         }},
        {{"/DESC"},
         "out.csv",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.sortEnabled, 0);
             EXPECT_EQ(settings.sortAscending, 1);  // only with /SORTBY:
         }},
        {{"/MAXPERPAGE=20", "/BORDER=3", "/TITLE=Q1 sales"},
         "out.htm",
         [](const BatchParameters&) {
             EXPECT_EQ(settings.rowsPerPage, 20);
             EXPECT_EQ(settings.htmlPaging, 1);
             EXPECT_EQ(settings.htmlBorder, 3);
             EXPECT_EQ(settings.htmlTitle, "Q1 sales");
         }},
        {{"/sheetnum:2", "/nosheetname", "/sheetnames:My Sheet,B", "/template:t.tc "},
         "out.csv",
         [](const BatchParameters& b) {
             EXPECT_EQ(b.sheetNumber, 2);
             EXPECT_TRUE(b.noSheetName);
             EXPECT_EQ(settings.includeSheets, "My Sheet,B");
             EXPECT_EQ(b.templatePath, "t.tc");
         }},
        {{"/open", "/logappend"},
         "out.csv",
         [](const BatchParameters& b) {
             EXPECT_EQ(settings.openAfter, 1);
             EXPECT_TRUE(b.logAppend);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + c.output);
        TearDown();
        SetUp();
        settings.openAfter = 1;
        settings.writeHeader = 0;
        std::vector<std::string> arguments = c.arguments;
        // /logappend opens the default log: keep it out of the user's folders.
        if (std::find(arguments.begin(), arguments.end(), "/logappend") != arguments.end())
            arguments.push_back("/LOG:/dev/null");
        c.check(Evaluate(arguments, c.output));
        if (settings.logFile) {
            std::fclose(settings.logFile);
            settings.logFile = nullptr;
        }
    }
}

TEST_F(OptionRowsTest, QuoteCharacterOfAllQuotesThenSqlThenTheQuoteOptions) {
    const struct {
        std::vector<std::string> arguments;
        int format;
        char quote;
    } cases[] = {
        {{}, kFormatCsv, 0},
        {{"/ALLQUOTES"}, kFormatCsv, '"'},
        {{"/ALLQUOTES"}, kFormatSql, '\''},
        {{}, kFormatSql, '\''},
        {{"/DOUBLEQUOTA"}, kFormatSql, '"'},
        {{"/ALLQUOTES", "/SINGLEQUOTA"}, kFormatCsv, '\''},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments) + " " + std::to_string(c.format));
        TearDown();
        SetUp();
        settings.outputFormat = c.format;
        Evaluate(c.arguments);
        EXPECT_EQ(settings.quoteChar, c.quote);
    }
}

TEST_F(OptionRowsTest, ListsOfColumnsTypesAndFilterPairs) {
    Evaluate({"/COLUMNS:Name:Customer,Price  ", "/TYPES:Price:N10.2,Code:C20,Flag:L,junk",
              "/FILTER2:Name:>b,nocolon,:x,y:,Qty:!0"});
    EXPECT_EQ(Texts(settings.columnNames), (std::vector<std::string>{"Name", "Price"}));
    EXPECT_EQ(Texts(settings.columnNewNames), (std::vector<std::string>{"Customer", "Price"}));

    std::vector<std::string> types;
    for (auto* n = settings.typeList.first; n; n = n->next)
        types.push_back(n->item->name + "|" + n->item->type + "|" + std::to_string(n->item->width) +
                        "|" + std::to_string(n->item->decimals));
    // A field without ':' gives an entry that names no column.
    EXPECT_EQ(types,
              (std::vector<std::string>{"Price|N|10|2", "Code|C|20|0", "Flag|L|0|0", "|C|0|0"}));

    std::vector<std::string> pairs;
    for (auto* n = settings.filterList.first; n; n = n->next)
        pairs.push_back(n->item->name + "=" + n->item->condition);
    EXPECT_EQ(pairs, (std::vector<std::string>{"Name=>b", "Qty=!0"}));
}

TEST_F(OptionRowsTest, MalformedValuesAreReportedAndUsedForWhatTheyHold) {
    MessageCatcher messages;
    settings.dbfLanguageDriver = 0x57;
    const BatchParameters batch =
        Evaluate({"/codepagezz", "/sheetnum:2x", "/go:0", "/TYPES:Big:C300"});
    EXPECT_EQ(settings.dbfLanguageDriver, 0x57);  // ignored
    EXPECT_EQ(batch.sheetNumber, 2);
    EXPECT_EQ(settings.writeGo, 1);
    EXPECT_EQ(settings.goEvery, 100);
    EXPECT_TRUE(settings.typeList.Empty());
    ASSERT_EQ(messages.texts.size(), 4u);
    EXPECT_NE(messages.texts[0].find("'/codepagezz'"), std::string::npos);
    EXPECT_NE(messages.texts[1].find("'/go:0'"), std::string::npos);
    EXPECT_NE(messages.texts[2].find("'/sheetnum:2x'"), std::string::npos);
    EXPECT_NE(messages.texts[3].find("Big:C300"), std::string::npos);
}

TEST_F(OptionRowsTest, UnreadableListFilesAreReported) {
    MessageCatcher messages;
    Evaluate({"/LIST:/nonexistent/list.txt", "/COLUMNSLIST:/nonexistent/c.txt",
              "/TYPESLIST:/nonexistent/t.txt"});
    ASSERT_EQ(messages.texts.size(), 3u);
    EXPECT_NE(messages.texts[0].find("/nonexistent/list.txt"), std::string::npos);
    EXPECT_NE(messages.texts[1].find("/nonexistent/c.txt"), std::string::npos);
    EXPECT_NE(messages.texts[2].find("/nonexistent/t.txt"), std::string::npos);
    EXPECT_TRUE(settings.sourceFileList.Empty());
}

}  // namespace
}  // namespace tabrix
