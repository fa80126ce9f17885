// The wizard's sheet page: the sheets of the workbook as tabs over a preview grid (or, in
// folder mode, the workbooks found), the row and column options, the switches of the formats
// that have no page of their own, and for those formats the Finish that converts.
#pragma once

#include <QVector>

#include "wizard/wizard_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableView;

namespace tabrix {

class ElidedLabel;
class PreviewModel;
class ProgressWidget;

class SheetPage : public WizardPage {
    Q_OBJECT

  public:
    explicit SheetPage(QWidget* parent = nullptr);

    void Activate() override;
    bool validatePage() override;
    int nextId() const override;
    // Back: the opened tables are released, so the file page opens the source again.
    void cleanupPage() override;
    QString HelpSection() const override { return QStringLiteral("sheet-page"); }

    // The sheet shown by each tab, in tab order (hidden sheets have none).
    const QVector<int>& TabSheets() const { return tabSheets_; }

  private:
    void ShowSheetOfTab(int tab);
    void SortToggled(bool on);
    void HeaderChanged();
    void ShowCurrentSheet();
    // "Columns...": measures the sheet over all its rows the first time, then the dialog.
    void ChooseColumns();
    // "Filter...".
    void EnterFilter();
    void FillSortColumns();
    void ReadChoices();
    // "Command Line...": the dialog with the line of the page's choices.
    void ShowCommandLine();
    // The grid answers from the rows it shows now, while another thread changes the table.
    void FreezeGrid();
    // Runs `work` off the GUI thread with the grid answering from what it shows now.
    int RunWithFrozenGrid(const std::function<int()>& work);

    ElidedLabel* path_;  // c108
    QTabBar* tabs_;      // c109
    QTableView* grid_;   // c102
    PreviewModel* model_;
    QPushButton* columns_;       // c104
    QPushButton* filter_;        // c107
    QPushButton* commandLine_;   // c509
    QCheckBox* sortBy_;          // c115
    QComboBox* sortColumn_;      // c117
    QComboBox* sortDirection_;   // c105
    QCheckBox* skipDuplicates_;  // c121
    QCheckBox* skipEmpty_;       // c103
    QCheckBox* onlyThisSheet_;   // c520
    QCheckBox* headerInRow_;     // c106
    QSpinBox* headerRow_;        // c455
    QCheckBox* viewAfter_;       // c202
    QLabel* rootTagLabel_;       // c114
    QLineEdit* rootTag_;         // c116
    QLabel* recordTagLabel_;     // c119
    QLineEdit* recordTag_;       // c122
    QCheckBox* xmlBased_;        // c118
    QCheckBox* writeHeader_;     // c120
    QCheckBox* sheetToBook_;     // c510
    ProgressWidget* progress_;   // c101
    QVector<int> tabSheets_;
    bool columnsChosen_ = false;  // the Columns dialog decided the sheet's columns
    bool filling_ = false;  // the controls are being set up: their signals change nothing
};

}  // namespace tabrix
