#include "wizard/file_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "cli/file_search.h"
#include "cli/output_naming.h"
#include "formats/format_table.h"
#include "foundation/conversion_settings.h"
#include "platform/paths.h"
#include "registry/registry_settings.h"
#include "source/source_table.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_texts.h"

namespace tabrix {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ToUtf8(const QString& text) {
    return text.toStdString();
}

QComboBox* HistoryCombo(const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    combo->setMaxVisibleItems(15);
    // A long path must not widen the window.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(28);
    return combo;
}

QPushButton* Button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    // The boxes take the width the window gives; the buttons keep theirs.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// The folder of a chosen file, as the file dialogs leave the current directory.
std::string FolderOfChoice(const QString& path) {
    return ToUtf8(QFileInfo(path).absolutePath());
}

}  // namespace

FilePage::FilePage(QWidget* parent) : WizardPage(parent) {
    setTitle(tr("Welcome to Tabrix"));

    auto* intro = new QLabel(
        tr("This wizard converts an Excel workbook (.xls, .xlsx, .xlsm), or every workbook in "
           "a folder, into a dBase table, a text or CSV file, an SQL script, an HTML, XML, "
           "JSON or RTF document, or a new workbook.\n\nChoose what to convert and where to "
           "write it, then click Next."));
    intro->setWordWrap(true);

    source_ = HistoryCombo("c101");
    browseSource_ = Button(tr("&Browse..."), "c102");
    sourceFolder_ = Button(tr("Select &folder..."), "c108");
    sourceFolder_->setToolTip(tr("Select source folder for batch conversion"));
    clearHistory_ = Button(tr("C&lear history"), "c112");
    output_ = HistoryCombo("c103");
    browseOutput_ = Button(tr("B&rowse..."), "c104");
    outputFolder_ = Button(tr("Select fol&der..."), "c109");
    outputFolder_->setToolTip(tr("Select output folder for batch conversion"));
    exportTo_ = new QComboBox;
    exportTo_->setObjectName(QStringLiteral("c110"));
    exportToLabel_ = new QLabel(tr("&Export to:"));
    exportToLabel_->setObjectName(QStringLiteral("c111"));
    exportToLabel_->setBuddy(exportTo_);
    keepDate_ = new QCheckBox(tr("&Keep date"));
    keepDate_->setObjectName(QStringLiteral("c123"));
    keepDate_->setToolTip(tr("Give the outputs the modification time of their source"));

    auto* sourceLabel = new QLabel(tr("&Source file:"));
    sourceLabel->setBuddy(source_);
    auto* outputLabel = new QLabel(tr("&Output file:"));
    outputLabel->setBuddy(output_);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->addWidget(sourceLabel, 0, 0, 1, 3);
    grid->addWidget(source_, 1, 0);
    grid->addWidget(browseSource_, 1, 1);
    grid->addWidget(sourceFolder_, 1, 2);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(outputLabel, 3, 0, 1, 3);
    grid->addWidget(output_, 4, 0);
    grid->addWidget(browseOutput_, 4, 1);
    grid->addWidget(outputFolder_, 4, 2);
    // One widget for the row, so that the hidden row leaves the grid as it is.
    exportRow_ = new QWidget;
    auto* exportRow = new QHBoxLayout(exportRow_);
    exportRow->setContentsMargins(0, 0, 0, 0);
    exportRow->addWidget(exportToLabel_);
    exportRow->addWidget(exportTo_, 1);
    grid->addWidget(exportRow_, 5, 0);
    grid->setRowMinimumHeight(6, 8);
    grid->addWidget(keepDate_, 7, 0);
    grid->addWidget(clearHistory_, 7, 1, 1, 2, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addStretch(1);

    for (const OutputFormatEntry& entry : OutputFormatEntries())
        exportTo_->addItem(OutputTypeText(entry.description));
    ShowFolderMode(false);

    connect(source_, qOverload<int>(&QComboBox::activated), this, &FilePage::SourceChosen);
    connect(browseSource_, &QPushButton::clicked, this, &FilePage::BrowseSource);
    connect(sourceFolder_, &QPushButton::clicked, this, &FilePage::SelectSourceFolder);
    connect(outputFolder_, &QPushButton::clicked, this, &FilePage::SelectOutputFolder);
    connect(browseOutput_, &QPushButton::clicked, this, &FilePage::BrowseOutput);
    connect(clearHistory_, &QPushButton::clicked, this, &FilePage::ClearHistoryAsked);
}

int FilePage::nextId() const {
    return kSheetPageId;
}

void FilePage::Activate() {
    settings.sheetsToBooks = 0;
    settings.outputFormat = 0;
    savedOutput_.clear();
    FillHistory();
    if (settings.folderMode) {
        // Back from the sheet page: the folder and its output stay as they were chosen.
        source_->setEditText(FromUtf8(settings.sourcePath));
        output_->setEditText(FromUtf8(settings.outputPath));
        ShowFolderMode(true);
    } else {
        source_->setEditText(FromUtf8(settings.lastSource));
        output_->setEditText(FromUtf8(settings.lastExport));
    }
    keepDate_->setChecked(settings.keepDate != 0);
}

void FilePage::FillHistory() {
    source_->clear();
    output_->clear();
    const std::uint32_t pairs =
        std::min(settings.recentSources.count, settings.recentExports.count);
    for (std::uint32_t i = 0; i < pairs; ++i) {
        const std::string& from = settings.recentSources[i]->data;
        const std::string& to = settings.recentExports[i]->data;
        // A cleared pair stays in the stored history until a new one replaces it; an empty
        // line in the lists would only be in the way.
        if (from.empty() && to.empty())
            continue;
        source_->addItem(FromUtf8(from));
        output_->addItem(FromUtf8(to));
    }
}

void FilePage::SourceChosen(int position) {
    if (position >= 0 && position < output_->count())
        output_->setCurrentIndex(position);
    // The history holds workbooks: choosing one leaves folder mode.
    ShowFolderMode(false);
}

void FilePage::BrowseSource() {
    const std::optional<QString> path =
        Wizard()->Dialogs().OpenWorkbook(this, FromUtf8(settings.sourcePath));
    if (!path)
        return;
    source_->setEditText(*path);
    settings.sourcePath = FolderOfChoice(*path);
    ShowFolderMode(false);
}

void FilePage::SelectSourceFolder() {
    const std::optional<QString> folder =
        Wizard()->Dialogs().ChooseFolder(this, FromUtf8(settings.sourcePath));
    if (!folder)
        return;
    settings.sourcePath = ToUtf8(*folder);
    source_->setEditText(*folder);
    ShowFolderMode(true);
    exportTo_->setCurrentIndex(0);
    output_->setEditText(*folder);
    settings.appendOutput = 0;
}

void FilePage::SelectOutputFolder() {
    const std::optional<QString> folder =
        Wizard()->Dialogs().ChooseFolder(this, FromUtf8(settings.exportPath));
    if (!folder)
        return;
    settings.exportPath = ToUtf8(*folder);
    output_->setEditText(*folder);
    // Each workbook gets its own output in the folder.
    settings.appendOutput = 0;
}

void FilePage::BrowseOutput() {
    QStringList filters;
    const std::vector<OutputFormatEntry> entries = OutputFormatEntries();
    for (const OutputFormatEntry& entry : entries)
        filters.append(OutputTypeText(entry.description));
    const QString start =
        output_->currentText().isEmpty() ? FromUtf8(settings.outputPath) : output_->currentText();
    const int position = settings.lastExportType >= 1 && settings.lastExportType <= filters.size()
                             ? settings.lastExportType
                             : 0;
    const std::optional<SavedOutput> saved = Wizard()->Dialogs().SaveOutput(
        this, start, FromUtf8(settings.exportPath), filters, position);
    if (!saved || saved->path.isEmpty())
        return;
    const OutputFormatEntry* entry = OutputFormatByCode(saved->filterPosition);
    if (!entry)
        return;
    QString path = saved->path;
    const QString extension =
        QString::fromUtf8(entry->extension.data(), static_cast<int>(entry->extension.size()));
    // The extension counts where the file name holds it, in its case; a folder's name does not.
    if (!QFileInfo(path).fileName().contains(extension, Qt::CaseSensitive)) {
        path += extension;
        // The dialog asked about the name without the extension; the file written is this one.
        if (QFileInfo::exists(path) &&
            !Wizard()->Dialogs().Ask(
                this, tr("%1 already exists.\nDo you want to replace it?").arg(path)))
            return;
    }
    settings.outputFormat = saved->filterPosition;
    settings.lastExportType = static_cast<std::int16_t>(saved->filterPosition);
    settings.outputPath = ToUtf8(path);
    savedOutput_ = path;
    output_->setEditText(path);
    settings.exportPath = FolderOfChoice(path);
    if (settings.folderMode)
        settings.appendOutput = 1;  // every workbook of the folder into this one file
}

void FilePage::ClearHistoryAsked() {
    if (!Wizard()->Dialogs().Ask(this, tr("Would you like to clear history list?")))
        return;
    source_->clear();
    output_->clear();
    source_->clearEditText();
    output_->clearEditText();
    ClearHistory();
    if (SettingsStore* key = RegistryKey()) {
        for (const char* name : {"SRCPATH", "EXPORTPATH", "LASTSRC", "LASTEXPORT"})
            key->WriteString(name, "");
    }
    settings.sourcePath.clear();
    settings.exportPath.clear();
    settings.lastSource.clear();
    settings.lastExport.clear();
}

void FilePage::ShowFolderMode(bool on) {
    outputFolder_->setVisible(on);
    exportRow_->setVisible(on);
    if (on) {
        settings.folderMode = 1;
    } else if (settings.folderMode) {
        settings.folderMode = 0;
        settings.appendOutput = 0;
    }
}

void FilePage::Refuse(const QString& text) {
    Wizard()->Dialogs().Inform(this, text);
}

bool FilePage::validatePage() {
    settings.keepDate = keepDate_->isChecked() ? 1 : 0;
    return settings.folderMode ? NextInFolderMode() : NextForOneWorkbook();
}

bool FilePage::NextInFolderMode() {
    settings.outputFormat = exportTo_->currentIndex() + 1;
    settings.outputPath = ToUtf8(output_->currentText());
    settings.exportPath = settings.outputPath;
    settings.recurseFolders = 1;
    if (settings.outputPath.empty()) {
        Refuse(tr("Please select the output folder"));
        return false;
    }
    // The folder is the one the box shows, also when it was typed.
    const QString folder = source_->currentText();
    if (folder.isEmpty()) {
        Refuse(tr("Please select the source folder"));
        return false;
    }
    settings.sourcePath = ToUtf8(folder);
    settings.sourceTables.Clear();
    const int found =
        Wizard()->RunBusy([] { return EnumerateFiles(settings.sourcePath, "*.xls", nullptr); });
    if (found == 0) {
        Refuse(tr("No xls files in folder %1").arg(folder));
        return false;
    }
    return true;
}

bool FilePage::NextForOneWorkbook() {
    settings.sourceTables.Clear();
    const QString source = source_->currentText();
    if (source.isEmpty()) {
        Refuse(tr("Please select the .xls file"));
        return false;
    }
    SourceTable* table = settings.sourceTables.Append(CreateSourceTable(0));
    table->path = ToUtf8(source);
    if (!Wizard()->RunBusy([] { return OpenSourceWorkbook(0); })) {
        std::string why = table->openBook ? table->openBook->errorText : std::string();
        // The library's text names the file already, mostly; the path leads in any case.
        if (!why.starts_with(table->path))
            why = table->path + ": " + (why.empty() ? "the workbook cannot be opened" : why);
        settings.sourceTables.Clear();
        Refuse(FromUtf8(why));
        return false;
    }

    const QString output = output_->currentText();
    settings.outputPath = ToUtf8(output);
    // A type chosen in the Save dialog belongs to the name it gave.
    if (settings.outputFormat != 0 && !output.isEmpty() && output != savedOutput_)
        settings.outputFormat = 0;
    if (settings.outputFormat == 0) {
        const std::string extension = FileExtension(settings.outputPath);
        if (!extension.empty())
            settings.outputFormat = OutputFormatByExtension("." + extension);
    }
    if (settings.outputFormat == 0 || settings.outputPath.empty()) {
        settings.sourceTables.Clear();
        Refuse(settings.outputFormat == 0 ? tr("Please select output type")
                                          : tr("Please select output file"));
        return false;
    }
    settings.lastExport = settings.outputPath;
    settings.lastSource = table->path;
    return true;
}

}  // namespace tabrix
