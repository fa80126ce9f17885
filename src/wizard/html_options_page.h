// The wizard's options page of HTML output: title, table or form, record numbers, pages of
// at most so many records, border width, text and background colours. Its Finish converts.
#pragma once

#include "wizard/wizard_page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tabrix {

class ColorButton;
class ProgressWidget;

class HtmlOptionsPage : public WizardPage {
    Q_OBJECT

  public:
    explicit HtmlOptionsPage(QWidget* parent = nullptr);

    void Activate() override;
    bool validatePage() override;
    int nextId() const override { return -1; }
    QString HelpSection() const override { return QStringLiteral("html-options"); }

  private:
    // "Command Line...": the dialog with the line of the page's choices.
    void ShowCommandLine();
    void ChooseColor(ColorButton* button, std::uint32_t* setting);

    QLineEdit* title_;          // c104
    QRadioButton* table_;       // c120
    QRadioButton* form_;        // c130
    QCheckBox* numberRows_;     // c140
    QCheckBox* paging_;         // c160
    QSpinBox* rowsPerPage_;     // c180
    QSpinBox* border_;          // c150
    ColorButton* textColor_;    // c106
    ColorButton* background_;   // c108
    QCheckBox* viewAfter_;      // c202
    QCheckBox* print_;          // c190
    QPushButton* commandLine_;  // c509
    ProgressWidget* progress_;  // c101
};

}  // namespace tabrix
