#include "wizard/wizard_texts.h"

#include <QCoreApplication>

namespace tabrix {

QString WizardCaption() {
    return QStringLiteral("Tabrix");
}

QString WorkbookFilter() {
    // Linux names are case-sensitive: the capitalised extensions are listed too.
    return QCoreApplication::translate("tabrix", "Excel files (*.xls *.xlsx *.xlsm)")
        .replace(QStringLiteral("*.xlsm)"), QStringLiteral("*.xlsm *.XLS *.XLSX *.XLSM)"));
}

QString ChooseFolderTitle() {
    return QCoreApplication::translate("tabrix", "Choose a folder");
}

}  // namespace tabrix
