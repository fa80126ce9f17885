// The text and HTML option pages: what each control shows for the output type, and what Finish
// leaves in the settings (a recording writer stands in for the format's).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "contract/engine_format.h"
#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "support/file_text.h"
#include "wizard/color_button.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

class OptionPagesTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;

    // The wizard on the options page of `output` (three.xlsx, its first sheet only).
    void Open(ShownWizard& w, const std::string& output) {
        w.SetSource(QString::fromStdString(state->Copy("wizard/three.xlsx")));
        w.SetOutput(QString::fromStdString((state->Folder() / output).string()));
        w.Next();
        w.Find<QCheckBox>(kSheetPageId, "c520")->setChecked(true);
        w.Next();
        QVERIFY(w.wizard.currentId() == kTextOptionsPageId ||
                w.wizard.currentId() == kHtmlOptionsPageId);
    }
    template <typename T>
    static T* Text(ShownWizard& w, const char* name) {
        return w.Find<T>(kTextOptionsPageId, name);
    }
    template <typename T>
    static T* Html(ShownWizard& w, const char* name) {
        return w.Find<T>(kHtmlOptionsPageId, name);
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());  // no dialog left open
    }

    void textPageShownForTheType_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("sql");
        QTest::newRow("csv") << "out.csv" << false;
        QTest::newRow("txt") << "out.txt" << false;
        QTest::newRow("sql") << "out.sql" << true;
    }
    void textPageShownForTheType() {
        QFETCH(QString, output);
        QFETCH(bool, sql);
        settings.allQuotes = 1;
        settings.utf8 = 1;
        settings.writeHeader = 0;
        settings.insertWithColumns = 1;
        settings.sqlDialect = 4;
        settings.lastDelimiter = 3;
        settings.openAfter = 1;
        ShownWizard w;
        Open(w, output.toStdString());
        QCOMPARE(Text<QComboBox>(w, "c102")->currentText(), QStringLiteral("CRLF"));
        QCOMPARE(Text<QComboBox>(w, "c108")->count(), 6);
        QCOMPARE(Text<QComboBox>(w, "c117")->currentText(), QStringLiteral("."));
        QVERIFY(Text<QCheckBox>(w, "c104")->isChecked());
        QVERIFY(!Text<QCheckBox>(w, "c109")->isChecked());
        QVERIFY(Text<QCheckBox>(w, "c202")->isChecked());
        QCOMPARE(Text<QCheckBox>(w, "c109")->text().remove('&'),
                 sql ? QStringLiteral("CREATE TABLE") : QStringLiteral("Export field names"));
        for (const char* name : {"c113", "c114", "c115", "c110", "c304"})
            QVERIFY2(Text<QWidget>(w, name)->isVisible() == sql, name);
        for (const char* name : {"c111", "c112"})
            QVERIFY2(Text<QWidget>(w, name)->isVisible() == !sql, name);
        QCOMPARE(Text<QWidget>(w, "c108")->isEnabled(), !sql);
        QCOMPARE(Text<QWidget>(w, "c117")->isEnabled(), !sql);
        if (sql) {
            QVERIFY(Text<QRadioButton>(w, "c105")->isChecked());
            QVERIFY(Text<QCheckBox>(w, "c115")->isChecked());
            QCOMPARE(Text<QComboBox>(w, "c110")->currentText(), QStringLiteral("PostgreSQL"));
            QCOMPARE(Text<QSpinBox>(w, "c114")->value(), 100);
        } else {
            QVERIFY(Text<QRadioButton>(w, "c106")->isChecked());
            QVERIFY(Text<QCheckBox>(w, "c112")->isChecked());
            QCOMPARE(Text<QComboBox>(w, "c108")->currentText(), QStringLiteral("|"));
        }
    }

    void textPageControlsAct() {
        ShownWizard w;
        Open(w, "out.csv");
        auto* fixed = Text<QCheckBox>(w, "c111");
        fixed->setChecked(true);
        QVERIFY(!Text<QWidget>(w, "c108")->isEnabled());
        fixed->setChecked(false);
        QVERIFY(Text<QWidget>(w, "c108")->isEnabled());
        QVERIFY(!Text<QRadioButton>(w, "c106")->isChecked());
        Text<QCheckBox>(w, "c104")->setChecked(true);
        QVERIFY(Text<QRadioButton>(w, "c106")->isChecked());
    }

    void textPageFinish_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("quote");  // 0 none, 1 single, 2 double
        QTest::addColumn<bool>("fixedWidth");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<bool>("go");
        QTest::newRow("csv, typed delimiter, double quotes")
            << "out.csv"
            << "::::::x" << 2 << false << 1 << false;
        QTest::newRow("txt, fixed width, no quotes") << "out.txt"
                                                     << "space" << 0 << true << 0 << false;
        QTest::newRow("sql with go") << "out.sql"
                                     << "," << 1 << false << 0 << true;
    }
    void textPageFinish() {
        QFETCH(QString, output);
        QFETCH(QString, delimiter);
        QFETCH(int, quote);
        QFETCH(bool, fixedWidth);
        QFETCH(int, decimal);
        QFETCH(bool, go);
        const bool sql = output.endsWith(QLatin1String("sql"));
        RecordingFormat writer(sql                                     ? kEngineSql
                               : output.endsWith(QLatin1String("txt")) ? kEngineTxt
                                                                       : kEngineCsv);
        settings.sqlDialect = 2;
        settings.utf8 = 1;
        settings.insertWithColumns = 1;
        ShownWizard w;
        Open(w, output.toStdString());
        if (!sql) {
            Text<QComboBox>(w, "c108")->setEditText(delimiter);
            Text<QComboBox>(w, "c117")->setCurrentIndex(decimal);
            Text<QCheckBox>(w, "c111")->setChecked(fixedWidth);
            Text<QCheckBox>(w, "c112")->setChecked(false);
        } else {
            Text<QComboBox>(w, "c110")->setCurrentIndex(3);
            Text<QCheckBox>(w, "c115")->setChecked(false);
        }
        if (quote == 1)
            Text<QRadioButton>(w, "c105")->setChecked(true);
        if (quote == 2)
            Text<QRadioButton>(w, "c106")->setChecked(true);
        Text<QCheckBox>(w, "c113")->setChecked(go);
        Text<QSpinBox>(w, "c114")->setValue(7);
        Text<QComboBox>(w, "c102")->setCurrentIndex(1);
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(writer.Runs().size(), std::size_t(1));
        QCOMPARE(settings.lineEnd, std::string("\n"));
        QCOMPARE(settings.quoteChar, quote == 1 ? '\'' : quote == 2 ? '"' : '\0');
        QCOMPARE(settings.writeGo, int(go));
        QCOMPARE(settings.goEvery, go ? 7 : 100);
        if (sql) {
            QCOMPARE(settings.sqlDialect, 3);
            QCOMPARE(settings.insertWithColumns, 0);
            QCOMPARE(settings.utf8, 1);  // the hidden box leaves it alone
        } else {
            // The run takes "space" as the character; up to five characters are kept.
            QCOMPARE(settings.delimiter,
                     delimiter == "space" ? std::string(" ") : delimiter.left(5).toStdString());
            QCOMPARE(settings.decimalSeparator, decimal ? ',' : '.');
            QCOMPARE(settings.fixedWidth, int(fixedWidth));
            QCOMPARE(settings.utf8, 0);
            QCOMPARE(settings.sqlDialect, 2);  // not shown: not stored
            QCOMPARE(settings.insertWithColumns, 1);
            QCOMPARE(settings.lastDelimiter, delimiter == "space" ? 5 : -1);
        }
    }

    // The page's SQL choices reach the real script.
    void sqlFromTheTextPage() {
        ShownWizard w;
        Open(w, "out.sql");
        Text<QCheckBox>(w, "c109")->setChecked(true);
        Text<QCheckBox>(w, "c115")->setChecked(true);
        Text<QComboBox>(w, "c110")->setCurrentIndex(4);  // PostgreSQL
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        const QString script = QString::fromStdString(ReadWhole(state->Folder() / "out.sql"));
        QVERIFY2(script.contains(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive),
                 qPrintable(script));
        QVERIFY2(script.contains(QLatin1String("INSERT INTO"), Qt::CaseInsensitive),
                 qPrintable(script));
        QVERIFY2(script.contains(QLatin1String("'ann'")), qPrintable(script));
        QVERIFY2(script.contains(QLatin1String("'bob'")), qPrintable(script));
        QCOMPARE(settings.sqlDialect, 4);
        QCOMPARE(settings.insertWithColumns, 1);
    }

    // The page's title, colours and layout reach the real page.
    void htmlFromTheHtmlPage() {
        ShownWizard w;
        Open(w, "page.htm");
        Html<QLineEdit>(w, "c104")->setText(QStringLiteral("My title"));
        w.dialogs.colors.push_back(QColor(0x12, 0x34, 0x56));
        Html<QAbstractButton>(w, "c106")->click();
        Html<QSpinBox>(w, "c150")->setValue(4);
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        const QString page = QString::fromStdString(ReadWhole(state->Folder() / "page.htm"));
        QVERIFY2(page.contains(QLatin1String("<title>My title</title>")), qPrintable(page));
        QVERIFY2(page.contains(QLatin1String("#123456"), Qt::CaseInsensitive), qPrintable(page));
        QVERIFY2(page.contains(QLatin1String("<TD>ann</TD>"), Qt::CaseInsensitive),
                 qPrintable(page));
    }

    void htmlPageStartsFromTheDefaults() {
        settings.openAfter = 1;
        settings.htmlTextColorRgb = 0x0000FF;   // red as 0x00BBGGRR
        settings.htmlBackgroundRgb = 0xFF0000;  // blue
        ShownWizard w;
        Open(w, "page.htm");
        QCOMPARE(w.wizard.currentId(), int(kHtmlOptionsPageId));
        QVERIFY(Html<QRadioButton>(w, "c120")->isChecked());
        QCOMPARE(Html<QSpinBox>(w, "c180")->value(), 50);
        QCOMPARE(Html<QSpinBox>(w, "c150")->value(), 1);
        QCOMPARE(Html<QLineEdit>(w, "c104")->text(),
                 QString::fromStdString((state->Folder() / "three.xlsx").string()));
        QVERIFY(Html<QCheckBox>(w, "c202")->isChecked());
        QCOMPARE(Html<ColorButton>(w, "c106")->Color(), QColor(255, 0, 0));
        QCOMPARE(Html<ColorButton>(w, "c108")->Color(), QColor(0, 0, 255));
        QVERIFY(!w.ButtonShown(QWizard::BackButton));
        QVERIFY(w.ButtonShown(QWizard::FinishButton));
    }

    void htmlPageFinish_data() {
        QTest::addColumn<bool>("form");
        QTest::addColumn<bool>("paging");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("colourChosen");
        QTest::newRow("table, one page") << false << false << false << false;
        QTest::newRow("form, pages, numbers, a colour") << true << true << true << true;
    }
    void htmlPageFinish() {
        QFETCH(bool, form);
        QFETCH(bool, paging);
        QFETCH(bool, numbers);
        QFETCH(bool, colourChosen);
        RecordingFormat html(kEngineHtml);
        ShownWizard w;
        Open(w, "page.html");
        if (form)
            Html<QRadioButton>(w, "c130")->setChecked(true);
        Html<QCheckBox>(w, "c160")->setChecked(paging);
        Html<QSpinBox>(w, "c180")->setValue(20);
        Html<QCheckBox>(w, "c140")->setChecked(numbers);
        Html<QSpinBox>(w, "c150")->setValue(3);
        Html<QLineEdit>(w, "c104")->setText(QString(300, QChar(0x00e9)));  // 300 characters
        if (colourChosen)
            w.dialogs.colors.push_back(QColor(0x12, 0x34, 0x56));
        Html<QAbstractButton>(w, "c108")->click();  // cancelled when no colour is queued
        QCOMPARE(w.dialogs.colorStarts, QList<QColor>{QColor(255, 255, 255)});
        QCOMPARE(Html<ColorButton>(w, "c108")->Color(),
                 colourChosen ? QColor(0x12, 0x34, 0x56) : QColor(255, 255, 255));
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList());
        QCOMPARE(html.Runs().size(), std::size_t(1));
        QCOMPARE(settings.htmlAsForm, int(form));
        QCOMPARE(settings.htmlPaging, int(paging));
        QCOMPARE(settings.rowsPerPage, paging ? 20 : 50);
        QCOMPARE(settings.numberRows, int(numbers));
        QCOMPARE(settings.htmlBorder, 3);
        QCOMPARE(QString::fromStdString(settings.htmlTitle), QString(254, QChar(0x00e9)));
        QCOMPARE(settings.htmlBackgroundRgb, colourChosen ? 0x563412u : 0xFFFFFFu);
        QCOMPARE(settings.htmlTextColorRgb, 0u);
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::OptionPagesTest)
#include "option_pages_test.moc"
