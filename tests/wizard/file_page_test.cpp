// The file page driven as a user drives it: the boxes, the dialogs (scripted), the history,
// folder mode, and Next with each of its refusals.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "foundation/static_setup.h"
#include "registry/registry_settings.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

class FilePageTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;

    QString Path(const std::string& name) const {
        return QString::fromStdString((state->Folder() / name).string());
    }
    void StoreHistory(const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n";
        char count[64];
        std::snprintf(count, sizeof count, "\"RECENTS\"=hex:%02x,00,00,00\r\n",
                      static_cast<unsigned>(pairs.size()));
        text += count;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            text += "\"SRC" + std::to_string(i) + "\"=\"" + pairs[i].first + "\"\r\n";
            text += "\"DST" + std::to_string(i) + "\"=\"" + pairs[i].second + "\"\r\n";
        }
        text += "\"SRCPATH\"=\"/somewhere\"\r\n\"LASTSRC\"=\"/last.xls\"\r\n";
        WriteWhole(state->Registry(), text);
        LoadRegistrySettings();
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());  // no dialog left open
    }

    void startsWithTheLastPairAndOnlyNext() {
        settings.lastSource = "/data/in.xlsx";
        settings.lastExport = "/data/out.csv";
        settings.keepDate = 1;
        ShownWizard w;
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        QCOMPARE(w.wizard.windowTitle(), QStringLiteral("Tabrix"));
        QCOMPARE(w.wizard.currentPage()->title(), QStringLiteral("Welcome to Tabrix"));
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c101")->currentText(),
                 QStringLiteral("/data/in.xlsx"));
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->currentText(),
                 QStringLiteral("/data/out.csv"));
        QVERIFY(w.Find<QCheckBox>(kFilePageId, "c123")->isChecked());
        QVERIFY(w.ButtonShown(QWizard::NextButton));
        QVERIFY(!w.ButtonShown(QWizard::BackButton));
        QVERIFY(!w.ButtonShown(QWizard::FinishButton));
        // Folder mode's controls wait for a source folder.
        QVERIFY(!w.Find<QWidget>(kFilePageId, "c109")->isVisible());
        QVERIFY(!w.Find<QWidget>(kFilePageId, "c110")->isVisible());
        QVERIFY(!w.Find<QWidget>(kFilePageId, "c111")->isVisible());
        QCOMPARE(w.Find<QWidget>(kFilePageId, "c108")->toolTip(),
                 QStringLiteral("Select source folder for batch conversion"));
        QCOMPARE(w.Find<QWidget>(kFilePageId, "c109")->toolTip(),
                 QStringLiteral("Select output folder for batch conversion"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");  // %1: the test's folder
        QTest::newRow("no source") << ""
                                   << "out.csv"
                                   << "Please select the .xls file";
        QTest::newRow("no type") << "three.xlsx"
                                 << ""
                                 << "Please select output type";
        QTest::newRow("unknown type") << "three.xlsx"
                                      << "out.xyz"
                                      << "Please select output type";
        QTest::newRow("type of a folder's name") << "three.xlsx"
                                                 << "x.csv/out"
                                                 << "Please select output type";
    }
    void refusals() {
        QFETCH(QString, source);
        QFETCH(QString, output);
        QFETCH(QString, message);
        state->Copy("wizard/three.xlsx");
        ShownWizard w;
        w.SetSource(source.isEmpty() ? QString() : Path(source.toStdString()));
        w.SetOutput(output.isEmpty() ? QString() : Path(output.toStdString()));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        QCOMPARE(w.dialogs.messages, QStringList{message});
        QCOMPARE(settings.sourceTables.count, 0);  // a refused Next keeps no table
        QVERIFY(StrayWindows(&w.wizard).isEmpty());
    }

    void anUnreadableWorkbookShowsThePathAndTheLibrarysMessage_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text under a workbook's name") << "wizard/broken.xlsx";
        QTest::newRow("missing") << "";
    }
    void anUnreadableWorkbookShowsThePathAndTheLibrarysMessage() {
        QFETCH(QString, fixture);
        const QString source = fixture.isEmpty()
                                   ? Path("absent.xlsx")
                                   : QString::fromStdString(state->Copy(fixture.toStdString()));
        ShownWizard w;
        w.SetSource(source);
        w.SetOutput(Path("out.csv"));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        QCOMPARE(w.dialogs.messages.size(), 1);
        const QString shown = w.dialogs.messages.first();
        QVERIFY2(shown.startsWith(source + ": "), qPrintable(shown));
        QVERIFY2(shown.size() > source.size() + 8, qPrintable(shown));  // a cause follows
        QCOMPARE(settings.sourceTables.count, 0);
        QVERIFY(settings.lastSource.empty());
    }

    void theOutputsExtensionChoosesTheType_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("format");
        QTest::newRow(".dbf is dBase III") << "out.dbf" << int(kFormatDbase3);
        QTest::newRow(".HTML is HTML") << "page.HTML" << int(kFormatHtml);
        QTest::newRow(".htm") << "page.htm" << int(kFormatHtml);
        QTest::newRow(".csv") << "out.csv" << int(kFormatCsv);
        QTest::newRow(".TSV") << "OUT.TSV" << int(kFormatTsv);
        QTest::newRow(".json") << "out.json" << int(kFormatJson);
        QTest::newRow(".xlsx") << "book.xlsx" << int(kFormatXlsx);
        QTest::newRow("dot in a folder") << "a.b/out.sql" << int(kFormatSql);
    }
    void theOutputsExtensionChoosesTheType() {
        QFETCH(QString, output);
        QFETCH(int, format);
        const std::string source = state->Copy("wizard/three.xlsx");
        ShownWizard w;
        w.SetSource(QString::fromStdString(source));
        w.SetOutput(Path(output.toStdString()));
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        QCOMPARE(settings.outputFormat, format);
        QCOMPARE(settings.outputPath, Path(output.toStdString()).toStdString());
        QCOMPARE(settings.lastSource, source);
        QCOMPARE(settings.lastExport, settings.outputPath);
        QCOMPARE(settings.sourceTables.count, 1);
        QVERIFY(CurrentSourceTable()->openBook->sheet != nullptr);
        QCOMPARE(settings.folderMode, 0);
    }

    void theSaveDialogsTypeAndExtension_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("chosen");    // in the test's folder
        QTest::addColumn<QString>("expected");  // the output path afterwards
        QTest::newRow("Visual Foxpro, no extension") << 3 << "out"
                                                     << "out.dbf";
        QTest::newRow("Visual Foxpro, .dbf typed") << 3 << "out.dbf"
                                                   << "out.dbf";
        QTest::newRow("extension in another case") << 11 << "out.CSV"
                                                   << "out.CSV.csv";
        QTest::newRow(".html holds .htm") << 6 << "page.html"
                                          << "page.html";
        QTest::newRow("another type's extension") << 12 << "out.txt"
                                                  << "out.txt.sql";
        QTest::newRow("a folder named like the extension") << 11 << "x.csv/out"
                                                           << "x.csv/out.csv";
    }
    void theSaveDialogsTypeAndExtension() {
        QFETCH(int, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        const std::string source = state->Copy("wizard/three.xlsx");
        fs::create_directories(state->Folder() / "x.csv");
        settings.lastExportType = 9;
        ShownWizard w;
        w.SetSource(QString::fromStdString(source));
        w.dialogs.savedOutputs.push_back({Path(chosen.toStdString()), filter});
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        QCOMPARE(w.dialogs.savePositions, std::vector<int>{9});  // starts at the last type
        QCOMPARE(w.dialogs.saveFilters.size(), 15);
        QCOMPARE(w.dialogs.saveFilters[2], QStringLiteral("Visual Foxpro (*.dbf)"));
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->currentText(),
                 Path(expected.toStdString()));
        QCOMPARE(settings.lastExportType, filter);
        QCOMPARE(settings.exportPath,
                 fs::path(Path(expected.toStdString()).toStdString()).parent_path().string());
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(settings.outputFormat, filter);  // the dialog's type, not the extension's
        QCOMPARE(settings.outputPath, Path(expected.toStdString()).toStdString());
    }

    void aSavedTypeGivesWayToATypedName() {
        const std::string source = state->Copy("wizard/three.xlsx");
        ShownWizard w;
        w.SetSource(QString::fromStdString(source));
        w.dialogs.savedOutputs.push_back({Path("out.dbf"), int(kFormatFoxPro)});
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        w.SetOutput(Path("other.csv"));
        w.Next();
        QCOMPARE(settings.outputFormat, int(kFormatCsv));

        w.Back();
        // A cleared box after the dialog: the type is known, the file is not.
        w.dialogs.savedOutputs.push_back({Path("out.dbf"), int(kFormatFoxPro)});
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        w.SetOutput(QString());
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList{"Please select output file"});
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
    }

    void anExtensionAppendedOntoAnExistingFileAsksFirst() {
        const std::string source = state->Copy("wizard/three.xlsx");
        WriteWhole(state->Folder() / "out.csv", "keep\n");
        ShownWizard w;
        w.SetSource(QString::fromStdString(source));
        w.SetOutput(Path("before.txt"));
        w.dialogs.savedOutputs.push_back({Path("out"), int(kFormatCsv)});
        w.dialogs.answers.push_back(false);
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.questions.first().startsWith(Path("out.csv") + " already exists"));
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->currentText(), Path("before.txt"));
        QCOMPARE(settings.lastExportType, 0);
    }

    void theHistoryListsArePaired() {
        StoreHistory({{"/a.xls", "/a.csv"}, {"", ""}, {"/b.xlsx", "/b.dbf"}, {"/c.xls", "/c.sql"}});
        ShownWizard w;
        auto* sources = w.Find<QComboBox>(kFilePageId, "c101");
        auto* outputs = w.Find<QComboBox>(kFilePageId, "c103");
        // A cleared pair shows no empty line.
        QCOMPARE(sources->count(), 3);
        QCOMPARE(outputs->count(), 3);
        QCOMPARE(sources->currentText(), QStringLiteral("/last.xls"));
        sources->setCurrentIndex(2);
        Q_EMIT sources->activated(2);
        QCOMPARE(outputs->currentText(), QStringLiteral("/c.sql"));
        sources->setCurrentIndex(1);
        Q_EMIT sources->activated(1);
        QCOMPARE(outputs->currentText(), QStringLiteral("/b.dbf"));
    }

    // The pair of a conversion is saved at exit and leads both lists at the next start.
    void theLastPairEntersTheHistoryAtTheNextStart() {
        StoreHistory({{"/a.xls", "/a.csv"}});
        const std::string source = state->Copy("wizard/three.xlsx");
        {
            ShownWizard w;
            w.SetSource(QString::fromStdString(source));
            w.SetOutput(Path("out.csv"));
            w.Next();
            QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        }
        SaveRegistrySettings();
        const std::string saved = ReadWhole(state->Registry());
        QVERIFY(saved.find("\"LASTSRC\"=\"" + source + "\"") != std::string::npos);
        QVERIFY(saved.find("\"LASTEXPORT\"=\"" + Path("out.csv").toStdString() + "\"") !=
                std::string::npos);

        // The next start of the program.
        settings.sourceTables.Clear();
        FreeRecentTexts(settings.recentSources);
        FreeRecentTexts(settings.recentExports);
        CloseRegistryKey();
        LoadRegistrySettings();
        UpdateHistory();
        ShownWizard w;
        auto* sources = w.Find<QComboBox>(kFilePageId, "c101");
        auto* outputs = w.Find<QComboBox>(kFilePageId, "c103");
        QCOMPARE(sources->count(), 2);
        QCOMPARE(sources->itemText(0), QString::fromStdString(source));
        QCOMPARE(outputs->itemText(0), Path("out.csv"));
        QCOMPARE(sources->itemText(1), QStringLiteral("/a.xls"));
        QVERIFY(ReadWhole(state->Registry()).find("\"RECENTS\"=hex:02,00,00,00") !=
                std::string::npos);
    }

    void clearHistory_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void clearHistory() {
        QFETCH(bool, yes);
        StoreHistory({{"/a.xls", "/a.csv"}, {"/b.xlsx", "/b.dbf"}});
        ShownWizard w;
        w.dialogs.answers.push_back(yes);
        w.Find<QPushButton>(kFilePageId, "c112")->click();
        QCOMPARE(w.dialogs.questions, QStringList{"Would you like to clear history list?"});
        const std::string registry = ReadWhole(state->Registry());
        auto* sources = w.Find<QComboBox>(kFilePageId, "c101");
        if (!yes) {
            QCOMPARE(sources->count(), 2);
            QCOMPARE(settings.sourcePath, std::string("/somewhere"));
            QVERIFY(registry.find("\"SRC0\"=\"/a.xls\"") != std::string::npos);
            return;
        }
        QCOMPARE(sources->count(), 0);
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->count(), 0);
        QCOMPARE(sources->currentText(), QString());
        QCOMPARE(settings.recentSources.count, 0u);
        QVERIFY(settings.sourcePath.empty());
        QVERIFY(settings.lastSource.empty());
        for (const char* value : {"\"SRC0\"=\"\"", "\"DST1\"=\"\"", "\"SRCPATH\"=\"\"",
                                  "\"EXPORTPATH\"=\"\"", "\"LASTSRC\"=\"\"", "\"LASTEXPORT\"=\"\""})
            QVERIFY2(registry.find(value) != std::string::npos, value);
    }

    void folderMode() {
        fs::create_directories(state->Folder() / "in/sub");
        state->Copy("cli/small.xls", "in/a.xls");
        state->Copy("wizard/three.xlsx", "in/sub/b.xlsx");
        ShownWizard w;
        w.dialogs.folders.push_back(Path("in"));
        w.Find<QPushButton>(kFilePageId, "c108")->click();
        QCOMPARE(settings.folderMode, 1);
        QCOMPARE(settings.sourcePath, Path("in").toStdString());
        auto* types = w.Find<QComboBox>(kFilePageId, "c110");
        QVERIFY(types->isVisible());
        QVERIFY(w.Find<QWidget>(kFilePageId, "c109")->isVisible());
        QVERIFY(w.Find<QWidget>(kFilePageId, "c111")->isVisible());
        QCOMPARE(types->count(), 15);
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(types->itemText(14), QStringLiteral("JSON files (*.json)"));
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->currentText(), Path("in"));

        // An output file from the Save dialog collects every workbook; a folder does not.
        w.dialogs.savedOutputs.push_back({Path("all.csv"), int(kFormatCsv)});
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        QCOMPARE(settings.appendOutput, 1);
        w.dialogs.folders.push_back(Path("out"));
        w.Find<QPushButton>(kFilePageId, "c109")->click();
        QCOMPARE(settings.appendOutput, 0);
        QCOMPARE(settings.exportPath, Path("out").toStdString());

        types->setCurrentIndex(10);  // CSV
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        QCOMPARE(settings.outputFormat, int(kFormatCsv));
        QCOMPARE(settings.outputPath, Path("out").toStdString());
        QCOMPARE(settings.exportPath, Path("out").toStdString());
        QCOMPARE(settings.recurseFolders, 1);
        QCOMPARE(settings.sourceTables.count, 2);  // the sub-folder's first
        QCOMPARE(settings.sourceTables.SeekTo(0)->path, Path("in/sub/b.xlsx").toStdString());

        // Back keeps folder mode with its folders; a workbook chosen afterwards leaves it.
        w.Back();
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c101")->currentText(), Path("in"));
        QVERIFY(types->isVisible());
        w.dialogs.openedFiles.push_back(Path("in/a.xls"));
        w.Find<QPushButton>(kFilePageId, "c102")->click();
        QCOMPARE(settings.folderMode, 0);
        QVERIFY(!types->isVisible());
        QCOMPARE(settings.sourcePath, Path("in").toStdString());
    }

    void folderModeRefusals_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output folder") << ""
                                          << "Please select the output folder";
        QTest::newRow("no workbooks") << "out"
                                      << "No xls files in folder %1";
    }
    void folderModeRefusals() {
        QFETCH(QString, output);
        QFETCH(QString, message);
        fs::create_directories(state->Folder() / "empty");
        WriteWhole(state->Folder() / "empty/notes.txt", "no workbook\n");
        ShownWizard w;
        w.dialogs.folders.push_back(Path("empty"));
        w.Find<QPushButton>(kFilePageId, "c108")->click();
        w.SetOutput(output.isEmpty() ? QString() : Path(output.toStdString()));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        if (message.contains(QLatin1String("%1")))
            message = message.arg(Path("empty"));
        QCOMPARE(w.dialogs.messages, QStringList{message});
        QCOMPARE(settings.sourceTables.count, 0);
    }

    void backReleasesTheTablesAndTheTypeIsTakenAgain() {
        const std::string source = state->Copy("wizard/three.xlsx");
        ShownWizard w;
        w.SetSource(QString::fromStdString(source));
        w.SetOutput(Path("out.csv"));
        auto* keepDate = w.Find<QCheckBox>(kFilePageId, "c123");
        keepDate->setChecked(true);
        w.Next();
        QCOMPARE(settings.keepDate, 1);
        QCOMPARE(settings.sourceTables.count, 1);
        w.Back();
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        QCOMPARE(settings.sourceTables.count, 0);
        QCOMPARE(settings.outputFormat, 0);
        QCOMPARE(w.Find<QComboBox>(kFilePageId, "c103")->currentText(), Path("out.csv"));
        w.SetOutput(Path("out.json"));
        w.Next();
        QCOMPARE(settings.outputFormat, int(kFormatJson));
        QCOMPARE(settings.sourceTables.count, 1);
    }

    void helpOpensThePagesSection() {
        state->Copy("wizard/three.xlsx");
        ShownWizard w;
        QTest::keyClick(&w.wizard, Qt::Key_F1);
        w.wizard.button(QWizard::HelpButton)->click();
        w.SetSource(Path("three.xlsx"));
        w.SetOutput(Path("out.csv"));
        w.Next();
        QTest::keyClick(&w.wizard, Qt::Key_F1);
        QCOMPARE(w.dialogs.helpSections, (QStringList{"file-page", "file-page", "sheet-page"}));
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::FilePageTest)
#include "file_page_test.moc"
