/*
 * Previews the source and turns the page's controls into conversion settings. Activate fills the
 * controls from the shared settings and the current source table, with filling_ raised so that the
 * slots it triggers do nothing. After that, a new sheet, header or column choice changes the table
 * and redraws the preview through ShowCurrentSheet. Selecting a sheet and inferring its columns
 * happen on a worker thread, so the grid is frozen around them. ReadChoices collects the controls
 * when the page is left, and for formats with no options page of their own validatePage then runs
 * the conversion too.
 */
#include "wizard/sheet_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "platform/utf8.h"
#include "source/column_structure.h"
#include "source/source_table.h"
#include "wizard/columns_dialog.h"
#include "wizard/command_line_choices.h"
#include "wizard/elided_label.h"
#include "wizard/filter_dialog.h"
#include "wizard/preview_model.h"
#include "wizard/progress_widget.h"
#include "wizard/sheet_conversion.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix {

namespace {

// Default widths of the grid's sections: the columns of a sheet use the first, folder mode's list
// of workbooks the second.
constexpr int kColumnWidth = 120;
constexpr int kSourceFileWidth = 320;
constexpr std::size_t kMaxTagChars = 254;

// Created without a parent: the layout that later receives the box hands it to the page, which
// then owns and deletes it.
QCheckBox* Check(const QString& text, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* Button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    // Keeps Enter in a field of the page from pressing this button in place of the wizard's
    // default button.
    button->setAutoDefault(false);
    return button;
}

// A tag as typed, cut to its limit; an empty one is the default (an element needs a name).
std::string TagText(const QLineEdit* edit, const char* fallback) {
    // Trimming comes first, so a tag of blanks alone counts as empty and gives the fallback, while
    // "  Row  " becomes "Row".
    std::string text = edit->text().trimmed().toStdString();
    CutToChars(text, kMaxTagChars);
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

// Creates, lays out and connects the widgets. The state that depends on the settings or the source
// comes later, from Activate, which runs each time the page is entered.
SheetPage::SheetPage(QWidget* parent) : WizardPage(parent) {
    setTitle(tr("Common options"));
    setSubTitle(tr("Preview the sheet and choose the rows and columns to convert."));

    path_ = new ElidedLabel;
    path_->setObjectName(QStringLiteral("c108"));
    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("c109"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    tabs_->setShape(QTabBar::RoundedNorth);

    // A view does not own its model, so the model gets the page as its parent.
    model_ = new PreviewModel(this);
    grid_ = new QTableView;
    grid_->setObjectName(QStringLiteral("c102"));
    grid_->setModel(model_);
    grid_->setShowGrid(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->setTextElideMode(Qt::ElideRight);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Every row and column has the same size, so that a million rows cost nothing to lay out.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // FreezeGrid divides the height of the viewport by this same section size to count the rows on
    // screen, so the rows must stay uniform.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setMinimumHeight(160);

    columns_ = Button(tr("C&olumns..."), "c104");
    filter_ = Button(tr("&Filter..."), "c107");
    commandLine_ = Button(tr("Co&mmand Line..."), "c509");

    sortBy_ = Check(tr("Sort &by"), "c115");
    sortColumn_ = new QComboBox;
    sortColumn_->setObjectName(QStringLiteral("c117"));
    // Sizes the list by the 12 characters set below instead of by its items, so long column names
    // do not widen the page.
    sortColumn_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sortColumn_->setMinimumContentsLength(12);
    sortDirection_ = new QComboBox;
    sortDirection_->setObjectName(QStringLiteral("c105"));
    sortDirection_->addItems({tr("Ascending"), tr("Descending")});
    skipDuplicates_ = Check(tr("Skip &duplicates"), "c121");
    skipEmpty_ = Check(tr("Skip &empty rows"), "c103");
    onlyThisSheet_ = Check(tr("Convert only this s&heet"), "c520");
    headerInRow_ = Check(tr("Header in &row"), "c106");
    headerRow_ = new QSpinBox;
    headerRow_->setObjectName(QStringLiteral("c455"));
    // Only row 1 can be chosen until a table is open; Activate and ShowSheetOfTab widen the range
    // to the rows of the sheet.
    headerRow_->setRange(1, 1);
    headerRow_->setValue(1);
    viewAfter_ = Check(tr("&View after conversion"), "c202");
    rootTagLabel_ = new QLabel(tr("Roo&t tag:"));
    rootTagLabel_->setObjectName(QStringLiteral("c114"));
    // Set once here and not refilled by Activate, so tags the user typed are still there on a
    // later visit. The same holds for the record tag.
    rootTag_ = new QLineEdit(QStringLiteral("Root"));
    rootTag_->setObjectName(QStringLiteral("c116"));
    rootTagLabel_->setBuddy(rootTag_);
    recordTagLabel_ = new QLabel(tr("Re&cord tag:"));
    recordTagLabel_->setObjectName(QStringLiteral("c119"));
    recordTag_ = new QLineEdit(QStringLiteral("Record"));
    recordTag_->setObjectName(QStringLiteral("c122"));
    recordTagLabel_->setBuddy(recordTag_);
    xmlBased_ = Check(tr("&XML-based"), "c118");
    xmlBased_->setToolTip(tr("Write the .xls output as an XML spreadsheet"));
    writeHeader_ = Check(tr("&Write Header"), "c120");
    sheetToBook_ = Check(tr("Sheet to Wor&kbook"), "c510");
    sheetToBook_->setToolTip(tr("Write each sheet into a workbook of its own"));
    progress_ = new ProgressWidget;
    progress_->setObjectName(QStringLiteral("c101"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(columns_);
    buttons->addWidget(filter_);
    buttons->addStretch(1);
    buttons->addWidget(commandLine_);

    auto* options = new QGridLayout;
    options->setHorizontalSpacing(16);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(sortBy_);
    sortRow->addWidget(sortColumn_, 1);
    sortRow->addWidget(sortDirection_);
    options->addLayout(sortRow, 0, 0, 1, 2);
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(headerInRow_);
    headerRow->addWidget(headerRow_);
    headerRow->addStretch(1);
    options->addLayout(headerRow, 0, 2);
    options->addWidget(skipDuplicates_, 1, 0);
    options->addWidget(skipEmpty_, 1, 1);
    options->addWidget(onlyThisSheet_, 1, 2);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(rootTagLabel_);
    formatRow->addWidget(rootTag_);
    formatRow->addWidget(recordTagLabel_);
    formatRow->addWidget(recordTag_);
    formatRow->addWidget(xmlBased_);
    formatRow->addWidget(writeHeader_);
    formatRow->addWidget(sheetToBook_);
    formatRow->addStretch(1);
    formatRow->addWidget(viewAfter_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(path_);
    layout->addSpacing(2);
    layout->addWidget(tabs_);
    layout->setSpacing(6);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    layout->addLayout(options);
    layout->addLayout(formatRow);
    layout->addWidget(progress_);

    // Connected after the controls have their starting values, so none of the calls above reaches
    // a slot.
    connect(tabs_, &QTabBar::currentChanged, this, &SheetPage::ShowSheetOfTab);
    connect(sortBy_, &QCheckBox::toggled, this, &SheetPage::SortToggled);
    connect(headerInRow_, &QCheckBox::toggled, this, &SheetPage::HeaderChanged);
    // The row number counts only while the header box is ticked; otherwise a new number waits
    // until the box is toggled or the choices are read.
    connect(headerRow_, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
        if (headerInRow_->isChecked())
            HeaderChanged();
    });
    connect(columns_, &QPushButton::clicked, this, &SheetPage::ChooseColumns);
    connect(filter_, &QPushButton::clicked, this, &SheetPage::EnterFilter);
    connect(commandLine_, &QPushButton::clicked, this, &SheetPage::ShowCommandLine);
    // Stored at once, without a reload of the grid. The test of filling_ stops Activate's own
    // setChecked from writing back to the settings.
    connect(skipDuplicates_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            settings.skipDuplicates = on ? 1 : 0;
    });
    connect(skipEmpty_, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_)
            settings.skipEmptyRows = on ? 1 : 0;
    });
}

int SheetPage::nextId() const {
    switch (settings.outputFormat) {
        case kFormatTxt:
        case kFormatCsv:
        case kFormatSql:
            return kTextOptionsPageId;
        case kFormatHtml:
            return kHtmlOptionsPageId;
        default:
            return -1;
    }
}

void SheetPage::Activate() {
    // Lowered again on both ways out of this method. A return that left it raised would make the
    // page ignore the sort, header and tab controls.
    filling_ = true;
    const int format = settings.outputFormat;
    const bool finishesHere = nextId() == -1;
    const bool book = format == kFormatXls || format == kFormatXlsx;
    viewAfter_->setVisible(finishesHere);
    // In folder mode the box starts unticked even if the setting is on.
    viewAfter_->setChecked(settings.openAfter && !settings.folderMode);
    commandLine_->setVisible(finishesHere);
    for (QWidget* xml :
         std::initializer_list<QWidget*>{rootTagLabel_, rootTag_, recordTagLabel_, recordTag_})
        xml->setVisible(format == kFormatXml);
    xmlBased_->setVisible(format == kFormatXls);
    writeHeader_->setVisible(book);
    writeHeader_->setChecked(true);
    sheetToBook_->setVisible(book);
    progress_->setVisible(finishesHere);
    progress_->Clear();
    skipDuplicates_->setChecked(settings.skipDuplicates != 0);
    skipEmpty_->setChecked(settings.skipEmptyRows != 0);

    // Removing tabs moves the current index, and a slot run now would see tabs and tabSheets_ out
    // of step.
    tabs_->blockSignals(true);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->blockSignals(false);
    tabSheets_.clear();
    // Clearing leaves the index at -1, so FillSortColumns starts at column 0 and does not carry
    // over the position used for the previous table.
    sortColumn_->clear();
    sortDirection_->setCurrentIndex(0);

    // Folder mode lists workbooks instead of cells and returns early. Whatever it hides or
    // disables must be shown or enabled again in the branch for a single workbook below.
    if (settings.folderMode) {
        QStringList paths;
        settings.sourceTables.ForEach([&paths](SourceTable* table) {
            paths.append(QString::fromStdString(table->path));
            return 0;
        });
        model_->ShowWorkbooks(paths);
        grid_->horizontalHeader()->setDefaultSectionSize(kSourceFileWidth);
        grid_->horizontalHeader()->setStretchLastSection(true);
        path_->SetFullText(QString::fromStdString(settings.sourcePath));
        // The workbooks are opened one by one as they are converted: no columns to choose or
        // filter here.
        columns_->setEnabled(false);
        filter_->setEnabled(false);
        columnsChosen_ = false;
        tabs_->hide();
        onlyThisSheet_->hide();
        headerInRow_->hide();
        headerRow_->hide();
        // The workbooks have no columns to choose from here.
        sortBy_->setChecked(false);
        // Written directly, because SortToggled ignores the change of the box while filling_ is
        // raised.
        settings.sortEnabled = 0;
        for (QWidget* sort : std::initializer_list<QWidget*>{sortBy_, sortColumn_, sortDirection_})
            sort->setEnabled(false);
        filling_ = false;
        return;
    }

    SourceTable* table = CurrentSourceTable();
    // Null when no workbook is open. The sheet count is then 0, so no tabs are added and no sheet
    // is selected.
    Book* workbook = table && table->openBook ? table->openBook->book.get() : nullptr;
    path_->SetFullText(table ? QString::fromStdString(table->path) : QString());
    grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    grid_->horizontalHeader()->setStretchLastSection(false);
    columns_->setEnabled(table != nullptr);
    filter_->setEnabled(table != nullptr);
    tabs_->show();
    headerInRow_->show();
    headerRow_->show();
    // Undoes the disabling done for folder mode; the column and direction lists follow sortEnabled
    // further down.
    sortBy_->setEnabled(true);
    const int sheetCount = workbook ? workbook->SheetCount() : 0;
    onlyThisSheet_->setVisible(sheetCount > 1);
    for (int i = 0; i < sheetCount; ++i) {
        Sheet* sheet = workbook->GetSheet(i);
        if (!sheet || sheet->Hidden())
            continue;
        // Hidden sheets make tab and sheet numbers differ: with sheet 0 hidden and sheets 1 and 2
        // visible, the list is {1, 2} and tab 0 stands for sheet 1.
        tabSheets_.append(i);
        tabs_->blockSignals(true);
        tabs_->addTab(QString::fromStdString(sheet->Name()));
        tabs_->blockSignals(false);
    }
    // The first tab's sheet, which is not sheet 0 when hidden sheets come first.
    if (!tabSheets_.isEmpty()) {
        tabs_->blockSignals(true);
        tabs_->setCurrentIndex(0);
        tabs_->blockSignals(false);
        const int first = tabSheets_.first();
        // A sheet that is already current is not selected again, which spares the work and keeps
        // the columns chosen before the user went on and came back.
        if (CurrentSheetIndex() != first) {
            RunWithFrozenGrid([first] { return SelectSourceSheet(first); });
            columnsChosen_ = false;
        }
    }
    const OpenBook* opened = table && table->openBook ? table->openBook.get() : nullptr;
    // A firstDataRow of 0 means no header: the box stays clear and the number shows 1. A
    // firstDataRow of 3 ticks the box and shows 3.
    const bool hasHeader = opened && opened->firstDataRow > 0;
    // The range must be set before the value, because QSpinBox clamps: a 3 set while the range
    // still ended at 1 would become 1. The inner max keeps the range valid for a sheet without
    // rows.
    headerRow_->setRange(1, std::max(1, opened ? opened->rowCount : 1));
    headerRow_->setValue(hasHeader ? opened->firstDataRow : 1);
    headerInRow_->setChecked(hasHeader);
    // Comes after the sheet is selected, since the grid and the sort list are both filled from the
    // current table.
    ShowCurrentSheet();
    sortBy_->setChecked(settings.sortEnabled != 0);
    sortColumn_->setEnabled(settings.sortEnabled != 0);
    sortDirection_->setEnabled(settings.sortEnabled != 0);
    sortDirection_->setCurrentIndex(settings.sortAscending ? 0 : 1);
    filling_ = false;
}

// The shared last step after a change of sheet, header or columns: it reloads the model, applies
// the hidden columns again and rebuilds the sort list.
void SheetPage::ShowCurrentSheet() {
    model_->ShowCurrentSheet();
    // Once columns were chosen the grid shows what will be written: the columns left out take
    // no room.
    const int columns = model_->columnCount();
    for (int p = 0; p < columns; ++p) {
        const auto position = static_cast<std::size_t>(p);
        // The flags may be fewer than the columns, and a column past their end counts as included.
        // With flags {0, 1} over three columns, only the second can be hidden.
        const bool excluded = position < settings.excludedColumns.size() &&
                              settings.excludedColumns[position] != 0;
        // Set for shown columns as well, because the view would otherwise keep a column hidden
        // from the sheet before.
        grid_->setColumnHidden(p, columnsChosen_ && excluded);
    }
    FillSortColumns();
}

void SheetPage::ChooseColumns() {
    SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return;
    if (!table->structureInferred) {
        // Over every row: off the GUI thread for a long sheet.
        RunWithFrozenGrid([] {
            InferColumnStructure();
            return 1;
        });
        // Set once the worker has finished. While it stays set, opening the dialog again skips the
        // pass over the rows and keeps the recorded names.
        table->structureInferred = 1;
        // The names the columns have now are the ones the list records as their first.
        settings.columnNewNames.Clear();
    }
    ColumnsDialog dialog(Wizard()->Dialogs(), this);
    // Cancel does not take back an earlier OK: once columnsChosen_ is true it stays so until
    // something like a new sheet or header row resets it.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Moves, edits and templates stay after Cancel too: the grid shows them either way.
    columnsChosen_ = columnsChosen_ || accepted;
    ShowCurrentSheet();
}

void SheetPage::EnterFilter() {
    if (!CurrentSourceTable())
        return;
    // The page neither looks at the dialog's result nor reloads the grid afterwards.
    FilterDialog dialog(Wizard()->Dialogs(), this);
    dialog.exec();
}

// Rebuilds the list from the current column names and keeps the selection by position, not by
// name. If index 4 was selected and three columns remain, the selection falls back to 0.
void SheetPage::FillSortColumns() {
    const int kept = sortColumn_->currentIndex();
    sortColumn_->clear();
    const SourceTable* table = CurrentSourceTable();
    const int columns = table ? table->columnCount : 0;
    for (int c = 0; c < columns; ++c)
        sortColumn_->addItem(QString::fromStdString(ColumnName(c)));
    // With no columns the list is empty and the index remains -1.
    sortColumn_->setCurrentIndex(kept >= 0 && kept < columns ? kept : 0);
}

void SheetPage::ShowSheetOfTab(int tab) {
    // QTabBar reports -1 when its last tab goes, and tabSheets_ has no entry for that.
    if (filling_ || tab < 0 || tab >= tabSheets_.size())
        return;
    const int sheet = tabSheets_[tab];
    // Widgets may be used on the GUI thread alone, so their values are read here and the worker
    // gets plain copies.
    const bool headerInRow = headerInRow_->isChecked();
    const int headerRow = headerRow_->value();
    columnsChosen_ = false;
    // A sheet is measured over all its rows: off the GUI thread for a long one.
    RunWithFrozenGrid([sheet, headerInRow, headerRow] {
        // A sheet that could not be selected gets no header choice.
        if (!SelectSourceSheet(sheet))
            return 0;
        // The preview shows the sheet as the conversion will read it.
        MatchHeaderChoice(headerInRow, headerRow);
        return 1;
    });
    const OpenBook* opened = CurrentSourceTable() ? CurrentSourceTable()->openBook.get() : nullptr;
    // A shorter sheet can clamp the number, for example from 50 to 20, which emits valueChanged.
    // The flag keeps that from applying the header and loading the sheet a second time.
    filling_ = true;
    headerRow_->setRange(1, std::max(1, opened ? opened->rowCount : 1));
    filling_ = false;
    ShowCurrentSheet();
}

void SheetPage::SortToggled(bool on) {
    if (filling_)
        return;
    // Only the switch is stored here; ReadChoices takes the column and the direction later.
    settings.sortEnabled = on ? 1 : 0;
    sortColumn_->setEnabled(on);
    sortDirection_->setEnabled(on);
}

void SheetPage::HeaderChanged() {
    if (filling_ || settings.folderMode)
        return;
    // Runs directly on the GUI thread, so the grid needs no freezing here.
    ApplyHeaderChoice(headerInRow_->isChecked(), headerRow_->value());
    // Columns chosen under the old header no longer apply, so the redraw shows them all again.
    columnsChosen_ = false;
    ShowCurrentSheet();
}

void SheetPage::FreezeGrid() {
    // At least 1, since the next line divides by it.
    const int rowHeight = std::max(1, grid_->verticalHeader()->defaultSectionSize());
    // rowAt gives -1 for an empty grid, hence the max with 0. The division drops a partly visible
    // row, and the extra 2 cover rows cut off at the edges: 310 pixels with rows of 25 give 12 + 2
    // = 14.
    model_->Freeze(std::max(0, grid_->rowAt(0)), grid_->viewport()->height() / rowHeight + 2);
}

// Returns only after the work has ended, so the grid is thawed when the table has stopped
// changing. Outside a wizard there is no RunBusy, and the work runs on the calling thread.
int SheetPage::RunWithFrozenGrid(const std::function<int()>& work) {
    FreezeGrid();
    const int result = Wizard() ? Wizard()->RunBusy(work) : work();
    model_->Thaw();
    return result;
}

void SheetPage::ReadChoices() {
    SheetChoices& choices = Wizard()->Choices();
    // isVisibleTo tells whether the box was hidden on this page, whether or not the page itself is
    // on screen. A box that is ticked but hidden does not count.
    choices.onlyThisSheet =
        !settings.folderMode && onlyThisSheet_->isVisibleTo(this) && onlyThisSheet_->isChecked();
    choices.sheetToBook = sheetToBook_->isVisibleTo(this) && sheetToBook_->isChecked();
    choices.headerInRow = headerInRow_->isChecked();
    choices.headerRow = headerRow_->value();
    settings.skipEmptyRows = skipEmpty_->isChecked() ? 1 : 0;
    settings.skipDuplicates = skipDuplicates_->isChecked() ? 1 : 0;
    // Folder mode disables the box, so sorting is stored as off there.
    settings.sortEnabled = sortBy_->isChecked() && sortBy_->isEnabled() ? 1 : 0;
    // With sorting off, the stored column and direction keep their former values.
    if (settings.sortEnabled) {
        settings.sortColumn = sortColumn_->currentIndex();
        // Ascending is index 0 and gives 1 - 0 = 1; Descending is index 1 and gives 0.
        settings.sortAscending = 1 - sortDirection_->currentIndex();
    }
}

// QWizard calls this for Next and for Finish. Next only stores the choices. Finish completes the
// settings, converts, and returns true whether or not the conversion succeeded, so the window
// closes afterwards.
bool SheetPage::validatePage() {
    ReadChoices();
    if (nextId() != -1)
        return true;

    settings.openAfter = viewAfter_->isChecked() ? 1 : 0;
    settings.xlsAsXml = xmlBased_->isVisibleTo(this) && xmlBased_->isChecked() ? 1 : 0;
    settings.workbookHeaderRow = writeHeader_->isChecked() ? 1 : 0;
    // No control of this page sets these two, so they are cleared before the run.
    settings.rss2 = 0;
    settings.rssChannel = 0;
    // The formats that finish here have no delimiter list: TSV is delimited by tabs, as on the
    // command line, and the others keep the command line's comma.
    settings.delimiter = settings.outputFormat == kFormatTsv ? "\t" : ",";
    if (settings.outputFormat == kFormatXml) {
        settings.xmlRootTag = TagText(rootTag_, "Root");
        settings.xmlRecordTag = TagText(recordTag_, "Record");
    }
    // The run changes the current sheet: the grid keeps showing what it showed.
    FreezeGrid();
    const int converted = Wizard()->Convert(FinishingPage::kSheetPage, progress_);
    // Told only when the run succeeded and the output is not to be opened; a failure is recorded
    // by the wizard itself.
    if (!settings.openAfter && converted)
        Wizard()->Dialogs().Inform(this, tr("Conversion done"));
    return true;
}

void SheetPage::ShowCommandLine() {
    // The sort direction, and the other choices of the page, are taken as they are now.
    ReadChoices();
    // Needs ReadChoices to have run first, as it refreshes the wizard's choices passed in here.
    CommandLineChoices choices = CurrentCommandLineChoices(Wizard()->Choices());
    // Taken from the box, because this page stores the setting only on Finish.
    choices.openAfter = viewAfter_->isChecked();
    SheetPageLine page;
    page.rootTag = TagText(rootTag_, "Root");
    page.recordTag = TagText(recordTag_, "Record");
    page.xlsAsXml = xmlBased_->isVisibleTo(this) && xmlBased_->isChecked();
    page.bookHeaderRow = writeHeader_->isChecked();
    page.sheetToBook = sheetToBook_->isVisibleTo(this) && sheetToBook_->isChecked();
    CommandLine line = BuildCommandLine(choices);
    // Extends the line just built, so it has to follow BuildCommandLine.
    AddSheetPageOptions(line, choices, page);
    Wizard()->ShowCommandLine(this, line);
}

// The model is emptied, not detached, so the next Activate can fill the same grid again.
void SheetPage::cleanupPage() {
    // The grid lets go of the tables before they go.
    model_->ShowWorkbooks({});
    columnsChosen_ = false;
    settings.sourceTables.Clear();
    settings.outputFormat = 0;
}

}  // namespace tabrix
