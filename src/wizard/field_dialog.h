// The field dialog ("Edit"): the name, type, size and decimals of one column of the current
// table. The type letter and the decimals are stored when OK is pressed, before the size and
// the name are tested, so a refused OK followed by Cancel keeps them; the name is stored when
// the dialog ends with OK, and the width is left to the caller (the dialog's result).
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tabrix {

class UpDown;

// The width a column of type `letter` always has in an output of `outputFormat`: 10 for memo
// (4 in a Visual FoxPro table), 8 for date, 1 for logical; 0 when its size decides.
int ForcedWidth(char letter, int outputFormat);

class FieldDialog : public QDialog {
    Q_OBJECT

  public:
    // exec() ends with kWidthResult + the column's width on OK, with QDialog::Rejected on
    // Cancel.
    static constexpr int kWidthResult = 100;

    // For column `column` of the current table.
    FieldDialog(int column, QWidget* parent = nullptr);

    // OK: stores the type and decimals, then refuses a width of 0 (or above 255) with the
    // focus in the size edit, and an empty name; otherwise stores the name and ends.
    void accept() override;

  private:
    int column_;
    QLineEdit* name_;        // c106
    QLineEdit* size_;        // c101
    UpDown* sizeArrows_;     // c102
    QComboBox* type_;        // c105
    QLineEdit* decimals_;    // c108
    UpDown* decimalArrows_;  // c109
};

}  // namespace tabrix
