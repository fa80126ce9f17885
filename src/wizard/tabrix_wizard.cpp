/*
 * Moves between the pages and joins the GUI thread to one worker thread at a time. A page change
 * calls the new page's Activate; a finishing page calls Convert, which passes the work to RunBusy
 * and remembers a failure. RunBusy keeps a local event loop turning until the worker ends, and
 * busy_ makes done refuse to close the window meanwhile. Messages raised on the worker return to
 * the window through the handler that the constructor installs and the destructor removes.
 */
#include "wizard/tabrix_wizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QThread>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/conversion_settings.h"
#include "platform/messages.h"
#include "wizard/command_line_dialog.h"
#include "wizard/file_page.h"
#include "wizard/html_options_page.h"
#include "wizard/progress_widget.h"
#include "wizard/sheet_page.h"
#include "wizard/text_options_page.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_page.h"
#include "wizard/wizard_texts.h"

namespace tabrix {

// Null for a page that is not inside a TabrixWizard, so a caller that can run outside one has to
// test it.
TabrixWizard* WizardPage::Wizard() const {
    return qobject_cast<TabrixWizard*>(wizard());
}

namespace {

QIcon ProgramIcon() {
    QIcon icon;
    // One picture per size lets Qt choose a close match instead of scaling a single image.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/tabrix/tbrx-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

TabrixWizard::TabrixWizard(WizardDialogs& dialogs, QWidget* parent)
    : QWizard(parent), dialogs_(dialogs) {
    setWindowTitle(WizardCaption());
    setWindowIcon(ProgramIcon());
    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/tabrix/tbrx-48.png")));
    setOption(QWizard::HaveHelpButton, true);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    // The buttons in the wizard's language, also without Qt's own translations.
    setButtonText(QWizard::BackButton, tr("< &Back"));
    setButtonText(QWizard::NextButton, tr("&Next >"));
    setButtonText(QWizard::FinishButton, tr("&Finish"));
    setButtonText(QWizard::CancelButton, tr("Cancel"));
    setButtonText(QWizard::HelpButton, tr("&Help"));

    auto* filePage = new FilePage;
    // The welcome page alone has the watermark; the others have the header.
    filePage->setPixmap(QWizard::WatermarkPixmap,
                        QPixmap(QStringLiteral(":/tabrix/watermark.png")));
    setPage(kFilePageId, filePage);
    setPage(kSheetPageId, new SheetPage);
    setPage(kTextOptionsPageId, new TextOptionsPage);
    setPage(kHtmlOptionsPageId, new HtmlOptionsPage);
    setStartId(kFilePageId);

    // Room for the sheet page's preview grid from the start.
    resize(820, 580);

    connect(this, &QWizard::currentIdChanged, this, &TabrixWizard::PageChanged);
    connect(this, &QWizard::helpRequested, this, &TabrixWizard::ShowHelp);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &TabrixWizard::ShowHelp);

    // The handler captures this wizard, which is why the destructor has to remove it.
    SetMessageHandler([this](const std::string& text) {
        const QString message = QString::fromStdString(text);
        // On the window's own thread the box is shown directly: a blocking queued call to the
        // thread it comes from would deadlock.
        if (QThread::currentThread() == thread()) {
            ShowMessageBox(message);
            return;
        }
        // The run waits for the box, as it would on the window's own thread.
        QMetaObject::invokeMethod(
            this, [this, message] { ShowMessageBox(message); }, Qt::BlockingQueuedConnection);
    });
}

TabrixWizard::~TabrixWizard() {
    SetMessageHandler(nullptr);
}

void TabrixWizard::ShowMessageBox(const QString& text) {
    dialogs_.Inform(this, text);
}

void TabrixWizard::PageChanged(int id) {
    // The HTML options page offers Finish alone.
    if (id == kHtmlOptionsPageId)
        setButtonLayout(
            {QWizard::HelpButton, QWizard::Stretch, QWizard::FinishButton, QWizard::CancelButton});
    else
        setButtonLayout({QWizard::HelpButton, QWizard::Stretch, QWizard::BackButton,
                         QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton});
    // An id without a page gives null, and nothing is activated.
    if (auto* current = qobject_cast<WizardPage*>(page(id)))
        current->Activate();
}

void TabrixWizard::ShowHelp() {
    const auto* current = qobject_cast<const WizardPage*>(currentPage());
    dialogs_.OpenHelp(this, current ? current->HelpSection() : QString());
}

// Finish, Cancel and closing the window all end here, so this one test keeps the wizard alive
// while a worker still uses its members.
void TabrixWizard::done(int result) {
    if (busy_)
        return;
    QWizard::done(result);
}

int TabrixWizard::Convert(FinishingPage page, ProgressWidget* bar) {
    bar->Clear();
    const ProgressBarMaker makeBar = [bar] { return std::make_unique<WidgetProgressBar>(bar); };
    // The captures by reference hold because RunBusy returns only after the worker has ended.
    const int converted =
        RunBusy([&] { return ConvertWorkbook(page, choices_, makeBar, documents_); });
    // Not cleared by a later success, so one failed run stays recorded.
    if (!converted)
        conversionFailed_ = true;
    return converted;
}

void TabrixWizard::ShowCommandLine(QWidget* page, const CommandLine& line) {
    const QString output = QString::fromStdString(settings.outputPath);
    CommandLineDialog dialog(
        dialogs_, line, ProposedScriptName(output, settings.folderMode && !settings.appendOutput),
        page ? page : this);
    dialog.exec();
}

int TabrixWizard::RunBusy(const std::function<int()>& work) {
    busy_ = true;
    // The former states are kept because QWizard may have disabled a button itself; enabling them
    // all afterwards would undo that.
    std::vector<std::pair<QAbstractButton*, bool>> buttons;
    for (const WizardButton which : {BackButton, NextButton, FinishButton, CancelButton}) {
        if (QAbstractButton* b = button(which)) {
            buttons.emplace_back(b, b->isEnabled());
            b->setEnabled(false);
        }
    }
    QWidget* page = currentPage();
    const bool pageEnabled = page && page->isEnabled();
    if (page)
        page->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    int result = 0;
    QEventLoop loop;
    std::thread worker([&] {
        result = work();
        // Queued, so a worker that finishes before exec starts is not missed: the event waits
        // until the loop handles it. A direct quit at that point would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // This loop also serves the message boxes that the worker blocks on. Waiting in join alone
    // would leave both threads stuck.
    loop.exec();
    // After the join, result has its final value and the worker no longer uses the local loop.
    worker.join();

    QApplication::restoreOverrideCursor();
    if (page)
        page->setEnabled(pageEnabled);
    for (const auto& [b, enabled] : buttons)
        b->setEnabled(enabled);
    busy_ = false;
    return result;
}

}  // namespace tabrix
