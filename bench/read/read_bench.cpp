// Loads a workbook through the workbook interface and reads every cell of every sheet, the way
// the program's passes do. Prints the load time, the walk time and the peak resident memory.
//   read_bench [--one-parser] <file.xlsx|file.xls> [walks]
// --one-parser reads every worksheet with a single parser (no rows read in parallel).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/row_runs.h"

namespace {

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls, so the difference
// between two readings is the growth of the peak, not the memory in use.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Lowers ASCII letters in its own copy of the path, so "REPORT.XLSX" matches too. A path without
// either extension is opened as the older .xls kind.
bool IsXlsxPath(std::string path) {
    for (char& c : path)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return path.find(".xlsx") != std::string::npos || path.find(".xlsm") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--one-parser") {
        // Sets a run size of 1 TiB, far beyond the size of a worksheet, so that no sheet is split
        // into runs. It has to be set before Load.
        tabrix::SetRowRunBytes(std::size_t{1} << 40);
        // Drops the option, so the file is argv[1] and the walk count argv[2] in both forms of the
        // call.
        ++argv;
        --argc;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_bench [--one-parser] FILE [walks]\n");
        return 2;
    }
    std::string path = argv[1];
    int walks = argc > 2 ? std::atoi(argv[2]) : 1;
    // Read before the book exists, so the cost per cell leaves out what the process itself takes.
    long baseKb = PeakKb();

    auto start = std::chrono::steady_clock::now();
    bool xlsx = IsXlsxPath(path);
    auto book = tabrix::Book::Create(xlsx ? tabrix::BookKind::kXlsx : tabrix::BookKind::kXls);
    if (!book->Load(path)) {
        std::fprintf(stderr, "%s\n", book->ErrorMessage().c_str());
        return 1;
    }
    double load = Seconds(start);
    long loadedKb = PeakKb();

    long long cells = 0, slots = 0, strings = 0, dates = 0;
    double sum = 0;
    std::size_t textBytes = 0;
    start = std::chrono::steady_clock::now();
    for (int w = 0; w < walks; ++w) {
        // The counts restart and so describe one walk, while sum and textBytes go on adding up:
        // checksums compare only between runs with the same number of walks.
        cells = slots = strings = dates = 0;
        for (int s = 0; s < book->SheetCount(); ++s) {
            tabrix::Sheet* sheet = book->GetSheet(s);
            int rows = sheet->LastRow(), cols = sheet->LastCol();
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    ++slots;
                    // Cells of other types, blanks among them, count as positions only.
                    switch (sheet->CellType(r, c)) {
                        case tabrix::kCellNumber: {
                            const tabrix::Format* format = nullptr;
                            // The format is asked for but not used, so that looking it up is part
                            // of the measured time.
                            sum += sheet->ReadNum(r, c, &format);
                            if (sheet->IsDate(r, c))
                                ++dates;
                            ++cells;
                            break;
                        }
                        case tabrix::kCellString: {
                            std::size_t length = 0;
                            sheet->ReadStr(r, c, &length);
                            textBytes += length;
                            ++strings;
                            ++cells;
                            break;
                        }
                        case tabrix::kCellBoolean:
                            sum += sheet->ReadBool(r, c);
                            ++cells;
                            break;
                        default:
                            break;
                    }
                }
            }
        }
    }
    double walk = Seconds(start) / walks;
    long peakKb = PeakKb();

    std::printf("file        %s\n", path.c_str());
    std::printf("sheets      %d\n", book->SheetCount());
    std::printf("cells       %lld with a value (%lld strings, %lld dates) of %lld positions\n",
                cells, strings, dates, slots);
    std::printf("load        %.3f s\n", load);
    std::printf("walk        %.3f s (every position: type, value, format, date test)\n", walk);
    std::printf("peak RSS    %.1f MiB (%.1f MiB before loading, %.1f MiB after loading)\n",
                peakKb / 1024.0, baseKb / 1024.0, loadedKb / 1024.0);
    // A growth of 50,000 KiB over 1,000,000 cells prints 51.2 bytes. A book without values prints
    // 0 instead of dividing by zero.
    std::printf("per cell    %.1f bytes of peak RSS above the start\n",
                cells ? (peakKb - baseKb) * 1024.0 / static_cast<double>(cells) : 0.0);
    // Printing the sums keeps the compiler from dropping the reads as unused, and lets runs with
    // and without --one-parser be compared.
    std::printf("checksum    %.6g %zu\n", sum, textBytes);
    return 0;
}
