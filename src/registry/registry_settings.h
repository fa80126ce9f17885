// The persisted settings and the recent source/output history, kept in the settings store
// (key SOFTWARE\tabrixapp of the user's registry file).
#pragma once

#include <string>

#include "platform/settings_store.h"

namespace tabrix {

// Opens the key (once per process) and reads SRCPATH, EXPORTPATH, LASTSRC, LASTEXPORT,
// LASTEXPORTTYPE, LANG, TAGCHANNEL, SQLTYPE, OPEN, HEADER, Allquotas, UTF8, FULLINSERT,
// LASTDELIM, then RECENTS pairs of SRCi/DSTi into the recent lists (newest first).
void LoadRegistrySettings();
// Writes the fourteen settings, in that order, from their fields.
void SaveRegistrySettings();
// Writes empty SRCi/DSTi for every entry and empties both recent lists (RECENTS stays).
void ClearHistory();
// Writes the pairs loaded at start as "source,output\r\n" lines; `append` adds "\r\n" and the
// lines at the end of an existing file instead of creating it anew. Returns 1 when the file was
// written, 0 when it could not be opened or written.
int ExportHistory(const std::string& path, bool append);
// At wizard start: the last conversion's pair (lastSource, lastExport) enters the history when
// it differs from the newest pair; then every SRCi/DSTi and RECENTS are written.
void UpdateHistory();

// The open key (LoadRegistrySettings opens it). Tests use CloseRegistryKey to start over.
SettingsStore* RegistryKey();
void CloseRegistryKey();

}  // namespace tabrix
