#include "registry/registry_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/paths.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"
#include "support/test_folder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;

// Each test gets its own settings file and a fresh process-wide record.
class RegistrySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("registry");
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        CloseRegistryKey();
        FreshSettings(nullptr);
    }
    void TearDown() override {
        StaticTearDown();
        CloseRegistryKey();
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder);
    }

    SettingsStore Store() const { return SettingsStore(SettingsFilePath()); }

    void StoreHistory(int pairs) const {
        SettingsStore store = Store();
        for (int i = 0; i < pairs; ++i) {
            store.WriteString("SRC" + std::to_string(i), "s" + std::to_string(i) + ".xls");
            store.WriteString("DST" + std::to_string(i), "d" + std::to_string(i) + ".csv");
        }
        store.WriteBinary("RECENTS", {static_cast<std::uint8_t>(pairs), 0, 0, 0});
    }

    fs::path folder;
};

TEST_F(RegistrySettingsTest, FirstStartKeepsDefaultsAndSaveWritesEveryValue) {
    LoadRegistrySettings();
    EXPECT_EQ(settings.writeHeader, 1);
    EXPECT_EQ(settings.openAfter, 1);
    EXPECT_EQ(settings.recentSources.count, 0u);
    SaveRegistrySettings();
    const std::string text = ReadWhole(SettingsFilePath());
    std::size_t at = 0;
    for (const char* name :
         {"SRCPATH", "EXPORTPATH", "LASTSRC", "LASTEXPORT", "LASTEXPORTTYPE", "LANG", "TAGCHANNEL",
          "SQLTYPE", "OPEN", "HEADER", "Allquotas", "UTF8", "FULLINSERT", "LASTDELIM"}) {
        const std::size_t found = text.find(std::string("\"") + name + "\"=", at);
        ASSERT_NE(found, std::string::npos) << name;  // present, and in this order
        at = found;
    }
    EXPECT_EQ(text.find("RECENTS"), std::string::npos);
    EXPECT_EQ(text.find("SRC0"), std::string::npos);
}

TEST_F(RegistrySettingsTest, LoadsValuesAndRefusesPathsThatDoNotFit) {
    {
        SettingsStore store = Store();
        store.WriteDword("HEADER", 0);
        store.WriteDword("SQLTYPE", 4);
        store.WriteDword("LASTEXPORTTYPE", 0xFFFFFFFF);
        store.WriteString("SRCPATH", std::string(254, 'a'));
        store.WriteString("EXPORTPATH", std::string(253, 'b'));
        store.WriteString("LASTSRC", std::string(253, 'x') + "\xC3\xA9");  // 254 characters
    }
    LoadRegistrySettings();
    EXPECT_EQ(settings.writeHeader, 0);
    EXPECT_EQ(settings.sqlDialect, 4);
    EXPECT_EQ(settings.lastExportType, -1);
    EXPECT_EQ(settings.sourcePath, "");
    EXPECT_EQ(settings.exportPath, std::string(253, 'b'));
    EXPECT_EQ(settings.lastSource, "");
}

TEST_F(RegistrySettingsTest, HistoryLoadsNewestFirstAndANewPairDropsTheOldest) {
    StoreHistory(15);
    LoadRegistrySettings();
    ASSERT_EQ(settings.recentSources.count, 15u);
    EXPECT_EQ(settings.recentSources[0]->data, "s0.xls");
    EXPECT_EQ(settings.recentExports[14]->data, "d14.csv");

    settings.lastSource = "new.xls";
    settings.lastExport = "new.csv";
    UpdateHistory();
    ASSERT_EQ(settings.recentSources.count, 15u);
    EXPECT_EQ(settings.recentSources[0]->data, "new.xls");
    EXPECT_EQ(settings.recentSources[14]->data, "s13.xls");
    SettingsStore store = Store();
    std::string text;
    store.ReadString("SRC14", &text);
    EXPECT_EQ(text, "s13.xls");
    store.ReadString("DST0", &text);
    EXPECT_EQ(text, "new.csv");

    UpdateHistory();  // the same pair again changes nothing
    EXPECT_EQ(settings.recentSources[1]->data, "s0.xls");
}

TEST_F(RegistrySettingsTest, FirstWizardStartWritesAnEmptyHistoryCount) {
    LoadRegistrySettings();
    UpdateHistory();
    std::vector<std::uint8_t> recents;
    ASSERT_EQ(Store().ReadBinary("RECENTS", &recents), 1);
    EXPECT_EQ(recents, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(RegistrySettingsTest, ClearThenExportWritesThePairsAsLoaded) {
    StoreHistory(2);
    LoadRegistrySettings();
    ClearHistory();
    EXPECT_EQ(settings.recentSources.count, 0u);
    const std::string out = (folder / "history.txt").string();
    ASSERT_EQ(ExportHistory(out, false), 1);
    EXPECT_EQ(ReadWhole(out), "s0.xls,d0.csv\r\ns1.xls,d1.csv\r\n");
    ASSERT_EQ(ExportHistory(out, true), 1);
    EXPECT_EQ(ReadWhole(out),
              "s0.xls,d0.csv\r\ns1.xls,d1.csv\r\n\r\ns0.xls,d0.csv\r\ns1.xls,d1.csv\r\n");

    SettingsStore store = Store();
    std::string text = "x";
    store.ReadString("SRC1", &text);
    EXPECT_EQ(text, "");
    std::vector<std::uint8_t> recents;
    store.ReadBinary("RECENTS", &recents);
    EXPECT_EQ(recents[0], 2);  // the count stays: the next start loads two empty pairs

    EXPECT_EQ(ExportHistory((folder / "no/such/folder.txt").string(), false), 0);
}

}  // namespace
}  // namespace tabrix
