// The Filter dialog: one condition per named column of the current table, a label and an edit
// a row, scrolled by rows and pages when the rows do not fit. OK makes the texts the table's
// filterConditions (leading blanks removed, operator read); Cancel leaves the conditions in
// force as they were, also after a filter file was loaded into the edits.
#pragma once

#include <QDialog>
#include <QVector>

#include "selection/filter_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tabrix {

class WizardDialogs;

class FilterDialog : public QDialog, public FilterFields {
    Q_OBJECT

  public:
    // `dialogs` (not owned) answers the file choices and shows the messages.
    explicit FilterDialog(WizardDialogs& dialogs, QWidget* parent = nullptr);

    // Rows a page shows at the present height, and the first row shown.
    int RowsPerPage() const { return rowsPerPage_; }
    int FirstRowShown() const;

    void SaveFilter();
    void LoadFilter();
    void accept() override;

    // FilterFields: one field per column of the table; a column without a name has none.
    std::int32_t FieldCount() const override;
    std::string ColumnName(std::int32_t column) const override;
    std::string FieldText(std::int32_t column) const override;
    void SetFieldText(std::int32_t column, std::string_view text) override;

  protected:
    // A new height of the rows' area gives new pages.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Tab and Shift+Tab from a row's edit go on to the next row's, scrolling it into view.
    bool focusNextPrevChild(bool next) override;

  private:
    struct Row {
        int column = 0;
        QLabel* label = nullptr;    // c(1000 + column)
        QLineEdit* edit = nullptr;  // c(100 + 2 column)
    };

    // Rows per page and the scroll range from the height of the rows' area.
    void MeasurePage();
    // Places every row for the scroll position: shown when it falls on the page, else hidden.
    void PlaceRows();
    // Scrolls so that row `index` is on the page.
    void ShowRowOnPage(int index);
    int RowOfEdit(const QWidget* widget) const;

    WizardDialogs& dialogs_;
    QWidget* area_;
    QScrollBar* scroll_;
    QPushButton* ok_;      // c1
    QPushButton* cancel_;  // c2
    QPushButton* save_;    // c910
    QPushButton* load_;    // c912
    QVector<Row> rows_;
    QVector<int> rowOfColumn_;  // per column: its row, or -1
    int rowsPerPage_ = 1;
    int pitch_ = 22;
    int labelWidth_ = 0;
};

}  // namespace tabrix
