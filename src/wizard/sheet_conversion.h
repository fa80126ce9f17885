// The conversions the wizard's Finish starts: every visible sheet of the opened workbook (or
// only the current one) through RunConversion, or every workbook of a folder through the
// folder batch. No Qt here: the wizard runs these on a worker thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tabrix {

class OutputDocuments;
class ProgressBar;

// What the sheet page decided for the sheets of the workbook.
struct SheetChoices {
    bool onlyThisSheet =
        false;  // "Convert only this sheet": the current sheet alone, at the output
    bool sheetToBook =
        false;                // "Sheet to Workbook": each sheet of an XLS/XLSX in a book of its own
    bool headerInRow = true;  // "Header in row": the sheets have a header row
    int headerRow = 1;        // its 1-based row number
};

// The page whose Finish converts: the two name the outputs of further sheets differently.
enum class FinishingPage {
    kSheetPage,    // book.xml, book-Sheet2.xml, ... (books of XLS/XLSX: one book for all sheets)
    kOptionsPage,  // book.csv, book_1.csv, book_2.csv, ... (by the sheet's position)
};

// Makes the progress bar of one run (null: none).
using ProgressBarMaker = std::function<std::unique_ptr<ProgressBar>()>;

// Converts as the page's Finish does: in folder mode (settings.folderMode) every table of
// settings.sourceTables through the folder batch; otherwise the current table's workbook.
// Without onlyThisSheet every sheet that is not hidden is made current in turn, given the
// header choice, and converted; the first sheet goes to settings.outputPath and each further
// one to that path with the page's suffix before the extension of the file name. An output
// that would be the source itself, or a file this conversion has already written, is never
// overwritten (the second gets "_2" before its extension). settings.outputFormat and
// settings.outputPath are as before afterwards. Failures are reported through ShowMessage.
// Returns 1 when every run succeeded.
int ConvertWorkbook(FinishingPage page, const SheetChoices& choices,
                    const ProgressBarMaker& makeBar, OutputDocuments& documents);

// Gives the current table the header choice: with a header, row `headerRow` (kept inside the
// sheet) holds the column names and the data follow it; without, every row is data and the
// columns get generated names. The column types are probed again.
void ApplyHeaderChoice(bool headerInRow, int headerRow);

// ApplyHeaderChoice when the current table's header differs from the choice.
void MatchHeaderChoice(bool headerInRow, int headerRow);

// The index of the current table's selected sheet in its book, or -1.
int CurrentSheetIndex();

// `path` with `suffix` inserted before the extension of its file name (at its end when the
// file name has no '.'), so that a dot in a folder's name is never taken for the extension.
std::string WithSuffixBeforeExtension(std::string_view path, std::string_view suffix);

}  // namespace tabrix
