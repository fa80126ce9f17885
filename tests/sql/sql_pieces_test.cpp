// The SQL writer's pieces on their own: names, reserved words, values and declared types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/script_tokens.h"
#include "sql/sql_names.h"
#include "sql/sql_value.h"
#include "sql/sql_writer.h"

namespace tabrix {
namespace {

using D = SqlDialect;

TEST(SqlNames, EveryCharacterThatCouldEndANameBecomesAnUnderscore) {
    EXPECT_EQ(SanitizedSqlName("Sales-2024 Q1", false), "Sales_2024 Q1");
    EXPECT_EQ(SanitizedSqlName("Sales-2024 Q1", true), "Sales_2024_Q1");
    EXPECT_EQ(SanitizedSqlName("a'b\"c`d[e]f(g)h,i;j\rk\nl", false), "a_b_c_d_e_f_g_h_i_j_k_l");
    EXPECT_EQ(SanitizedSqlName("Gr\u00f6\u00dfe.%", true), "Gr\u00f6\u00dfe.%");
}

struct WrittenCase {
    D dialect;
    const char* name;
    const char* written;
};

class WrittenNames : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenNames, PlainNamesStayBareAndOthersAreQuoted) {
    const WrittenCase& c = GetParam();
    EXPECT_EQ(WrittenSqlName(c.dialect, c.name), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, WrittenNames,
    ::testing::Values(
        WrittenCase{D::kAnsi, "Amount", "Amount"}, WrittenCase{D::kAnsi, "_x1", "_x1"},
        WrittenCase{D::kAnsi, "Sales_2024 Q1", "\"Sales_2024 Q1\""},
        WrittenCase{D::kAnsi, "1st", "\"1st\""},
        WrittenCase{D::kAnsi, "Gr\u00f6\u00dfe", "\"Gr\u00f6\u00dfe\""},
        WrittenCase{D::kAnsi, "No._1", "\"No._1\""},
        // Reserved by PostgreSQL, as a type-or-function word, and by SQLite alone.
        WrittenCase{D::kAnsi, "select", "\"select\""}, WrittenCase{D::kAnsi, "Left", "\"Left\""},
        WrittenCase{D::kAnsi, "index", "\"index\""}, WrittenCase{D::kPostgreSql, "index", "index"},
        WrittenCase{D::kPostgreSql, "LEFT", "\"LEFT\""},
        WrittenCase{D::kPostgreSql, "rowid", "rowid"},
        WrittenCase{D::kMySql, "Sales 2024", "`Sales 2024`"},
        WrittenCase{D::kMySql, "key", "`key`"}, WrittenCase{D::kMySql, "user", "user"},
        WrittenCase{D::kMsSql, "Sales 2024", "[Sales 2024]"},
        WrittenCase{D::kMsSql, "user", "[user]"}, WrittenCase{D::kMsSql, "key", "[key]"},
        WrittenCase{D::kMsSql, "Name", "Name"}, WrittenCase{D::kOracle, "ROWID", "\"ROWID\""},
        WrittenCase{D::kOracle, "Number", "\"Number\""},
        WrittenCase{D::kOracle, "Amount", "Amount"}));

TEST(SqlNames, AQuoteInsideAQuotedNameIsDoubled) {
    EXPECT_EQ(QuotedSqlName(D::kMsSql, "a]b"), "[a]]b]");
    EXPECT_EQ(QuotedSqlName(D::kMySql, "a`b"), "`a``b`");
    EXPECT_EQ(QuotedSqlName(D::kPostgreSql, "a\"b"), "\"a\"\"b\"");
}

struct NamesCase {
    const char* label;
    D dialect;
    std::vector<std::string> outputNames;
    std::vector<std::string> expected;
};

class ColumnNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ColumnNames, AreSanitisedNamedWhenEmptyAndMadeUnique) {
    const NamesCase& c = GetParam();
    SqlColumnNames names(c.dialect);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.outputNames.size(); ++i)
        got.push_back(names.Add(c.outputNames[i], static_cast<std::int32_t>(i)));
    EXPECT_EQ(got, c.expected);
}

const std::string k63(63, 'a');
const std::string kSixtyThreeLess(62, 'a');
// 40 e-acute: 80 bytes of UTF-8.
std::string Acutes(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\u00e9";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ColumnNames,
    ::testing::Values(
        NamesCase{"CaseIsNoDifference",
                  D::kAnsi,
                  {"Amount", "amount", "AMOUNT"},
                  {"Amount", "amount1", "AMOUNT11"}},
        NamesCase{
            "EmptyNamesNumberedByPosition", D::kMySql, {"", "x", ""}, {"FIELD1", "x", "FIELD3"}},
        NamesCase{"BlanksAndHyphensCollide", D::kPostgreSql, {"a b", "a-b"}, {"a_b", "a_b1"}},
        NamesCase{"AtTheLimitTheEndMakesRoom",
                  D::kPostgreSql,
                  {k63, k63, k63 + "b"},
                  {k63, kSixtyThreeLess + "1", kSixtyThreeLess + "2"}},
        NamesCase{"CutsNeverSplitACharacter", D::kPostgreSql, {Acutes(40)}, {Acutes(31)}},
        NamesCase{"MySqlCountsCharacters", D::kMySql, {Acutes(70)}, {Acutes(64)}},
        NamesCase{"OracleCountsBytes", D::kOracle, {Acutes(70)}, {Acutes(64)}},
        NamesCase{"MsSqlCountsCharacters", D::kMsSql, {Acutes(130)}, {Acutes(128)}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SqlNames, TheTableIsNamedAfterTheSheet) {
    EXPECT_EQ(SqlTableName(D::kAnsi, "Sales-2024 Q1"), "Sales_2024 Q1");
    EXPECT_EQ(SqlTableName(D::kAnsi, "x'); DROP TABLE y; --"), "x___ DROP TABLE y_ __");
    EXPECT_EQ(SqlTableName(D::kMySql, ""), "Sheet1");
}

TEST(SqlNames, EachDialectReservesItsOwnWords) {
    EXPECT_TRUE(IsReservedSqlWord(D::kMySql, "KEY"));
    EXPECT_FALSE(IsReservedSqlWord(D::kPostgreSql, "key"));
    EXPECT_TRUE(IsReservedSqlWord(D::kOracle, "varchar2"));
    EXPECT_TRUE(IsReservedSqlWord(D::kMsSql, "Top"));
    EXPECT_FALSE(IsReservedSqlWord(D::kMsSql, "LIMIT"));
    for (const D dialect : {D::kAnsi, D::kOracle, D::kMySql, D::kMsSql, D::kPostgreSql}) {
        EXPECT_TRUE(IsReservedSqlWord(dialect, "select"));
        EXPECT_TRUE(IsReservedSqlWord(dialect, "TABLE"));
        EXPECT_FALSE(IsReservedSqlWord(dialect, "Amount"));
        EXPECT_FALSE(IsReservedSqlWord(dialect, ""));
    }
}

struct NumberCase {
    const char* text;
    bool plain;
};

class PlainNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PlainNumbers, OnlyPlainNumbersMayGoBare) {
    EXPECT_EQ(IsPlainSqlNumber(GetParam().text), GetParam().plain) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainNumbers,
    ::testing::Values(NumberCase{"1", true}, NumberCase{"-1", true}, NumberCase{"1.5", true},
                      NumberCase{"0.", true}, NumberCase{".5", true}, NumberCase{"1.5E+20", true},
                      NumberCase{"2.5E-21", true}, NumberCase{"1e5", true}, NumberCase{"", false},
                      NumberCase{"-", false}, NumberCase{".", false}, NumberCase{"1,5", false},
                      NumberCase{"1e", false}, NumberCase{"12%", false}, NumberCase{"nan", false},
                      NumberCase{"-inf", false}, NumberCase{" 1", false},
                      NumberCase{"1.2.3", false}, NumberCase{"0x10", false},
                      NumberCase{"+1", false}, NumberCase{"1); DROP TABLE x; --", false}));

TEST(SqlValues, AValueNeverEndsItsLiteralEarly) {
    struct {
        const char* text;
        char quote;
        D dialect;
        const char* literal;
    } const cases[] = {
        {"O'Brien", '\'', D::kAnsi, "'O''Brien'"},
        {"'); DROP TABLE x; --", '\'', D::kPostgreSql, "'''); DROP TABLE x; --'"},
        // MySQL reads a backslash as an escape: doubled, it is one backslash again.
        {"a\\b\\", '\'', D::kMySql, "'a\\\\b\\\\'"},
        {"a\\b\\", '\'', D::kPostgreSql, "'a\\b\\'"},
        // Inside double quotes only the double quote is doubled; the apostrophe stays one.
        {"say \"hi\", it's", '"', D::kMySql, "\"say \"\"hi\"\", it's\""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendQuotedSqlText(out, c.text, c.quote, c.dialect);
        EXPECT_EQ(out, c.literal);
        const std::string statement = "insert into t values(" + out + ");";
        const ScriptStatements read = SplitStatements(statement, c.dialect == D::kMySql);
        EXPECT_TRUE(read.balanced) << out;
        EXPECT_EQ(read.statements.size(), 1u) << out;
    }
}

struct TypeCase {
    D dialect;
    char type;
    int width;
    int decimals;
    const char* declared;
};

class DeclaredTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DeclaredTypes, NameTheTypeWithTheSizeItTakes) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(SqlColumnType(c.dialect, c.type, c.width, c.decimals), c.declared);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, DeclaredTypes,
    ::testing::Values(
        TypeCase{D::kAnsi, 'C', 10, 0, "Character(10)"},
        TypeCase{D::kAnsi, 'N', 7, 2, "Numeric(7,2)"}, TypeCase{D::kAnsi, 'N', 5, 0, "Numeric(5)"},
        TypeCase{D::kAnsi, 'N', 0, 0, "Numeric(1)"}, TypeCase{D::kAnsi, 'Y', 8, 2, "Numeric(8)"},
        TypeCase{D::kAnsi, 'D', 8, 0, "Date"}, TypeCase{D::kPostgreSql, 'L', 1, 0, "Boolean"},
        TypeCase{D::kMySql, 'I', 4, 0, "Integer"}, TypeCase{D::kAnsi, 'T', 19, 0, "TimeStamp"},
        TypeCase{D::kOracle, 'T', 19, 0, "TimeStamp"}, TypeCase{D::kMySql, 'T', 19, 0, "DateTime"},
        TypeCase{D::kMsSql, 'T', 19, 0, "DateTime"},
        TypeCase{D::kPostgreSql, 'M', 300, 0, "Character(300)"},
        TypeCase{D::kMySql, 'M', 300, 0, "MediumText"},
        TypeCase{D::kMySql, 'M', 255, 0, "Character(255)"},
        TypeCase{D::kMsSql, 'M', 300, 0, "Character(300)"},
        TypeCase{D::kMsSql, 'M', 9000, 0, "Varchar(max)"},
        TypeCase{D::kOracle, 'M', 3000, 0, "Clob"}, TypeCase{D::kAnsi, 'V', 5, 0, "Character(5)"},
        TypeCase{D::kAnsi, 'G', 4, 0, "General(4)"}));

TEST(ScriptTokens, AnOpenQuoteOrAnExtraStatementShows) {
    const ScriptStatements early =
        SplitStatements("insert into t values('a'); DROP x; --');", false);
    EXPECT_FALSE(early.balanced);
    EXPECT_EQ(early.statements.size(), 3u);
    // The same text is one literal where the backslash escapes and another where it does not.
    EXPECT_TRUE(SplitStatements("values('a\\');", false).balanced);
    EXPECT_FALSE(SplitStatements("values('a\\');", true).balanced);
    const ScriptStatements batches = SplitStatements(
        " CREATE TABLE [a;b] (\r\nx Date);\r\ninsert into x values('G');\r\nGo\r\n", false);
    ASSERT_EQ(batches.statements.size(), 3u);
    EXPECT_EQ(batches.statements[2], "Go");
}

}  // namespace
}  // namespace tabrix
