/*
 * Moves the settings between the global settings object and the stored key, and keeps the history
 * as two parallel lists in which index i of both makes one pair. LoadRegistrySettings comes first
 * because it opens the store; until then saving and updating do nothing. Whatever adds, drops or
 * clears an entry does so in both lists, or sources would be matched with the wrong outputs. The
 * pairs for export are a separate copy taken at load, so later changes to the lists do not reach
 * it.
 */
#include "registry/registry_settings.h"

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace tabrix {

namespace {

constexpr std::size_t kRecentCapacity = 15;
// A path value is read through a 254-byte buffer (253 characters); a history entry through
// a 255-byte one (254 characters). A value that does not fit leaves the field as it was.
constexpr std::size_t kPathValueChars = 253;
constexpr std::size_t kHistoryValueChars = 254;

// Null until LoadRegistrySettings and again after CloseRegistryKey; the read and write helpers
// below use it unchecked, so their callers make sure it is open.
std::unique_ptr<SettingsStore> key;
// The history as it was loaded at start: what /historyto: exports, even after a clear.
std::vector<std::pair<std::string, std::string>> loadedHistory;

void ReadText(const char* name, std::string& field, std::size_t maxChars) {
    std::string value;
    if (key->ReadString(name, &value) && CharCount(value) <= maxChars)
        field = std::move(value);
}

// A missing value leaves the field at what it held before, so defaults set earlier survive.
template <typename Field>
void ReadNumber(const char* name, Field& field) {
    std::uint32_t value;
    if (key->ReadDword(name, &value))
        field = static_cast<Field>(value);
}

std::string EntryName(const char* prefix, std::uint32_t i) {
    return prefix + std::to_string(i);
}

// Rewrites all entries, since a new pair at the front moves each older one up by one number. The
// count of the sources serves for both lists, which must therefore be equally long.
void WriteHistoryEntries() {
    for (std::uint32_t i = 0; i < settings.recentSources.count; ++i) {
        key->WriteString(EntryName("SRC", i), settings.recentSources[i]->data);
        key->WriteString(EntryName("DST", i), settings.recentExports[i]->data);
    }
}

}  // namespace

SettingsStore* RegistryKey() {
    return key.get();
}

void CloseRegistryKey() {
    key.reset();
    loadedHistory.clear();
}

void LoadRegistrySettings() {
    if (!key)
        key = std::make_unique<SettingsStore>(SettingsFilePath());
    ReadText("SRCPATH", settings.sourcePath, kPathValueChars);
    ReadText("EXPORTPATH", settings.exportPath, kPathValueChars);
    ReadText("LASTSRC", settings.lastSource, kPathValueChars);
    ReadText("LASTEXPORT", settings.lastExport, kPathValueChars);
    ReadNumber("LASTEXPORTTYPE", settings.lastExportType);
    ReadNumber("LANG", settings.language);
    ReadNumber("TAGCHANNEL", settings.rssChannel);
    ReadNumber("SQLTYPE", settings.sqlDialect);
    ReadNumber("OPEN", settings.openAfter);
    ReadNumber("HEADER", settings.writeHeader);
    ReadNumber("Allquotas", settings.allQuotes);
    ReadNumber("UTF8", settings.utf8);
    ReadNumber("FULLINSERT", settings.insertWithColumns);
    ReadNumber("LASTDELIM", settings.lastDelimiter);

    std::uint32_t pairs = 0;
    std::vector<std::uint8_t> recents;
    // The count is stored as four bytes, lowest first: 03 00 00 00 is 3. A missing or shorter
    // value leaves it at 0, and a larger count than the capacity is cut below.
    if (key->ReadBinary("RECENTS", &recents) && recents.size() >= 4)
        pairs = recents[0] | (recents[1] << 8) | (recents[2] << 16) |
                (static_cast<std::uint32_t>(recents[3]) << 24);
    if (pairs > kRecentCapacity)
        pairs = kRecentCapacity;

    // The entries are stored newest first, so they must be added in reading order while loading.
    // Mode 1, set again after the loop, puts a new text in front, which UpdateHistory relies on.
    settings.recentSources.mruMode = 0;
    settings.recentExports.mruMode = 0;
    loadedHistory.clear();
    for (std::uint32_t i = 0; i < pairs; ++i) {
        // The buffer joins the list even if its value turns out missing or too long, which keeps
        // both lists in step. The lists hold raw pointers, freed in ClearHistory or when
        // UpdateHistory drops a pair.
        auto* source = new TextBuffer(255);
        settings.recentSources.Add(source);
        ReadText(EntryName("SRC", i).c_str(), source->data, kHistoryValueChars);
        auto* output = new TextBuffer(255);
        settings.recentExports.Add(output);
        ReadText(EntryName("DST", i).c_str(), output->data, kHistoryValueChars);
        loadedHistory.emplace_back(source->data, output->data);
    }
    settings.recentSources.mruMode = 1;
    settings.recentExports.mruMode = 1;
}

void SaveRegistrySettings() {
    if (!key)
        return;
    key->WriteString("SRCPATH", settings.sourcePath);
    key->WriteString("EXPORTPATH", settings.exportPath);
    key->WriteString("LASTSRC", settings.lastSource);
    key->WriteString("LASTEXPORT", settings.lastExport);
    // The signed step in between stores a negative type as its 32-bit pattern: -1 becomes
    // 0xFFFFFFFF.
    key->WriteDword("LASTEXPORTTYPE",
                    static_cast<std::uint32_t>(static_cast<std::int32_t>(settings.lastExportType)));
    key->WriteDword("LANG", static_cast<std::uint32_t>(settings.language));
    key->WriteDword("TAGCHANNEL", static_cast<std::uint32_t>(settings.rssChannel));
    key->WriteDword("SQLTYPE", static_cast<std::uint32_t>(settings.sqlDialect));
    key->WriteDword("OPEN", static_cast<std::uint32_t>(settings.openAfter));
    key->WriteDword("HEADER", static_cast<std::uint32_t>(settings.writeHeader));
    key->WriteDword("Allquotas", static_cast<std::uint32_t>(settings.allQuotes));
    key->WriteDword("UTF8", static_cast<std::uint32_t>(settings.utf8));
    key->WriteDword("FULLINSERT", static_cast<std::uint32_t>(settings.insertWithColumns));
    key->WriteDword("LASTDELIM", static_cast<std::uint32_t>(settings.lastDelimiter));
}

void ClearHistory() {
    if (key) {
        // The stored entries are blanked before the lists are emptied, because the list's count
        // tells how many there are.
        for (std::uint32_t i = 0; i < settings.recentSources.count; ++i) {
            key->WriteString(EntryName("SRC", i), "");
            key->WriteString(EntryName("DST", i), "");
        }
    }
    FreeRecentTexts(settings.recentSources);
    FreeRecentTexts(settings.recentExports);
}

int ExportHistory(const std::string& path, bool append) {
    std::FILE* file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!file)
        return 0;
    bool ok = true;
    if (append)
        ok = std::fputs("\r\n", file) >= 0;
    // After the first failed write the remaining pairs are skipped, as ok is tested before each
    // fprintf.
    for (const auto& [source, output] : loadedHistory)
        ok = ok && std::fprintf(file, "%s,%s\r\n", source.c_str(), output.c_str()) >= 0;
    // fclose comes first in the expression so that it runs even after a failure; it also flushes,
    // so a full disk may show up only here.
    ok = (std::fclose(file) == 0) && ok;
    return ok ? 1 : 0;
}

void UpdateHistory() {
    if (!key)
        return;
    auto& sources = settings.recentSources;
    auto& exports = settings.recentExports;
    // The test for an empty list must precede the use of index 0. Only the newest pair is
    // compared, so a pair found further back enters again.
    if (!settings.lastSource.empty() &&
        (sources.count == 0 || sources[0]->data != settings.lastSource ||
         exports[0]->data != settings.lastExport)) {
        // A full list drops its oldest pair: free those texts before they are overwritten.
        if (sources.count == sources.capacity) {
            delete sources[sources.count - 1];
            delete exports[exports.count - 1];
        }
        sources.Add(new TextBuffer(std::string_view(settings.lastSource)));
        exports.Add(new TextBuffer(std::string_view(settings.lastExport)));
        WriteHistoryEntries();
    }
    // Written even when no pair was added, so the stored count follows a list that ClearHistory
    // emptied. A count of 15 becomes 0F 00 00 00.
    const std::uint32_t count = sources.count;
    key->WriteBinary(
        "RECENTS",
        {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>((count >> 8) & 0xFF),
         static_cast<std::uint8_t>((count >> 16) & 0xFF), static_cast<std::uint8_t>(count >> 24)});
}

}  // namespace tabrix
