#include "cli/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/conversion_settings.h"
#include "platform/case_mapping.h"
#include "platform/utf8.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

std::u32string Folded(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(UpperChar(DecodeUtf8(text, pos)));
    return out;
}

// Classic glob with '*' and '?'; the last '*' seen is the one to widen on a mismatch.
bool GlobMatch(const std::u32string& pattern, const std::u32string& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            starName = n;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

struct Entries {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// The entries of a folder (without "." and ".."), each sorted in byte order.
Entries ReadFolder(const std::string& folder) {
    Entries entries;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (stat(Join(folder, name).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            entries.folders.push_back(name);
        else if (S_ISREG(info.st_mode))
            entries.files.push_back(name);
    }
    closedir(dir);
    std::sort(entries.folders.begin(), entries.folders.end());
    std::sort(entries.files.begin(), entries.files.end());
    return entries;
}

using Visited = std::set<std::pair<dev_t, ino_t>>;

int Walk(const std::string& folder, std::string_view pattern, ItemList<TextBuffer>* list,
         Visited& visited) {
    struct stat info;
    if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 ||
        !visited.insert({info.st_dev, info.st_ino}).second)
        return 0;
    const Entries entries = ReadFolder(folder);
    int found = 0;
    for (const std::string& sub : entries.folders)
        found += Walk(Join(folder, sub), pattern, list, visited);
    for (const std::string& name : entries.files) {
        if (!WildcardMatch(pattern, name))
            continue;
        const std::string path = Join(folder, name);
        if (list) {
            list->Append(new TextBuffer(std::string_view(path)));
        } else {
            SourceTable* table = CreateSourceTable(0);
            table->path = path;
            settings.sourceTables.Append(table);
        }
        ++found;
    }
    return found;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    const std::u32string p = Folded(pattern);
    const std::u32string n = Folded(name);
    if (GlobMatch(p, n))
        return true;
    const std::size_t patternDot = p.rfind(U'.');
    const std::size_t nameDot = n.rfind(U'.');
    if (patternDot == std::u32string::npos || p.size() - patternDot - 1 != 3 ||
        nameDot == std::u32string::npos || n.size() - nameDot - 1 <= 3)
        return false;
    return GlobMatch(p, n.substr(0, nameDot + 4));
}

std::vector<std::string> MatchingFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    for (std::string& name : ReadFolder(folder).files)
        if (WildcardMatch(pattern, name))
            names.push_back(std::move(name));
    return names;
}

int EnumerateFiles(const std::string& folder, std::string_view pattern,
                   ItemList<TextBuffer>* list) {
    Visited visited;
    return Walk(folder, pattern, list, visited);
}

int CreateFolders(const std::string& path) {
    const std::size_t last = path.rfind('/');
    if (last == std::string::npos || last == 0)
        return 1;
    const std::string folder = path.substr(0, last);
    struct stat info;
    // Most outputs go into a folder an earlier one made; a mkdir of an existing folder still
    // locks its parent, which workers side by side would queue on.
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return 1;
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0777);
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

}  // namespace tabrix
