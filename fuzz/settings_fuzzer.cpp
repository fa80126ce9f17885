// Feeds an arbitrary settings file to the settings store and the registry layer on top of it:
// the start-up load, the history update, the save at exit, the history export and clear. Then
// one value (name chosen by the input, text from the part after a "--part--" line) is written
// through a store of its own: it must read back the same, also after a fresh read of the file,
// and every other value must read as it did before.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "registry/registry_settings.h"

namespace {

const char* const kNames[] = {
    "SRCPATH", "EXPORTPATH", "LASTSRC", "LASTEXPORT", "LASTEXPORTTYPE", "LANG", "HEADER",
    "UTF8",    "RECENTS",    "SRC0",    "DST0",       "SRC14",          "x",    ""};

// Every value of the names above as each reader sees it.
std::string ValuesSeen(const tabrix::SettingsStore& store, std::string_view except) {
    std::string seen;
    for (const char* name : kNames) {
        if (name == except)
            continue;
        std::string text;
        std::uint32_t number = 0;
        std::vector<std::uint8_t> bytes;
        seen += std::string(name) + '=' + std::to_string(store.ReadString(name, &text)) + text +
                ',' + std::to_string(store.ReadDword(name, &number)) + std::to_string(number) +
                ',' + std::to_string(store.ReadBinary(name, &bytes)) +
                std::string(bytes.begin(), bytes.end()) + '\n';
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::FreshSettings();
    const std::vector<std::string_view> parts =
        tabrix::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string path = tabrix::SettingsFilePath();
    std::filesystem::create_directories(tabrix::FolderOf(path));
    tabrix::fuzz::SandboxFile("config/tabrix/registry.reg", parts[0]);

    tabrix::CloseRegistryKey();
    tabrix::LoadRegistrySettings();
    if (tabrix::settings.recentSources.count > 15 ||
        tabrix::settings.recentSources.count != tabrix::settings.recentExports.count)
        tabrix::fuzz::Fail("the history lists do not pair up");
    tabrix::UpdateHistory();
    tabrix::SaveRegistrySettings();
    tabrix::ExportHistory(tabrix::fuzz::Sandbox() + "/history.txt", false);
    tabrix::ClearHistory();
    tabrix::CloseRegistryKey();

    // One write through a store of its own, on the file as the input gave it.
    tabrix::fuzz::SandboxFile("config/tabrix/registry.reg", parts[0]);
    const std::string name = kNames[tabrix::fuzz::VariantOf(data, size) % std::size(kNames)];
    const std::string value(parts.size() > 1 ? parts[1] : std::string_view("C:\\a \"b\""));
    tabrix::SettingsStore store(path);
    const std::string before = ValuesSeen(store, name);
    if (store.WriteString(name, value)) {
        std::string back;
        if (!store.ReadString(name, &back) || back != value)
            tabrix::fuzz::Fail("a value written does not read back: " + name);
        tabrix::SettingsStore reread(path);
        back.clear();
        if (!reread.ReadString(name, &back) || back != value)
            tabrix::fuzz::Fail("a value written is not in the file: " + name);
        if (ValuesSeen(reread, name) != before)
            tabrix::fuzz::Fail("writing " + name + " changed another value");
    }
    tabrix::fuzz::FreshSettings();
    return 0;
}
