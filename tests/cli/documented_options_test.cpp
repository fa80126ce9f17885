// The option vocabulary as the parser knows it (its own table) against the texts that describe
// it: tbrx --help, the man page and the help page name every option, spelled as the program
// spells it, and they, the README and the bash completion name no option the parser lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "cli/usage.h"
#include "foundation/text_functions.h"
#include "support/file_text.h"

namespace tabrix {
namespace {

const std::string kSource = std::string(TABRIX_FIXTURES) + "/../..";

// Words a line may hold that are no option of the batch: the program entry's own.
const std::vector<std::string> kEntryWords = {"/uninstall", "--help", "--version"};
// Folders the texts name, which look like options to OptionWords.
const std::vector<std::string> kFolders = {"/tmp", "/usr", "/opt"};

std::string Replaced(std::string text, const std::string& pattern, const std::string& with) {
    return std::regex_replace(text, std::regex(pattern), with);
}

// The man page as the words a reader sees: no font changes, escapes or request names.
std::string ManPageWords(std::string text) {
    text = Replaced(text, R"(\\f(\[[^\]]*\]|\(..|.))", " ");
    text = Replaced(text, R"(\\-)", "-");
    text = Replaced(text, R"(\\&|\\\(aq|\\e)", "");
    return Replaced(text, R"((^|\n)\.[A-Za-z]+)", "$1 ");
}

// The help page without its tags, with the entities it uses.
std::string HelpPageWords(std::string text) {
    text = Replaced(text, "<[^>]*>", " ");
    text = Replaced(text, "&lt;", "<");
    text = Replaced(text, "&gt;", ">");
    text = Replaced(text, "&quot;", "\"");
    return Replaced(text, "&amp;", "&");
}

// The option-like words of a text: '/' after a blank, a quote, a bracket or a comma, then
// letters and digits and one ':' or '='. A word that goes on with '/' is a path (/var/tmp).
std::vector<std::string> OptionWords(const std::string& text) {
    std::vector<std::string> words;
    const std::string before = " \t\n'\"(`[,";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/' || (i > 0 && before.find(text[i - 1]) == std::string::npos))
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == i + 1 || (end < text.size() && text[end] == '/'))
            continue;
        if (end < text.size() && (text[end] == ':' || text[end] == '='))
            ++end;
        words.push_back(text.substr(i, end - i));
    }
    return words;
}

bool Glued(OptionForm form) {
    return form == OptionForm::kTarget || form == OptionForm::kSep ||
           form == OptionForm::kTwoChars;
}

// Whether a written word names the option as the program spells it: the whole name, or for a
// glued form the name with or without its value (/TOcsv, /TO).
bool Names(const std::string& word, const OptionRule& rule) {
    if (Glued(rule.form))
        return word.compare(0, rule.name.size(), rule.name) == 0;
    return word == rule.name;
}

// Whether the parser knows a written word (in any case where the option ignores case).
bool Known(const std::string& word) {
    if (std::find(kEntryWords.begin(), kEntryWords.end(), word) != kEntryWords.end())
        return true;
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        const OptionRule& rule = RuleOf(static_cast<Option>(i));
        const std::string head = word.substr(0, Glued(rule.form) ? rule.name.size() : word.size());
        if (rule.exactCase ? head == rule.name : EqualsNoCase(head, rule.name))
            return true;
    }
    return false;
}

struct Document {
    std::string name;
    std::string words;
    bool namesEveryOption;
};

std::vector<Document> Documents() {
    return {
        {"tbrx --help", UsageText(), true},
        {"docs/tbrx.1", ManPageWords(ReadWhole(kSource + "/docs/tbrx.1")), true},
        {"docs/help/index.html", HelpPageWords(ReadWhole(kSource + "/docs/help/index.html")),
         true},
        {"README.md", Replaced(ReadWhole(kSource + "/README.md"), "`", " "), false},
    };
}

TEST(DocumentedOptions, EveryOptionIsDocumentedAndNothingElse) {
    for (const Document& document : Documents()) {
        SCOPED_TRACE(document.name);
        ASSERT_GT(document.words.size(), 1000u);
        const std::vector<std::string> words = OptionWords(document.words);
        for (const std::string& word : words)
            EXPECT_TRUE(Known(word) ||
                        std::find(kFolders.begin(), kFolders.end(), word) != kFolders.end()) << "names an option the program lacks: " << word;
        if (!document.namesEveryOption)
            continue;
        for (std::size_t i = 0; i < kOptionCount; ++i) {
            const OptionRule& rule = RuleOf(static_cast<Option>(i));
            EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                    [&](const std::string& w) { return Names(w, rule); }))
                << "does not name " << rule.name;
        }
        for (const std::string& entry : kEntryWords)
            EXPECT_NE(document.words.find(entry), std::string::npos)
                << "does not name " << entry;
    }
}

// The words of one array of the completion script: NAME=( ... ).
std::vector<std::string> CompletionArray(const std::string& script, const std::string& name) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(script, match, std::regex("\n" + name + R"(=\(([^)]*)\))")))
        << name;
    std::vector<std::string> words;
    const std::string body = match.size() > 1 ? match[1].str() : std::string();
    const std::regex word(R"([^\s]+)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

// The completion offers every option, spelled as the program spells it, and nothing else.
TEST(DocumentedOptions, TheCompletionOffersEveryOption) {
    const std::string script = ReadWhole(kSource + "/resources/tbrx.bash-completion");
    std::vector<std::string> offered = CompletionArray(script, "_tbrx_options");
    const std::vector<std::string> glued = CompletionArray(script, "_tbrx_glued");
    for (std::size_t i = 0; i < kOptionCount; ++i) {
        const OptionRule& rule = RuleOf(static_cast<Option>(i));
        const std::vector<std::string>& list = Glued(rule.form) ? glued : offered;
        EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                [&](const std::string& w) { return Names(w, rule); }))
            << "does not offer " << rule.name;
    }
    for (const std::string& word : offered) {
        const auto match = MatchOption(word);
        EXPECT_TRUE(word == "/uninstall" || (match && RuleOf(match->id).name == word))
            << "offers what the program lacks or spells otherwise: " << word;
    }
    // A glued form with a value the parser takes, or the bare name where no value is listed.
    for (const std::string& word : glued) {
        const auto match = MatchOption(word);
        bool known = match && Glued(RuleOf(match->id).form) && Names(word, RuleOf(match->id));
        for (std::size_t i = 0; i < kOptionCount && !known; ++i)
            known = Glued(RuleOf(static_cast<Option>(i)).form) &&
                    word == RuleOf(static_cast<Option>(i)).name;
        EXPECT_TRUE(known) << "offers a glued form the program lacks: " << word;
    }
    for (const std::string& word : CompletionArray(script, "_tbrx_file_options")) {
        const auto match = MatchOption(word);
        EXPECT_TRUE(match && RuleOf(match->id).form == OptionForm::kValue) << word;
    }
}

}  // namespace
}  // namespace tabrix
