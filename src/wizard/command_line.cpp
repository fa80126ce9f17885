#include "wizard/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "cli/option_table.h"
#include "cli/output_naming.h"
#include "formats/format_table.h"
#include "foundation/output_format.h"
#include "foundation/text_functions.h"

namespace tabrix {

namespace {

void Add(CommandLine& line, std::string argument) {
    line.arguments.push_back(std::move(argument));
}

void Note(CommandLine& line, CommandLineGap gap) {
    if (std::find(line.gaps.begin(), line.gaps.end(), gap) == line.gaps.end())
        line.gaps.push_back(gap);
}

// The formats whose header line follows writeHeader.
bool HeaderLineFollowsSetting(int format) {
    return format == kFormatTxt || format == kFormatCsv || format == kFormatTsv ||
           format == kFormatSql;
}

// A path as a positional argument. Our parser takes an argument that starts with '/' for an
// option when it is one (a file /open, a folder /HDR), and drops it as an unknown option when
// it holds no further '/', '.', '*' or '?' (a folder /data); "/." in front names the same file.
std::string PathArgument(const std::string& path) {
    if (!path.empty() && path[0] == '/' &&
        (MatchOption(path) || path.find_first_of("/.*?", 1) == std::string::npos))
        return "/." + path;
    return path;
}

// Whether the format the output's extension chooses is `format` (the four dBase variants all
// share ".dbf"; the variant is an option).
bool ExtensionNamesFormat(const std::string& output, int format) {
    std::string extension = FileExtension(output);
    if (extension == "html")
        extension = "htm";
    const int named = extension.empty() ? 0 : OutputFormatByExtension("." + extension);
    if (named == format)
        return true;
    return named == kFormatDbase3 && format >= kFormatDbase3 && format <= kFormatDbase7;
}

void AddDbaseVariant(CommandLine& line, int format) {
    switch (format) {
        case kFormatDbase4:
            Add(line, "/DBASE4");
            break;
        case kFormatFoxPro:
            Add(line, "/VFP");
            break;
        case kFormatDbase7:
            Add(line, "/dbase7");
            break;
        default:
            break;
    }
}

// `text` as one field of a comma-separated list that GetListField (foundation) reads back as
// `text`: as it is when it holds no ',', neither starts nor ends with '"' and does not end in a
// blank (the last field is trimmed); else in double quotes, which hold a ',' unless a '"' comes
// before it. Nothing when neither form reads back.
std::optional<std::string> ListField(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const bool comma = text.find(',') != std::string::npos;
    const bool edgeQuote = text.front() == '"' || text.back() == '"';
    if (!comma && !edgeQuote && text.back() != ' ')
        return text;
    const std::size_t quote = text.find('"');
    if (quote != std::string::npos && text.find(',', quote) != std::string::npos)
        return std::nullopt;
    return "\"" + text + "\"";
}

std::string JoinFields(const std::vector<std::string>& fields) {
    std::string list;
    for (const std::string& field : fields) {
        if (!list.empty())
            list += ',';
        list += field;
    }
    return list;
}

// Whether another column than `column` has `name` (names are found without regard to case),
// or `column` has none: the command line would find the wrong one, or none.
bool NameIsAmbiguous(const std::vector<CommandLineColumn>& columns, std::size_t column,
                     std::string_view name) {
    if (name.empty())
        return true;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (c != column && EqualsNoCase(columns[c].sourceName, name))
            return true;
    return false;
}

// Whether the written positions are every column in its order under its own name.
bool ColumnsAsTheyAre(const CommandLineChoices& choices) {
    const std::size_t count = choices.columns.size();
    if (choices.positions.size() != count)
        return false;
    for (std::size_t p = 0; p < count; ++p) {
        const CommandLinePosition& position = choices.positions[p];
        if (!position.written || position.column != static_cast<int>(p))
            return false;
        if (choices.columns[p].name != choices.columns[p].sourceName)
            return false;
    }
    return true;
}

void AddHeaderOptions(CommandLine& line, const CommandLineChoices& choices) {
    const bool headerLine = choices.writeHeader;
    const bool followed = HeaderLineFollowsSetting(choices.outputFormat);
    if (choices.firstDataRow == 0) {
        // Generated names; /autohdr writes the header line, /nohdr does not.
        Add(line, headerLine ? "/autohdr" : "/nohdr");
        return;
    }
    if (choices.firstDataRow > 1)
        Note(line, CommandLineGap::kHeaderRow);
    if (!headerLine && choices.firstDataRow == 1 && choices.headerFound) {
        // /SRCHDR would write the header line: the header test finds the header anyway.
        Add(line, "/nocreatetable");
        return;
    }
    Add(line, "/SRCHDR");
    if (!headerLine && followed)
        Note(line, CommandLineGap::kHeaderLine);
}

void AddColumns(CommandLine& line, const CommandLineChoices& choices) {
    if (!choices.columnsEdited && ColumnsAsTheyAre(choices))
        return;
    std::vector<std::string> fields;
    for (const CommandLinePosition& position : choices.positions) {
        if (!position.written || position.column < 0 ||
            position.column >= static_cast<int>(choices.columns.size()))
            continue;
        const std::size_t c = static_cast<std::size_t>(position.column);
        const CommandLineColumn& column = choices.columns[c];
        // The list finds a column by the text before the first ':'.
        if (NameIsAmbiguous(choices.columns, c, column.sourceName) ||
            column.sourceName.find(':') != std::string::npos || column.name.empty()) {
            Note(line, CommandLineGap::kColumnNames);
            continue;
        }
        const std::string text =
            column.name == column.sourceName ? column.name : column.sourceName + ":" + column.name;
        const std::optional<std::string> field = ListField(text);
        if (!field) {
            Note(line, CommandLineGap::kColumnNames);
            continue;
        }
        fields.push_back(*field);
    }
    // A list that names no column leaves every column in: a column that is written is needed.
    if (fields.empty()) {
        Note(line, CommandLineGap::kColumnNames);
        return;
    }
    Add(line, "/columns:" + JoinFields(fields));
}

// The columns whose type, width or decimals the user set, by the names they are written with.
void AddTypes(CommandLine& line, const CommandLineChoices& choices) {
    std::vector<std::string> fields;
    for (const CommandLineColumn& column : choices.columns) {
        if (!column.typed)
            continue;
        if (column.name.empty() || column.name.find(':') != std::string::npos) {
            Note(line, CommandLineGap::kColumnNames);
            continue;
        }
        std::string text = column.name + ":" + column.type;
        if (column.width > 0)
            text += std::to_string(column.width);
        if (column.type == 'N')
            text += "." + std::to_string(column.decimals);
        const std::optional<std::string> field = ListField(text);
        if (!field) {
            Note(line, CommandLineGap::kColumnNames);
            continue;
        }
        fields.push_back(*field);
    }
    if (!fields.empty())
        Add(line, "/TYPES:" + JoinFields(fields));
}

// The Filter dialog's conditions, by the names the command line finds the columns by.
void AddFilters(CommandLine& line, const CommandLineChoices& choices) {
    std::vector<std::string> fields;
    for (std::size_t c = 0; c < choices.columns.size(); ++c) {
        const CommandLineColumn& column = choices.columns[c];
        std::string condition = column.condition;
        TrimLeft(condition);
        if (condition.empty())
            continue;
        if (NameIsAmbiguous(choices.columns, c, column.sourceName) ||
            column.sourceName.find(':') != std::string::npos) {
            Note(line, CommandLineGap::kFilter);
            continue;
        }
        const std::optional<std::string> field = ListField(column.sourceName + ":" + condition);
        if (!field) {
            Note(line, CommandLineGap::kFilter);
            continue;
        }
        fields.push_back(*field);
    }
    if (!fields.empty())
        Add(line, "/FILTER2:" + JoinFields(fields));
}

void AddSheetChoice(CommandLine& line, const CommandLineChoices& choices) {
    if (choices.onlyThisSheet && choices.sheetCount >= 2) {
        Add(line, "/sheetnames:" + choices.sheetName);
        Add(line, "/sheetnum:" + std::to_string(choices.sheetIndex + 1));
        Add(line, "/nosheetname");
    }
}

void AddSort(CommandLine& line, const CommandLineChoices& choices) {
    if (!choices.sortEnabled)
        return;
    const std::size_t c = static_cast<std::size_t>(std::max(0, choices.sortColumn));
    if (c >= choices.columns.size())
        return;
    const std::string& name = choices.columns[c].sourceName;
    // The command line sorts by the first column of that name.
    for (std::size_t before = 0; before < c; ++before)
        if (EqualsNoCase(choices.columns[before].sourceName, name))
            Note(line, CommandLineGap::kSortColumn);
    if (name.empty())
        Note(line, CommandLineGap::kSortColumn);
    Add(line, "/SORTBY:" + name);
    if (choices.sortDescending)
        Add(line, "/DESC");
}

// The formats that write the widths and decimals of the columns (and fixed-width text).
bool WritesWidths(int format, bool fixedWidth) {
    return format == kFormatDbase3 || format == kFormatDbase4 || format == kFormatFoxPro ||
           format == kFormatDbase7 || format == kFormatSql || format == kFormatPrg ||
           (fixedWidth && (format == kFormatTxt || format == kFormatCsv || format == kFormatTsv));
}

// Whether the type letters of the columns change what the format writes (HTML, record XML
// and RTF write every cell as its text; for delimited text the page decides).
bool TypesMatter(int format) {
    return format != kFormatHtml && format != kFormatXml && format != kFormatRtf &&
           format != kFormatTxt && format != kFormatCsv && format != kFormatTsv;
}

// Whether the wizard's measurement of the sheet gives the run other columns than the command
// line's would: other letters where they matter, other numeric widths where widths are
// written, and for Clipper scripts (whose widths are the probe's) any other probe.
void NoteMeasurement(CommandLine& line, const CommandLineChoices& choices, bool fixedWidth,
                     bool typesMatter) {
    if (choices.folderMode)
        return;
    const bool widths = WritesWidths(choices.outputFormat, fixedWidth);
    if ((typesMatter && choices.probeTypesDiffer) || (widths && choices.probeNumbersDiffer) ||
        (choices.outputFormat == kFormatPrg && choices.probedAgain))
        Note(line, CommandLineGap::kMeasurement);
}

// The end of every page's additions.
void AddRunOptions(CommandLine& line, const CommandLineChoices& choices, bool utf8) {
    if (utf8)
        Add(line, "/utf8");
    if (choices.openAfter)
        Add(line, "/open");
}

std::string HexColor(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", static_cast<unsigned>(rgb & 0xFF),
                  static_cast<unsigned>((rgb >> 8) & 0xFF),
                  static_cast<unsigned>((rgb >> 16) & 0xFF));
    return text;
}

bool IsPlainShellCharacter(unsigned char c) {
    if (c >= 0x80)
        return true;  // a byte of a UTF-8 character: an ordinary one to the shell
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("/._-+,:@%", c) != nullptr && c != '\0';
}

}  // namespace

CommandLine BuildCommandLine(const CommandLineChoices& choices) {
    CommandLine line;
    Add(line, choices.program);
    const OutputFormatEntry* format = OutputFormatByCode(choices.outputFormat);
    if (choices.folderMode) {
        std::string source = choices.source;
        if (source.find('*') == std::string::npos) {
            if (source.empty() || source.back() != '/')
                source += '/';
            source += '*';
        }
        Add(line, PathArgument(source));
        Add(line, PathArgument(choices.output));
        if (choices.appendOutput) {
            // One output file: its extension names the format (with /to it would be a folder).
            if (!ExtensionNamesFormat(choices.output, choices.outputFormat))
                Note(line, CommandLineGap::kOutputExtension);
        } else if (format) {
            Add(line, "/to" + std::string(format->extension.substr(1)));
        }
        // The wizard converts the first sheet of each workbook of the folder and its
        // sub-folders, each into an output named after the workbook.
        Add(line, "/recurse");
        Add(line, "/sheetnum:1");
        Add(line, "/nosheetname");
        if (HeaderLineFollowsSetting(choices.outputFormat))
            Add(line, choices.writeHeader ? "/HDR" : "/nocreatetable");
    } else {
        if (FindNoCase(choices.source, ".xls") == kNotFound)
            Note(line, CommandLineGap::kSourceName);
        Add(line, PathArgument(choices.source));
        Add(line, PathArgument(choices.output));
        if (!ExtensionNamesFormat(choices.output, choices.outputFormat))
            Note(line, CommandLineGap::kOutputExtension);
        AddHeaderOptions(line, choices);
        AddColumns(line, choices);
        AddSheetChoice(line, choices);
        AddSort(line, choices);
    }
    if (choices.skipDuplicates)
        Add(line, "/SKIPDUPS");
    if (choices.skipEmptyRows)
        Add(line, "/skipempty");
    if (!choices.folderMode) {
        AddTypes(line, choices);
        AddFilters(line, choices);
    }
    AddDbaseVariant(line, choices.outputFormat);
    if (choices.keepDate)
        Add(line, "/keepdate");
    return line;
}

void AddSheetPageOptions(CommandLine& line, const CommandLineChoices& choices,
                         const SheetPageLine& page) {
    const int format = choices.outputFormat;
    if (format == kFormatXml) {
        if (page.rootTag != "Root")
            Add(line, "/roottag:" + page.rootTag);
        if (page.recordTag != "Record")
            Add(line, "/recordtag:" + page.recordTag);
    }
    if (format == kFormatXls && page.xlsAsXml)
        Add(line, "/ASXML");
    if (format == kFormatXls || format == kFormatXlsx) {
        if (!page.bookHeaderRow)
            Add(line, "/nowritehdr");
        if (page.sheetToBook)
            Add(line, "/SHEETS2BOOKS");
    }
    const bool sharedBook =
        (format == kFormatXlsx || (format == kFormatXls && !page.xlsAsXml)) && !page.sheetToBook;
    if (!choices.folderMode && choices.sheetCount > 1 && !choices.onlyThisSheet && !sharedBook)
        Note(line, CommandLineGap::kSheetOutputs);
    NoteMeasurement(line, choices, false, TypesMatter(format));
    AddRunOptions(line, choices, choices.utf8);
}

void AddTextPageOptions(CommandLine& line, const CommandLineChoices& choices,
                        const TextPageLine& page) {
    const bool sql = choices.outputFormat == kFormatSql;
    if (sql) {
        static const char* const kDialects[] = {nullptr, "/ORACLE", "/MYSQL", "/SQL2000",
                                                "/POSTGRESQL"};
        if (page.dialect >= 1 && page.dialect <= 4)
            Add(line, kDialects[page.dialect]);
        if (page.go)
            Add(line, "/go:" + std::to_string(page.goEvery));
        if (page.fullInsert)
            Add(line, "/insertwithcolumns");
    } else {
        if (page.fixedWidth)
            Add(line, "/FIXEDWIDTH");
        // Also with fixed widths: the header line is delimited.
        const std::string& d = page.delimiter;
        if (d == "tab" || d == "\t")
            Add(line, "/SEPTAB");
        else if (d == "space" || d == " ")
            Add(line, "/SEPSPACE");
        else if (d == "|")
            Add(line, "/SEPPIPE");
        else if (d.size() == 1 && static_cast<unsigned char>(d[0]) < 0x80)
            Add(line, "/SEP" + d);
        else
            Note(line, CommandLineGap::kDelimiter);
    }
    if (page.allQuotes)
        Add(line, "/ALLQUOTES");
    // The quote character: /ALLQUOTES gives '"', an SQL script then '\''; the others are
    // options.
    // With /ALLQUOTES no quote character is the double quote.
    const char wanted = page.allQuotes && page.quote == 0 ? '"' : page.quote;
    const char implied = sql ? '\'' : (page.allQuotes ? '"' : 0);
    if (wanted != implied) {
        if (wanted == '\'')
            Add(line, "/SINGLEQUOTA");
        else if (wanted == '"')
            Add(line, "/DOUBLEQUOTA");
        else
            Note(line, CommandLineGap::kQuote);
    }
    if (page.lineFeed)
        Add(line, "/LF");
    if (!sql && page.decimal == ',')
        Add(line, "/comma");
    if (!choices.folderMode && choices.sheetCount > 1 && !choices.onlyThisSheet)
        Note(line, CommandLineGap::kSheetOutputs);
    // Delimited text writes numbers as text, but unquoted among quoted texts, and with the
    // decimal comma.
    const bool typesMatter =
        sql || page.fixedWidth || page.decimal != '.' || (wanted == '"' && !page.allQuotes);
    NoteMeasurement(line, choices, !sql && page.fixedWidth, typesMatter);
    AddRunOptions(line, choices, choices.utf8);
}

void AddHtmlPageOptions(CommandLine& line, const CommandLineChoices& choices,
                        const HtmlPageLine& page) {
    if (page.paging)
        Add(line, "/MAXPERPAGE=" + std::to_string(page.rowsPerPage));
    if (page.form)
        Add(line, "/ASFORM");
    if (page.numbers)
        Add(line, "/NUMBER");
    if (!page.title.empty())
        Add(line, "/TITLE=" + page.title);
    if (page.textColor != 0 || page.background != 0xFFFFFF) {
        Add(line, "/COLOR=" + HexColor(page.textColor));
        Add(line, "/BACKGROUND=" + HexColor(page.background));
    }
    if (page.border != 1)
        Add(line, "/BORDER=" + std::to_string(page.border));
    if (!choices.folderMode && choices.sheetCount > 1 && !choices.onlyThisSheet)
        Note(line, CommandLineGap::kSheetOutputs);
    NoteMeasurement(line, choices, false, false);
    AddRunOptions(line, choices, choices.utf8);
}

std::string ShellQuoted(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// Whether a shell would take `word`, as the first word of a command, for an assignment: a
// name ([A-Za-z_][A-Za-z0-9_]*) and '='.
bool LooksLikeAssignment(std::string_view word) {
    const std::size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < equals; ++i) {
        const char c = word[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

std::string ShellWord(std::string_view word) {
    if (word.empty() || LooksLikeAssignment(word))
        return ShellQuoted(word);
    for (const char c : word)
        if (c != '=' && !IsPlainShellCharacter(static_cast<unsigned char>(c)))
            return ShellQuoted(word);
    return std::string(word);
}

std::string ShownCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty())
            text += ' ';
        text += ShellWord(argument);
    }
    return text;
}

std::string ShellScript(const std::vector<std::string>& arguments) {
    std::string text = "#!/bin/sh\n";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += ShellQuoted(arguments[i]);
    }
    text += '\n';
    return text;
}

bool WriteScriptFile(const std::string& path, const std::string& text, std::string* error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temp = (slash == std::string::npos ? std::string("./") : folder) + ".tbrx-XXXXXX";
    const auto fail = [&](int code) {
        if (error)
            *error = std::strerror(code);
        return false;
    };
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // The folder cannot take the temporary file: say why the script itself cannot be made.
        const int code = errno;
        struct stat info;
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return fail(EISDIR);
        return fail(code);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(code);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(code);
    }
    return true;
}

}  // namespace tabrix
