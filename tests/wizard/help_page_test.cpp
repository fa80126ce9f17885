// The help page that Help and F1 open: it holds the sections the pages link to and names every
// option of the command line.
#include <QTest>
#include <QUrl>
#include <string>

#include "cli/option_table.h"
#include "support/file_text.h"
#include "wizard/file_page.h"
#include "wizard/html_options_page.h"
#include "wizard/sheet_page.h"
#include "wizard/text_options_page.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

class HelpPageTest : public QObject {
    Q_OBJECT

  private:
    std::string page;

  private Q_SLOTS:
    void initTestCase() {
        page = ReadWhole(std::string(TABRIX_SOURCE_DIR) + "/docs/help/index.html");
        QVERIFY(!page.empty());
    }

    void everySectionThatIsLinkedExists() {
        FilePage file;
        SheetPage sheet;
        TextOptionsPage text;
        HtmlOptionsPage html;
        QStringList sections = {file.HelpSection(),
                                sheet.HelpSection(),
                                text.HelpSection(),
                                html.HelpSection(),
                                QStringLiteral("removing"),
                                QStringLiteral("settings"),
                                QStringLiteral("converting-a-file"),
                                QStringLiteral("converting-a-folder")};
        for (const QString& section : sections) {
            const std::string anchor = "id=\"" + section.toStdString() + "\"";
            QVERIFY2(page.find(anchor) != std::string::npos, anchor.c_str());
        }
    }

    // Help hands the page's address with the section to the desktop's opener.
    void helpOpensTheInstalledPageAtTheSection() {
        WizardState state;
        const QString path = HelpPagePath();
        QVERIFY(!path.isEmpty());
        QtWizardDialogs dialogs;
        dialogs.OpenHelp(nullptr, QStringLiteral("sheet-page"));
        QCOMPARE(QString::fromStdString(state.Opened()).trimmed(),
                 QUrl::fromLocalFile(path).toString() + QStringLiteral("#sheet-page"));
    }

    void everyOptionIsDescribed() {
        for (std::size_t i = 0; i < kOptionCount; ++i) {
            std::string name(RuleOf(static_cast<Option>(i)).name);
            // The glued forms are written with their value: /TO<i>ext</i>, /SEP<i>c</i>.
            const std::string written = "<code>" + name;
            QVERIFY2(page.find(written) != std::string::npos, name.c_str());
        }
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::HelpPageTest)
#include "help_page_test.moc"
