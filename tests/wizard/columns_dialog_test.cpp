// The Columns dialog and the field dialog it opens: the list in the chosen order, the check
// boxes and what OK and Cancel keep, the moves, the field dialog's widths and refusals,
// templates, and a conversion that writes the columns as they were chosen.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "source/source_table.h"
#include "support/file_text.h"
#include "wizard/columns_dialog.h"
#include "wizard/field_dialog.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace fs = std::filesystem;

namespace {

QStringList Column(const QTableWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts.append(list->item(row, column)->text());
    return texts;
}

QList<bool> Checks(const QTableWidget* list) {
    QList<bool> checks;
    for (int row = 0; row < list->rowCount(); ++row)
        checks.append(list->item(row, 0)->checkState() == Qt::Checked);
    return checks;
}

QList<int> Ints(const std::vector<std::int32_t>& values) {
    return QList<int>(values.begin(), values.end());
}

QTableWidget* List(QWidget& dialog) {
    return dialog.findChild<QTableWidget*>(QStringLiteral("c101"));
}

void Click(QWidget& dialog, const char* name) {
    auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// One field of a DBF table: name, type letter, length, decimals.
struct DbfField {
    std::string name;
    char type = 0;
    int length = 0;
    int decimals = 0;
};

std::vector<DbfField> DbfFields(const std::string& bytes) {
    std::vector<DbfField> fields;
    for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\r'; at += 32) {
        DbfField field;
        field.name = std::string(bytes.data() + at, 11).c_str();
        field.type = bytes[at + 11];
        field.length = static_cast<unsigned char>(bytes[at + 16]);
        field.decimals = static_cast<unsigned char>(bytes[at + 17]);
        fields.push_back(field);
    }
    return fields;
}

QStringList Describe(const std::vector<DbfField>& fields) {
    QStringList texts;
    for (const DbfField& f : fields)
        texts.append(QStringLiteral("%1:%2%3.%4")
                         .arg(QString::fromStdString(f.name))
                         .arg(QChar(f.type))
                         .arg(f.length)
                         .arg(f.decimals));
    return texts;
}

// The records of a DBF table, each the text of its fields without the deletion flag.
QStringList DbfRecords(const std::string& bytes) {
    const int header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9])
                                                                  << 8;
    const int length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11])
                                                                   << 8;
    const int count = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5])
                                                                 << 8;
    QStringList records;
    for (int r = 0; r < count; ++r)
        records.append(QString::fromStdString(bytes.substr(header + r * length + 1, length - 1)));
    return records;
}

}  // namespace

class ColumnsDialogTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;

    std::string Out(const std::string& name) const { return (state->Folder() / name).string(); }

    // The wizard on the sheet page of columns.xlsx (Code, Name, Qty, Price, Day), measured as
    // the Columns button measures it.
    void Open(ShownWizard& w, const std::string& output = "out.dbf") {
        w.SetSource(QString::fromStdString(state->Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString(Out(output)));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        OnNextDialog([](QDialog& dialog) { dialog.reject(); });
        w.Find<QPushButton>(kSheetPageId, "c104")->click();
        QCOMPARE(CurrentSourceTable()->structureInferred, 1);
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());  // no dialog left open
    }

    void theListShowsEveryColumnMeasured() {
        ShownWizard w;
        w.SetSource(QString::fromStdString(state->Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString(Out("out.csv")));
        w.Next();
        bool seen = false;
        OnNextDialog([&](QDialog& dialog) {
            QTableWidget* list = List(dialog);
            QCOMPARE(list->columnCount(), 4);
            QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
            QCOMPARE(list->horizontalHeaderItem(3)->text(), QStringLiteral("Dec"));
            QCOMPARE(list->columnWidth(0), 120);
            QVERIFY(list->columnWidth(1) >= 60);
            QCOMPARE(list->columnWidth(2), 60);
            QCOMPARE(Column(list, 0), (QStringList{"Code", "Name", "Qty", "Price", "Day"}));
            // Measured over every row, not only probed on the first.
            QCOMPARE(Column(list, 1),
                     (QStringList{"Character", "Character", "Numeric", "Numeric", "Date"}));
            QCOMPARE(Column(list, 2), (QStringList{"2", "3", "3", "5", "8"}));
            QCOMPARE(Column(list, 3), (QStringList{"0", "0", "0", "2", "0"}));
            QCOMPARE(Checks(list), QList<bool>(5, true));
            auto* status = dialog.findChild<QStatusBar*>(QStringLiteral("c104"));
            QCOMPARE(status->currentMessage(), QStringLiteral("Fields 5"));
            list->selectRow(2);
            QCOMPARE(status->currentMessage(), QStringLiteral("Field 3/5"));
            seen = true;
        });
        w.Find<QPushButton>(kSheetPageId, "c104")->click();
        QVERIFY(seen);
        QCOMPARE(CurrentSourceTable()->structureInferred, 1);
        QCOMPARE(settings.columnNewNames.count, 5);
        QCOMPARE(settings.columnsEdited, 0);
    }

    void checkBoxesAreReadOnOkOnly_data() {
        QTest::addColumn<QString>("action");  // a button, or "row 1" to clear one box
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("excluded");
        QTest::addColumn<int>("edited");
        QTest::newRow("unselect all, OK") << "c110" << true << QList<int>(5, 1) << 1;
        QTest::newRow("unselect all, Cancel") << "c110" << false << QList<int>(5, 0) << 0;
        QTest::newRow("one box, OK") << "row 1" << true << QList<int>{0, 1, 0, 0, 0} << 1;
        QTest::newRow("select all, OK") << "c102" << true << QList<int>(5, 0) << 0;
    }
    void checkBoxesAreReadOnOkOnly() {
        QFETCH(QString, action);
        QFETCH(bool, ok);
        QFETCH(QList<int>, excluded);
        QFETCH(int, edited);
        ShownWizard w;
        Open(w);
        ColumnsDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        if (action == QLatin1String("row 1"))
            List(dialog)->item(1, 0)->setCheckState(Qt::Unchecked);
        else
            Click(dialog, qPrintable(action));
        Click(dialog, ok ? "c1" : "c2");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Ints(settings.excludedColumns), excluded);
        QCOMPARE(settings.columnsEdited, edited);
    }

    void movesExchangeNeighboursAndNothingPastTheEnds() {
        ShownWizard w;
        Open(w);
        {
            ColumnsDialog dialog(w.dialogs, &w.wizard);
            dialog.show();
            QTableWidget* list = List(dialog);
            list->selectRow(0);
            Click(dialog, "c103");  // the first row up
            list->selectRow(4);
            Click(dialog, "c105");  // the last row down
            QCOMPARE(Ints(settings.columnOrder), (QList<int>{0, 1, 2, 3, 4}));
            QCOMPARE(settings.columnsEdited, 0);
            QCOMPARE(list->currentRow(), 4);
            list->item(4, 0)->setCheckState(Qt::Unchecked);  // Day left out
            Click(dialog, "c1");
        }
        {
            ColumnsDialog dialog(w.dialogs, &w.wizard);
            dialog.show();
            QTableWidget* list = List(dialog);
            // Day up twice: it takes its box along, and the selection follows it.
            list->selectRow(4);
            Click(dialog, "c103");
            Click(dialog, "c103");
            QCOMPARE(list->currentRow(), 2);
            QCOMPARE(Column(list, 0), (QStringList{"Code", "Name", "Day", "Qty", "Price"}));
            QCOMPARE(Column(list, 2), (QStringList{"2", "3", "8", "3", "5"}));
            QCOMPARE(Checks(list), (QList<bool>{true, true, false, true, true}));
            QCOMPARE(Ints(settings.columnOrder), (QList<int>{0, 1, 4, 2, 3}));
            // The row shown is the column edited.
            OnNextDialog([](QDialog& field) {
                QCOMPARE(field.findChild<QLineEdit*>(QStringLiteral("c106"))->text(),
                         QStringLiteral("Day"));
            });
            dialog.EditRow(2);
            // Cancel keeps the moves, and Day stays left out where it went.
            Click(dialog, "c2");
        }
        QCOMPARE(Ints(settings.excludedColumns), (QList<int>{0, 0, 1, 0, 0}));
        ColumnsDialog again(w.dialogs, &w.wizard);
        again.show();
        QCOMPARE(Column(List(again), 0), (QStringList{"Code", "Name", "Day", "Qty", "Price"}));
        QCOMPARE(Checks(List(again)), (QList<bool>{true, true, false, true, true}));
        again.reject();
    }

    void fieldDialogWidths_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("type");  // position in the type list
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("width");
        QTest::newRow("character takes the size") << int(kFormatDbase3) << 0 << "40" << 40;
        QTest::newRow("memo") << int(kFormatDbase3) << 4 << "77" << 10;
        QTest::newRow("memo, Visual FoxPro") << int(kFormatFoxPro) << 4 << "77" << 4;
        QTest::newRow("memo, size 0") << int(kFormatDbase4) << 4 << "0" << 10;
        QTest::newRow("date") << int(kFormatDbase3) << 2 << "3" << 8;
        QTest::newRow("logical") << int(kFormatDbase3) << 3 << "30" << 1;
    }
    void fieldDialogWidths() {
        QFETCH(int, format);
        QFETCH(int, type);
        QFETCH(QString, size);
        QFETCH(int, width);
        ShownWizard w;
        Open(w);
        settings.outputFormat = format;
        ColumnsDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        OnNextDialog([&](QDialog& field) {
            QCOMPARE(field.windowTitle(), QStringLiteral("Edit"));
            auto* types = field.findChild<QComboBox*>(QStringLiteral("c105"));
            QCOMPARE(types->count(), 5);
            QCOMPARE(types->itemText(4), QStringLiteral("Memo"));
            QCOMPARE(types->currentIndex(), 0);
            types->setCurrentIndex(type);
            field.findChild<QLineEdit*>(QStringLiteral("c101"))->setText(size);
            Click(field, "c1");
            QCOMPARE(field.result(), FieldDialog::kWidthResult + width);
        });
        dialog.EditRow(1);
        const SourceTable& table = *CurrentSourceTable();
        QCOMPARE(int(table.widths[1]), width);
        QCOMPARE(table.types[1], "CNDLM"[type]);
        QCOMPARE(List(dialog)->item(1, 2)->text(), QString::number(width));
        QCOMPARE(settings.columnsEdited, 0);  // neither the choice nor the order changed
        dialog.reject();
    }

    void fieldDialogRefusals() {
        ShownWizard w;
        Open(w);
        ColumnsDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        // Code (character): Numeric with 3 decimals and an empty size, then a size of 0, then
        // an empty name; all refused, then Cancel.
        OnNextDialog([&](QDialog& field) {
            QVERIFY(QTest::qWaitForWindowActive(&field));
            auto* size = field.findChild<QLineEdit*>(QStringLiteral("c101"));
            auto* name = field.findChild<QLineEdit*>(QStringLiteral("c106"));
            QCOMPARE(size->text(), QStringLiteral("2"));
            QCOMPARE(field.findChild<QLineEdit*>(QStringLiteral("c108"))->text(), QString());
            field.findChild<QComboBox*>(QStringLiteral("c105"))->setCurrentIndex(1);
            field.findChild<QLineEdit*>(QStringLiteral("c108"))->setText(QStringLiteral("3"));
            name->setFocus();
            for (const char* typed : {"", "0", "000"}) {
                size->setText(QLatin1String(typed));
                Click(field, "c1");
                QVERIFY2(field.isVisible(), typed);
                QVERIFY2(size->hasFocus(), typed);
            }
            size->setText(QStringLiteral("12"));
            name->clear();
            Click(field, "c1");
            QVERIFY(field.isVisible());
            // Past 254 characters nothing more is taken.
            name->setText(QString(300, QLatin1Char('x')));
            QCOMPARE(name->text().size(), 254);
            Click(field, "c2");
        });
        dialog.EditRow(0);
        const SourceTable& table = *CurrentSourceTable();
        QCOMPARE(table.types[0], 'N');
        QCOMPARE(int(table.decimals[0]), 3);
        QCOMPARE(int(table.widths[0]), 2);
        QCOMPARE(ColumnName(0), std::string("Code"));
        QCOMPARE(List(dialog)->item(0, 1)->text(), QStringLiteral("Numeric"));
        dialog.reject();
    }

    void arrowsStepInsideTheirRange() {
        ShownWizard w;
        Open(w);
        FieldDialog field(3, &w.wizard);  // Price: N5.2
        field.show();
        auto* size = field.findChild<QLineEdit*>(QStringLiteral("c101"));
        auto* decimals = field.findChild<QLineEdit*>(QStringLiteral("c108"));
        QCOMPARE(decimals->text(), QStringLiteral("2"));
        size->setText(QStringLiteral("255"));
        QTest::keyClick(size, Qt::Key_Up);
        QCOMPARE(size->text(), QStringLiteral("255"));
        size->setText(QString());
        QTest::keyClick(size, Qt::Key_Down);
        QCOMPARE(size->text(), QStringLiteral("1"));
        decimals->setText(QStringLiteral("9"));
        QTest::keyClick(decimals, Qt::Key_Up);
        QCOMPARE(decimals->text(), QStringLiteral("9"));
        field.reject();
    }

    void lettersTheListDoesNotOffer_data() {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<char>("kept");
        QTest::newRow("DateTime keeps its letter") << 'T' << -1 << 'T';
        QTest::newRow("Currency keeps its letter") << 'Y' << -1 << 'Y';
        QTest::newRow("unknown shows Character") << 'X' << 0 << 'C';
    }
    void lettersTheListDoesNotOffer() {
        QFETCH(char, letter);
        QFETCH(int, shown);
        QFETCH(char, kept);
        ShownWizard w;
        Open(w);
        CurrentSourceTable()->types[1] = letter;
        FieldDialog field(1, &w.wizard);
        field.show();
        QCOMPARE(field.findChild<QComboBox*>(QStringLiteral("c105"))->currentIndex(), shown);
        Click(field, "c1");
        QVERIFY(!field.isVisible());
        QCOMPARE(CurrentSourceTable()->types[1], kept);
    }

    void aTemplateRoundTrip() {
        ShownWizard w;
        Open(w, "book.dbf");
        settings.sourcePath = state->Folder().string();
        ColumnsDialog dialog(w.dialogs, &w.wizard);
        dialog.show();
        QTableWidget* list = List(dialog);
        OnNextDialog([](QDialog& field) {
            field.findChild<QLineEdit*>(QStringLiteral("c106"))->setText(QStringLiteral("Amount"));
            field.findChild<QLineEdit*>(QStringLiteral("c101"))->setText(QStringLiteral("7"));
            Click(field, "c1");
        });
        dialog.EditRow(2);
        QCOMPARE(settings.columnsEdited, 1);  // a new name is an edit of the list
        w.dialogs.savedOutputs.push_back(SavedOutput{QString::fromStdString(Out("cols")), 1});
        Click(dialog, "c109");
        QCOMPARE(w.dialogs.saveStarts, QStringList{QString::fromStdString(Out("book"))});
        QCOMPARE(w.dialogs.saveFilters, QStringList{"Template files (*.tc)"});
        QCOMPARE(
            ReadWhole(Out("cols.tc")),
            std::string("Code:C2.0\r\nName:C3.0\r\nAmount:N7.0\r\nPrice:N5.2\r\nDay:D8.0\r\n"));

        // Changed again, then the template back, with Price moved first: each column's row
        // shows what the template gave that column.
        OnNextDialog([](QDialog& field) {
            field.findChild<QLineEdit*>(QStringLiteral("c106"))->setText(QStringLiteral("Other"));
            field.findChild<QComboBox*>(QStringLiteral("c105"))->setCurrentIndex(4);
            Click(field, "c1");
        });
        dialog.EditRow(2);
        list->selectRow(3);
        for (int i = 0; i < 3; ++i)
            Click(dialog, "c103");
        QCOMPARE(Column(list, 0), (QStringList{"Price", "Code", "Name", "Other", "Day"}));
        w.dialogs.openedFiles.push_back(QString::fromStdString(Out("cols")));
        Click(dialog, "c108");
        QCOMPARE(w.dialogs.openFilters, QStringList{"Template files (*.tc)"});
        QCOMPARE(w.dialogs.openStarts,
                 QStringList{QString::fromStdString(state->Folder().string())});
        QCOMPARE(Column(list, 0), (QStringList{"Price", "Code", "Name", "Amount", "Day"}));
        QCOMPARE(Column(list, 1),
                 (QStringList{"Numeric", "Character", "Character", "Numeric", "Date"}));
        QCOMPARE(Column(list, 2), (QStringList{"5", "2", "3", "7", "8"}));
        const SourceTable& table = *CurrentSourceTable();
        QCOMPARE(table.types[2], 'N');
        QCOMPARE(int(table.widths[2]), 7);

        // A template that cannot be read is told, and changes nothing.
        w.dialogs.openedFiles.push_back(QString::fromStdString(Out("missing.tc")));
        Click(dialog, "c108");
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.first().startsWith(QString::fromStdString(Out("missing.tc"))),
                 qPrintable(w.dialogs.messages.first()));
        QCOMPARE(Column(list, 0), (QStringList{"Price", "Code", "Name", "Amount", "Day"}));
        dialog.reject();
    }

    // Reordered, one column left out, one renamed, one retyped and a filter: the table written
    // and the grid show all of it.
    void theConversionWritesTheColumnsAsChosen() {
        ShownWizard w;
        w.SetSource(QString::fromStdString(state->Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString(Out("items.dbf")));
        w.Next();
        OnNextDialog([](QDialog& dialog) {
            QTableWidget* list = List(dialog);
            list->selectRow(3);  // Price to the front
            for (int i = 0; i < 3; ++i)
                Click(dialog, "c103");
            list->item(1, 0)->setCheckState(Qt::Unchecked);  // Code
            OnNextDialog([](QDialog& field) {
                field.findChild<QLineEdit*>(QStringLiteral("c106"))
                    ->setText(QStringLiteral("Customer"));
                Click(field, "c1");
            });
            dialog.findChild<QTableWidget*>(QStringLiteral("c101"))->selectRow(2);  // Name
            Click(dialog, "c106");
            OnNextDialog([](QDialog& field) {
                field.findChild<QComboBox*>(QStringLiteral("c105"))->setCurrentIndex(0);
                field.findChild<QLineEdit*>(QStringLiteral("c101"))->setText(QStringLiteral("6"));
                Click(field, "c1");
            });
            list->selectRow(3);  // Qty
            Click(dialog, "c106");
            Click(dialog, "c1");
        });
        w.Find<QPushButton>(kSheetPageId, "c104")->click();
        QCOMPARE(Ints(settings.excludedColumns), (QList<int>{0, 1, 0, 0, 0}));

        auto* grid = w.Find<QTableView>(kSheetPageId, "c102");
        QAbstractItemModel* model = grid->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Price"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Customer"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("ann"));
        QCOMPARE(grid->columnWidth(1), 0);  // Code is left out
        QVERIFY(grid->columnWidth(0) > 0);

        OnNextDialog([](QDialog& filter) {
            filter.findChild<QLineEdit*>(QStringLiteral("c104"))->setText(QStringLiteral(">=20"));
            Click(filter, "c1");
        });
        w.Find<QPushButton>(kSheetPageId, "c107")->click();
        w.Finish();
        QCOMPARE(w.dialogs.messages, QStringList{"Conversion done"});

        const std::string table = ReadWhole(Out("items.dbf"));
        QCOMPARE(Describe(DbfFields(table)),
                 (QStringList{"PRICE:N5.2", "CUSTOMER:C3.0", "QTY:C6.0", "DAY:D8.0"}));
        QCOMPARE(DbfRecords(table),
                 (QStringList{"10.25bob20    20240203", "    7cy 300   20240304"}));
        // The next sheet has columns of its own, measured over its rows as any sheet is.
        const std::vector<DbfField> more = DbfFields(ReadWhole(Out("items-More.dbf")));
        QCOMPARE(more.size(), std::size_t(5));
        QCOMPARE(more[3].name, std::string("PRICE"));
        QCOMPARE(more[3].decimals, 3);
    }

    // HTML keeps the sheet's column order, yet leaves out the column that was unchecked after
    // the moves, not the one that sits at its place in the sheet.
    void htmlLeavesOutTheUncheckedColumnAfterMoves() {
        ShownWizard w;
        w.SetSource(QString::fromStdString(state->Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString(Out("items.htm")));
        w.Next();
        OnNextDialog([](QDialog& dialog) {
            QTableWidget* list = List(dialog);
            list->selectRow(3);  // Price to the front
            for (int i = 0; i < 3; ++i)
                Click(dialog, "c103");
            list->item(1, 0)->setCheckState(Qt::Unchecked);  // Code
            Click(dialog, "c1");
        });
        w.Find<QPushButton>(kSheetPageId, "c104")->click();
        QCOMPARE(Ints(settings.columnOrder), (QList<int>{3, 0, 1, 2, 4}));
        QCOMPARE(Ints(settings.excludedColumns), (QList<int>{0, 1, 0, 0, 0}));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kHtmlOptionsPageId));
        w.Finish();

        const std::string page = ReadWhole(Out("items.htm"));
        QVERIFY2(page.find("<TR><TH>Name</TH><TH>Qty</TH><TH>Price</TH><TH>Day</TH></TR>\n"
                           "<TR><TD>ann</TD><TD>1</TD><TD>2.5</TD>") != std::string::npos,
                 page.c_str());
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::ColumnsDialogTest)
#include "columns_dialog_test.moc"
