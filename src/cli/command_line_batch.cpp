#include "cli/command_line_batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "cli/batch_log.h"
#include "cli/batch_order.h"
#include "cli/batch_sources.h"
#include "cli/batch_workers.h"
#include "cli/command_arguments.h"
#include "cli/exit_status.h"
#include "cli/file_search.h"
#include "cli/name_tokens.h"
#include "cli/option_rows.h"
#include "cli/output_naming.h"
#include "cli/sheet_plan.h"
#include "cli/written_outputs.h"
#include "contract/output_documents.h"
#include "contract/run_log.h"
#include "engine/conversion_run.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "foundation/text_functions.h"
#include "platform/messages.h"
#include "platform/worker_threads.h"
#include "selection/column_list.h"
#include "selection/filter_rows.h"
#include "selection/template_file.h"
#include "source/cell_text.h"
#include "source/column_structure.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

// What one batch works with, besides the settings.
struct Batch {
    CommandArguments line;
    BatchParameters parameters;
    std::string sourceText;    // the source as named on the line
    bool wildcard = false;     // the source is a pattern
    bool walked = false;       // the sources come from a walk of walkedFolder (/recurse)
    std::string walkedFolder;  // "" = the current folder
    std::string outputFolder;  // for folder outputs: ends in '/'
    std::string extension;     // the target extension with its dot
    int savedFormat = 0;
    bool failed = false;  // a workbook, an output or a removal failed
    int runs = 0;         // sheets handed to the conversion run
    // Outputs that several runs write into (one file collecting every match of a pattern);
    // they are put in place when the batch ends.
    OutputDocuments documents;
    // Sources to remove (/rmsrc) once the documents their rows went into are in place.
    std::vector<std::string> removeAfterDocuments;
    WrittenOutputs written;
    // Every source of the batch, which no output may replace.
    BatchSources sources;
};

// A line to the log when one is open, else a message.
void Tell(const std::string& text, const char* lineEnd = "\r\n") {
    if (settings.logFile)
        WriteLog(text + lineEnd);
    else
        ShowMessage(text);
}

// What the reader found odd in single cells of a sheet it read anyway: each line on standard
// error, and in the log when one is open. The conversion goes on.
void ReportCellWarnings(const std::string& path, const Sheet* sheet) {
    if (!sheet)
        return;
    for (const std::string& line : sheet->Warnings()) {
        const std::string text = path + ": " + line;
        ShowMessage(text);
        WriteLog(text + "\r\n");
    }
}

// A file the line names cannot be read: the messages were shown; the log gets them too.
int StopForUnreadableFiles(const Batch& b) {
    for (const std::string& message : b.parameters.unreadableFiles)
        WriteLog(message + "\r\n");
    return kExitNothingDone;
}

// Why outputs cannot go into `folder`; empty when they can.
std::string FolderProblem(const std::string& folder) {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return "does not exist";
        if (errno == ENOTDIR)
            return "is not a folder";
        return std::string("cannot be used: ") + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode))
        return "is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return std::string("cannot be written: ") + std::strerror(errno);
    return std::string();
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// The folder a recursive walk starts in: the source text before the last '/' in front of its
// first wildcard; the current folder ("") when there is none.
std::string WalkFolderOf(const std::string& source) {
    const std::size_t wildcard = source.find_first_of("*?");
    const std::size_t slash = source.rfind('/', wildcard);
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : source.substr(0, slash);
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The sources, the output and its format. Returns 0 to go on, or the exit status that ends
// the batch.
int PrepareBatch(Batch& b, std::vector<std::string>& sources) {
    const std::vector<std::string>& positionals = b.line.positionals;
    const bool listed = !settings.sourceFileList.Empty();
    std::string output;
    std::size_t used = 0;
    if (listed && positionals.size() == 1) {
        output = positionals[0];
        used = 1;
    } else {
        if (!positionals.empty()) {
            if (listed)
                ReportIgnoredArgument(positionals[0]);  // the list names the sources
            else
                b.sourceText = positionals[0];
        }
        if (positionals.size() > 1)
            output = positionals[1];
        used = 2;
    }
    for (std::size_t i = used; i < positionals.size(); ++i)
        ReportIgnoredArgument(positionals[i]);

    b.wildcard = HasWildcard(b.sourceText);
    if (!listed && !b.wildcard && FindNoCase(b.sourceText, ".xls") == kNotFound) {
        Tell("No .xls/.xlsx file in command line", "");
        return kExitNothingDone;
    }
    if (output.empty()) {
        ShowMessage("no output named: tbrx SOURCE OUTPUT [OPTION ...]");
        return kExitNothingDone;
    }

    std::tm now{};
    const std::time_t clock = std::time(nullptr);
    localtime_r(&clock, &now);
    ExpandNameTokens(output, now);
    settings.outputPath = output;

    EvaluateSourceOptions(b.line, b.parameters);
    if (b.wildcard && b.parameters.recurse) {
        b.walked = true;
        b.walkedFolder = WalkFolderOf(b.sourceText);
        EnumerateFiles(b.walkedFolder, "*.xls", &settings.sourceFileList);
    }
    const bool fromList = !settings.sourceFileList.Empty();

    std::string extension;
    const bool namedOutput =
        (!b.wildcard && !fromList) || (b.wildcard && b.parameters.targetExtension.empty());
    if (namedOutput) {
        extension = FileExtension(output);
        TrimRight(extension);
        if (b.wildcard)
            settings.appendOutput = 1;
        if (extension.empty()) {
            ShowMessage("the output " + output +
                        " has no extension to choose the format by (.csv, .txt, ...); a folder "
                        "output takes a wildcard or /LIST: source and /TOext");
            return kExitNothingDone;
        }
    } else {
        extension = b.parameters.targetExtension;
        b.outputFolder = output.back() == '/' ? output : output + "/";
        if (extension.empty()) {
            ShowMessage("the output folder " + output + " needs /TOext (for example /TOcsv)");
            return kExitNothingDone;
        }
    }
    if (extension == "html")
        extension = "htm";
    const int format = OutputFormatByExtension("." + extension);
    if (format == 0) {
        ShowMessage("unknown output type '." + extension + "'");
        return kExitNothingDone;
    }
    b.extension = "." + LowerAscii(extension);
    settings.outputFormat = format;
    b.savedFormat = format;
    // Folder outputs go into a folder that must exist (a walk makes its own folders).
    if (!namedOutput && !b.walked) {
        if (const std::string problem = FolderProblem(b.outputFolder); !problem.empty()) {
            Tell("the output folder " + output + " " + problem + "; nothing is converted");
            return kExitNothingDone;
        }
    }
    if (!EvaluateFormatOptions(b.line, b.parameters, output))
        return StopForUnreadableFiles(b);

    if (fromList) {
        settings.sourceFileList.Rewind();
        for (auto* node = settings.sourceFileList.first; node; node = node->next)
            sources.push_back(node->item->data);
    } else if (b.wildcard) {
        const std::size_t slash = b.sourceText.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : b.sourceText.substr(0, slash + 1);
        const std::string pattern = b.sourceText.substr(folder.size());
        for (const std::string& name : MatchingFiles(folder, pattern))
            if (FindNoCase(name, ".xls") != kNotFound)
                sources.push_back(folder + name);
    } else {
        sources.push_back(b.sourceText);
    }
    if (b.wildcard && sources.empty()) {
        Tell(b.sourceText + ": files not found");
        return kExitNothingDone;
    }

    if (!EvaluateSourceHeaderOptions(b.line, b.parameters))
        return StopForUnreadableFiles(b);
    for (const std::string& source : sources)
        b.sources.Add(source);
    return 0;
}

std::vector<SheetFacts> SheetsOf(Book& book) {
    std::vector<SheetFacts> facts;
    // Names and states as the workbook lists them: no sheet's cells are read for them.
    for (int i = 0; i < book.SheetCount(); ++i)
        facts.push_back({book.SheetName(i), book.SheetHidden(i) != 0});
    return facts;
}

// The index of the first column of the current table named `name` (compared as the lists
// compare names), or -1.
std::int32_t ColumnNamed(const SourceTable& table, std::string_view name) {
    for (std::int32_t c = 0; c < table.columnCount; ++c)
        if (EqualsNoCase(ColumnName(c), name))
            return c;
    return -1;
}

// The names the conversion run matches the type list against: a run with /SRCHDR and no
// column list takes them from the header row as it starts; otherwise the table's names.
std::vector<std::string> TypeListColumnNames(const SourceTable& table) {
    std::vector<std::string> names;
    const OpenBook& book = *table.openBook;
    const bool fromHeaderRow =
        table.forceHeader && settings.columnNames.Empty() && book.firstDataRow > 0;
    std::string text;
    for (std::int32_t c = 0; c < table.columnCount; ++c) {
        if (fromHeaderRow) {
            CellText(book, book.firstDataRow - 1, c, text);
            TrimRight(text);
            TrimLeft(text);
            names.push_back(text);
        } else {
            names.push_back(ColumnName(c));
        }
    }
    return names;
}

// Tells about every name an option gives that no column of the sheet has.
void ReportUnknownNames(const SourceTable& table, const std::string& sheetName,
                        std::string_view option, const std::vector<std::string>& names,
                        const std::vector<std::string>* columns = nullptr) {
    for (const std::string& name : names) {
        bool found = false;
        if (columns) {
            for (const std::string& column : *columns)
                found = found || EqualsNoCase(column, name);
        } else {
            found = ColumnNamed(table, name) >= 0;
        }
        if (!found)
            Tell(table.path + ", sheet " + sheetName + ": no column is named '" + name + "' (" +
                 std::string(option) + "); the name is passed over");
    }
}

// The settings of one sheet's run: filters, sort column, template and column list. Each name
// the options give is looked for where it is used, before the template and the column list
// rename columns (the type list is matched after both).
void PrepareSheet(Batch& b, const SourceTable& table, const std::string& sheetName) {
    ReportUnknownNames(table, sheetName, "/FILTER2:", b.parameters.filterOptionNames);
    if (!settings.filterList.Empty())
        BuildConditionsFromPairs();
    if (settings.sortEnabled) {
        settings.sortColumn = ColumnNamed(table, b.parameters.sortColumnName);
        if (settings.sortColumn < 0) {
            settings.sortEnabled = 0;
            Tell(table.path + ", sheet " + sheetName + ": no column is named '" +
                 b.parameters.sortColumnName +
                 "' (/SORTBY:); the rows are not sorted, in this and every later sheet");
        }
    }
    if (b.parameters.templatePath && !LoadTemplate(*b.parameters.templatePath, nullptr)) {
        Tell("cannot read the template " + *b.parameters.templatePath + ": " +
             std::strerror(errno) + "; it is not used");
        b.parameters.templatePath.reset();
        b.failed = true;
    }
    ReportUnknownNames(table, sheetName, "/COLUMNS:", b.parameters.columnsOptionNames);
    settings.columnOrderCount = 0;
    if (!settings.columnNames.Empty())
        ApplyColumnList();
    const std::vector<std::string> typeColumns = TypeListColumnNames(table);
    ReportUnknownNames(table, sheetName, "/TYPES:", b.parameters.typesOptionNames, &typeColumns);
}

// Whether the run of the current sheet makes no file: outputs other than workbooks are not
// created for a sheet without rows.
bool RunWritesNothing(int outputFormat, const SourceTable& table) {
    const FormatRow* format = FormatRowOf(outputFormat);
    return format && !format->book && table.openBook->rowCount == 0;
}

// The path this run writes: never one that an earlier output of the batch wrote (append mode
// aside, where one file collects every run). `tell`: say so when the path changes.
std::string OutputPathOfRun(const Batch& b, const std::string& wanted, bool tell) {
    if (settings.appendOutput)
        return wanted;
    std::string path = b.written.FreePath(wanted);
    if (tell && path != wanted) {
        const std::string text =
            wanted + " was already written by this batch; this output goes to " + path;
        ShowMessage(text);
        WriteLog(text + "\r\n");
    }
    return path;
}

// Whether each source has an output of its own (in a folder or a mirrored tree).
bool OutputPerSource(const Batch& b) {
    return !settings.appendOutput && (b.wildcard || !settings.sourceFileList.Empty());
}

// The output a source's runs start from (before the sheet-name suffix).
std::string FileOutputOf(const Batch& b, const std::string& path) {
    if (!OutputPerSource(b))
        return settings.outputPath;
    if (b.walked)
        return MirroredOutput(path, b.walkedFolder, b.outputFolder, b.extension);
    return OutputInFolder(b.outputFolder, path, b.extension);
}

// Converts one source workbook. Returns 0, or kExitSourceFailed when the batch must end at once.
int ConvertSource(Batch& b, const std::string& path) {
    SourceTable* table = CreateSourceTable(b.parameters.sourceHeader ? 1 : 0);
    settings.sourceTables.Append(table);
    table->path = path;

    settings.outputPath = FileOutputOf(b, path);
    if (b.walked && OutputPerSource(b))
        CreateFolders(settings.outputPath);
    if (settings.logFile)
        WriteLog(NowStamp() + " source file: " + path + "\r\nout file:" + settings.outputPath +
                 "\r\n");
    const std::string fileOutput = settings.outputPath;

    const std::int32_t sheetNumber = b.parameters.sheetNumber;
    if (!OpenSourceWorkbook(sheetNumber)) {
        const std::string why = table->openBook && !table->openBook->errorText.empty()
                                    ? table->openBook->errorText
                                    : path + ": the workbook cannot be opened";
        ReleaseSourceBook(table);
        if (!b.wildcard && !settings.logFile) {
            ShowMessage(why);
            return kExitSourceFailed;
        }
        Tell(why);
        b.failed = true;
        return 0;
    }
    // /SRCHDR: row 0 is the header whatever it holds. A first sheet the header test took for
    // data gets the header's names now, as later sheets do when they are selected, so that the
    // column list, the sort, the filters and the types find the columns by those names.
    if (table->forceHeader && table->openBook->firstDataRow == 0) {
        table->openBook->firstDataRow = 1;
        NamesFromHeaderRow();
        if (!settings.allToChar)
            RemeasureSourceTypes();
    }
    if (table->forceHeader)
        table->openBook->firstDataRow = 1;

    Book& book = *table->openBook->book;
    const std::vector<SheetFacts> sheets = SheetsOf(book);
    const bool intoOneBook = sheets.size() > 1 && sheetNumber == 0 && !settings.sheetsToBooks;
    if (intoOneBook)
        settings.sheetsIntoOneBook = 1;
    const bool bookOutput =
        b.savedFormat == kFormatXlsx || (b.savedFormat == kFormatXls && !settings.xlsAsXml);
    const bool suffix = !settings.appendOutput && sheets.size() > 1 &&
                        !(sheetNumber != 0 && b.parameters.noSheetName) &&
                        !(intoOneBook && bookOutput);
    const std::int32_t openedIndex = sheetNumber > 0 ? sheetNumber - 1 : 0;

    bool allWritten = true;
    int runs = 0;
    // The runs of a workbook whose sheets go into one book write one file, at the last run.
    const bool sharedBook = intoOneBook && bookOutput;
    for (const PlannedSheet& planned : PlanSheets(sheets, sheetNumber, settings.includeSheets,
                                                  settings.excludeSheets, intoOneBook)) {
        const std::string& sheetName = sheets[static_cast<std::size_t>(planned.index)].name;
        if (planned.index != openedIndex && !SelectSourceSheet(planned.index)) {
            // A sheet read on first use that cannot be read says why.
            const std::string& why = book.ErrorMessage();
            Tell(!why.empty() ? why : path + ": sheet " + sheetName + " cannot be selected");
            allWritten = false;
            continue;
        }
        ReportCellWarnings(path, table->openBook->sheet);
        if (suffix)
            settings.outputPath = WithSheetSuffix(fileOutput, sheetName);
        PrepareSheet(b, *table, sheetName);
        const bool writesNothing = RunWritesNothing(b.savedFormat, *table);
        if (writesNothing)
            Tell(path + ", sheet " + sheetName + ": the sheet has no rows; no output is written");
        const bool writesFile = !writesNothing && (planned.finishBook || !sharedBook);
        settings.outputPath = OutputPathOfRun(b, settings.outputPath, writesFile);
        const std::string* source = b.sources.SourceAt(settings.outputPath);
        if (source || SameFile(settings.outputPath, path)) {
            ReportRunFailure(settings.outputPath,
                             !source || SameFile(*source, path)
                                 ? "the output is the source workbook itself; it is not overwritten"
                                 : OtherSourceText(*source, settings.outputPath));
            allWritten = false;
        } else {
            const bool converted =
                RunConversion(nullptr, planned.finishBook, sheetName, &b.documents) != 0;
            if (!converted)
                allWritten = false;
            else if (writesFile && !settings.appendOutput)
                b.written.Add(settings.outputPath);
            EndConsoleLine();
            ++runs;
        }
        settings.outputFormat = b.savedFormat;
        settings.outputPath = fileOutput;
    }
    ReleaseSourceBook(table);
    b.runs += runs;

    if (settings.removeSource) {
        if (!allWritten || runs == 0) {
            ShowMessage(
                path + ": the source is kept, since " +
                (runs == 0 ? "nothing of it was converted" : "not every output was written"));
        } else if (settings.appendOutput) {
            b.removeAfterDocuments.push_back(path);  // its rows are not in place yet
        } else if (std::remove(path.c_str()) != 0) {
            Tell(path + ": the source cannot be removed: " + std::strerror(errno));
            allWritten = false;
        }
    }
    settings.outputFormat = b.savedFormat;
    if (!allWritten)
        b.failed = true;
    return 0;
}

// ConvertSource, where running out of memory is this workbook's failure: its files were
// abandoned on the way out, and the batch goes on with the next one.
int ConvertSourceWithin(Batch& b, const std::string& source) {
    try {
        return ConvertSource(b, source);
    } catch (const std::bad_alloc&) {
        if (SourceTable* table = CurrentSourceTable())
            ReleaseSourceBook(table);
        settings.outputFormat = b.savedFormat;
        Tell(source + ": there is not enough memory to convert this workbook");
        b.failed = true;
        return 0;
    }
}

// Why this batch converts its sources one after the other (empty: it need not).
std::string OrderHazardOf(const Batch& b, const std::vector<std::string>& sources) {
    BatchShape shape;
    shape.appendOutput = settings.appendOutput != 0;
    shape.sortsRows = settings.sortEnabled != 0;
    shape.readsTemplate = b.parameters.templatePath.has_value();
    shape.endsAtUnopenable = !b.wildcard && !settings.logFile;
    shape.pagesHtml = settings.htmlPaging != 0;
    shape.extension = b.extension;
    shape.outputFolder = b.outputFolder;
    std::vector<PlannedSource> planned;
    planned.reserve(sources.size());
    for (const std::string& source : sources)
        planned.push_back({source, FileOutputOf(b, source)});
    return OrderHazard(shape, planned);
}

// The sources side by side, each worker process with its own copy of the settings; the log,
// the console and the messages come out as one after the other. What a run leaves in the
// settings for the runs after it gives each source the same result whichever sources its
// worker converted before: the engine format is put back after every run; a "tab" or
// "space" delimiter, the comma after SQL and the OEM flag follow from the options and the
// format alone, the same for every run of the batch, and settle the same way in each; the
// first selected position as sort column only counts when sorting, and sorting batches run in
// order. The outcomes are summed here in the order of the sources.
void ConvertInParallel(Batch& b, const std::vector<std::string>& sources, unsigned threads) {
    const std::vector<SourceOutcome> outcomes = ConvertSideBySide(
        sources.size(), threads,
        [&](std::size_t i) {
            b.failed = false;
            b.runs = 0;
            ConvertSourceWithin(b, sources[i]);
            return SourceOutcome{b.failed, b.runs};
        },
        [&](std::size_t i, const std::string& why) { Tell(sources[i] + ": " + why); });
    b.failed = false;
    b.runs = 0;
    for (const SourceOutcome& outcome : outcomes) {
        b.failed = b.failed || outcome.failed;
        b.runs += outcome.runs;
    }
}

int RunBatch(Batch& b) {
    std::vector<std::string> sources;
    if (const int stop = PrepareBatch(b, sources))
        return stop;
    // Decided (and an unusable TABRIX_THREADS told) before the first workbook, in every batch.
    const unsigned threads = WorkerThreadCount();
    if (threads > 1 && OrderHazardOf(b, sources).empty()) {
        ConvertInParallel(b, sources, threads);
    } else {
        for (const std::string& source : sources)
            if (const int stop = ConvertSourceWithin(b, source))
                return stop;
    }
    std::vector<std::string> failures;
    if (!b.documents.FinishAll(&failures)) {
        for (const std::string& failure : failures)
            Tell(failure);
        b.failed = true;
        for (const std::string& source : b.removeAfterDocuments)
            ShowMessage(source + ": the source is kept, since its output could not be written");
    } else {
        for (const std::string& source : b.removeAfterDocuments) {
            if (std::remove(source.c_str()) != 0) {
                Tell(source + ": the source cannot be removed: " + std::strerror(errno));
                b.failed = true;
            }
        }
    }
    if (b.failed)
        return kExitPartlyFailed;
    if (b.runs == 0) {
        ShowMessage("nothing was converted: every sheet was hidden or left out by the sheet lists");
        return kExitNothingDone;
    }
    return kExitConverted;
}

}  // namespace

int CommandLineBatch(const std::vector<std::string>& arguments) {
    Batch batch;
    batch.line = GatherArguments(arguments);
    const int status = EvaluateLineOptions(batch.line, batch.parameters)
                           ? RunBatch(batch)
                           : StopForUnreadableFiles(batch);
    CloseBatchLog();
    return status;
}

}  // namespace tabrix
