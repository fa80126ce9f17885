// Texts that several parts of the wizard show, in one place so that they stay the same.
#pragma once

#include <QString>

namespace tabrix {

// The caption of the wizard and of every message box: "Tabrix".
QString WizardCaption();
// The Open dialog's filter for workbooks.
QString WorkbookFilter();
// The title of the folder dialogs.
QString ChooseFolderTitle();

}  // namespace tabrix
