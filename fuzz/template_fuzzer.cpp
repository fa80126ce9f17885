// Feeds arbitrary bytes to the template reader (/template: and the Columns dialog's load),
// saves what it set and loads that into a fresh table: both tables must hold the same names,
// type letters, widths and decimals.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "selection/template_file.h"

namespace {

class Dialog final : public tabrix::TemplateDialog {
  public:
    void ShowColumn(int row, const std::string&, const std::string&, const std::string&) override {
        if (row < 0 || row >= 6)
            tabrix::fuzz::Fail("a dialog row past the table's columns");
    }
    void ShowSystemError(const std::string& text) override {
        if (text.empty())
            tabrix::fuzz::Fail("an empty error");
    }
};

std::string Describe(const tabrix::SourceTable& table) {
    std::string seen;
    // A template holds a name on one line: a line break in it is written as a blank.
    for (auto* node = table.sourceColumnNames.first; node; node = node->next) {
        std::string name = node->item->data;
        for (char& c : name)
            if (c == '\r' || c == '\n')
                c = ' ';
        seen += name + '\n';
    }
    for (std::int32_t c = 0; c < table.columnCount; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        seen += std::string(1, table.types[i]) + std::to_string(table.widths[i]) + '.' +
                std::to_string(table.decimals[i]) + '\n';
    }
    return seen;
}

const std::vector<std::string> kNames = {"Name", "Price", "", "d", "e", "f"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    const std::string path = tabrix::fuzz::MemoryFile(data, size);
    Dialog dialog;
    tabrix::SourceTable& table = tabrix::fuzz::TableWithColumns(kNames);
    if (!tabrix::LoadTemplate(path, &dialog))
        tabrix::fuzz::Fail("a template in memory cannot be read");
    const std::string saved = tabrix::fuzz::Sandbox() + "/saved.tc";
    if (!tabrix::SaveTemplate(saved))
        tabrix::fuzz::Fail("a template cannot be saved");
    const std::string first = Describe(table);

    tabrix::fuzz::FreshSettings();
    tabrix::SourceTable& again = tabrix::fuzz::TableWithColumns(kNames);
    if (!tabrix::LoadTemplate(saved, nullptr))
        tabrix::fuzz::Fail("a saved template cannot be read");
    if (Describe(again) != first)
        tabrix::fuzz::Fail("a saved template loads other columns:\n" + first + "--\n" +
                           Describe(again));
    tabrix::fuzz::FreshSettings();
    return 0;
}
