// The wizard's first page: what to convert (one workbook, or every workbook of a folder) and
// where to write it, with the history of source/output pairs. Next opens the source (or
// collects the folder's workbooks) and refuses to go on, with a message, until both are usable.
#pragma once

#include "wizard/wizard_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tabrix {

class FilePage : public WizardPage {
    Q_OBJECT

  public:
    explicit FilePage(QWidget* parent = nullptr);

    void Activate() override;
    bool validatePage() override;
    int nextId() const override;
    QString HelpSection() const override { return QStringLiteral("file-page"); }

  private:
    void FillHistory();
    void SourceChosen(int position);
    void BrowseSource();
    void SelectSourceFolder();
    void SelectOutputFolder();
    void BrowseOutput();
    void ClearHistoryAsked();
    void ShowFolderMode(bool on);
    bool NextInFolderMode();
    bool NextForOneWorkbook();
    void Refuse(const QString& text);

    QComboBox* source_;          // c101
    QPushButton* browseSource_;  // c102
    QPushButton* sourceFolder_;  // c108
    QPushButton* clearHistory_;  // c112
    QComboBox* output_;          // c103
    QPushButton* browseOutput_;  // c104
    QPushButton* outputFolder_;  // c109
    QComboBox* exportTo_;        // c110
    QLabel* exportToLabel_;      // c111
    QWidget* exportRow_;         // the two above, shown in folder mode
    QCheckBox* keepDate_;        // c123
    // The name the Save dialog gave with its type (the type holds while the box shows it).
    QString savedOutput_;
};

}  // namespace tabrix
