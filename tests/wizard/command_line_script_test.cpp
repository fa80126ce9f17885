// The saved command-line script converts the way the wizard does: the wizard is driven to a
// conversion, its Command Line dialog saves the script, the wizard converts, and then the
// script is run with sh (from another folder, with the settings the wizard saved as it closed);
// the files it writes must be the wizard's, byte for byte.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "registry/registry_settings.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "wizard/command_line_dialog.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

namespace {

// Every file under `folder`, by its path below it.
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadWhole(entry.path());
    return files;
}

QString Names(const std::map<std::string, std::string>& files) {
    QStringList names;
    for (const auto& [name, bytes] : files)
        names.append(QString::fromStdString(name) + " (" + QString::number(bytes.size()) + ")");
    return names.join(", ");
}

}  // namespace

class CommandLineScriptTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;
    QString shown;  // what the dialog showed

    fs::path Out() const { return state->Folder() / "out"; }

    // The file page with the fixture and an output in out/; Next to the sheet page.
    void ToSheetPage(ShownWizard& w, const std::string& output, int saveFilter = 0) {
        fs::create_directories(Out());
        w.SetSource(QString::fromStdString(state->Copy("wizard/script.xlsx", "in/book.xlsx")));
        if (saveFilter) {
            w.dialogs.savedOutputs.push_back(
                {QString::fromStdString((Out() / output).string()), saveFilter});
            w.Find<QPushButton>(kFilePageId, "c104")->click();
        } else {
            w.SetOutput(QString::fromStdString((Out() / output).string()));
        }
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
    }

    // "Command Line..." of the current page, "Save as .sh file" as `name` (".sh" appended),
    // "Close". The dialog notes nothing the line leaves out, or just `gap`.
    void SaveScript(ShownWizard& w, const QString& name = QStringLiteral("run"),
                    std::optional<CommandLineGap> gap = std::nullopt) {
        const fs::path script = state->Folder() / (name.toStdString() + ".sh");
        w.dialogs.scripts.push_back(
            QString::fromStdString((state->Folder() / name.toStdString()).string()));
        bool seen = false;
        QString gaps;
        OnNextDialog([&](QDialog& dialog) {
            seen = dialog.objectName() == QLatin1String("CommandLineDialog");
            shown = dialog.findChild<QLineEdit*>(QStringLiteral("c101"))->text();
            if (auto* note = dialog.findChild<QLabel*>(QStringLiteral("c104"));
                note && note->isVisibleTo(&dialog))
                gaps = note->text();
            dialog.findChild<QAbstractButton*>(QStringLiteral("c103"))->click();
            dialog.findChild<QAbstractButton*>(QStringLiteral("c2"))->click();
        });
        w.wizard.currentPage()->findChild<QAbstractButton*>(QStringLiteral("c509"))->click();
        QVERIFY(seen);
        QCOMPARE(w.dialogs.messages, QStringList());
        QVERIFY2(fs::exists(script), qPrintable(shown));
        // The line leaves out nothing the conversion depends on, or what the test expects.
        if (gap) {
            QVERIFY2(gaps.contains(CommandLineDialog::GapText(*gap)), qPrintable(gaps));
            QCOMPARE(gaps.count(QStringLiteral("\u2022")), 1);
        } else {
            QVERIFY2(gaps.isEmpty(), qPrintable(gaps));
        }
    }

    // Finishes the wizard, moves its outputs aside, runs the script and compares.
    void FinishAndCompare(ShownWizard& w, const QString& script = QStringLiteral("run.sh")) {
        w.Finish();
        QStringList messages = w.dialogs.messages;
        messages.removeAll(QStringLiteral("Conversion done"));
        QCOMPARE(messages, QStringList());
        const fs::path byWizard = state->Folder() / "by-wizard";
        fs::rename(Out(), byWizard);
        fs::create_directories(Out());

        // The wizard closes (saving the settings) and the script runs with those settings, in
        // a state folder of its own.
        SaveRegistrySettings();
        const fs::path home = state->Folder() / "script-home";
        fs::create_directories(home);
        fs::copy(state->Folder() / "config", home / "config", fs::copy_options::recursive);
        const std::string command = "cd / && XDG_CONFIG_HOME='" + (home / "config").string() +
                                    "' XDG_STATE_HOME='" + (home / "state").string() + "' sh '" +
                                    (state->Folder() / script.toStdString()).string() + "' > '" +
                                    (home / "said").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        QVERIFY2(status == 0,
                 qPrintable(shown + "\n" + QString::fromStdString(ReadWhole(home / "said"))));

        const auto expected = FilesUnder(byWizard);
        const auto actual = FilesUnder(Out());
        QVERIFY2(!expected.empty(), "the wizard wrote nothing");
        QVERIFY2(expected == actual,
                 qPrintable(shown + "\nwizard: " + Names(expected) + "\nscript: " + Names(actual)));
    }

    template <typename T>
    static T* On(ShownWizard& w, int page, const char* name) {
        T* widget = w.Find<T>(page, name);
        if (!widget)
            qFatal("no %s on page %d", name, page);
        return widget;
    }

  private Q_SLOTS:
    void init() {
        state = std::make_unique<WizardState>();
        LoadRegistrySettings();  // as the program starts: no settings file yet
    }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());
    }

    // CSV with ";", all fields in double quotes, LF, decimal comma, UTF-8; the first sheet.
    void csvWithSemicolonAndAllQuotes() {
        ShownWizard w;
        ToSheetPage(w, "book.csv");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kTextOptionsPageId));
        On<QComboBox>(w, kTextOptionsPageId, "c108")->setCurrentIndex(1);  // ";"
        On<QCheckBox>(w, kTextOptionsPageId, "c104")->setChecked(true);
        On<QComboBox>(w, kTextOptionsPageId, "c102")->setCurrentIndex(1);  // LF
        On<QComboBox>(w, kTextOptionsPageId, "c117")->setCurrentIndex(1);  // ","
        On<QCheckBox>(w, kTextOptionsPageId, "c112")->setChecked(true);
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("'/SEP;' /ALLQUOTES")), qPrintable(shown));
        FinishAndCompare(w);
    }

    // dBase IV chosen in the Save dialog; sorted by Amount descending, no duplicates, no
    // empty rows.
    void dbfSortedWithoutDuplicates() {
        ShownWizard w;
        ToSheetPage(w, "book.dbf", kFormatDbase4);
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        On<QCheckBox>(w, kSheetPageId, "c115")->setChecked(true);
        On<QComboBox>(w, kSheetPageId, "c117")->setCurrentIndex(1);
        On<QComboBox>(w, kSheetPageId, "c105")->setCurrentIndex(1);
        On<QCheckBox>(w, kSheetPageId, "c121")->setChecked(true);
        On<QCheckBox>(w, kSheetPageId, "c103")->setChecked(true);
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("/SORTBY:Amount /DESC /SKIPDUPS /skipempty")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("/DBASE4")), qPrintable(shown));
        FinishAndCompare(w);
    }

    // "Header in row" unchecked: every row is data, the columns Field1, Field2, ... The
    // wizard probes the types again on the first row, the command line on the second: where
    // the letters count, the dialog says so.
    void withoutHeaderRow_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("typesCount");
        QTest::newRow("csv") << "book.csv" << false;
        QTest::newRow("html") << "book.htm" << false;
        QTest::newRow("dbf") << "book.dbf" << true;
        QTest::newRow("sql") << "book.sql" << true;
    }
    void withoutHeaderRow() {
        QFETCH(QString, output);
        QFETCH(bool, typesCount);
        ShownWizard w;
        ToSheetPage(w, output.toStdString());
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        On<QCheckBox>(w, kSheetPageId, "c106")->setChecked(false);
        if (w.wizard.page(kSheetPageId)->nextId() != -1)
            w.Next();
        if (typesCount) {
            SaveScript(w, QStringLiteral("run"), CommandLineGap::kMeasurement);
            return;
        }
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("/autohdr")), qPrintable(shown));
        FinishAndCompare(w);
    }

    // A sheet reached through its tab is measured as a later sheet (numeric widths of 20); the
    // first one again after another tab too. For a DBF table the dialog says so; delimited text
    // is not measured.
    void aSheetReachedThroughItsTab_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QList<int>>("tabs");
        QTest::newRow("dbf, second sheet") << "book.dbf" << QList<int>{1};
        QTest::newRow("dbf, first sheet again") << "book.dbf" << QList<int>{1, 0};
        QTest::newRow("csv, first sheet again") << "book.csv" << QList<int>{1, 0};
        QTest::newRow("json, second sheet") << "book.json" << QList<int>{1};
    }
    void aSheetReachedThroughItsTab() {
        QFETCH(QString, output);
        QFETCH(QList<int>, tabs);
        ShownWizard w;
        ToSheetPage(w, output.toStdString());
        for (const int tab : tabs)
            On<QTabBar>(w, kSheetPageId, "c109")->setCurrentIndex(tab);
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        if (w.wizard.page(kSheetPageId)->nextId() != -1)
            w.Next();
        if (output.endsWith(QLatin1String(".dbf"))) {
            SaveScript(w, QStringLiteral("run"), CommandLineGap::kMeasurement);
            return;
        }
        SaveScript(w);
        FinishAndCompare(w);
    }

    void sqlForPostgres() {
        ShownWizard w;
        ToSheetPage(w, "book.sql");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        w.Next();
        On<QComboBox>(w, kTextOptionsPageId, "c110")->setCurrentIndex(4);
        On<QCheckBox>(w, kTextOptionsPageId, "c113")->setChecked(true);
        On<QSpinBox>(w, kTextOptionsPageId, "c114")->setValue(2);
        On<QCheckBox>(w, kTextOptionsPageId, "c115")->setChecked(true);
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("/POSTGRESQL /go:2 /insertwithcolumns")),
                 qPrintable(shown));
        FinishAndCompare(w);
    }

    // A title a shell would expand, colours, pages of two records, numbers, a border.
    void htmlWithTitleAndColours() {
        ShownWizard w;
        ToSheetPage(w, "book.htm");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kHtmlOptionsPageId));
        On<QLineEdit>(w, kHtmlOptionsPageId, "c104")
            ->setText(QStringLiteral("It's \"mine\" & $HOME"));
        w.dialogs.colors.push_back(QColor(0x12, 0x34, 0x56));
        On<QAbstractButton>(w, kHtmlOptionsPageId, "c106")->click();
        w.dialogs.colors.push_back(QColor(0xff, 0xf0, 0xe0));
        On<QAbstractButton>(w, kHtmlOptionsPageId, "c108")->click();
        On<QCheckBox>(w, kHtmlOptionsPageId, "c160")->setChecked(true);
        On<QSpinBox>(w, kHtmlOptionsPageId, "c180")->setValue(2);
        On<QCheckBox>(w, kHtmlOptionsPageId, "c140")->setChecked(true);
        On<QSpinBox>(w, kHtmlOptionsPageId, "c150")->setValue(3);
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("/COLOR=123456 /BACKGROUND=fff0e0")),
                 qPrintable(shown));
        FinishAndCompare(w);
    }

    void htmlFormWithoutPages() {
        ShownWizard w;
        ToSheetPage(w, "book.html");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        w.Next();
        On<QRadioButton>(w, kHtmlOptionsPageId, "c130")->setChecked(true);
        On<QLineEdit>(w, kHtmlOptionsPageId, "c104")->clear();
        SaveScript(w);
        FinishAndCompare(w);
    }

    // The sheet named a'b;$(x)&|<> alone, its columns moved and one renamed as the Columns
    // dialog does it; a TXT file with tabs.
    void onlyTheSheetWithShellCharactersRenamed() {
        ShownWizard w;
        ToSheetPage(w, "book.txt");
        auto* tabs = On<QTabBar>(w, kSheetPageId, "c109");
        tabs->setCurrentIndex(1);
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        // What the Columns dialog leaves: Value before Key, Value written as a new name.
        SourceTable* table = CurrentSourceTable();
        QVERIFY(table && table->sourceColumnNames.count == 2);
        table->sourceColumnNames.last->item->Assign("it's $(x), \"y\" & <z>");
        settings.columnOrder = {1, 0};
        settings.columnsEdited = 1;
        w.Next();
        On<QComboBox>(w, kTextOptionsPageId, "c108")->setCurrentIndex(4);  // tab
        SaveScript(w, QStringLiteral("sheet script"));
        QVERIFY2(shown.contains(QLatin1String("'/sheetnames:a'\\''b;$(x)&|<>' /sheetnum:2")),
                 qPrintable(shown));
        FinishAndCompare(w, QStringLiteral("sheet script.sh"));
        const std::string text = ReadWhole(Out() / "book.txt");
        QVERIFY2(text.find("it's $(x), \"y\" & <z>\tKey") != std::string::npos, text.c_str());
    }

    // The Columns dialog as a user drives it: Amount moved up, Name renamed Who and given a
    // size in the field dialog, Day unchecked; the preview follows the order, the new name,
    // the size and the left-out column.
    void columnsChosenInTheDialog_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("dbf") << "book.dbf";
        QTest::newRow("csv") << "book.csv";
        QTest::newRow("json") << "book.json";
        QTest::newRow("sql") << "book.sql";
    }
    void columnsChosenInTheDialog() {
        QFETCH(QString, output);
        ShownWizard w;
        ToSheetPage(w, output.toStdString());
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        OnNextDialog([](QDialog& columns) {
            auto* list = columns.findChild<QTableWidget*>(QStringLiteral("c101"));
            list->selectRow(1);
            columns.findChild<QPushButton*>(QStringLiteral("c103"))->click();
            list->selectRow(1);
            OnNextDialog([](QDialog& field) {
                field.findChild<QLineEdit*>(QStringLiteral("c106"))->setText(QStringLiteral("Who"));
                field.findChild<QLineEdit*>(QStringLiteral("c101"))->setText(QStringLiteral("12"));
                field.findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
            columns.findChild<QPushButton*>(QStringLiteral("c106"))->click();
            list->item(3, 0)->setCheckState(Qt::Unchecked);
            columns.findChild<QPushButton*>(QStringLiteral("c1"))->click();
        });
        On<QPushButton>(w, kSheetPageId, "c104")->click();
        QCOMPARE(settings.columnsEdited, 1);
        if (w.wizard.page(kSheetPageId)->nextId() != -1)
            w.Next();
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("'/columns:Amount,Name:Who,Note $(x)'")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("/TYPES:Who:C12")), qPrintable(shown));
        FinishAndCompare(w);
        // Both wrote what the dialog chose, not the sheet as it stands.
        const QString text = QString::fromStdString(ReadWhole(Out() / output.toStdString()));
        QVERIFY2(text.contains(QLatin1String("who"), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("day"), Qt::CaseInsensitive), qPrintable(text));
    }

    void xmlWithTags() {
        ShownWizard w;
        ToSheetPage(w, "book.xml");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        On<QLineEdit>(w, kSheetPageId, "c116")->setText(QStringLiteral("Orders"));
        On<QLineEdit>(w, kSheetPageId, "c122")->setText(QStringLiteral("Line"));
        SaveScript(w);
        FinishAndCompare(w);
    }

    void tsvFromTheSheetPage() {
        ShownWizard w;
        ToSheetPage(w, "book.tsv");
        On<QCheckBox>(w, kSheetPageId, "c520")->setChecked(true);
        SaveScript(w);
        FinishAndCompare(w);
    }

    // Folder mode: every workbook of in/ and its sub-folders into out/ as CSV with '|'.
    void folderOfWorkbooks() {
        state->Copy("wizard/script.xlsx", "in/book.xlsx");
        state->Copy("wizard/three.xlsx", "in/sub folder/three.xlsx");
        state->Copy("cli/small.xls", "in/small.xls");
        fs::create_directories(Out());
        ShownWizard w;
        w.dialogs.folders.push_back(QString::fromStdString((state->Folder() / "in").string()));
        On<QPushButton>(w, kFilePageId, "c108")->click();
        w.dialogs.folders.push_back(QString::fromStdString(Out().string()));
        On<QPushButton>(w, kFilePageId, "c109")->click();
        On<QComboBox>(w, kFilePageId, "c110")->setCurrentIndex(kFormatCsv - 1);
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kTextOptionsPageId));
        On<QComboBox>(w, kTextOptionsPageId, "c108")->setCurrentIndex(3);  // "|"
        SaveScript(w);
        QVERIFY2(shown.contains(QLatin1String("/tocsv /recurse")), qPrintable(shown));
        FinishAndCompare(w);
        QCOMPARE(FilesUnder(Out()).size(), std::size_t(3));
    }

    // Folder mode into one file (chosen in the Save dialog), JSON.
    void folderIntoOneFile() {
        state->Copy("wizard/script.xlsx", "in/book.xlsx");
        state->Copy("wizard/three.xlsx", "in/sub/three.xlsx");
        fs::create_directories(Out());
        ShownWizard w;
        w.dialogs.folders.push_back(QString::fromStdString((state->Folder() / "in").string()));
        On<QPushButton>(w, kFilePageId, "c108")->click();
        w.dialogs.savedOutputs.push_back(
            {QString::fromStdString((Out() / "all.json").string()), int(kFormatJson)});
        On<QPushButton>(w, kFilePageId, "c104")->click();
        // In folder mode the "Export to" list names the type.
        On<QComboBox>(w, kFilePageId, "c110")->setCurrentIndex(kFormatJson - 1);
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        SaveScript(w);
        FinishAndCompare(w);
        QCOMPARE(FilesUnder(Out()).size(), std::size_t(1));
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::CommandLineScriptTest)
#include "command_line_script_test.moc"
