// Feeds arbitrary bytes to the filter-file readers: the pairs of the command line's /FILTER:
// and the filter dialog's load, whose fields are saved and loaded again and must come back
// the same. Every condition read is parsed and matched as a row filter would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/filter_condition.h"
#include "fuzz_support.h"
#include "selection/filter_file.h"
#include "selection/filter_parse.h"
#include "selection/filter_wildcard.h"

namespace {

// Plays the filter dialog in memory: one text per column name, empty at first. at() throws on a
// column out of range, a negative one included, so a wrong index from the loader ends the run
// instead of touching other memory.
class Fields final : public tabrix::FilterFields {
  public:
    // names_ is declared before texts_ and so is filled first; texts_ takes its size from the
    // member, as the parameter has been moved from.
    explicit Fields(std::vector<std::string> names)
        : names_(std::move(names)), texts_(names_.size()) {}
    std::int32_t FieldCount() const override { return static_cast<std::int32_t>(names_.size()); }
    std::string ColumnName(std::int32_t column) const override { return names_.at(column); }
    std::string FieldText(std::int32_t column) const override { return texts_.at(column); }
    void SetFieldText(std::int32_t column, std::string_view text) override {
        texts_.at(column) = std::string(text);
    }
    const std::vector<std::string>& Texts() const { return texts_; }

  private:
    std::vector<std::string> names_;
    std::vector<std::string> texts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string path = tabrix::fuzz::SandboxFile("in.flt", input);

    tabrix::ItemList<tabrix::FilterPair> pairs;
    // Gives the list the function that deletes its items, before the first pair is added.
    pairs.Init(tabrix::DeleteItem<tabrix::FilterPair>);
    std::string problem;
    const int count = tabrix::ReadFilterPairs(path, pairs, &problem);
    if (count != static_cast<int>(pairs.count))
        tabrix::fuzz::Fail("the count of pairs read is not what the list holds");
    // Two fixed names give the fields columns even when the file holds no pair. Up to six names
    // from the file join them; later pairs are still parsed and matched.
    std::vector<std::string> names = {"A", "b"};
    for (auto* node = pairs.first; node; node = node->next) {
        const tabrix::FilterPair& pair = *node->item;
        if (pair.name.empty() || pair.name.find(':') != std::string::npos)
            tabrix::fuzz::Fail("a pair without a name, or with ':' in it");
        tabrix::FilterCondition condition;
        condition.conditionText = pair.condition;
        // Parsing takes conditionText apart and leaves the operand. The operand and the name then
        // each serve once as the pattern and once as the text.
        tabrix::ParseCondition(condition);
        (void)tabrix::WildcardCompare(condition.operand, pair.name);
        (void)tabrix::WildcardCompare(pair.name, condition.operand);
        if (names.size() < 8)
            names.push_back(pair.name);
    }
    if (tabrix::ReadFilterFile(path) != count)
        tabrix::fuzz::Fail("the settings' list read another count");

    // The dialog's load, save and load again.
    Fields loaded(names);
    if (!tabrix::LoadFilterFile(path, loaded))
        tabrix::fuzz::Fail("the filter file written just now cannot be loaded");
    const std::string saved = tabrix::fuzz::Sandbox() + "/saved.flt";
    // An earlier message from ReadFilterPairs would otherwise switch off the comparison below,
    // which is made only when saving reported no problem.
    problem.clear();
    if (tabrix::SaveFilterFile(saved, loaded, &problem)) {
        // Starts with empty texts, so whatever it holds afterwards came from the saved file.
        Fields again(names);
        if (!tabrix::LoadFilterFile(saved, again))
            tabrix::fuzz::Fail("a saved filter file cannot be loaded");
        if (problem.empty() && again.Texts() != loaded.Texts()) {
            std::string texts;
            for (std::size_t i = 0; i < names.size(); ++i)
                texts += tabrix::fuzz::Escaped(names[i]) + ": [" +
                         tabrix::fuzz::Escaped(loaded.Texts()[i]) + "] [" +
                         tabrix::fuzz::Escaped(again.Texts()[i]) + "]\n";
            tabrix::fuzz::Fail("a saved filter file loads other conditions:\n" + texts);
        }
    }
    // ReadFilterFile filled the global settings, which must not carry over to the next input.
    tabrix::fuzz::FreshSettings();
    return 0;
}
