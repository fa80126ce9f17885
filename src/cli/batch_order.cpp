#include "cli/batch_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "cli/written_outputs.h"
#include "foundation/text_functions.h"

namespace tabrix {

namespace {

namespace fs = std::filesystem;

// A name the check compares: a source's output stem (its output without the extension), a
// source file, or a folder a walk's output goes into (owner -1: it belongs to no source alone).
struct Name {
    std::string text;
    int owner = -1;
    bool stem = false;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Two list entries, or a link and its target, that are one workbook.
bool SameFileTwice(const std::vector<PlannedSource>& sources) {
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const PlannedSource& source : sources) {
        struct stat status;
        if (stat(source.path.c_str(), &status) == 0 &&
            !seen.insert({status.st_dev, status.st_ino}).second)
            return true;
    }
    return false;
}

}  // namespace

std::string OrderHazard(const BatchShape& shape, const std::vector<PlannedSource>& sources) {
    if (sources.size() < 2)
        return "one source";
    if (shape.appendOutput)
        return "every source goes into one file";
    if (shape.sortsRows)
        return "a sheet without the /SORTBY: column ends sorting for the sources after it";
    if (shape.readsTemplate)
        return "the template is read again before every sheet";
    if (shape.endsAtUnopenable)
        return "a source that cannot be opened ends the batch";
    if (SameFileTwice(sources))
        return "two sources are one file";

    // Every file a source's runs write ends in one of these.
    std::vector<std::string> written{shape.extension};
    if (shape.extension == ".dbf") {
        written.push_back(".dbt");
        written.push_back(".fpt");
    }
    auto isWritten = [&written](const std::string& text) {
        return std::any_of(written.begin(), written.end(),
                           [&text](const std::string& end) { return text.ends_with(end); });
    };

    PathNormaliser normaliser;
    std::string root = NormalisedPath(shape.outputFolder.empty() ? "." : shape.outputFolder);
    if (root.empty() || root.back() != '/')
        root += '/';
    std::vector<Name> names;
    std::set<std::string> folders;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const int owner = static_cast<int>(i);
        const std::string output = normaliser.Normalised(sources[i].output);
        std::string stem = output;
        if (stem.ends_with(shape.extension))
            stem.resize(stem.size() - shape.extension.size());
        names.push_back({stem, owner, true});
        if (shape.pagesHtml) {
            // Pages are named after the file name up to its first ".htm", in any case.
            const std::size_t nameStart = output.rfind('/') + 1;
            const std::size_t htm = FindNoCase(std::string_view(output).substr(nameStart), ".htm");
            if (htm != kNotFound && nameStart + htm < stem.size())
                names.push_back({output.substr(0, nameStart + htm), owner, true});
        }
        names.push_back({normaliser.Normalised(sources[i].path), owner, false});
        for (fs::path folder = fs::path(output).parent_path();
             folder.string().starts_with(root) && folder.string().size() > root.size();
             folder = folder.parent_path())
            folders.insert(folder.string());
    }
    for (const std::string& folder : folders)
        names.push_back({folder, -1, false});
    std::sort(names.begin(), names.end(),
              [](const Name& a, const Name& b) { return a.text < b.text; });

    // The files of a source with stem S are S + ext, S + "_" ... (sheets, copies, split parts),
    // S + memo ext, and with HTML pages S + digits: any name that starts with S and goes on
    // like that, from another source, is a clash.
    for (const Name& stem : names) {
        if (!stem.stem)
            continue;
        auto other = std::lower_bound(
            names.begin(), names.end(), stem.text,
            [](const Name& name, const std::string& text) { return name.text < text; });
        for (; other != names.end() && other->text.starts_with(stem.text); ++other) {
            if (other->owner == stem.owner)
                continue;
            const std::string rest = other->text.substr(stem.text.size());
            const char next = rest.empty() ? '\0' : rest.front();
            const bool continues = next == '_' || (shape.pagesHtml && IsDigit(next));
            if (other->stem && (rest.empty() || continues))
                return "the outputs of " + sources[static_cast<std::size_t>(stem.owner)].path +
                       " and " + sources[static_cast<std::size_t>(other->owner)].path +
                       " may have the same names";
            if (!other->stem && (continues || next == '.') && isWritten(other->text))
                return "an output of " + sources[static_cast<std::size_t>(stem.owner)].path +
                       " may be " + other->text;
        }
    }
    return std::string();
}

}  // namespace tabrix
