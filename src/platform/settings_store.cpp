/*
 * Keeps named settings in one section of a text file and in a map filled from it. Reads are
 * answered from the map alone, where each value stays in its encoded form until the method for the
 * requested type decodes it. Every write encodes its value and goes through WriteValue, which
 * edits the file's current lines rather than the map, then refills the map from the lines it
 * wrote. Values from other processes therefore show up after Reload or after a successful write
 * here.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/digits.h"
#include "platform/paths.h"
#include "platform/stale_temporaries.h"
#include "platform/whole_write.h"

namespace tabrix {

namespace {

const std::string kSectionLine = std::string("[") + SettingsStore::kKeyName + "]";

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return lines;
    std::string line;
    while (std::getline(in, line)) {
        // Dropping the carriage return makes files with CRLF and LF endings give the same lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// A value line: "NAME"=VALUE. Returns false for anything else.
bool SplitValueLine(const std::string& line, std::string* name, std::string* value) {
    if (line.size() < 4 || line[0] != '"')
        return false;
    std::string parsed;
    std::size_t i = 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // name.
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        parsed.push_back(line[i]);
    }
    // Here i stands on the closing quote, or at the end of the line when there is none.
    if (i + 1 >= line.size() || line[i + 1] != '=')
        return false;
    *name = std::move(parsed);
    *value = line.substr(i + 2);
    return true;
}

// Line breaks are escaped because a raw one would split the value over two lines of the file.
// Backslashes are doubled so that C:\new is stored as "C:\\new" and its n is not read back as a
// line break.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out + "\"";
}

// Reverses Quote. *text is set only on success, so a value of another type or a malformed string
// leaves it untouched.
bool Unquote(const std::string& encoded, std::string* text) {
    if (encoded.size() < 2 || encoded.front() != '"' || encoded.back() != '"')
        return false;
    std::string out;
    for (std::size_t i = 1; i + 1 < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '\\') {
            if (i + 2 >= encoded.size())
                return false;  // a lone backslash before the end quote
            c = encoded[++i];
            if (c == 'n')
                c = '\n';
            if (c == 'r')
                c = '\r';
        } else if (c == '"') {
            // A bare quote before the last character means the text is not one quoted string.
            return false;
        }
        out.push_back(c);
    }
    *text = std::move(out);
    return true;
}

// Parses the value lines of our section out of the file's lines.
std::map<std::string, std::string> ValuesOf(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> values;
    bool inSection = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == kSectionLine;
            continue;
        }
        std::string name, value;
        // When a name occurs twice, the last line wins; WriteValue relies on this when it removes
        // later duplicates.
        if (inSection && SplitValueLine(line, &name, &value))
            values[name] = value;
    }
    return values;
}

// Holds an exclusive flock on <path>.lock for its lifetime.
class FileLock {
  public:
    explicit FileLock(const std::string& path) {
        // The lock is on a file of its own because each write replaces the settings file by
        // rename: a lock on the replaced file would not hold back a process that opens the new
        // one.
        fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Without LOCK_NB this waits until the other holder is done.
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_);  // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
    Reload();
}

void SettingsStore::Reload() {
    values_ = ValuesOf(ReadLines(path_));
}

int SettingsStore::ReadString(const std::string& name, std::string* value) const {
    const auto found = values_.find(name);
    if (found == values_.end())
        return 0;
    return Unquote(found->second, value) ? 1 : 0;
}

int SettingsStore::ReadDword(const std::string& name, std::uint32_t* value) const {
    const auto found = values_.find(name);
    if (found == values_.end())
        return 0;
    const std::string& text = found->second;
    // The prefix has six characters and exactly eight hex digits must follow, which makes 14:
    // dword:0000001f gives 31.
    if (text.size() != 14 || text.compare(0, 6, "dword:") != 0)
        return 0;
    std::uint32_t result = 0;
    for (std::size_t i = 6; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return 0;
        result = (result << 4) | static_cast<std::uint32_t>(digit);
    }
    *value = result;
    return 1;
}

int SettingsStore::ReadBinary(const std::string& name, std::vector<std::uint8_t>* value) const {
    const auto found = values_.find(name);
    if (found == values_.end())
        return 0;
    const std::string& text = found->second;
    if (text.compare(0, 4, "hex:") != 0)
        return 0;
    // Bytes are gathered here first, so a malformed value leaves the caller's vector as it was.
    // With nothing after "hex:" the loop does not run and the result is an empty vector and 1.
    std::vector<std::uint8_t> bytes;
    std::size_t i = 4;
    while (i < text.size()) {
        if (i + 1 >= text.size())
            return 0;
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return 0;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        // In hex:03,00 the first pair is at 4 and 5, the comma at 6, and the next pair starts at
        // 7.
        if (i < text.size()) {
            if (text[i] != ',')
                return 0;
            ++i;
        }
    }
    *value = std::move(bytes);
    return 1;
}

int SettingsStore::WriteString(const std::string& name, const std::string& value) {
    return WriteValue(name, Quote(value));
}

int SettingsStore::WriteDword(const std::string& name, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", value);
    return WriteValue(name, text);
}

int SettingsStore::WriteBinary(const std::string& name, const std::vector<std::uint8_t>& value) {
    std::string text = "hex:";
    // Room for a comma, two digits and the terminating zero.
    char byte[4];
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", value[i]);
        text += byte;
    }
    return WriteValue(name, text);
}

// Does the whole read, change and replace under one lock, and returns 0 at the first step that
// fails. The folder has to exist before the lock, since the lock file is created in it.
int SettingsStore::WriteValue(const std::string& name, const std::string& encodedValue) {
    const std::string folder = FolderOf(path_);
    if (!CreateFolderPath(folder))
        return 0;
    FileLock lock(path_);
    if (!lock.Held())
        return 0;
    if (!swept_) {
        // Every writer makes and renames its temporary file while it holds the lock, so the
        // ones found while we hold it belong to writers that were killed.
        swept_ = true;
        const std::size_t slash = path_.rfind('/');
        const std::string stem = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        RemoveStaleTemporaries(
            folder, [&stem](std::string_view found) { return found == stem; }, 0);
    }

    // The file is read again under the lock instead of using values_, which may be older than
    // another process's last write; writing the map back would lose that value.
    std::vector<std::string> lines = ReadLines(path_);
    if (lines.empty() || lines[0] != "REGEDIT4")
        lines.insert(lines.begin(), {"REGEDIT4", ""});

    const std::string newLine = Quote(name) + "=" + encodedValue;
    bool inSection = false;
    bool replaced = false;
    std::size_t sectionEnd = std::string::npos;  // one past the section's last value line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '[') {
            inSection = line == kSectionLine;
            // Starting just below the header lets a section without values take its first one
            // there.
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        std::string lineName, lineValue;
        if (SplitValueLine(line, &lineName, &lineValue)) {
            if (lineName == name && replaced) {
                // A later line of the same name would be the one read back: it goes.
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                // The following line has moved into index i, so this cancels the loop's ++i. i is
                // above 0, because the replaced line comes earlier.
                --i;
                continue;
            }
            if (lineName == name) {
                lines[i] = newLine;
                replaced = true;
            }
            sectionEnd = i + 1;
        } else if (!line.empty()) {
            sectionEnd = i + 1;  // a line we do not know stays where it is, inside the section
        }
    }
    if (!replaced) {
        if (sectionEnd == std::string::npos) {
            // back() is valid here: the header was inserted above if the file had no lines.
            if (!lines.back().empty())
                lines.push_back("");
            lines.push_back(kSectionLine);
            lines.push_back(newLine);
        } else {
            // Blank lines do not move sectionEnd, so the value joins the others. With the section
            // header at 2, one value at 3 and a blank line at 4, it is inserted at 4, before the
            // blank.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), newLine);
        }
    }

    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";

    // The temporary file is in the same folder, so the rename stays within one file system and
    // swaps the file in a single step.
    std::string temp = path_ + std::string(kTemporaryMarker) + "XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return 0;
    // mkstemp creates the file with mode 0600, hence the fchmod. The fsync has to come before the
    // rename, or a crash could leave the final name on content that never reached the disk.
    const bool written = WriteWhole(fd, text) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    close(fd);
    if (!written || rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    // Set only after the rename, so a failed write leaves the map as it was.
    values_ = ValuesOf(lines);
    return 1;
}

}  // namespace tabrix
