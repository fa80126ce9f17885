// The sheet page and the conversions that the finishing pages start: tabs and preview, the
// row and header options, the page flow by output type, and the files each loop writes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "contract/engine_format.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "wizard/elided_label.h"
#include "wizard/progress_widget.h"
#include "wizard/sheet_conversion.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

namespace {

const std::string kSheet1 = "Name,Qty\r\nann,1\r\nbob,2\r\n";
const std::string kSheet2 = "Name,Qty\r\ncy,3\r\n";
const std::string kSheet3 = "Name,Qty\r\ndee,4\r\n,\r\ndee,4\r\n";  // an empty row too

QStringList Texts(const std::vector<RecordedRun>& runs, std::string RecordedRun::*field) {
    QStringList texts;
    for (const RecordedRun& run : runs)
        texts.append(QString::fromStdString(run.*field));
    return texts;
}

}  // namespace

class SheetPageTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;

    std::string Out(const std::string& name) const { return (state->Folder() / name).string(); }

    // The wizard on the sheet page, the fixture as source and `output` in the test's folder.
    void Open(ShownWizard& w, const std::string& fixture, const std::string& output) {
        w.SetSource(QString::fromStdString(state->Copy(fixture)));
        w.SetOutput(QString::fromStdString(Out(output)));
        w.Next();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
    }
    static QAbstractItemModel* Grid(ShownWizard& w) {
        return w.Find<QTableView>(kSheetPageId, "c102")->model();
    }
    static QString Header(ShownWizard& w, int column) {
        return Grid(w)->headerData(column, Qt::Horizontal).toString();
    }
    static QString Cell(ShownWizard& w, int row, int column) {
        return Grid(w)->index(row, column).data().toString();
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());  // no dialog left open
    }

    void tabsAreTheVisibleSheetsEachShowingItsOwnSheet() {
        ShownWizard w;
        Open(w, "wizard/hidden_first.xlsx", "out.csv");
        auto* tabs = w.Find<QTabBar>(kSheetPageId, "c109");
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("North"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("South"));
        QCOMPARE(CurrentSheetIndex(), 1);  // the first tab's sheet, not the hidden sheet 0
        QCOMPARE(Cell(w, 0, 0), QStringLiteral("ann"));
        tabs->setCurrentIndex(1);
        QCOMPARE(CurrentSheetIndex(), 2);
        QCOMPARE(Cell(w, 0, 0), QStringLiteral("cy"));
        QVERIFY(w.Find<QWidget>(kSheetPageId, "c520")->isVisible());
        QCOMPARE(w.Find<ElidedLabel>(kSheetPageId, "c108")->FullText(),
                 QString::fromStdString(Out("hidden_first.xlsx")));
    }

    void theGridReadsTheSheetsRowsUnderTheColumnNames() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "out.csv");
        QCOMPARE(Grid(w)->rowCount(), 2);  // the header row is not a data row
        QCOMPARE(Grid(w)->columnCount(), 2);
        QCOMPARE(Header(w, 0), QStringLiteral("Name"));
        QCOMPARE(Header(w, 1), QStringLiteral("Qty"));
        QCOMPARE(Cell(w, 1, 0), QStringLiteral("bob"));
        QCOMPARE(Cell(w, 1, 1), QStringLiteral("2"));
        QCOMPARE(Grid(w)->headerData(0, Qt::Vertical).toInt(), 2);  // the sheet's row number
        QVERIFY(w.Find<QCheckBox>(kSheetPageId, "c106")->isChecked());
        auto* sortColumns = w.Find<QComboBox>(kSheetPageId, "c117");
        QCOMPARE(sortColumns->count(), 2);
        QVERIFY(!sortColumns->isEnabled());
        QVERIFY(!w.Find<QComboBox>(kSheetPageId, "c105")->isEnabled());
        w.Find<QCheckBox>(kSheetPageId, "c115")->setChecked(true);
        QCOMPARE(settings.sortEnabled, 1);
        QVERIFY(sortColumns->isEnabled());
    }

    void headerInRow() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "out.csv");
        auto* header = w.Find<QCheckBox>(kSheetPageId, "c106");
        auto* row = w.Find<QSpinBox>(kSheetPageId, "c455");
        QCOMPARE(row->value(), 1);
        header->setChecked(false);
        QCOMPARE(Header(w, 0), QStringLiteral("Field1"));
        QCOMPARE(Grid(w)->rowCount(), 3);
        QCOMPARE(Cell(w, 0, 0), QStringLiteral("Name"));
        QCOMPARE(w.Find<QComboBox>(kSheetPageId, "c117")->itemText(1), QStringLiteral("Field2"));
        row->setValue(2);  // unchecked: the number waits
        QCOMPARE(Header(w, 0), QStringLiteral("Field1"));
        header->setChecked(true);
        QCOMPARE(Header(w, 0), QStringLiteral("ann"));
        QCOMPARE(Header(w, 1), QStringLiteral("1"));
        QCOMPARE(Grid(w)->rowCount(), 1);
        QCOMPARE(Cell(w, 0, 0), QStringLiteral("bob"));
        // The number past the sheet's rows stays on its last row.
        QCOMPARE(row->maximum(), 3);
    }

    void pageFlowByOutputType_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("next");  // -1: Finish on this page
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QStringList formatSwitches = {"c116", "c122", "c118", "c120", "c510"};
        QTest::newRow("csv") << "out.csv" << int(kTextOptionsPageId) << QStringList{"c106"}
                             << (formatSwitches + QStringList{"c202", "c509", "c101"});
        QTest::newRow("txt") << "out.txt" << int(kTextOptionsPageId) << QStringList{}
                             << (formatSwitches + QStringList{"c202", "c101"});
        QTest::newRow("sql") << "out.sql" << int(kTextOptionsPageId) << QStringList{}
                             << (formatSwitches + QStringList{"c202", "c101"});
        QTest::newRow("html") << "out.html" << int(kHtmlOptionsPageId) << QStringList{}
                              << (formatSwitches + QStringList{"c202", "c101"});
        QTest::newRow("xml") << "out.xml" << -1
                             << QStringList{"c114", "c116", "c119", "c122", "c202", "c509", "c101"}
                             << QStringList{"c118", "c120", "c510"};
        QTest::newRow("xls") << "out.xls" << -1 << QStringList{"c118", "c120", "c510", "c202"}
                             << QStringList{"c116", "c122"};
        QTest::newRow("xlsx") << "out.xlsx" << -1 << QStringList{"c120", "c510", "c202"}
                              << QStringList{"c118", "c116"};
        QTest::newRow("dbf") << "out.dbf" << -1 << QStringList{"c202", "c101"} << formatSwitches;
        QTest::newRow("json") << "out.json" << -1 << QStringList{"c202"} << formatSwitches;
    }
    void pageFlowByOutputType() {
        QFETCH(QString, output);
        QFETCH(int, next);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        ShownWizard w;
        Open(w, "wizard/three.xlsx", output.toStdString());
        QCOMPARE(w.wizard.currentPage()->nextId(), next);
        QVERIFY(w.ButtonShown(QWizard::BackButton));
        QCOMPARE(w.ButtonShown(QWizard::NextButton), next != -1);
        QCOMPARE(w.ButtonShown(QWizard::FinishButton), next == -1);
        for (const QString& name : shown)
            QVERIFY2(w.Find<QWidget>(kSheetPageId, qPrintable(name))->isVisible(),
                     qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!w.Find<QWidget>(kSheetPageId, qPrintable(name))->isVisible(),
                     qPrintable(name));
        if (output.endsWith(QLatin1String("xls")) || output.endsWith(QLatin1String("xlsx")))
            QVERIFY(w.Find<QCheckBox>(kSheetPageId, "c120")->isChecked());
        if (next == -1)
            return;
        w.Next();
        QCOMPARE(w.wizard.currentId(), next);
        QCOMPARE(w.ButtonShown(QWizard::FinishButton), true);
        // The HTML options page offers Finish alone; the text options page Back too.
        QCOMPARE(w.ButtonShown(QWizard::BackButton), next == int(kTextOptionsPageId));
    }

    void backReleasesTheTables() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "out.dbf");
        w.Back();
        QCOMPARE(w.wizard.currentId(), int(kFilePageId));
        QCOMPARE(settings.sourceTables.count, 0);
        QCOMPARE(settings.outputFormat, 0);
        QCOMPARE(Grid(w)->rowCount(), 0);
        QVERIFY(!w.ButtonShown(QWizard::BackButton));
    }

    void everySheetToCsvFromTheTextPageWhateverTheTab() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.csv");
        w.Find<QTabBar>(kSheetPageId, "c109")->setCurrentIndex(1);
        w.Next();
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());  // this page tells no "Conversion done"
        QVERIFY(!w.wizard.isVisible());
        QCOMPARE(ReadWhole(Out("name.csv")), kSheet1);
        QCOMPARE(ReadWhole(Out("name_1.csv")), kSheet2);
        QCOMPARE(ReadWhole(Out("name_2.csv")), kSheet3);
        QCOMPARE(settings.outputPath, Out("name.csv"));
        QCOMPARE(settings.outputFormat, int(kFormatCsv));
        QVERIFY(!w.wizard.ConversionFailed());
        QCOMPARE(w.Find<ProgressWidget>(kTextOptionsPageId, "c101")->Percent(), 100);
    }

    void onlyTheCurrentSheet() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.csv");
        w.Find<QTabBar>(kSheetPageId, "c109")->setCurrentIndex(1);
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Next();
        w.Finish();
        QCOMPARE(ReadWhole(Out("name.csv")), kSheet2);
        QVERIFY(!fs::exists(Out("name_1.csv")));
        QVERIFY(!fs::exists(Out("name_2.csv")));
    }

    void rowsAndDelimiters_data() {
        QTest::addColumn<int>("rowDelimiter");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("skipEmpty");
        QTest::addColumn<bool>("skipDuplicates");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF") << 1 << "," << false << false
                            << QByteArray("Name,Qty\ndee,4\n,\ndee,4\n");
        QTest::newRow("tab") << 0 << "tab" << false << false
                             << QByteArray("Name\tQty\r\ndee\t4\r\n\t\r\ndee\t4\r\n");
        QTest::newRow("typed ;") << 0 << ";" << false << false
                                 << QByteArray("Name;Qty\r\ndee;4\r\n;\r\ndee;4\r\n");
        QTest::newRow("skip empty")
            << 0 << "," << true << false << QByteArray("Name,Qty\r\ndee,4\r\ndee,4\r\n");
        QTest::newRow("skip both")
            << 0 << "," << true << true << QByteArray("Name,Qty\r\ndee,4\r\n");
    }
    void rowsAndDelimiters() {
        QFETCH(int, rowDelimiter);
        QFETCH(QString, delimiter);
        QFETCH(bool, skipEmpty);
        QFETCH(bool, skipDuplicates);
        QFETCH(QByteArray, expected);
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.csv");
        w.Find<QTabBar>(kSheetPageId, "c109")->setCurrentIndex(2);
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Find<QCheckBox>(kSheetPageId, "c103")->setChecked(skipEmpty);
        w.Find<QCheckBox>(kSheetPageId, "c121")->setChecked(skipDuplicates);
        w.Next();
        w.Find<QComboBox>(kTextOptionsPageId, "c102")->setCurrentIndex(rowDelimiter);
        w.Find<QComboBox>(kTextOptionsPageId, "c108")->setEditText(delimiter);
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(QByteArray::fromStdString(ReadWhole(Out("name.csv"))), expected);
        QCOMPARE(settings.skipEmptyRows, int(skipEmpty));
        QCOMPARE(settings.lastDelimiter,
                 int(QStringList({",", ";", ":", "|", "tab", "space"}).indexOf(delimiter)));
    }

    void sortedByAColumnDescending() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.csv");
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Find<QCheckBox>(kSheetPageId, "c115")->setChecked(true);
        w.Find<QComboBox>(kSheetPageId, "c117")->setCurrentIndex(1);
        w.Find<QComboBox>(kSheetPageId, "c105")->setCurrentIndex(1);
        w.Next();
        QCOMPARE(settings.sortColumn, 1);
        QCOMPARE(settings.sortAscending, 0);
        w.Finish();
        QCOMPARE(ReadWhole(Out("name.csv")), std::string("Name,Qty\r\nbob,2\r\nann,1\r\n"));
    }

    void xmlFromTheSheetPage_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("view");
        QTest::newRow("typed tags") << "Books"
                                    << "Book" << false;
        QTest::newRow("empty tags") << ""
                                    << " " << false;
        QTest::newRow("viewed") << "Root"
                                << "Record" << true;
    }
    void xmlFromTheSheetPage() {
        QFETCH(QString, root);
        QFETCH(QString, record);
        QFETCH(bool, view);
        RecordingFormat xml(kEngineXml);
        settings.openAfter = view ? 1 : 0;
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.xml");
        QCOMPARE(w.Find<QCheckBox>(kSheetPageId, "c202")->isChecked(), view);
        w.Find<QLineEdit>(kSheetPageId, "c116")->setText(root);
        w.Find<QLineEdit>(kSheetPageId, "c122")->setText(record);
        w.Finish();
        const std::vector<RecordedRun> runs = xml.Runs();
        const QStringList outputs = {QString::fromStdString(Out("name.xml")),
                                     QString::fromStdString(Out("name-Sheet2.xml")),
                                     QString::fromStdString(Out("name-Sheet3.xml"))};
        QCOMPARE(Texts(runs, &RecordedRun::outputPath), outputs);
        QCOMPARE(Texts(runs, &RecordedRun::sheetName), (QStringList{"Sheet1", "Sheet2", "Sheet3"}));
        const QString rootTag = root.trimmed().isEmpty() ? QStringLiteral("Root") : root;
        const QString recordTag = record.trimmed().isEmpty() ? QStringLiteral("Record") : record;
        QCOMPARE(Texts(runs, &RecordedRun::rootTag), QStringList(3, rootTag));
        QCOMPARE(Texts(runs, &RecordedRun::recordTag), QStringList(3, recordTag));
        for (const QString& output : outputs)
            QVERIFY(fs::exists(output.toStdString()));
        QCOMPARE(settings.rss2, 0);
        if (view) {
            QCOMPARE(w.dialogs.messages, QStringList());
            QCOMPARE(QString::fromStdString(state->Opened()).split('\n', Qt::SkipEmptyParts),
                     outputs);
        } else {
            QCOMPARE(w.dialogs.messages, QStringList{"Conversion done"});
        }
    }

    // The typed tags reach the real record XML, one file a sheet.
    void xmlThroughItsWriter() {
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.xml");
        w.Find<QLineEdit>(kSheetPageId, "c116")->setText(QStringLiteral("Books"));
        w.Find<QLineEdit>(kSheetPageId, "c122")->setText(QStringLiteral("Book"));
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList{"Conversion done"});
        const std::string second = ReadWhole(Out("name-Sheet2.xml"));
        QVERIFY2(second.find("<Books ") != std::string::npos, second.c_str());
        QVERIFY2(second.find("<Book>") != std::string::npos, second.c_str());
        QVERIFY2(second.find("cy") != std::string::npos, second.c_str());
        QVERIFY(ReadWhole(Out("name.xml")).find("ann") != std::string::npos);
        QVERIFY(ReadWhole(Out("name-Sheet3.xml")).find("dee") != std::string::npos);
    }

    void xlsSheetsIntoOneBookOrBooksOfTheirOwn_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("sheetToBook");
        QTest::addColumn<bool>("xmlBased");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QList<int>>("finishBook");
        const QStringList shared = {"book.xls", "book.xls", "book.xls"};
        const QStringList own = {"book.xls", "book-Sheet2.xls", "book-Sheet3.xls"};
        QTest::newRow("one book") << "book.xls" << false << false << shared << QList<int>{0, 0, 1};
        QTest::newRow("a book each") << "book.xls" << true << false << own << QList<int>{1, 1, 1};
        // A spreadsheet-XML file holds one worksheet: each sheet gets its own.
        QTest::newRow("XML-based") << "book.xls" << false << true << own << QList<int>{0, 0, 1};
        QTest::newRow("xlsx, one book")
            << "book.xlsx" << false << false << QStringList{"book.xlsx", "book.xlsx", "book.xlsx"}
            << QList<int>{0, 0, 1};
    }
    void xlsSheetsIntoOneBookOrBooksOfTheirOwn() {
        QFETCH(QString, output);
        QFETCH(bool, sheetToBook);
        QFETCH(bool, xmlBased);
        QFETCH(QStringList, outputs);
        QFETCH(QList<int>, finishBook);
        RecordingFormat book(output.endsWith(QLatin1String("xlsx")) ? kEngineXlsx : kEngineXls);
        ShownWizard w;
        Open(w, "wizard/three.xlsx", output.toStdString());
        w.Find<QCheckBox>(kSheetPageId, "c510")->setChecked(sheetToBook);
        if (xmlBased)
            w.Find<QCheckBox>(kSheetPageId, "c118")->setChecked(true);
        w.Finish();
        const std::vector<RecordedRun> runs = book.Runs();
        QStringList paths;
        for (const QString& name : outputs)
            paths.append(QString::fromStdString(Out(name.toStdString())));
        QCOMPARE(Texts(runs, &RecordedRun::outputPath), paths);
        QList<int> finishes;
        for (const RecordedRun& run : runs)
            finishes.append(run.finishBook);
        QCOMPARE(finishes, finishBook);
        QCOMPARE(settings.sheetsIntoOneBook, sheetToBook ? 0 : 1);
        QCOMPARE(settings.xlsAsXml, int(xmlBased));
        QCOMPARE(settings.workbookHeaderRow, 1);
    }

    void hiddenSheetsAreNotConverted_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("text page") << "name.csv" << QStringList{"name_1.csv", "name_2.csv"};
        QTest::newRow("sheet page")
            << "name.tsv" << QStringList{"name-North.tsv", "name-South.tsv"};
    }
    void hiddenSheetsAreNotConverted() {
        QFETCH(QString, output);
        QFETCH(QStringList, written);
        ShownWizard w;
        Open(w, "wizard/hidden_first.xlsx", output.toStdString());
        if (w.wizard.currentPage()->nextId() != -1)
            w.Next();
        w.Finish();
        QStringList found;
        for (const auto& entry : fs::directory_iterator(state->Folder())) {
            const QString name = QString::fromStdString(entry.path().filename().string());
            if (name.startsWith(QLatin1String("name")))
                found.append(name);
        }
        found.sort();
        QCOMPARE(found, written);
        // The first visible sheet, delimited as its type is.
        const char* north = output.endsWith(QLatin1String("tsv")) ? "Name\tQty\r\nann\t1\r\n"
                                                                  : "Name,Qty\r\nann,1\r\n";
        QCOMPARE(QByteArray::fromStdString(ReadWhole(Out(written.first().toStdString()))),
                 QByteArray(north));
    }

    void anOutputThatIsTheSourceIsRefused() {
        ShownWizard w;
        const std::string source = state->Copy("wizard/three.xlsx");
        const std::string before = ReadWhole(source);
        w.SetSource(QString::fromStdString(source));
        w.SetOutput(QString::fromStdString(source));
        w.Next();
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Finish();
        QCOMPARE(w.dialogs.messages.size(), 1);  // and no "Conversion done"
        QVERIFY2(w.dialogs.messages.first().contains("the source workbook itself"),
                 qPrintable(w.dialogs.messages.first()));
        QCOMPARE(ReadWhole(source), before);
        QVERIFY(w.wizard.ConversionFailed());
    }

    void folderMode() {
        state->Copy("cli/small.xls", "in/a.xls");
        state->Copy("wizard/three.xlsx", "in/sub/b.xlsx");
        ShownWizard w;
        w.dialogs.folders.push_back(QString::fromStdString(Out("in")));
        w.Find<QAbstractButton>(kFilePageId, "c108")->click();
        w.dialogs.folders.push_back(QString::fromStdString(Out("export")));
        w.Find<QAbstractButton>(kFilePageId, "c109")->click();
        w.Find<QComboBox>(kFilePageId, "c110")->setCurrentIndex(kFormatCsv - 1);
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        QCOMPARE(Grid(w)->columnCount(), 1);
        QCOMPARE(Header(w, 0), QStringLiteral("Source file"));
        QCOMPARE(Grid(w)->rowCount(), 2);
        QCOMPARE(Cell(w, 1, 0), QString::fromStdString(Out("in/a.xls")));
        QVERIFY(!w.Find<QWidget>(kSheetPageId, "c104")->isEnabled());
        QVERIFY(!w.Find<QWidget>(kSheetPageId, "c520")->isVisible());
        QVERIFY(!w.Find<QWidget>(kSheetPageId, "c106")->isVisible());
        QCOMPARE(w.Find<ElidedLabel>(kSheetPageId, "c108")->FullText(),
                 QString::fromStdString(Out("in")));
        w.Next();
        QVERIFY(!w.Find<QCheckBox>(kTextOptionsPageId, "c202")->isChecked());
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(ReadWhole(Out("export/a.csv")), std::string("Code,Amount\r\nA1,10\r\nB2,20\r\n"));
        QCOMPARE(ReadWhole(Out("export/sub/b.csv")), kSheet1);  // the first sheet of each
    }

    // A workbook of the folder that cannot be read is told (from the run's thread) and the
    // others are converted.
    void aFolderWithAnUnreadableWorkbook() {
        state->Copy("cli/small.xls", "in/a.xls");
        const std::string broken = state->Copy("wizard/broken.xlsx", "in/b.xlsx");
        ShownWizard w;
        w.dialogs.folders.push_back(QString::fromStdString(Out("in")));
        w.Find<QAbstractButton>(kFilePageId, "c108")->click();
        w.Find<QComboBox>(kFilePageId, "c110")->setCurrentIndex(kFormatTsv - 1);
        w.Next();
        w.Finish();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.first().startsWith(QString::fromStdString(broken)),
                 qPrintable(w.dialogs.messages.first()));
        QCOMPARE(QByteArray::fromStdString(ReadWhole(Out("in/a.tsv"))),
                 QByteArray("Code\tAmount\r\nA1\t10\r\nB2\t20\r\n"));
        QVERIFY(w.wizard.ConversionFailed());
    }

    // The window lives while a run works: it repaints, the buttons and the page are off, and
    // neither a second Finish nor closing starts or stops anything.
    void aLongConversionKeepsTheWindowAliveAndOneFinishOnly() {
        RecordingFormat xml(kEngineXml);
        ShownWizard w;
        Open(w, "wizard/three.xlsx", "name.xml");
        xml.Hold();
        bool checked = false;
        QTimer::singleShot(0, &w.wizard, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(xml.Waiting(), 10000);
            QVERIFY(w.wizard.Busy());
            for (const QWizard::WizardButton which :
                 {QWizard::FinishButton, QWizard::BackButton, QWizard::CancelButton})
                QVERIFY(!w.wizard.button(which)->isEnabled());
            QVERIFY(!w.wizard.currentPage()->isEnabled());
            w.Finish();
            w.wizard.reject();
            w.wizard.close();
            QVERIFY(w.wizard.isVisible());
            w.wizard.move(w.wizard.pos() + QPoint(10, 10));
            w.wizard.repaint();
            // The frozen grid still shows its rows while the run changes the sheet.
            QCOMPARE(Cell(w, 0, 0), QStringLiteral("ann"));
            checked = true;
            xml.Release();
        });
        w.Finish();
        QVERIFY(checked);
        QCOMPARE(xml.Runs().size(), std::size_t(3));  // one conversion, three sheets
        QVERIFY(!w.wizard.isVisible());
        QCOMPARE(w.Find<ProgressWidget>(kSheetPageId, "c101")->Percent(), 100);
        QCOMPARE(w.dialogs.messages, QStringList{"Conversion done"});
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::SheetPageTest)
#include "sheet_page_test.moc"
