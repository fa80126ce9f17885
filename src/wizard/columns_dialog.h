// The Columns dialog: which columns of the current table are written, in which order, and each
// column's name, type, size and decimals (through the field dialog); templates load and save
// the whole structure.
//
// Row r of the list is output position r and shows the column settings.columnOrder[r], so the
// row shown is always the column edited and reopening shows the order chosen. A check box
// stands for the position's settings.excludedColumns flag (checked = written); the boxes are
// read on OK only. Moves, edits and loaded templates change the table and the order at once and
// stay after Cancel; a move carries the column's flag along, so that Cancel leaves every column
// written or left out as before.
//
// settings.columnNewNames gets one name per column, the name the column had when the dialog
// first showed it after the sheet was measured (the sheet page empties the list then), so that
// the command-line preview can tell which columns were given new names, also over several
// openings. settings.columnsEdited is set by a move, by OK with a box unchecked, and by a
// new name given to a column.
#pragma once

#include <QDialog>
#include <string>

#include "selection/template_file.h"

class QPushButton;
class QStatusBar;
class QTableWidget;

namespace tabrix {

class WizardDialogs;

class ColumnsDialog : public QDialog, public TemplateDialog {
    Q_OBJECT

  public:
    // `dialogs` (not owned) answers the file choices and shows the messages.
    explicit ColumnsDialog(WizardDialogs& dialogs, QWidget* parent = nullptr);

    // The column shown in `row`.
    int ColumnAtRow(int row) const;

    void SelectAll();
    void UnselectAll();
    // The selected row changes place with the one above (below); nothing at the first (last).
    void MoveUp();
    void MoveDown();
    // The field dialog for the column of `row`.
    void EditRow(int row);
    void LoadTemplateFile();
    void SaveTemplateFile();

    void accept() override;

    // TemplateDialog: the row of column `column` shows the column as loaded.
    void ShowColumn(int column, const std::string& name, const std::string& typeName,
                    const std::string& width) override;
    void ShowSystemError(const std::string& text) override;

  private:
    void Fill();
    void ShowRow(int row);
    void Move(int step);
    void ShowSelection();
    // Sets columnsEdited when a column's name differs from `before` (the names by column).
    void NoteNewNames(const std::vector<std::string>& before);

    WizardDialogs& dialogs_;
    QTableWidget* list_;   // c101
    QStatusBar* status_;   // c104
    QPushButton* ok_;      // c1
    QPushButton* cancel_;  // c2
    QPushButton* all_;     // c102
    QPushButton* none_;    // c110
    QPushButton* up_;      // c103
    QPushButton* down_;    // c105
    QPushButton* edit_;    // c106
    QPushButton* load_;    // c108
    QPushButton* save_;    // c109
};

}  // namespace tabrix
