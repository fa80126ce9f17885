// The Command Line dialog: what it shows, "Save as .sh file" with its name rules,
// mode and content, a file that cannot be written, closing; and the pages' "Command Line..."
// buttons, which open it with their line and store some choices at once.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <filesystem>

#include "foundation/conversion_settings.h"
#include "platform/paths.h"
#include "support/file_text.h"
#include "wizard/command_line_dialog.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

namespace {

// Builds the line that most of the tests show. The arguments mix plain ones with ones a shell
// would misread: a space, an apostrophe, `$(x)`, `&`, `|`, `<`, `>` and `;`. The expected texts in
// the tests spell these arguments out, so a change here has to be followed there. With no gaps
// passed, the dialog's note stays hidden.
CommandLine SomeLine(std::vector<CommandLineGap> gaps = {}) {
    CommandLine line;
    line.arguments = {"/opt/tabrix/tbrx", "/home/ann/My Data/book.xlsx", "/home/ann/out.csv",
                      "/SRCHDR",          "/sheetnames:a'b;$(x)&|<>",    "/SEP;"};
    line.gaps = std::move(gaps);
    return line;
}

mode_t ModeOf(const fs::path& path) {
    // Zeroed first, so a failed stat gives mode 0, which cannot compare equal to the expected
    // 0755.
    struct stat info {};
    stat(path.c_str(), &info);
    // The mask drops the file type bits but keeps setuid, setgid and sticky, so a stray special
    // bit fails the comparison too.
    return info.st_mode & 07777;
}

}  // namespace

class CommandLineDialogTest : public QObject {
    Q_OBJECT

  private:
    // Exists only from init() to cleanup(); In() dereferences it and must not be called outside a
    // test.
    std::unique_ptr<WizardState> state;
    // Stands in for the user: scripts and answers are queued before the click that needs them,
    // while scriptStarts, questions and messages record what was asked or reported. It is passed
    // to each dialog under test and is a member, so it outlives the dialogs the tests hold as
    // locals.
    ScriptedDialogs dialogs;

    QString In(const std::string& name) const {
        return QString::fromStdString((state->Folder() / name).string());
    }
    // Looks a widget up by object name and type. A miss ends the whole run through qFatal, so
    // callers use the result without a null check.
    template <typename T>
    static T* Child(QWidget* dialog, const char* name) {
        T* child = dialog->findChild<T*>(QLatin1String(name));
        if (!child)
            qFatal("no %s", name);
        return child;
    }
    // The dialog shown, as the wizard opens it.
    std::unique_ptr<CommandLineDialog> Shown(const CommandLine& line = SomeLine()) {
        auto dialog = std::make_unique<CommandLineDialog>(dialogs, line, In("proposed.sh"));
        dialog->show();
        // Keyboard focus belongs to the active window; the tests that use
        // QApplication::focusWidget() depend on this. Failing to become active only warns, so
        // tests that merely click can still go on.
        QApplication::setActiveWindow(dialog.get());
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("the dialog did not become the active window");
        return dialog;
    }

  private Q_SLOTS:
    // Runs before every test and every data row, so files, queued answers and recorded calls never
    // carry over.
    void init() {
        state = std::make_unique<WizardState>();
        dialogs = ScriptedDialogs();
    }
    void cleanup() {
        state.reset();
        // The test's own dialogs are locals and are already destroyed here, so a window still
        // reported was left behind by the code under test.
        QCOMPARE(StrayWindows(nullptr), QStringList());
    }

    void showsTheLineWithTheFocusOnSave() {
        auto dialog = Shown();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Command Line"));
        auto* edit = Child<QLineEdit>(dialog.get(), "c101");
        // In the shown line only arguments that need quotes get them: `/SRCHDR` stays bare, but
        // `/SEP;` is quoted because a bare semicolon would end the shell command. An apostrophe
        // closes the quotes, is escaped and reopens them, so `a'b` becomes `'a'\''b'`.
        QCOMPARE(edit->text(),
                 QStringLiteral("/opt/tabrix/tbrx '/home/ann/My Data/book.xlsx' "
                                "/home/ann/out.csv /SRCHDR '/sheetnames:a'\\''b;$(x)&|<>' "
                                "'/SEP;'"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->cursorPosition(), 0);  // the start of the line is in view
        // Fetched as a plain QWidget so that both sides of the comparison have the same pointer
        // type.
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(dialog.get(), "c103"));
        QCOMPARE(Child<QPushButton>(dialog.get(), "c103")->text(),
                 QStringLiteral("&Save as .sh file"));
        QVERIFY(!Child<QLabel>(dialog.get(), "c104")->isVisible());
    }

    // Enter on opening saves (the focus is on Save); from the edit it closes (Close is the
    // default button).
    void enterSavesFromSaveAndClosesFromTheEdit() {
        auto dialog = Shown();
        // The key goes to whatever holds the focus on opening, not to a named button, so this also
        // checks the initial focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialogs.scriptStarts.size(), 1);  // the Save dialog, cancelled
        QVERIFY(dialog->isVisible());
        auto* edit = Child<QLineEdit>(dialog.get(), "c101");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        // Still one: Enter in the edit closed the dialog without asking for a file name a second
        // time.
        QCOMPARE(dialogs.scriptStarts.size(), 1);
    }

    void showsWhatTheLineCannotCarry() {
        auto dialog = Shown(SomeLine({CommandLineGap::kHeaderRow, CommandLineGap::kDelimiter}));
        auto* note = Child<QLabel>(dialog.get(), "c104");
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(CommandLineDialog::GapText(CommandLineGap::kHeaderRow)));
        QVERIFY(note->text().contains(CommandLineDialog::GapText(CommandLineGap::kDelimiter)));
        // kQuote was not among the gaps passed in, so its absence shows that the note lists just
        // the given ones.
        QVERIFY(!note->text().contains(CommandLineDialog::GapText(CommandLineGap::kQuote)));
    }

    void saveAppendsShAndWritesTheScript() {
        auto dialog = Shown();
        dialogs.scripts.push_back(In("run"));
        QTest::mouseClick(Child<QPushButton>(dialog.get(), "c103"), Qt::LeftButton);
        // The Save dialog starts from the name that Shown() passed in, not from one built out of
        // the line.
        QCOMPARE(dialogs.scriptStarts, QStringList{In("proposed.sh")});
        QCOMPARE(dialogs.messages, QStringList());
        const fs::path script = state->Folder() / "run.sh";
        QVERIFY(fs::exists(script));
        QVERIFY(!fs::exists(state->Folder() / "run"));
        // Unlike the shown line, the script quotes every argument, even `/SRCHDR`. The file starts
        // with the `#!/bin/sh` line and ends with a newline.
        QCOMPARE(QString::fromStdString(ReadWhole(script)),
                 QStringLiteral("#!/bin/sh\n'/opt/tabrix/tbrx' '/home/ann/My Data/book.xlsx' "
                                "'/home/ann/out.csv' '/SRCHDR' '/sheetnames:a'\\''b;$(x)&|<>' "
                                "'/SEP;'\n"));
        QCOMPARE(ModeOf(script), mode_t(0755));
        QVERIFY(dialog->isVisible());  // saving leaves it open
    }

    void aNameEndingInShIsKept_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("lower case") << "a.sh";
        // The ending is compared without regard to case; otherwise this row would produce
        // `B.SH.sh`.
        QTest::newRow("upper case") << "B.SH";
        QTest::newRow("dots before") << "c.d.sh";
    }
    void aNameEndingInShIsKept() {
        QFETCH(QString, name);
        auto dialog = Shown();
        dialogs.scripts.push_back(In(name.toStdString()));
        Child<QPushButton>(dialog.get(), "c103")->click();
        QVERIFY(fs::exists(state->Folder() / name.toStdString()));
        // bin/ (the stand-in xdg-open) and the script: no temporary file is left.
        QCOMPARE(std::distance(fs::directory_iterator(state->Folder()), fs::directory_iterator()),
                 2);
    }

    // The Save dialog asked about "x"; before "x.sh" is replaced the user is asked.
    void anAppendedNameThatExistsIsReplacedOnlyOnYes() {
        const fs::path existing = state->Folder() / "x.sh";
        WriteWhole(existing, "old\n");
        auto dialog = Shown();
        dialogs.scripts.push_back(In("x"));
        // Queued before the click because the question is asked while the click is being handled.
        dialogs.answers.push_back(false);
        Child<QPushButton>(dialog.get(), "c103")->click();
        QCOMPARE(dialogs.questions.size(), 1);
        // The question must name the file that would be replaced, `x.sh`, and not the `x` that was
        // picked.
        QVERIFY(dialogs.questions.first().contains(In("x.sh")));
        QCOMPARE(ReadWhole(existing), std::string("old\n"));
        dialogs.scripts.push_back(In("x"));
        dialogs.answers.push_back(true);
        Child<QPushButton>(dialog.get(), "c103")->click();
        QVERIFY(ReadWhole(existing).starts_with("#!/bin/sh\n"));
        // Checked again here because the file already existed, written by WriteWhole; replacing it
        // must still end in 0755.
        QCOMPARE(ModeOf(existing), mode_t(0755));
    }

    void aFileThatCannotBeWrittenIsAMessageAndTheDialogStays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The expected reasons come from strerror rather than fixed text, since its wording can
        // differ by system and locale.
        QTest::newRow("no such folder")
            << "missing/run.sh" << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("a folder") << "folder.sh" << QString::fromLocal8Bit(std::strerror(EISDIR));
    }
    void aFileThatCannotBeWrittenIsAMessageAndTheDialogStays() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // Made for both rows, so the closing check that it is still a folder holds in either case.
        fs::create_directory(state->Folder() / "folder.sh");
        auto dialog = Shown();
        dialogs.scripts.push_back(In(name.toStdString()));
        Child<QPushButton>(dialog.get(), "c103")->click();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().contains(reason), qPrintable(dialogs.messages.first()));
        QVERIFY2(dialogs.messages.first().contains(In(name.toStdString())),
                 qPrintable(dialogs.messages.first()));
        QVERIFY(dialog->isVisible());
        // A failed save must not remove or replace what stood under the chosen name.
        QVERIFY(fs::is_directory(state->Folder() / "folder.sh"));
    }

    void cancelWritesNothing() {
        auto dialog = Shown();
        Child<QPushButton>(dialog.get(), "c103")->click();  // no name queued: cancelled
        QCOMPARE(dialogs.scriptStarts.size(), 1);
        QCOMPARE(dialogs.messages, QStringList());
        QCOMPARE(std::distance(fs::directory_iterator(state->Folder()), fs::directory_iterator()),
                 1);  // bin/
    }

    void closeAndEscapeClose() {
        auto dialog = Shown();
        Child<QPushButton>(dialog.get(), "c2")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        auto again = Shown();
        QTest::keyClick(again.get(), Qt::Key_Escape);
        QVERIFY(!again->isVisible());
    }

    // Works on the path text alone; none of these files exist. Only the last suffix is swapped, so
    // `book.tar.csv` gives `book.tar.sh`, and a name without one gains `.sh`. When the second
    // argument is true the path is a folder, and the script goes inside it as `tbrx.sh`.
    void theProposedNameIsBesideTheOutput() {
        QCOMPARE(ProposedScriptName(QStringLiteral("/out/book.csv"), false),
                 QStringLiteral("/out/book.sh"));
        QCOMPARE(ProposedScriptName(QStringLiteral("/out/book.tar.csv"), false),
                 QStringLiteral("/out/book.tar.sh"));
        QCOMPARE(ProposedScriptName(QStringLiteral("/out/noext"), false),
                 QStringLiteral("/out/noext.sh"));
        QCOMPARE(ProposedScriptName(QStringLiteral("/out/folder"), true),
                 QStringLiteral("/out/folder/tbrx.sh"));
    }

    // Each finishing page's button opens the dialog with that page's line.
    void thePagesButtonsOpenTheDialog_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("page");
        // Matched anywhere in the shown line, not just at its end.
        QTest::addColumn<QString>("ending");
        QTest::newRow("sheet page") << "out.dbf" << int(kSheetPageId) << "/SRCHDR";
        QTest::newRow("text page") << "out.csv" << int(kTextOptionsPageId) << "/SRCHDR /SEP,";
        QTest::newRow("html page") << "out.htm" << int(kHtmlOptionsPageId) << "/TITLE=";
    }
    void thePagesButtonsOpenTheDialog() {
        QFETCH(QString, output);
        QFETCH(int, page);
        QFETCH(QString, ending);
        ShownWizard w;
        w.SetSource(QString::fromStdString(state->Copy("wizard/three.xlsx")));
        w.SetOutput(In(output.toStdString()));
        w.Next();
        // The output's extension decides how far to go: `.dbf` is finished on the sheet page,
        // while `.csv` and `.htm` have an options page one step further.
        if (page != kSheetPageId)
            w.Next();
        QCOMPARE(w.wizard.currentId(), page);
        auto* button = w.Find<QPushButton>(page, "c509");
        QVERIFY(button->isEnabled());
        QVERIFY(button->isVisible());
        QCOMPARE(button->toolTip(), QString());
        QString shown;
        // Set up before the click, because the text is read as soon as click() returns. The
        // handler has to close the dialog itself.
        OnNextDialog([&](QDialog& dialog) {
            shown = Child<QLineEdit>(&dialog, "c101")->text();
            dialog.close();
        });
        button->click();
        QVERIFY2(shown.startsWith(QString::fromStdString(ProgramFolder()) + "/tbrx "),
                 qPrintable(shown));
        // Source and output are expected unquoted with one space between, so the test folder's
        // path must hold no character that needs quoting.
        QVERIFY2(shown.contains(In("three.xlsx") + " " + In(output.toStdString())),
                 qPrintable(shown));
        QVERIFY2(shown.contains(ending), qPrintable(shown));
        QCOMPARE(w.wizard.currentId(), page);  // the page stays
    }

    // The text page stores the header line, the delimiter and the dialect at once;
    // the HTML page the paging and the title; the sheet page reads the sort direction.
    void whatThePagesStoreAtOnce() {
        {
            // Each block has its own wizard, and the first is destroyed before the second is
            // built.
            ShownWizard w;
            w.SetSource(QString::fromStdString(state->Copy("wizard/three.xlsx")));
            w.SetOutput(In("out.csv"));
            w.Next();
            w.Find<QCheckBox>(kSheetPageId, "c115")->setChecked(true);
            w.Find<QComboBox>(kSheetPageId, "c105")->setCurrentIndex(1);
            OnNextDialog([](QDialog& dialog) { dialog.close(); });
            w.Find<QPushButton>(kSheetPageId, "c509")->click();
            // Read right after the click, with the page not yet left, so the button itself must
            // have stored the choice: index 1 gives 0.
            QCOMPARE(settings.sortAscending, 0);
            w.Next();
            w.Find<QCheckBox>(kTextOptionsPageId, "c109")->setChecked(false);
            w.Find<QComboBox>(kTextOptionsPageId, "c108")->setCurrentIndex(1);
            QString shown;
            OnNextDialog([&](QDialog& dialog) {
                shown = Child<QLineEdit>(&dialog, "c101")->text();
                dialog.close();
            });
            w.Find<QPushButton>(kTextOptionsPageId, "c509")->click();
            QCOMPARE(settings.writeHeader, 0);
            QCOMPARE(settings.delimiter, std::string(";"));
            // The sort was chosen one page earlier; the text page's line must still carry it.
            QVERIFY2(shown.contains(QLatin1String("/SORTBY:Name /DESC")), qPrintable(shown));
            QVERIFY2(shown.contains(QLatin1String("/nocreatetable")), qPrintable(shown));
        }
        {
            ShownWizard w;
            w.SetSource(QString::fromStdString(state->Copy("wizard/three.xlsx")));
            w.SetOutput(In("out.htm"));
            w.Next();
            w.Next();
            w.Find<QLineEdit>(kHtmlOptionsPageId, "c104")->setText(QStringLiteral("T"));
            w.Find<QCheckBox>(kHtmlOptionsPageId, "c160")->setChecked(true);
            w.Find<QSpinBox>(kHtmlOptionsPageId, "c180")->setValue(9);
            OnNextDialog([](QDialog& dialog) { dialog.close(); });
            w.Find<QPushButton>(kHtmlOptionsPageId, "c509")->click();
            // There is no Next() after the edits, so these values can only have arrived through
            // the button.
            QCOMPARE(settings.htmlTitle, std::string("T"));
            QCOMPARE(settings.htmlPaging, 1);
            QCOMPARE(settings.rowsPerPage, 9);
        }
    }
};

}  // namespace tabrix::testing

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file rather than in a header.
TABRIX_WIZARD_TEST_MAIN(tabrix::testing::CommandLineDialogTest)
#include "command_line_dialog_test.moc"
