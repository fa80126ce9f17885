/*
 * Gives a wizard test a private process state, a visible wizard and a grip on the dialogs and
 * conversion runs it starts. WizardState resets the settings and points environment variables into
 * a temporary folder, so it is constructed before the ShownWizard and outlives it. RecordingFormat
 * swaps one row of the format table for a row that creates RecordingWriter objects; these add to a
 * list shared under a mutex, and two atomics let a test stop a run in its head. OnNextDialog works
 * through timers that fire in the dialog's own event loop, so it is called before the blocking
 * click.
 */
#include "wizard_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "contract/format_writer.h"
#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"
#include "registry/registry_settings.h"
#include "source/cell_text.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "support/fresh_settings.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

namespace {

// Together with the process id it makes the folder names unique: the second state of process 4711
// gets "tabrix-wizard-4711-2".
int folderCount = 0;

// Guards `recorded`, which a run fills while the test may be reading it.
std::mutex recordLock;
std::vector<RecordedRun> recorded;
std::atomic<bool> holding{false};
std::atomic<bool> waiting{false};

// One object serves one run: Head adds the record, Cell and RowEnd build the lines, and Tail
// completes the record through index_.
class RecordingWriter : public FormatWriter {
  public:
    int Head(RunState& run, std::string*) override {
        if (holding) {
            waiting = true;
            while (holding)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            waiting = false;
        }
        // Filled after the hold, so the record shows the tags as they are when the run goes on,
        // not when it arrived.
        RecordedRun record;
        record.outputPath = run.outputPath;
        record.sheetName = run.sheetName;
        record.finishBook = run.finishBook;
        record.rootTag = settings.xmlRootTag;
        record.recordTag = settings.xmlRecordTag;
        {
            std::lock_guard<std::mutex> lock(recordLock);
            recorded.push_back(record);
            // An index and not a pointer, because a later push_back may move the records.
            index_ = recorded.size() - 1;
        }
        run.output->Write("head " + settings.xmlRootTag + " " + settings.xmlRecordTag + "\n");
        return 1;
    }
    void Cell(RunState& run, std::int32_t row, std::int32_t position, std::int32_t column, char,
              std::int32_t) override {
        CellText(*run.openBook, row, column, cell_);
        // The bar goes before each cell but the one at the first selected position, so positions 2
        // and 5 with "a" and "b" give "a|b".
        if (position != run.selected.front())
            run.line += "|";
        run.line += cell_;
    }
    void RowEnd(RunState& run) override {
        run.output->Write(run.line + "\n");
        // Cell only appends, so without this the next row would repeat the current one.
        run.line.clear();
    }
    int Tail(RunState& run, std::string*) override {
        run.output->Write("tail\n");
        std::lock_guard<std::mutex> lock(recordLock);
        // A run that never reaches its tail keeps the row count 0.
        recorded[index_].rows = run.records;
        return 1;
    }

  private:
    std::string cell_;
    std::size_t index_ = 0;
};

std::unique_ptr<FormatWriter> CreateRecordingWriter(int) {
    return std::make_unique<RecordingWriter>();
}

}  // namespace

namespace {

// The handler that was in place before QuietHandler. It is taken once per process: a second
// installation would return QuietHandler itself, which would then call itself without end.
QtMessageHandler qtHandler = nullptr;

// The offscreen platform tells of every window that it cannot pass on size hints, and of
// every dialog over a page that it cannot give it a parent window.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("propagateSizeHints")) ||
        text.contains(QLatin1String("does not support setParent")))
        return;
    qtHandler(type, context, text);
}

}  // namespace

WizardState::WizardState() {
    // Under QTest's own handler, which qExec installs.
    static const bool quiet = (qtHandler = qInstallMessageHandler(QuietHandler), true);
    (void)quiet;
    FreshSettings(DestroySourceTable);
    CloseRegistryKey();
    settings.openAfter = 0;
    // A fixed pattern, so that date texts do not depend on the locale that RunTests takes from the
    // environment.
    SetUserDateFormat(DateFormatFromPattern("%m/%d/%y"));
    folder_ = fs::temp_directory_path() /
              ("tabrix-wizard-" + std::to_string(getpid()) + "-" + std::to_string(++folderCount));
    // Process ids are reused, so a folder left by an earlier process may carry the same name.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "bin");
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
    // Appends its first argument as one line, so that several starts add up in the file that
    // Opened() reads.
    WriteWhole(folder_ / "bin" / "xdg-open",
               "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + (folder_ / "opened").string() + "\"\n");
    chmod((folder_ / "bin" / "xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", ((folder_ / "bin").string() + ":" + oldPath_).c_str(), 1);
}

// The teardown and the closing of the key come before remove_all, while the folder is still there.
WizardState::~WizardState() {
    StaticTearDown();
    CloseRegistryKey();
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
}

fs::path WizardState::Registry() const {
    return folder_ / "config" / "tabrix" / "registry.reg";
}

// Without `as` only the file name is kept: "wizard/three.xlsx" lands as "three.xlsx" directly in
// the folder.
std::string WizardState::Copy(const std::string& fixture, const std::string& as) const {
    const fs::path from = fs::path(TABRIX_FIXTURES) / fixture;
    const fs::path to = folder_ / (as.empty() ? from.filename().string() : as);
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to.string();
}

std::string WizardState::Opened() const {
    // xdg-open is started and not waited for, once per output: wait until the file has been
    // the same for a while, so that every start has written its line.
    for (int i = 0; i < 100 && !fs::exists(folder_ / "opened"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string seen = ReadWhole(folder_ / "opened");
    // Needs five equal readings in a row, 20 ms apart; a change starts the count again. It gives
    // up after 200 rounds, about 4 seconds, on top of up to 2 seconds spent waiting for the file
    // to appear.
    for (int unchanged = 0, i = 0; unchanged < 5 && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string now = ReadWhole(folder_ / "opened");
        unchanged = now == seen ? unchanged + 1 : 0;
        seen = std::move(now);
    }
    return seen;
}

RecordingFormat::RecordingFormat(int engine) {
    {
        std::lock_guard<std::mutex> lock(recordLock);
        recorded.clear();
    }
    // A copy, so the fields not set below stay those of the real format. The engine must have a
    // row, since the result is dereferenced unchecked.
    FormatRow row = *FormatRowOfEngine(engine);
    row.create = CreateRecordingWriter;
    row.opensOwnFiles = false;
    row.laysRowsAlone = false;
    row.byteOrderMark = false;
    row.measure = Measuring::kNever;
    previous_ = ReplaceFormatRow(row);
}

RecordingFormat::~RecordingFormat() {
    // Comes first, so that a run still held in its head is not left looping there.
    Release();
    ReplaceFormatRow(previous_);
}

std::vector<RecordedRun> RecordingFormat::Runs() const {
    std::lock_guard<std::mutex> lock(recordLock);
    return recorded;
}

// Takes effect when a run enters its head; one that is already past it goes on undisturbed.
void RecordingFormat::Hold() {
    holding = true;
}

void RecordingFormat::Release() {
    holding = false;
}

bool RecordingFormat::Waiting() const {
    return waiting;
}

ShownWizard::ShownWizard() {
    wizard.show();
    // Window shortcuts (F1) need the active window.
    QApplication::setActiveWindow(&wizard);
    // Failure gives only a warning, and the test goes on.
    if (!QTest::qWaitForWindowActive(&wizard))
        qWarning("the wizard did not become the active window");
}

void ShownWizard::SetSource(const QString& text) {
    Find<QComboBox>(kFilePageId, "c101")->setEditText(text);
}

void ShownWizard::SetOutput(const QString& text) {
    Find<QComboBox>(kFilePageId, "c103")->setEditText(text);
}

void ShownWizard::Next() {
    // Calls the wizard directly, while Finish clicks the real button and so does nothing if that
    // is disabled.
    wizard.next();
}

void ShownWizard::Back() {
    wizard.back();
}

void ShownWizard::Finish() {
    wizard.button(QWizard::FinishButton)->click();
}

bool ShownWizard::ButtonShown(QWizard::WizardButton which) const {
    QAbstractButton* b = wizard.button(which);
    return b && b->isVisible();
}

namespace {

// Waits for a modal dialog other than `before` (the dialog that opens the next one, or none).
void WaitForDialog(QPointer<QWidget> before, std::function<void(QDialog&)> act, int triesLeft) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The dialog that was open beforehand does not count, which makes nested calls possible.
    if (!dialog || dialog == before) {
        if (triesLeft == 0) {
            qWarning("OnNextDialog: no dialog opened");
            return;
        }
        // Each try hands `act` on to a new timer, so the event loop keeps running between tries.
        QTimer::singleShot(5, [before, act = std::move(act), triesLeft]() mutable {
            WaitForDialog(before, std::move(act), triesLeft - 1);
        });
        return;
    }
    act(*dialog);
    // Ends the dialog's exec(), so that the click that opened it can return.
    if (dialog->isVisible())
        dialog->reject();
}

}  // namespace

void OnNextDialog(std::function<void(QDialog&)> act) {
    // Long steps run their own event loops before a dialog opens: wait for the dialog itself.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    // Fires only once an event loop runs, normally that of the dialog. 2000 tries at 5 ms allow
    // about 10 seconds.
    QTimer::singleShot(0, [before, act = std::move(act)]() mutable {
        WaitForDialog(before, std::move(act), 2000);
    });
}

QStringList StrayWindows(const QWidget* wizard) {
    QStringList stray;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // Open menus are not counted. An entry is the class name and the title, such as
        // "QMessageBox Tabrix".
        if (widget != wizard && widget->isVisible() && !widget->inherits("QMenu"))
            stray.append(widget->metaObject()->className() + QStringLiteral(" ") +
                         widget->windowTitle());
    }
    return stray;
}

int RunTests(QObject* test, int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    return QTest::qExec(test, argc, argv);
}

}  // namespace tabrix::testing
