#include "wizard/wizard_texts.h"

#include <QCoreApplication>
#include <string>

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

QString ShellScriptFilter() {
    return QCoreApplication::translate("tabrix", "Shell scripts (*.sh)");
}

QString ButtonText(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Yes:
            return QCoreApplication::translate("tabrix", "&Yes");
        case QMessageBox::No:
            return QCoreApplication::translate("tabrix", "&No");
        default:
            return QCoreApplication::translate("tabrix", "OK");
    }
}

namespace {

// The descriptions of the format table, for lupdate (formats/format_table.cpp holds them).
[[maybe_unused]] constexpr const char* kOutputTypes[] = {
    QT_TRANSLATE_NOOP("tabrix", "dBase III files (*.dbf)"),
    QT_TRANSLATE_NOOP("tabrix", "dBase IV files (*.dbf)"),
    QT_TRANSLATE_NOOP("tabrix", "Visual Foxpro (*.dbf)"),
    QT_TRANSLATE_NOOP("tabrix", "dBase Level 7 (*.dbf)"),
    QT_TRANSLATE_NOOP("tabrix", "Text files (*.txt)"),
    QT_TRANSLATE_NOOP("tabrix", "HTML Documents (*.htm)"),
    QT_TRANSLATE_NOOP("tabrix", "Clipper, Foxpro files (*.prg)"),
    QT_TRANSLATE_NOOP("tabrix", "XML files (*.xml)"),
    QT_TRANSLATE_NOOP("tabrix", "Excel files (*.xls)"),
    QT_TRANSLATE_NOOP("tabrix", "Excel 2007-2024 files (*.xlsx)"),
    QT_TRANSLATE_NOOP("tabrix", "CSV files (*.csv)"),
    QT_TRANSLATE_NOOP("tabrix", "SQL files (*.sql)"),
    QT_TRANSLATE_NOOP("tabrix", "RTF files (*.rtf)"),
    QT_TRANSLATE_NOOP("tabrix", "TSV files (*.tsv)"),
    QT_TRANSLATE_NOOP("tabrix", "JSON files (*.json)"),
};

}  // namespace

QString OutputTypeText(std::string_view description) {
    const std::string text(description);
    return QCoreApplication::translate("tabrix", text.c_str());
}

}  // namespace tabrix
