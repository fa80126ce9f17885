// The Command Line dialog: the command line equivalent to the wizard's choices in a
// one-line edit (c101), "Save as .sh file" (c103) and "Close" (c2), with a note of what the
// line cannot carry (c104, shown only then). Saving asks for a name through WizardDialogs,
// appends ".sh" when the name lacks it and writes "#!/bin/sh" and the line with every argument
// in single quotes, mode 0755; a file that cannot be written is a message and the dialog stays.
#pragma once

#include <QDialog>
#include <QString>

#include "wizard/command_line.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tabrix {

class WizardDialogs;

class CommandLineDialog : public QDialog {
    Q_OBJECT

  public:
    // `dialogs` must outlive the dialog; `proposedScript` is the name the Save dialog proposes.
    CommandLineDialog(WizardDialogs& dialogs, const CommandLine& line,
                      const QString& proposedScript, QWidget* parent = nullptr);

    // The text of a gap, as the note lists it.
    static QString GapText(CommandLineGap gap);

  private:
    void SaveScript();

    WizardDialogs& dialogs_;
    CommandLine line_;
    QString proposedScript_;
    QLineEdit* edit_;     // c101
    QLabel* gaps_;        // c104
    QPushButton* save_;   // c103
    QPushButton* close_;  // c2
};

// The name the Save dialog proposes for the script of a conversion into `output`: beside the
// output, its name with ".sh" for its extension (in folder mode, "tbrx.sh" in the folder).
QString ProposedScriptName(const QString& output, bool outputIsFolder);

}  // namespace tabrix
