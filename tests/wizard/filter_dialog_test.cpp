// The Filter dialog: a row per named column, scrolling by rows and pages, the conditions that
// OK stores and Cancel leaves alone, filter files, and a filtered conversion.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "foundation/conversion_settings.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "wizard/filter_dialog.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace {

QLineEdit* Edit(QWidget& dialog, int column) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("c%1").arg(100 + 2 * column));
}

QLabel* Label(QWidget& dialog, int column) {
    return dialog.findChild<QLabel*>(QStringLiteral("c%1").arg(1000 + column));
}

void Click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// A dialog shown without exec() becomes the active window only when told on this platform.
void Activate(QWidget& dialog) {
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// The table's conditions, one text per column.
QStringList Conditions() {
    QStringList texts;
    for (auto* node = CurrentSourceTable()->filterConditions.first; node; node = node->next)
        texts.append(QString::fromStdString(node->item->conditionText));
    return texts;
}

}  // namespace

class FilterDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;

    std::string Out(const std::string& name) const { return (state->Folder() / name).string(); }

    void Open(ShownWizard& w, const std::string& fixture, const std::string& output) {
        w.SetSource(QString::fromStdString(state->Copy(fixture)));
        w.SetOutput(QString::fromStdString(Out(output)));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());
    }

    void fewColumnsFitWithoutScrolling() {
        ShownWizard w;
        Open(w, "wizard/columns.xlsx", "out.csv");
        FilterDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Filter"));
        QVERIFY(!dialog.findChild<QScrollBar*>()->isVisible());
        for (int c = 0; c < 5; ++c) {
            QVERIFY(Label(dialog, c)->isVisible());
            QVERIFY(Edit(dialog, c)->isVisible());
        }
        QCOMPARE(Label(dialog, 2)->text(), QStringLiteral("Qty"));
        QCOMPARE(Label(dialog, 0)->y(), 10);
        QVERIFY(Edit(dialog, 0)->x() > Label(dialog, 0)->x());
        QVERIFY(Edit(dialog, 1)->y() >= Edit(dialog, 0)->y() + 22);
        QVERIFY(dialog.RowsPerPage() >= 5);
        dialog.reject();
    }

    void manyColumnsScrollByRowsAndPages() {
        ShownWizard w;
        Open(w, "wizard/wide.xlsx", "out.csv");
        FilterDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        auto* bar = dialog.findChild<QScrollBar*>();
        QVERIFY(bar->isVisible());
        const int page = dialog.RowsPerPage();
        QVERIFY2(page > 1 && page < 30, qPrintable(QString::number(page)));
        QCOMPARE(bar->pageStep(), page);
        QVERIFY(Label(dialog, page - 1)->isVisible());
        QVERIFY(!Label(dialog, page)->isVisible());

        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(dialog.FirstRowShown(), page);
        QVERIFY(!Label(dialog, 0)->isVisible());
        QVERIFY(!Edit(dialog, page - 1)->isVisible());
        QVERIFY(Label(dialog, page)->isVisible());
        QCOMPARE(Label(dialog, page)->text(),
                 QStringLiteral("F%1").arg(page + 1, 2, 10, QChar('0')));
        QCOMPARE(Label(dialog, page)->y(), 10);
        QVERIFY(Edit(dialog, page)->isVisible());
        QCOMPARE(Edit(dialog, page)->y(), Label(dialog, page)->y());

        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(dialog.FirstRowShown(), page - 1);
        QVERIFY(Label(dialog, page - 1)->isVisible());
        // The last page is full: scrolling stops with the last row at its foot.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(dialog.FirstRowShown(), 30 - page);
        QVERIFY(Label(dialog, 29)->isVisible());

        // Tab from a row at the foot of the page brings the next row into view.
        bar->setValue(0);
        Activate(dialog);
        Edit(dialog, page - 1)->setFocus();
        QTest::keyClick(Edit(dialog, page - 1), Qt::Key_Tab);
        QVERIFY(Edit(dialog, page)->isVisible());
        QVERIFY(Edit(dialog, page)->hasFocus());

        // Taller: more rows a page; tall enough for all: no scroll bar.
        dialog.resize(dialog.width(), dialog.height() + 5 * 22 + 20);
        QVERIFY(dialog.RowsPerPage() >= page + 5);
        dialog.resize(dialog.width(), dialog.height() + 30 * 30);
        QVERIFY(dialog.RowsPerPage() >= 30);
        QVERIFY(!bar->isVisible());
        QCOMPARE(dialog.FirstRowShown(), 0);
        QVERIFY(Label(dialog, 0)->isVisible());
        QVERIFY(Label(dialog, 29)->isVisible());
        dialog.reject();
    }

    void okStoresTheConditionsAndReopeningShowsThem() {
        ShownWizard w;
        Open(w, "wizard/columns.xlsx", "out.csv");
        {
            FilterDialog dialog(w.dialogs, &w.wizard);
            dialog.show();
            Activate(dialog);
            QVERIFY(Edit(dialog, 0)->hasFocus());  // no condition yet: the first row
            Edit(dialog, 2)->setText(QStringLiteral("   >=20"));
            Edit(dialog, 1)->setText(QStringLiteral(" !b*"));
            Click(dialog, "c1");
        }
        QCOMPARE(Conditions(), (QStringList{"", "!b*", ">=20", "", ""}));
        const FilterCondition& qty = *CurrentSourceTable()->filterConditions.SeekTo(2);
        QCOMPARE(int(qty.op), int(kFilterGreaterOrEqual));
        QCOMPARE(qty.operand, std::string("20"));

        FilterDialog again(w.dialogs, &w.wizard);
        again.show();
        Activate(again);
        QCOMPARE(Edit(again, 2)->text(), QStringLiteral(">=20"));
        QCOMPARE(Edit(again, 1)->text(), QStringLiteral("!b*"));
        // The first condition entered has the focus, its text selected.
        QVERIFY(Edit(again, 1)->hasFocus());
        QCOMPARE(Edit(again, 1)->selectedText(), QStringLiteral("!b*"));
        Edit(again, 2)->setText(QStringLiteral("<5"));
        Click(again, "c2");
        QCOMPARE(Conditions(), (QStringList{"", "!b*", ">=20", "", ""}));
    }

    void aColumnWithoutANameHasNoRow() {
        ShownWizard w;
        Open(w, "wizard/columns.xlsx", "out.csv");
        CurrentSourceTable()->sourceColumnNames.SeekTo(1)->Assign("");
        FilterDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        QVERIFY(!Label(dialog, 1));
        QVERIFY(!Edit(dialog, 1));
        Edit(dialog, 0)->setText(QStringLiteral("A*"));
        Click(dialog, "c1");
        QCOMPARE(Conditions(), (QStringList{"A*", "", "", "", ""}));
    }

    void filterFiles() {
        ShownWizard w;
        Open(w, "wizard/columns.xlsx", "items.x.csv");
        settings.sourcePath = state->Folder().string();
        {
            FilterDialog dialog(w.dialogs, &w.wizard);
            dialog.show();
            Edit(dialog, 1)->setText(QStringLiteral("b*"));
            Click(dialog, "c1");
        }
        FilterDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        Edit(dialog, 2)->setText(QStringLiteral(">1"));
        w.dialogs.savedOutputs.push_back(SavedOutput{QString::fromStdString(Out("mine")), 1});
        Click(dialog, "c910");
        QCOMPARE(w.dialogs.saveStarts, QStringList{QString::fromStdString(Out("items"))});
        QCOMPARE(w.dialogs.saveFilters, QStringList{"Filter files (*.flt)"});
        QCOMPARE(ReadWhole(Out("mine.flt")), std::string("Name:b*\r\nQty:>1\r\n"));

        // Loaded over what the edits held; Cancel keeps the conditions in force.
        WriteWhole(Out("other.flt"), "qty:  <=300,ignored\r\nDay:\r\nCode:?1\r\n");
        w.dialogs.openedFiles.push_back(QString::fromStdString(Out("other.flt")));
        Click(dialog, "c912");
        QCOMPARE(w.dialogs.openFilters, QStringList{"Filter files (*.flt)"});
        QCOMPARE(w.dialogs.openStarts,
                 QStringList{QString::fromStdString(state->Folder().string())});
        QCOMPARE(Edit(dialog, 0)->text(), QStringLiteral("?1"));
        QCOMPARE(Edit(dialog, 1)->text(), QString());
        QCOMPARE(Edit(dialog, 2)->text(), QStringLiteral("<=300"));
        Click(dialog, "c2");
        QCOMPARE(Conditions(), (QStringList{"", "b*", "", "", ""}));

        FilterDialog loaded(w.dialogs, &w.wizard);
        loaded.show();
        w.dialogs.openedFiles.push_back(QString::fromStdString(Out("other")));  // ".flt" added
        Click(loaded, "c912");
        Click(loaded, "c1");
        QCOMPARE(Conditions(), (QStringList{"?1", "", "<=300", "", ""}));

        // A file that cannot be read is told.
        FilterDialog missing(w.dialogs, &w.wizard);
        missing.show();
        w.dialogs.openedFiles.push_back(QString::fromStdString(Out("none.flt")));
        Click(missing, "c912");
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.first().contains(QString::fromStdString(Out("none.flt"))),
                 qPrintable(w.dialogs.messages.first()));
        missing.reject();
    }

    void theSheetPageFiltersTheConversion() {
        ShownWizard w;
        Open(w, "wizard/columns.xlsx", "items.tsv");
        OnNextDialog([](QDialog& dialog) {
            Edit(dialog, 1)->setText(QStringLiteral("  !b*"));
            Click(dialog, "c1");
        });
        w.Find<QPushButton>(kSheetPageId, "c107")->click();
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList{"Conversion done"});
        QCOMPARE(ReadWhole(Out("items.tsv")),
                 std::string("Code\tName\tQty\tPrice\tDay\r\nA1\tann\t1\t2.5\t01/02/2024\r\n"
                             "C3\tcy\t300\t7\t03/04/2024\r\n"));
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::FilterDialogTest)
#include "filter_dialog_test.moc"
