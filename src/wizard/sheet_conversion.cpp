#include "wizard/sheet_conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "cli/folder_batch.h"
#include "cli/output_naming.h"
#include "cli/written_outputs.h"
#include "contract/output_documents.h"
#include "contract/run_log.h"
#include "engine/conversion_run.h"
#include "engine/progress.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "platform/messages.h"
#include "source/column_structure.h"
#include "source/source_table.h"

namespace tabrix {

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the runs of several sheets add to one shared book at the output path: a real XLS
// or XLSX book. A spreadsheet-XML file (XLS written "XML-based") holds one worksheet, so its
// sheets get files of their own.
bool WritesSharedBook(int outputFormat) {
    return outputFormat == kFormatXlsx || (outputFormat == kFormatXls && !settings.xlsAsXml);
}

std::string SheetNameOf(Book& book, int index) {
    Sheet* sheet = book.GetSheet(index);
    return sheet ? sheet->Name() : std::string();
}

int RunOne(const ProgressBarMaker& makeBar, int finishBook, const std::string& sheetName,
           OutputDocuments& documents) {
    std::unique_ptr<ProgressBar> bar = makeBar ? makeBar() : nullptr;
    return RunConversion(bar.get(), finishBook, sheetName, &documents);
}

}  // namespace

std::string WithSuffixBeforeExtension(std::string_view path, std::string_view suffix) {
    const std::size_t nameStart = path.size() - FileNamePart(path).size();
    const std::size_t dot = path.rfind('.');
    const std::size_t at = (dot == std::string_view::npos || dot < nameStart) ? path.size() : dot;
    std::string result(path.substr(0, at));
    result.append(suffix);
    result.append(path.substr(at));
    return result;
}

int CurrentSheetIndex() {
    const SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->book || !table->openBook->sheet)
        return -1;
    Book& book = *table->openBook->book;
    for (int i = 0; i < book.SheetCount(); ++i) {
        if (book.GetSheet(i) == table->openBook->sheet)
            return i;
    }
    return -1;
}

void ApplyHeaderChoice(bool headerInRow, int headerRow) {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    OpenBook& book = *table->openBook;
    // The names decide which columns are left out (a column without a name is): the flags of
    // an earlier header go with it.
    settings.excludedColumns.assign(settings.excludedColumns.size(), 0);
    if (headerInRow) {
        book.firstDataRow = std::clamp(headerRow, 1, std::max(1, book.rowCount));
        NamesFromHeaderRow();
    } else {
        book.firstDataRow = 0;
        DefaultNames();
    }
    RemeasureSourceTypes();
    table->structureInferred = 0;
}

void MatchHeaderChoice(bool headerInRow, int headerRow) {
    const SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    const OpenBook& book = *table->openBook;
    const int wanted = headerInRow ? std::clamp(headerRow, 1, std::max(1, book.rowCount)) : 0;
    if (book.firstDataRow != wanted)
        ApplyHeaderChoice(headerInRow, headerRow);
}

int ConvertWorkbook(FinishingPage page, const SheetChoices& choices,
                    const ProgressBarMaker& makeBar, OutputDocuments& documents) {
    if (settings.folderMode) {
        std::unique_ptr<ProgressBar> bar = makeBar ? makeBar() : nullptr;
        return FolderBatch(bar.get());
    }
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->book) {
        ReportRunFailure(settings.outputPath, "no source workbook is open");
        return 0;
    }
    Book& book = *table->openBook->book;
    const std::string firstOutput = settings.outputPath;
    const int savedFormat = settings.outputFormat;
    const int sheetCount = book.SheetCount();
    const bool separateBooks =
        page == FinishingPage::kSheetPage ? choices.sheetToBook : settings.sheetsToBooks != 0;
    const bool intoOneBook = sheetCount > 1 && !choices.onlyThisSheet && !separateBooks;
    if (intoOneBook)
        settings.sheetsIntoOneBook = 1;
    const bool sharedBook =
        intoOneBook && page == FinishingPage::kSheetPage && WritesSharedBook(savedFormat);

    std::vector<int> sheets;
    if (choices.onlyThisSheet) {
        sheets.push_back(CurrentSheetIndex());
    } else {
        // Hidden sheets have no tab and are not converted, the first one included.
        for (int i = 0; i < sheetCount; ++i) {
            Sheet* sheet = book.GetSheet(i);
            if (sheet && !sheet->Hidden())
                sheets.push_back(i);
        }
    }

    int allConverted = 1;
    WrittenOutputs written;
    for (const int i : sheets) {
        if (!choices.onlyThisSheet && i != CurrentSheetIndex()) {
            if (!SelectSourceSheet(i)) {
                ReportRunFailure(firstOutput,
                                 "sheet " + SheetNameOf(book, i) + " cannot be selected");
                allConverted = 0;
                continue;
            }
        }
        MatchHeaderChoice(choices.headerInRow, choices.headerRow);

        std::string sheetName;
        std::string output = firstOutput;
        if (page == FinishingPage::kSheetPage) {
            sheetName = SheetNameOf(book, i);
            if (i > 0 && sheetCount > 1 && !choices.onlyThisSheet && !sharedBook)
                output =
                    WithSuffixBeforeExtension(firstOutput, "-" + SheetNameForFileName(sheetName));
        } else {
            sheetName = "sheet" + std::to_string(i + 1);
            if (i > 0 && sheetCount > 1 && !choices.onlyThisSheet)
                output = WithSuffixBeforeExtension(firstOutput, "_" + std::to_string(i));
        }
        if (!sharedBook)
            output = written.FreePath(output);
        const int finishBook = intoOneBook ? (i == sheets.back() ? 1 : 0) : 1;

        if (SameFile(output, table->path)) {
            ReportRunFailure(output,
                             "the output is the source workbook itself; it is not overwritten");
            allConverted = 0;
            continue;
        }
        settings.outputPath = output;
        if (!RunOne(makeBar, finishBook, sheetName, documents))
            allConverted = 0;
        else if (!sharedBook)
            written.Add(output);
        settings.outputFormat = savedFormat;
    }
    settings.outputPath = firstOutput;

    std::vector<std::string> failures;
    if (!documents.FinishAll(&failures)) {
        for (const std::string& failure : failures)
            ShowMessage(failure);
        allConverted = 0;
    }
    return allConverted;
}

}  // namespace tabrix
