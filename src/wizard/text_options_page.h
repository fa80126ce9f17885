// The wizard's options page of delimited text, CSV and SQL output: quotes, delimiters, line
// ends, header line, fixed widths, UTF-8, decimal separator, and for SQL the dialect, the GO
// lines and full INSERT statements. Its Finish converts.
#pragma once

#include "wizard/wizard_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tabrix {

class ProgressWidget;

class TextOptionsPage : public WizardPage {
    Q_OBJECT

  public:
    explicit TextOptionsPage(QWidget* parent = nullptr);

    void Activate() override;
    bool validatePage() override;
    int nextId() const override { return -1; }
    QString HelpSection() const override { return QStringLiteral("text-options"); }

  private:
    // "Command Line...": the dialog with the line of the page's choices.
    void ShowCommandLine();

    QCheckBox* allQuotes_;      // c104
    QRadioButton* single_;      // c105
    QRadioButton* double_;      // c106
    QComboBox* delimiter_;      // c108
    QComboBox* rowDelimiter_;   // c102
    QCheckBox* fieldNames_;     // c109
    QCheckBox* fixedWidth_;     // c111
    QCheckBox* utf8_;           // c112
    QLabel* decimalLabel_;      // c116
    QComboBox* decimal_;        // c117
    QLabel* dialectLabel_;      // c304
    QComboBox* dialect_;        // c110
    QCheckBox* go_;             // c113
    QSpinBox* goEvery_;         // c114
    QCheckBox* fullInsert_;     // c115
    QCheckBox* viewAfter_;      // c202
    QPushButton* commandLine_;  // c509
    ProgressWidget* progress_;  // c101
};

}  // namespace tabrix
