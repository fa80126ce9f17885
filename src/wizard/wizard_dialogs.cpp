#include "wizard/wizard_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "platform/data_files.h"
#include "platform/shell.h"
#include "wizard/wizard_texts.h"

namespace tabrix {

void QtWizardDialogs::Inform(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, WizardCaption(), text, QMessageBox::Ok, parent);
    // The buttons in the wizard's language, also without Qt's own translations.
    box.button(QMessageBox::Ok)->setText(ButtonText(QMessageBox::Ok));
    box.exec();
}

bool QtWizardDialogs::Ask(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, WizardCaption(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(ButtonText(QMessageBox::Yes));
    box.button(QMessageBox::No)->setText(ButtonText(QMessageBox::No));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtWizardDialogs::OpenWorkbook(QWidget* parent, const QString& startFolder) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QString(), startFolder, WorkbookFilter(), nullptr);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtWizardDialogs::OpenFile(QWidget* parent, const QString& startFolder,
                                                 const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), startFolder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<SavedOutput> QtWizardDialogs::SaveOutput(QWidget* parent, const QString& startPath,
                                                       const QString& startFolder,
                                                       const QStringList& filters,
                                                       int filterPosition) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (filterPosition >= 1 && filterPosition <= filters.size())
        dialog.selectNameFilter(filters[filterPosition - 1]);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (!startPath.isEmpty())
        dialog.selectFile(startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SavedOutput saved;
    saved.path = dialog.selectedFiles().first();
    saved.filterPosition = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (saved.filterPosition < 1)
        saved.filterPosition = 1;
    return saved;
}

std::optional<QString> QtWizardDialogs::SaveScript(QWidget* parent, const QString& startPath) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ShellScriptFilter());
    if (!startPath.isEmpty())
        dialog.selectFile(startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtWizardDialogs::ChooseFolder(QWidget* parent, const QString& startFolder) {
    const QString folder =
        QFileDialog::getExistingDirectory(parent, ChooseFolderTitle(), startFolder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QColor> QtWizardDialogs::ChooseColor(QWidget* parent, const QColor& start) {
    const QColor color = QColorDialog::getColor(start, parent);
    if (!color.isValid())
        return std::nullopt;
    return color;
}

void QtWizardDialogs::OpenHelp(QWidget* parent, const QString& section) {
    const QString page = HelpPagePath();
    if (page.isEmpty()) {
        Inform(parent, QObject::tr("The help page is not installed."));
        return;
    }
    QUrl url = QUrl::fromLocalFile(page);
    url.setFragment(section.isEmpty() ? QString() : section);
    if (!ShellOpen(url.toString(QUrl::FullyEncoded).toStdString()))
        Inform(parent, QObject::tr("Cannot open the help page %1.").arg(page));
}

QString HelpPagePath() {
    return QString::fromStdString(HelpPageFile());
}

}  // namespace tabrix
