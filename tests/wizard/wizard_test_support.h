// What the wizard tests share: scripted dialogs in place of the modal ones, a fresh process
// state per test (settings, registry file, a stand-in for xdg-open), a recording writer that
// can take the place of any format's, and the main of a QTest binary on the offscreen platform.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix::testing {

// Answers every dialog from queues the test fills; records what was shown. An empty queue
// answers as a cancelled dialog (No for a question).
class ScriptedDialogs : public WizardDialogs {
  public:
    void Inform(QWidget*, const QString& text) override { messages.append(text); }
    bool Ask(QWidget*, const QString& text) override {
        questions.append(text);
        return Take(answers).value_or(false);
    }
    std::optional<QString> OpenWorkbook(QWidget*, const QString& startFolder) override {
        openStarts.append(startFolder);
        return Take(openedFiles);
    }
    std::optional<QString> OpenFile(QWidget*, const QString& startFolder,
                                    const QString& filter) override {
        openStarts.append(startFolder);
        openFilters.append(filter);
        return Take(openedFiles);
    }
    std::optional<SavedOutput> SaveOutput(QWidget*, const QString& startPath, const QString&,
                                          const QStringList& filters, int position) override {
        saveStarts.append(startPath);
        saveFilters = filters;
        savePositions.push_back(position);
        return Take(savedOutputs);
    }
    std::optional<QString> SaveScript(QWidget*, const QString& startPath) override {
        scriptStarts.append(startPath);
        return Take(scripts);
    }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return Take(folders); }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& start) override {
        colorStarts.append(start);
        return Take(colors);
    }
    void OpenHelp(QWidget*, const QString& section) override { helpSections.append(section); }

    std::deque<bool> answers;
    std::deque<QString> openedFiles;
    std::deque<SavedOutput> savedOutputs;
    std::deque<QString> folders;
    std::deque<QString> scripts;  // the names the script's Save dialog gives
    std::deque<QColor> colors;

    QStringList messages;
    QStringList questions;
    QStringList openStarts;
    QStringList openFilters;  // of OpenFile, one per call
    QStringList saveStarts;
    QStringList scriptStarts;
    QStringList saveFilters;
    std::vector<int> savePositions;
    QList<QColor> colorStarts;
    QStringList helpSections;

  private:
    template <typename T>
    static std::optional<T> Take(std::deque<T>& queue) {
        if (queue.empty())
            return std::nullopt;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// One test's process state: fresh settings and a folder of its own holding the registry file
// ($XDG_CONFIG_HOME) and a stand-in xdg-open that records what it was asked to open.
class WizardState {
  public:
    WizardState();
    ~WizardState();
    WizardState(const WizardState&) = delete;
    WizardState& operator=(const WizardState&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Registry() const;
    // The fixture copied into the test's folder (under `as` when given).
    std::string Copy(const std::string& fixture, const std::string& as = std::string()) const;
    // What the stand-in xdg-open was asked to open, one line each.
    std::string Opened() const;

  private:
    std::filesystem::path folder_;
    std::string oldPath_;
};

// What the recording writer saw of one run.
struct RecordedRun {
    std::string outputPath;
    std::string sheetName;
    int finishBook = 0;
    std::string rootTag;
    std::string recordTag;
    std::int32_t rows = 0;
};

// Puts a writer in the row of `engine` that writes "head", one line per row with the cells
// joined by '|', and "tail"; each run is recorded. Restores the row when it goes.
class RecordingFormat {
  public:
    explicit RecordingFormat(int engine);
    ~RecordingFormat();
    RecordingFormat(const RecordingFormat&) = delete;
    RecordingFormat& operator=(const RecordingFormat&) = delete;

    std::vector<RecordedRun> Runs() const;
    // While held, each run waits in its head until Release (tests act during a run).
    void Hold();
    void Release();
    // True once a held run is waiting.
    bool Waiting() const;

  private:
    FormatRow previous_;
};

// The wizard with scripted dialogs, shown on the offscreen platform.
struct ShownWizard {
    ScriptedDialogs dialogs;
    TabrixWizard wizard{dialogs};

    ShownWizard();
    template <typename T>
    T* Find(int pageId, const char* name) const {
        return wizard.page(pageId)->findChild<T*>(QLatin1String(name));
    }
    // Types into the file page's two boxes.
    void SetSource(const QString& text);
    void SetOutput(const QString& text);
    void Next();
    void Back();
    void Finish();
    bool ButtonShown(QWizard::WizardButton which) const;
};

// Acts on the next modal dialog to open (exec() of a button's dialog) once it runs its own
// event loop, then rejects it if `act` left it open, so that a failed check never leaves a
// test waiting. Call it before the step that opens the dialog.
void OnNextDialog(std::function<void(QDialog&)> act);

// Top-level widgets left visible besides the wizard (a dialog that nobody closed).
QStringList StrayWindows(const QWidget* wizard);

int RunTests(QObject* test, int argc, char** argv);

}  // namespace tabrix::testing

#define TABRIX_WIZARD_TEST_MAIN(TestClass)                     \
    int main(int argc, char** argv) {                          \
        TestClass test;                                        \
        return ::tabrix::testing::RunTests(&test, argc, argv); \
    }
