#include "markup/json_writer.h"

#include <algorithm>
#include <set>
#include <vector>

#include "foundation/conversion_settings.h"
#include "markup/markup_text.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// Per position the start of its member, "\"name\":\"", settled by Prepare on the run's thread:
// the writers a run makes for its layout threads only read it.
std::vector<std::string>& MemberStarts() {
    static std::vector<std::string> starts;
    return starts;
}

// An 8-bit document would not be JSON, which is UTF-8: without /utf8 every character past
// ASCII is written as its escape, so nothing is lost either.
bool AsciiOnly() {
    return settings.utf8 == 0;
}

}  // namespace

int JsonWriter::Prepare(RunState& run, std::string* /*error*/) {
    std::vector<std::string>& starts = MemberStarts();
    starts.assign(static_cast<std::size_t>(std::max(run.positionCount, 0)), std::string());
    // A reader keeps one member of each name: a name that came before gets "1" appended (as
    // table fields do) until it is new, so that no column's value is lost.
    std::set<std::string> used;
    for (const std::int32_t position : run.selected) {
        std::string name = ColumnName(run.ColumnAt(position));
        while (!used.insert(name).second)
            name += '1';
        std::string& start = starts[static_cast<std::size_t>(position)];
        start = "\"";
        AppendJsonEscaped(start, name, false, AsciiOnly());
        start += "\":\"";
    }
    return 1;
}

int JsonWriter::Head(RunState& run, std::string* /*error*/) {
    run.output->Write("[");
    return 1;
}

void JsonWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                      char type, std::int32_t /*decimals*/) {
    const std::string& start = MemberStarts()[static_cast<std::size_t>(position)];
    if (NonFiniteNumber(*run.openBook, row, column)) {
        // No number JSON can hold: null, without the quote the member start ends in.
        run.line.append(start, 0, start.size() - 1);
        run.line += "null";
        if (position != run.lastSelected)
            run.line += ',';
        return;
    }
    run.line += start;
    CellText(*run.openBook, row, column, cell_);
    AppendJsonEscaped(run.line, cell_, type != 'D' && type != 'N', AsciiOnly());
    run.line += '"';
    if (position != run.lastSelected)
        run.line += ',';
}

void JsonWriter::RowEnd(RunState& run) {
    // The comma goes before every object but the first: whether another object follows is
    // not known while rows may still be skipped. The text needs no encoding: it is UTF-8 with
    // /utf8 and ASCII without.
    run.output->Write(run.records > 1 ? ",{" : "{");
    run.line += '}';
    run.output->Write(run.line);
    run.line.clear();
}

int JsonWriter::Tail(RunState& run, std::string* /*error*/) {
    run.output->Write("]");
    return 1;
}

std::unique_ptr<FormatWriter> CreateJsonWriter(int /*outputFormat*/) {
    return std::make_unique<JsonWriter>();
}

}  // namespace tabrix
