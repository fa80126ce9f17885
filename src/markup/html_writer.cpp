#include "markup/html_writer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "contract/output_text.h"
#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "markup/markup_text.h"
#include "source/cell_text.h"
#include "platform/digits.h"

namespace tabrix {

namespace {

constexpr std::string_view kNoBreakSpace = "&nbsp;";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Whether a link to `value` (no mail address) would run something in the browser: the value
// names a scheme other than those of documents and files. A browser drops tabs and line
// breaks anywhere in a link and blanks and control characters before it, so they are dropped
// here too before the scheme is read. A one-letter scheme is a drive letter.
bool NamesForeignScheme(std::string_view value) {
    std::string cleaned;
    for (const char c : value)
        if (c != '\t' && c != '\n' && c != '\r')
            cleaned.push_back(c);
    std::size_t i = 0;
    while (i < cleaned.size() && static_cast<unsigned char>(cleaned[i]) <= 0x20)
        ++i;
    std::string scheme;
    for (; i < cleaned.size(); ++i) {
        const char c = cleaned[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(other && !scheme.empty()))
            break;
        scheme.push_back(static_cast<char>(c | 0x20));
    }
    if (i >= cleaned.size() || cleaned[i] != ':' || scheme.size() < 2)
        return false;
    return scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "file";
}

void AppendRgb(std::string& out, std::uint32_t color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    out += text;
}

void AppendLink(std::string& out, std::string_view target, std::string_view label) {
    out += "<a href= \"";
    out += target;
    out += "\" >";
    out += label;
    out += "</a>";
}

}  // namespace

void AppendHtmlValue(std::string& out, std::string_view value) {
    if (value.empty()) {
        out += kNoBreakSpace;
        return;
    }
    const bool mail = Contains(value, "@");
    const bool link = mail || Contains(value, "www.") || Contains(value, "http:") ||
                      Contains(value, ":\\") || Contains(value, "ftp.");
    if (!link || (!mail && NamesForeignScheme(value))) {
        AppendHtmlEscaped(out, value);
        return;
    }
    out += "<a href= \"";
    if (mail)
        out += "mailto:";
    else if (StartsWith(value, "www."))
        out += "http://";  // a bare host name would be taken for a file beside the page
    else if (StartsWith(value, "ftp."))
        out += "ftp://";
    AppendHtmlEscaped(out, value, true);
    out += "\" > ";
    AppendHtmlEscaped(out, value);
    out += " </a>";
}

std::string PercentEncodedName(std::string_view name) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') ||
                           std::string_view("-._~!$'()*+,;=@").find(c) != std::string_view::npos;
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kDigits[b >> 4]);
            out.push_back(kDigits[b & 15]);
        }
    }
    return out;
}

std::string HtmlWriter::PageName(int page) const {
    const std::size_t cut = FindNoCase(name_, ".htm");
    std::string name = cut == kNotFound ? name_ : name_.substr(0, cut);
    name += std::to_string(page);
    name += ".htm";
    return name;
}

int HtmlWriter::Head(RunState& run, std::string* /*error*/) {
    form_ = settings.htmlAsForm != 0;
    paging_ = settings.htmlPaging != 0 && settings.rowsPerPage > 0;
    page_ = 0;
    const std::size_t slash = run.outputPath.rfind('/');
    folder_ = slash == std::string::npos ? "" : run.outputPath.substr(0, slash + 1);
    name_ = slash == std::string::npos ? run.outputPath : run.outputPath.substr(slash + 1);

    const SourceTable& table = *run.table;
    columns_.clear();
    names_.clear();
    // The page keeps the sheet's column order. A command line marks the columns it leaves out
    // by column number; the wizard marks output positions, which its Columns dialog may have
    // reordered, so there a column is written when a selected position shows it.
    std::vector<char> written(static_cast<std::size_t>(std::max(table.columnCount, 0)), 0);
    if (settings.commandLineMode) {
        for (std::size_t i = 0; i < written.size(); ++i)
            written[i] = !(i < settings.excludedColumns.size() && settings.excludedColumns[i] == 1);
    } else {
        for (const std::int32_t position : run.selected) {
            const std::int32_t column = run.ColumnAt(position);
            if (column >= 0 && column < table.columnCount)
                written[static_cast<std::size_t>(column)] = 1;
        }
    }
    for (std::int32_t c = 0; c < table.columnCount; ++c) {
        if (!written[static_cast<std::size_t>(c)])
            continue;
        columns_.push_back(c);
        names_.emplace_back();
        AppendHtmlEscaped(names_.back(), ColumnName(c));
    }

    // Each run titles its pages by its own source unless a title is set.
    const std::string& title = settings.htmlTitle.empty() ? table.path : settings.htmlTitle;
    // The encoding named, so that a browser reads the bytes as they were written.
    head_ = "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
            DocumentEncodingName() + "\"><title>";
    AppendHtmlEscaped(head_, title);
    head_ += "</title></head>";

    bodyLine_ = "<body text=\"#";
    if (!settings.htmlTextColor.empty()) {
        AppendHtmlEscaped(bodyLine_, settings.htmlTextColor, true);
        bodyLine_ += "\" bgcolor=\"#";
        // A lone "#" is black to a browser: a text colour alone keeps the background colour.
        if (settings.htmlBackground.empty())
            AppendRgb(bodyLine_, settings.htmlBackgroundRgb);
        else
            AppendHtmlEscaped(bodyLine_, settings.htmlBackground, true);
    } else {
        AppendRgb(bodyLine_, settings.htmlTextColorRgb);
        bodyLine_ += "\" bgcolor=\"#";
        AppendRgb(bodyLine_, settings.htmlBackgroundRgb);
    }
    bodyLine_ += "\">\n";

    tableHead_.clear();
    if (!form_) {
        tableHead_ = "<TABLE BORDER";
        if (settings.htmlBorder != 1) {
            tableHead_ += '=';
            AppendNumber(tableHead_, settings.htmlBorder);
        }
        // The title spans the columns written: a wider span would add empty columns.
        const std::size_t span = columns_.size() + (settings.numberRows ? 1 : 0);
        tableHead_ += "><TR> <TH COLSPAN=";
        AppendNumber(tableHead_, static_cast<long long>(std::max<std::size_t>(span, 1)));
        tableHead_ += " > <B>";
        AppendHtmlEscaped(tableHead_, title);
        tableHead_ += "</B> </TH></TR>\n<TR>";
        if (settings.numberRows)
            tableHead_ += "<TH>N</TH>";
        for (const std::string& name : names_) {
            tableHead_ += "<TH>";
            tableHead_ += name;
            tableHead_ += "</TH>";
        }
        tableHead_ += "</TR>\n";
    }
    WriteOutputText(*run.output, head_ + bodyLine_ + tableHead_);
    return 1;
}

void HtmlWriter::AppendValue(RunState& run, std::int32_t column, bool trim) {
    CellText(*run.openBook, run.row, column, cell_);
    AppendHtmlValue(run.line, trim ? TrimBlanks(cell_) : std::string_view(cell_));
}

std::unique_ptr<FormatWriter> HtmlWriter::LayoutWriter() const {
    auto copy = std::make_unique<HtmlWriter>();
    copy->form_ = form_;
    copy->columns_ = columns_;
    copy->names_ = names_;
    return copy;
}

void HtmlWriter::RowStart(RunState& run) {
    std::string& row = run.line;
    row.clear();
    if (form_) {
        row += "<TABLE BORDER>";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            row += "<TR><TD><B>";
            row += names_[i];
            row += "</B></TD><TD>";
            AppendValue(run, columns_[i], false);
            row += "</TD></TR>";
        }
        row += "</TABLE><BR>";
    } else {
        row += "<TR>";
        if (settings.numberRows) {
            row += "<TD>";
            AppendNumber(row, static_cast<long long>(run.row) + 1);
            row += "</TD>";
        }
        for (const std::int32_t column : columns_) {
            row += "<TD>";
            AppendValue(run, column, true);
            row += "</TD>";
        }
    }
    EncodeOutputTextInPlace(row);
}

void HtmlWriter::SwitchPage(RunState& run) {
    if (!form_)
        run.output->Write("</TABLE>");
    ++page_;
    const std::string next = PageName(page_);
    std::string links = "<br>";
    if (page_ > 1) {
        AppendLink(links, PercentEncodedName(page_ > 2 ? PageName(page_ - 2) : name_), "Previos");
        links += '|';
    }
    AppendLink(links, PercentEncodedName(next), "Next");
    run.output->Write(links);

    // A page this writer opened is complete: finishing it now closes it, so that a run of
    // many pages never holds them all open. The run puts it in place with the others.
    if (page_ > 1) {
        std::string why;
        if (!run.output->Finish(settings.keepDate ? &sourceFileTime : nullptr, &why)) {
            error_ = run.output->Path() + ": " + why;
            run.output = nullptr;
            return;
        }
    }
    std::string why;
    run.output = run.files->Open(folder_ + next, false, &why);
    if (!run.output) {
        error_ = "the page " + folder_ + next + " cannot be created: " + why;
        return;
    }
    WriteOutputText(*run.output, head_ + bodyLine_ + tableHead_);
}

void HtmlWriter::RowEnd(RunState& run) {
    if (!error_.empty())
        return;
    if (paging_ && run.loopRow != 0 && run.loopRow % settings.rowsPerPage == 0) {
        SwitchPage(run);
        if (!error_.empty())
            return;
    }
    run.output->Write(run.line);  // laid out and encoded by RowStart
}

int HtmlWriter::Tail(RunState& run, std::string* error) {
    if (!error_.empty()) {
        *error = error_;
        return 0;
    }
    std::string tail;
    if (!form_)
        tail += "</TABLE>";
    if (paging_ && page_ >= 1) {
        tail += "<br>";
        AppendLink(tail, PercentEncodedName(page_ == 1 ? name_ : PageName(page_ - 1)), "Previos");
    }
    tail += "</body>";
    run.output->Write(tail);
    return 1;
}

std::unique_ptr<FormatWriter> CreateHtmlWriter(int /*outputFormat*/) {
    return std::make_unique<HtmlWriter>();
}

}  // namespace tabrix
