#include "markup/xml_writer.h"

#include <algorithm>

#include "contract/output_text.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "markup/markup_text.h"
#include "source/cell_text.h"
#include "platform/digits.h"

namespace tabrix {

namespace {

// The element name of every position, settled by Prepare on the run's thread: the writers a
// run makes for its layout threads only read it (the table's name list moves a cursor, so it
// is not read from several threads).
std::vector<std::string>& ElementNames() {
    static std::vector<std::string> names;
    return names;
}

bool ItemForm() {
    return settings.rss2 || settings.rssChannel;
}

// The tag of an RSS cell: by the column shown at the position.
std::string_view RssTag(std::int32_t column) {
    return column == 2 ? "description" : column == 1 ? "link" : "title";
}

void ReplaceNoBreakSpaces(std::string& text) {
    std::size_t to = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            text[to++] = ' ';
            ++i;
        } else {
            text[to++] = text[i];
        }
    }
    text.resize(to);
}

}  // namespace

std::string XmlRootTag() {
    return XmlElementName(settings.xmlRootTag.empty() ? "Root" : settings.xmlRootTag);
}

std::string XmlRecordTag() {
    return XmlElementName(settings.xmlRecordTag.empty() ? "Record" : settings.xmlRecordTag);
}

void AppendXmlValue(std::string& out, std::string_view cellText, std::string& scratch) {
    scratch.clear();
    AppendXmlEscaped(scratch, cellText);
    ReplaceNoBreakSpaces(scratch);
    out.append(TrimBlanks(scratch));
}

int XmlWriter::Prepare(RunState& run, std::string* /*error*/) {
    std::vector<std::string>& names = ElementNames();
    names.assign(static_cast<std::size_t>(std::max(run.positionCount, 0)), std::string());
    for (const std::int32_t position : run.selected)
        names[static_cast<std::size_t>(position)] =
            XmlElementName(ColumnName(run.ColumnAt(position)));
    return 1;
}

int XmlWriter::Head(RunState& run, std::string* /*error*/) {
    recordTag_ = XmlRecordTag();
    std::string head;
    if (settings.rss2) {
        head = "<?xml version=\"1.0\" encoding=\"" + DocumentEncodingName() +
               "\"?>\r\n<rss version=\"2.0\">\r\n<channel>\r\n<title> TITLE </title>\r\n"
               "<link> LINK TO PAGE </link>\r\n"
               "<description> DESCRIPTION OF SITE </description>\r\n";
        WriteOutputText(*run.output, head);
        return 1;
    }
    head = "<?xml version=\"1.0\" encoding=\"" + DocumentEncodingName() +
           "\" standalone=\"yes\"?>\r\n<" + XmlRootTag() + " Database=\"";
    AppendXmlEscaped(head, run.table->path);
    head += "\">\r\n";
    if (settings.rssChannel) {
        head += "<Channel>\r\n";
    } else {
        head += "  <Structure>\r\n";
        const std::vector<std::string>& names = ElementNames();
        for (const std::int32_t position : run.selected) {
            head += "    <Field>\r\n   <Field_Name>";
            head += names[static_cast<std::size_t>(position)];
            head += "</Field_Name>\r\n    </Field>\r\n";
        }
        head += "  </Structure>\r\n  <Records>\r\n";
    }
    WriteOutputText(*run.output, head);
    return 1;
}

void XmlWriter::Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column,
                     char /*type*/, std::int32_t /*decimals*/) {
    if (settings.rss2 && position > 2) {
        if (position == run.lastSelected)
            EncodeOutputTextInPlace(run.line);
        return;
    }
    std::string_view tag;
    if (settings.rss2) {
        tag = RssTag(column);
        run.line += '<';
    } else {
        tag = ElementNames()[static_cast<std::size_t>(position)];
        run.line += "     <";
    }
    run.line += tag;
    run.line += '>';
    CellText(*run.openBook, row, column, cell_);
    AppendXmlValue(run.line, cell_, scratch_);
    run.line += "</";
    run.line += tag;
    run.line += ">\r\n";
    if (position == run.lastSelected)
        EncodeOutputTextInPlace(run.line);
}

void XmlWriter::RowEnd(RunState& run) {
    const bool item = ItemForm();
    row_.clear();
    if (item) {
        row_ += "<item>\r\n";
    } else {
        row_ += "   <";
        row_ += recordTag_;
        row_ += ">\r\n";
    }
    if (settings.rowId) {
        AppendNumber(row_, run.records);
        row_ += ',';
    }
    // The record's start may hold a name the code page encodes; its values are encoded.
    WriteOutputText(*run.output, row_);
    run.output->Write(run.line);
    row_ = settings.lineEnd;
    if (item) {
        row_ += "</item>\r\n";
    } else {
        row_ += "   </";
        row_ += recordTag_;
        row_ += ">\r\n";
    }
    WriteOutputText(*run.output, row_);
    run.line.clear();
}

int XmlWriter::Tail(RunState& run, std::string* /*error*/) {
    if (settings.rss2)
        WriteOutputText(*run.output, " </channel>\r\n </rss>");
    else if (settings.rssChannel)
        WriteOutputText(*run.output, " </Channel>\r\n </" + XmlRootTag() + ">");
    else
        WriteOutputText(*run.output, " </Records>\r\n </" + XmlRootTag() + ">");
    return 1;
}

std::unique_ptr<FormatWriter> CreateXmlWriter(int /*outputFormat*/) {
    return std::make_unique<XmlWriter>();
}

}  // namespace tabrix
