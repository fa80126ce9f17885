// Texts that several parts of the wizard show, in one place so that they stay the same.
#pragma once

#include <QMessageBox>
#include <QString>
#include <string_view>

namespace tabrix {

// The caption of the wizard and of every message box: "Tabrix".
QString WizardCaption();
// The Open dialog's filter for workbooks.
QString WorkbookFilter();
// The title of the folder dialogs.
QString ChooseFolderTitle();
// The Save dialog's filter for shell scripts.
QString ShellScriptFilter();
// The text of a message box's button: OK, Yes or No.
QString ButtonText(QMessageBox::StandardButton button);
// An output type of the format table ("CSV files (*.csv)") in the wizard's language.
QString OutputTypeText(std::string_view description);

}  // namespace tabrix
