// Where the program and its files live on Linux.
#pragma once

#include <string>

namespace tabrix {

// The folder of the running executable (from /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();
// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative.
std::string ConfigHome();
// $XDG_STATE_HOME, or ~/.local/state when it is unset, empty or relative.
std::string StateHome();
// The settings file: <config>/tabrix/registry.reg.
std::string SettingsFilePath();
// The default log: <state>/tabrix/tbrx.log (the folder is created on demand by the caller
// through CreateFolderPath).
std::string DefaultLogPath();
// Creates a folder and its missing parents (mode 0777 before the umask). Returns 1 on success.
int CreateFolderPath(const std::string& folder);
// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path);
// A fresh, empty temporary file in $TMPDIR (default /tmp) whose name starts with `prefix`;
// the file exists when this returns. Empty on failure.
std::string MakeTempFile(const std::string& prefix);

}  // namespace tabrix
