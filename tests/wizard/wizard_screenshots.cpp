// Renders every page of the wizard, and the dialogs it opens, into PNG files for a person to
// look at (not a test): wizard_screenshots FOLDER [de]; with "de" in German (the tabrix_de.qm
// beside the program). take_screenshots.sh builds and runs it for both languages.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTranslator>
#include <cstdio>
#include <string_view>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "registry/registry_settings.h"
#include "support/file_text.h"
#include "wizard/command_line_dialog.h"
#include "wizard/progress_widget.h"
#include "wizard/wizard_entry.h"
#include "wizard/wizard_texts.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace {

// Set once by main before the first picture; Save puts "/" and the picture's name behind it.
QString folder;
// Raised by Save and read by main at the end, so one picture that cannot be written does not stop
// the later ones.
int failures = 0;

// Takes the name without folder and extension: "01-file-page" becomes folder/01-file-page.png. The
// widget stays visible afterwards, so a caller can go on working with it and save it again.
void Save(QWidget* widget, const QString& name) {
    widget->show();
    // Lets the pending layout and resize events run first; without them the grab could catch a
    // widget that is not laid out yet.
    QApplication::processEvents();
    const QString path = folder + "/" + name + ".png";
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// The wizard on its sheet page for an output of `outputName`.
void SheetPageFor(const WizardState& state, ShownWizard& w, const std::string& outputName) {
    // The wizard gets a copy in the state's folder and not the fixture itself. The output lies in
    // the same folder, which ~WizardState deletes. Callers vary the extension of the output to
    // reach the pages of the different formats.
    w.SetSource(QString::fromStdString(state.Copy("wizard/three.xlsx")));
    w.SetOutput(QString::fromStdString((state.Folder() / outputName).string()));
    w.Next();
}

// Each block is one scene with its own WizardState, declared before the ShownWizard so that the
// wizard is destroyed first, while the folder and settings it works with are still there.
void Pages() {
    {
        WizardState state;
        ShownWizard w;
        Save(&w.wizard, "01-file-page");
    }
    {
        WizardState state;
        // Has to follow the WizardState constructor, which creates the folder that Registry() lies
        // in. The four bytes of RECENTS, read with the lowest first, give 2, matching the two
        // SRC/DST pairs.
        WriteWhole(state.Registry(),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n"
                   "\"RECENTS\"=hex:02,00,00,00\r\n\"SRC0\"=\"/home/ann/books/sales 2024.xlsx\"\r\n"
                   "\"DST0\"=\"/home/ann/out/sales.csv\"\r\n\"SRC1\"=\"/b.xls\"\r\n"
                   "\"DST1\"=\"/b.dbf\"\r\n\"LASTSRC\"=\"/home/ann/books/sales 2024.xlsx\"\r\n"
                   "\"LASTEXPORT\"=\"/home/ann/out/sales.csv\"\r\n");
        // The constructor of WizardState has reset the settings, so the file just written is
        // loaded by hand, and before the wizard is built.
        LoadRegistrySettings();
        ShownWizard w;
        Save(&w.wizard, "02-file-page-history");
        // The answer must be queued before the click: with an empty queue ScriptedDialogs answers
        // like a cancelled dialog and the page would stay as it was.
        w.dialogs.folders.push_back(QString::fromStdString(state.Folder().string()));
        w.Find<QPushButton>(kFilePageId, "c108")->click();
        Save(&w.wizard, "03-file-page-folder");
    }
    const struct {
        const char* output;
        const char* name;
    } sheetPages[] = {
        {"book.csv", "04-sheet-page-csv"}, {"book.xml", "05-sheet-page-xml"},
        {"book.xls", "06-sheet-page-xls"}, {"book.xlsx", "07-sheet-page-xlsx"},
        {"book.dbf", "08-sheet-page-dbf"},
    };
    for (const auto& page : sheetPages) {
        // A new state per round, because the settings are global and the choices of one format
        // would otherwise show on the page of the next.
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, page.output);
        Save(&w.wizard, page.name);
    }
    {
        WizardState state;
        // Two workbooks on two levels, one directly in the chosen folder and one in a subfolder;
        // Copy creates the missing folders.
        state.Copy("cli/small.xls", "in/a.xls");
        state.Copy("wizard/three.xlsx", "in/sub/b.xlsx");
        ShownWizard w;
        w.dialogs.folders.push_back(QString::fromStdString((state.Folder() / "in").string()));
        w.Find<QPushButton>(kFilePageId, "c108")->click();
        w.Next();
        Save(&w.wizard, "09-sheet-page-folder");
    }
    {
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, "book.csv");
        w.Next();
        Save(&w.wizard, "10-text-options-csv");
    }
    {
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, "book.sql");
        w.Next();
        Save(&w.wizard, "11-text-options-sql");
    }
    {
        WizardState state;
        // Set between the two constructors: WizardState would reset the colours, and the wizard
        // should already find them when it is built.
        settings.htmlTextColorRgb = 0x0000C0;
        settings.htmlBackgroundRgb = 0xE0F0FF;
        ShownWizard w;
        SheetPageFor(state, w, "book.htm");
        w.Next();
        Save(&w.wizard, "12-html-options");
    }
    {
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, "book.dbf");
        auto* bar = w.Find<ProgressWidget>(kSheetPageId, "c101");
        for (const int percent : {2, 57, 100}) {
            bar->ShowPercent(percent);
            // Padded to three digits so that the files sort by percentage: 2 gives
            // "13-progress-002".
            const QString name = QStringLiteral("13-progress-%1").arg(percent, 3, 10, QChar('0'));
            Save(&w.wizard, name);
            // The bar alone, four times its size, to see its edges.
            const QPixmap whole = bar->grab();
            // Left end of a strip 80 pixels wide that has the end of the filled part in its
            // middle: a filled width of 300 gives 260, so the strip covers 260 to 339. Below 40
            // the result is held at 0, and both rounds of the loop then write the same file.
            const int edge = std::max(
                0,
                ComputeProgressBarGeometry(percent, bar->width(), bar->height()).filledWidth - 40);
            for (const int left : {0, edge}) {
                // The fast transformation repeats pixels without smoothing, so each one becomes a
                // sharp block of 4 by 4.
                whole.copy(left, 0, 80, whole.height())
                    .scaled(320, whole.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(folder + "/" + name + QStringLiteral("-bar-%1.png").arg(left));
            }
        }
    }
}

// The Command Line dialog as the page's button opens it.
void CommandLineOf(ShownWizard& w, const QString& name) {
    // Registered before the click, because click() does not return while the dialog is open. The
    // name is captured by value, since the lambda runs later from a timer; closing the dialog lets
    // the click return.
    OnNextDialog([name](QDialog& dialog) {
        Save(&dialog, name);
        dialog.close();
    });
    // Looked up on the current page and not by page id, so the same helper serves the sheet page
    // and the text options page.
    w.wizard.currentPage()->findChild<QPushButton*>(QStringLiteral("c509"))->click();
}

void CommandLines() {
    {
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, "book.dbf");
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Find<QCheckBox>(kSheetPageId, "c121")->setChecked(true);
        CommandLineOf(w, "14-command-line-dbf");
    }
    {
        // Every sheet from the text page: the dialog lists what the line does not carry.
        WizardState state;
        ShownWizard w;
        SheetPageFor(state, w, "book.csv");
        w.Next();
        // Object names are unique only within a page: the file page has a "c108" too, a button,
        // which is why Find takes the page id.
        w.Find<QComboBox>(kTextOptionsPageId, "c108")->setEditText(QStringLiteral("::"));
        CommandLineOf(w, "15-command-line-with-gaps");
    }
}

// The dialogs of the sheet page's Columns and Filter buttons, opened as the buttons open them.
void SheetPageDialogs() {
    {
        WizardState state;
        ShownWizard w;
        w.SetSource(QString::fromStdString(state.Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString((state.Folder() / "items.dbf").string()));
        w.Next();
        // Runs inside the event loop of the Columns dialog, while the click on "c104" below is
        // still waiting.
        OnNextDialog([](QDialog& columns) {
            auto* list = columns.findChild<QTableWidget*>(QStringLiteral("c101"));
            list->item(0, 0)->setCheckState(Qt::Unchecked);
            list->selectRow(3);
            Save(&columns, "30-columns");
            // Nested on purpose: the Columns dialog is the active modal one now, so OnNextDialog
            // skips it and waits for the one over it. The lambda only takes the picture; the field
            // dialog is rejected afterwards, which lets the "c106" click return and the next
            // clicks go ahead.
            OnNextDialog([](QDialog& field) { Save(&field, "31-field"); });
            columns.findChild<QPushButton*>(QStringLiteral("c106"))->click();
            columns.findChild<QPushButton*>(QStringLiteral("c103"))->click();
            columns.findChild<QPushButton*>(QStringLiteral("c1"))->click();
        });
        w.Find<QPushButton>(kSheetPageId, "c104")->click();
        // Reached only when the Columns dialog is gone, so the picture shows the sheet page after
        // the choice.
        Save(&w.wizard, "32-sheet-page-columns-chosen");
        OnNextDialog([](QDialog& filter) {
            filter.findChild<QLineEdit*>(QStringLiteral("c104"))->setText(QStringLiteral(">=20"));
            filter.findChild<QLineEdit*>(QStringLiteral("c102"))->setText(QStringLiteral("b*"));
            // Nothing accepts the filter here; OnNextDialog rejects the dialog once the picture is
            // taken.
            Save(&filter, "33-filter");
        });
        w.Find<QPushButton>(kSheetPageId, "c107")->click();
    }
    {
        WizardState state;
        ShownWizard w;
        w.SetSource(QString::fromStdString(state.Copy("wizard/wide.xlsx")));
        w.SetOutput(QString::fromStdString((state.Folder() / "wide.csv").string()));
        w.Next();
        OnNextDialog([](QDialog& filter) {
            Save(&filter, "34-filter-wide");
            auto* bar = filter.findChild<QScrollBar*>();
            // Moves by one page step, as a click beside the slider does, so the second picture
            // shows the part that follows the first.
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            Save(&filter, "35-filter-wide-next-page");
        });
        w.Find<QPushButton>(kSheetPageId, "c107")->click();
    }
}

// These dialogs are built here and only shown, never run with exec(), so Save returns at once and
// no OnNextDialog is needed. The texts are looked up under the contexts of the wizard's pages; a
// context or text that differs from the one in the translation would come out in English.
void Dialogs() {
    QMessageBox information(QMessageBox::Information, QStringLiteral("Tabrix"),
                            QCoreApplication::translate("tabrix::SheetPage", "Conversion done"),
                            QMessageBox::Ok);
    information.button(QMessageBox::Ok)->setText(ButtonText(QMessageBox::Ok));
    Save(&information, "20-message");
    QMessageBox question(
        QMessageBox::Question, QStringLiteral("Tabrix"),
        QCoreApplication::translate("tabrix::FilePage", "Would you like to clear history list?"),
        QMessageBox::Yes | QMessageBox::No);
    question.button(QMessageBox::Yes)->setText(ButtonText(QMessageBox::Yes));
    question.button(QMessageBox::No)->setText(ButtonText(QMessageBox::No));
    Save(&question, "21-question");
    QFileDialog save;
    // Only Qt's own dialog is made of widgets that grab() can paint; the same holds for the colour
    // dialog below.
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const OutputFormatEntry& entry : OutputFormatEntries())
        filters.append(OutputTypeText(entry.description));
    save.setNameFilters(filters);
    save.resize(760, 480);
    Save(&save, "22-save-dialog");
    QColorDialog colors(QColor(0, 0, 192));
    colors.setOption(QColorDialog::DontUseNativeDialog);
    Save(&colors, "23-colour-dialog");
}

}  // namespace

}  // namespace tabrix::testing

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when it is constructed. A value
    // already in the environment wins, so the program can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // A third argument other than "de" leaves this false, so "out fr" ends in the usage message
    // with status 2.
    const bool german = argc == 3 && std::string_view(argv[2]) == "de";
    if (argc != 2 && !german) {
        std::fprintf(stderr, "usage: wizard_screenshots FOLDER [de]\n");
        return 2;
    }
    tabrix::testing::folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well and accepts a folder that exists. Its result is not
    // checked here: if it fails, each Save reports its file.
    QDir().mkpath(tabrix::testing::folder);
    // Declared outside the if, because an installed translator is not owned by the application and
    // has to live until the last picture is taken.
    QTranslator wizardTexts;
    QTranslator qtTexts;
    if (german) {
        tabrix::settings.language = 1;
        if (!tabrix::InstallWizardTranslation(wizardTexts, qtTexts)) {
            std::fprintf(stderr, "no tabrix_de.qm beside the program\n");
            return 1;
        }
    }
    tabrix::testing::Pages();
    tabrix::testing::CommandLines();
    tabrix::testing::SheetPageDialogs();
    tabrix::testing::Dialogs();
    return tabrix::testing::failures == 0 ? 0 : 1;
}
