#include "selection/filter_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"

namespace tabrix {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void Report(std::string* problem, const std::string& path, const std::string& cause) {
    if (!problem)
        return;
    if (!problem->empty())
        problem->append("\n");
    problem->append(path).append(": ").append(cause);
}

std::string SystemCause(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// The part of a path after its last '/'.
std::string_view FileNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// After ReadLine filled its maximum: true when the line is complete all the same (it ended in
// a line feed, or the line feed or the end of the file comes next, which is then consumed).
bool LineComplete(std::FILE* file) {
    if (SeekFile(file, -1, SEEK_CUR) >= 0 && std::fgetc(file) == '\n')
        return true;
    const int next = std::fgetc(file);
    if (next == EOF || next == '\n')
        return true;
    // The rest of a line that did not fit is passed over.
    for (int c = next; c != EOF && c != '\n'; c = std::fgetc(file)) {
    }
    return false;
}

// Reads the lines that count into `out`; 0 when the file cannot be opened.
int ReadPairs(const std::string& path, std::vector<FilterPair>& out, std::string* problem) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Report(problem, path, SystemCause("cannot be opened"));
        return 0;
    }
    std::string line;
    for (int number = 1;; ++number) {
        const std::size_t read = ReadLine(file.get(), line, kFilterLineBytes);
        if (read == 0)
            break;
        if (number > kFilterFileLines) {
            Report(
                problem, path,
                "more than " + std::to_string(kFilterFileLines) + " lines; the rest was not read");
            break;
        }
        if (read == kFilterLineBytes && !LineComplete(file.get())) {
            Report(problem, path,
                   "line " + std::to_string(number) + " is longer than " +
                       std::to_string(kFilterLineBytes) + " bytes; it was ignored");
            continue;
        }
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == line.size())
            continue;
        out.push_back(FilterPair{line.substr(0, colon), line.substr(colon + 1)});
    }
    return 1;
}

}  // namespace

int ReadFilterPairs(const std::string& path, ItemList<FilterPair>& pairs, std::string* problem) {
    std::vector<FilterPair> read;
    ReadPairs(path, read, problem);
    for (FilterPair& pair : read)
        pairs.Append(new FilterPair(std::move(pair)));
    return static_cast<int>(read.size());
}

int ReadFilterFile(const std::string& path, std::string* problem) {
    return ReadFilterPairs(path, settings.filterList, problem);
}

std::string ProposedFilterFileName(std::string_view outputPath) {
    const std::size_t nameStart = outputPath.size() - FileNamePart(outputPath).size();
    const std::size_t dot = outputPath.find('.', nameStart);
    return std::string(outputPath.substr(0, dot));
}

int SaveFilterFile(std::string path, const FilterFields& fields, std::string* problem) {
    if (FindNoCase(FileNamePart(path), ".flt") == kNotFound)
        path += ".flt";
    std::string text;
    for (std::int32_t column = 0; column < fields.FieldCount(); ++column) {
        const std::string condition = fields.FieldText(column);
        if (condition.empty())
            continue;
        const std::string name = fields.ColumnName(column);
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
            condition.find_first_of("\r\n") != std::string::npos) {
            Report(problem, path,
                   "the condition of column \"" + name +
                       "\" cannot be written (the line would not read back); it was left out");
            continue;
        }
        text.append(name).append(":").append(condition).append("\r\n");
    }
    // The reader skips a UTF-8 byte order mark at the start, and takes a file that starts
    // with the UTF-16LE mark's bytes for UTF-16LE: a first name that begins with either keeps
    // it only behind a UTF-8 mark of the file's own.
    if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE"))
        text.insert(0, "\xEF\xBB\xBF");
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        Report(problem, path, SystemCause("cannot be created"));
        return 0;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    std::FILE* raw = file.release();
    if (std::fclose(raw) != 0 || !written) {
        Report(problem, path, SystemCause("cannot be written"));
        return 0;
    }
    return 1;
}

int LoadFilterFile(std::string path, FilterFields& fields, std::string* problem) {
    if (FileNamePart(path).find('.') == std::string_view::npos)
        path += ".flt";
    const std::int32_t count = fields.FieldCount();
    for (std::int32_t column = 0; column < count; ++column)
        fields.SetFieldText(column, "");
    std::vector<FilterPair> pairs;
    if (!ReadPairs(path, pairs, problem))
        return 0;
    for (FilterPair& pair : pairs)
        TrimLeft(pair.condition);
    for (std::int32_t column = 0; column < count; ++column) {
        const std::string name = fields.ColumnName(column);
        for (const FilterPair& pair : pairs) {
            if (EqualsNoCase(pair.name, name)) {
                const std::string_view condition = pair.condition;
                fields.SetFieldText(column, condition.substr(0, condition.find(',')));
                break;
            }
        }
    }
    return 1;
}

}  // namespace tabrix
