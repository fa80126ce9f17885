// The wizard: a QWizard of four pages (file, sheet, text options, HTML options) over the
// process-wide settings. It owns the pages, answers Help and F1 with the help page, routes
// the program's messages into message boxes, and runs the long steps (opening a workbook,
// converting) on a worker thread while the window stays alive and refuses a second start.
#pragma once

#include <QWizard>
#include <functional>
#include <memory>

#include "contract/output_documents.h"
#include "wizard/command_line.h"
#include "wizard/sheet_conversion.h"

namespace tabrix {

class ProgressWidget;
class WizardDialogs;

enum PageId : int {
    kFilePageId = 1,
    kSheetPageId = 2,
    kTextOptionsPageId = 3,
    kHtmlOptionsPageId = 4,
};

class TabrixWizard : public QWizard {
    Q_OBJECT

  public:
    // `dialogs` must outlive the wizard. While the wizard lives, ShowMessage shows a message
    // box over it (from any thread).
    explicit TabrixWizard(WizardDialogs& dialogs, QWidget* parent = nullptr);
    ~TabrixWizard() override;

    WizardDialogs& Dialogs() const { return dialogs_; }

    // Runs `work` on a worker thread and returns its result once it is done. Meanwhile the
    // window repaints and moves, every button and the current page are disabled, and the
    // wizard cannot be closed or finished.
    // REQUIRES: not Busy(); called on the GUI thread.
    int RunBusy(const std::function<int()>& work);
    bool Busy() const { return busy_; }

    // The sheet page's choices, read when it is left, for the page that finishes.
    SheetChoices& Choices() { return choices_; }
    // The outputs that span the runs of one Finish (the shared book of several sheets).
    OutputDocuments& Documents() { return documents_; }

    // Converts as the finishing `page` does (ConvertWorkbook) off the GUI thread, each run
    // showing its progress on `bar`. Returns 1 when every run succeeded.
    int Convert(FinishingPage page, ProgressWidget* bar);
    // Whether a conversion that Finish started failed (the program's exit status).
    bool ConversionFailed() const { return conversionFailed_; }

    // The Command Line dialog over `page`, showing `line`; returns when it is closed.
    void ShowCommandLine(QWidget* page, const CommandLine& line);

    // Ignored while a step runs; otherwise as QWizard (Finish validates the page, which
    // converts).
    void done(int result) override;

  private:
    void PageChanged(int id);
    void ShowHelp();
    void ShowMessageBox(const QString& text);

    WizardDialogs& dialogs_;
    SheetChoices choices_;
    OutputDocuments documents_;
    bool busy_ = false;
    bool conversionFailed_ = false;
};

}  // namespace tabrix
