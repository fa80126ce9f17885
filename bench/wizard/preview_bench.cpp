// The preview of a big sheet (not a test; run.sh runs it): the time from the file page's Next
// until the sheet page has painted its grid, the time to scroll to the last row and paint it,
// and the resident memory at each step; with --book-only, the time and memory of loading the
// same workbook without the wizard, for comparison.
//   preview_bench [--book-only] WORKBOOK
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "source/source_table.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// VmRSS or VmHWM of this process, in MiB.
double MemoryMiB(const char* field) {
    // Finds the line that starts with the field name, colon included, and skips the name and the
    // tab after it. stod passes over the padding and stops at the unit, so "VmRSS: 204800 kB"
    // gives 200.0. The result is 0 when no line has the name.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field) + 1)) / 1024.0;
    }
    return 0;
}

void Report(const char* step, double seconds) {
    std::printf("%-22s %8.3f s   rss %8.1f MiB   peak %8.1f MiB\n", step, seconds,
                MemoryMiB("VmRSS:"), MemoryMiB("VmHWM:"));
}

// Answers every dialog at once, so that the benchmark never waits for a user: messages go to
// standard error, questions get a no, and each choice comes back empty, as if nothing had been
// chosen.
class SilentDialogs : public tabrix::WizardDialogs {
  public:
    void Inform(QWidget*, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool Ask(QWidget*, const QString&) override { return false; }
    std::optional<QString> OpenWorkbook(QWidget*, const QString&) override { return {}; }
    std::optional<QString> OpenFile(QWidget*, const QString&, const QString&) override {
        return {};
    }
    std::optional<tabrix::SavedOutput> SaveOutput(QWidget*, const QString&, const QString&,
                                                  const QStringList&, int) override {
        return {};
    }
    std::optional<QString> SaveScript(QWidget*, const QString&) override { return {}; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return {}; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return {}; }
    void OpenHelp(QWidget*, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    // The option counts only together with a workbook, so the workbook is the last argument in
    // both forms.
    const bool bookOnly = argc == 3 && std::strcmp(argv[1], "--book-only") == 0;
    if (argc != 2 && !bookOnly) {
        std::fprintf(stderr, "usage: preview_bench [--book-only] WORKBOOK\n");
        return 2;
    }
    const std::string workbook = argv[argc - 1];
    // Has to be set before the QApplication is made, which picks its platform then. A platform the
    // caller chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tabrix::StaticSetUp(tabrix::DestroySourceTable);
    tabrix::settings.openAfter = 0;
    Report("start", 0);

    if (bookOnly) {
        // The clock covers creating the table as well as loading the book.
        const Clock::time_point start = Clock::now();
        tabrix::settings.sourceTables.Append(tabrix::CreateSourceTable(0))->path = workbook;
        if (!tabrix::OpenSourceWorkbook(0)) {
            std::fprintf(stderr, "cannot open %s\n", workbook.c_str());
            return 1;
        }
        Report("book loaded", Seconds(start));
        tabrix::StaticTearDown();
        return 0;
    }

    SilentDialogs dialogs;
    tabrix::TabrixWizard wizard(dialogs);
    // A fixed size, so that each run paints the same area of the grid.
    wizard.resize(900, 600);
    wizard.show();
    QApplication::processEvents();
    // The fields are found by object name, so these names must match the ones the file page gives
    // them. The text is set as if typed.
    wizard.page(tabrix::kFilePageId)
        ->findChild<QComboBox*>("c101")
        ->setEditText(QString::fromStdString(workbook));
    wizard.page(tabrix::kFilePageId)
        ->findChild<QComboBox*>("c103")
        ->setEditText(QStringLiteral("/tmp/preview-bench.csv"));
    Report("wizard shown", 0);

    Clock::time_point start = Clock::now();
    wizard.next();
    auto* grid = wizard.page(tabrix::kSheetPageId)->findChild<QTableView*>("c102");
    // Pending layout and resize events go first. repaint then paints at once, where update would
    // only queue it, so the painting falls inside the measured time.
    QApplication::processEvents();
    grid->viewport()->repaint();
    // The wizard stays on the file page when that page refuses Next, and the times would then mean
    // nothing.
    if (wizard.currentId() != tabrix::kSheetPageId) {
        std::fprintf(stderr, "the sheet page did not open\n");
        return 1;
    }
    std::printf("rows in the grid: %d\n", grid->model()->rowCount());
    Report("sheet page painted", Seconds(start));

    start = Clock::now();
    grid->scrollToBottom();
    QApplication::processEvents();
    grid->viewport()->repaint();
    Report("scrolled to the end", Seconds(start));

    // Page by page through the middle, as a user drags the scroll bar.
    start = Clock::now();
    QScrollBar* bar = grid->verticalScrollBar();
    for (int i = 0; i <= 100; ++i) {
        // The division comes first, which keeps the product within int: a maximum of 1,234 gives
        // steps of 12 and a last jump to 1,200. Counting 0 and 100 makes 101 jumps.
        bar->setValue(bar->maximum() / 100 * i);
        QApplication::processEvents();
        grid->viewport()->repaint();
    }
    Report("101 jumps painted", Seconds(start));
    // Empties the table list while the wizard and the application, both locals of main, still
    // exist.
    tabrix::settings.sourceTables.Clear();
    return 0;
}
