// The persisted settings: one key of values in a REGEDIT4 text file, as regedit exports it.
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SOFTWARE\tabrixapp]
//   "SRCPATH"="text"              (backslash and double quote escaped by a backslash, UTF-8)
//   "HEADER"=dword:00000001
//   "RECENTS"=hex:03,00,00,00
//
// Every write stands alone and persists at once: lock (flock on <file>.lock), re-read, change
// that one value, write a temporary file beside the file, fsync, rename. Two processes writing
// at once never lose each other's values, and a crash leaves the old file whole (the first
// write of a store removes the temporary files a killed writer left). A missing or
// unreadable file is an empty key; lines the store does not understand are kept as they are.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tabrix {

class SettingsStore {
  public:
    static constexpr const char* kKeyName = "HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp";

    explicit SettingsStore(std::string path);

    const std::string& Path() const { return path_; }

    // Reads the file again; values written by other processes become visible.
    void Reload();

    // Each returns 1 when the value exists with that type, 0 otherwise (value untouched).
    int ReadString(const std::string& name, std::string* value) const;
    int ReadDword(const std::string& name, std::uint32_t* value) const;
    int ReadBinary(const std::string& name, std::vector<std::uint8_t>* value) const;

    // Each returns 1 when the file was written, 0 when it could not be.
    int WriteString(const std::string& name, const std::string& value);
    int WriteDword(const std::string& name, std::uint32_t value);
    int WriteBinary(const std::string& name, const std::vector<std::uint8_t>& value);

  private:
    int WriteValue(const std::string& name, const std::string& encodedValue);

    std::string path_;
    // Value name -> the text after '=' on its line, from the last read.
    std::map<std::string, std::string> values_;
    // Whether a write has removed what killed writers left beside the file.
    bool swept_ = false;
};

}  // namespace tabrix
