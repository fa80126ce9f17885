#include "wizard/columns_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "source/source_table.h"
#include "wizard/field_dialog.h"
#include "wizard/type_names.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix {

namespace {

enum ListColumn { kName = 0, kType = 1, kSize = 2, kDecimals = 3 };

QPushButton* Button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QString TemplateFilter() {
    return ColumnsDialog::tr("Template files (*.tc)");
}

// `path` with ".tc" after it unless its file name already holds ".tc" (in any case).
QString WithTemplateExtension(const QString& path) {
    if (QFileInfo(path).fileName().contains(QLatin1String(".tc"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".tc");
}

// The output path without the extension of its file name: the name a save proposes.
QString WithoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return QString::fromStdString(path);
    return QString::fromStdString(path.substr(0, dot));
}

std::vector<std::string> NamesByColumn() {
    std::vector<std::string> names;
    const SourceTable* table = CurrentSourceTable();
    for (std::int32_t c = 0; table && c < table->columnCount; ++c)
        names.push_back(ColumnName(c));
    return names;
}

QTableWidgetItem* Cell(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list->setItem(row, column, item);
    }
    return item;
}

}  // namespace

ColumnsDialog::ColumnsDialog(WizardDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(tr("Columns"));

    list_ = new QTableWidget(0, 4);
    list_->setObjectName(QStringLiteral("c101"));
    list_->setHorizontalHeaderLabels({tr("Name"), tr("Type"), tr("Size"), tr("Dec")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->horizontalHeader()->setSectionsClickable(false);
    list_->setColumnWidth(kName, 120);
    for (const int column : {kType, kSize, kDecimals})
        list_->setColumnWidth(column, 60);
    // The type names are read whole, however wide the font draws them.
    int typeWidth = 60;
    for (const QString& name : TypeNames::Offered())
        typeWidth = std::max(typeWidth, list_->fontMetrics().horizontalAdvance(name) + 14);
    list_->setColumnWidth(kType, typeWidth);
    list_->setMinimumSize(120 + typeWidth + 2 * 60 + 24, 260);

    status_ = new QStatusBar;
    status_->setObjectName(QStringLiteral("c104"));
    status_->setSizeGripEnabled(true);

    ok_ = Button(tr("&OK"), "c1");
    ok_->setDefault(true);
    cancel_ = Button(tr("&Cancel"), "c2");
    all_ = Button(tr("Select All"), "c102");
    none_ = Button(tr("&Unselect All"), "c110");
    up_ = Button(QString(), "c103");
    up_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    up_->setToolTip(tr("Move up"));
    up_->setAccessibleName(tr("Move up"));
    down_ = Button(QString(), "c105");
    down_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    down_->setToolTip(tr("Move down"));
    down_->setAccessibleName(tr("Move down"));
    edit_ = Button(tr("&Edit..."), "c106");
    load_ = Button(tr("Load..."), "c108");
    save_ = Button(tr("Save..."), "c109");

    auto* moves = new QHBoxLayout;
    moves->addWidget(up_);
    moves->addWidget(down_);
    auto* side = new QVBoxLayout;
    side->addWidget(all_);
    side->addWidget(none_);
    side->addSpacing(8);
    side->addLayout(moves);
    side->addSpacing(8);
    side->addWidget(edit_);
    side->addSpacing(8);
    side->addWidget(load_);
    side->addWidget(save_);
    side->addStretch(1);
    side->addWidget(ok_);
    side->addWidget(cancel_);
    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(body, 1);
    layout->addWidget(status_);

    connect(ok_, &QPushButton::clicked, this, &ColumnsDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &ColumnsDialog::reject);
    connect(all_, &QPushButton::clicked, this, &ColumnsDialog::SelectAll);
    connect(none_, &QPushButton::clicked, this, &ColumnsDialog::UnselectAll);
    connect(up_, &QPushButton::clicked, this, &ColumnsDialog::MoveUp);
    connect(down_, &QPushButton::clicked, this, &ColumnsDialog::MoveDown);
    connect(edit_, &QPushButton::clicked, this, [this] { EditRow(list_->currentRow()); });
    connect(load_, &QPushButton::clicked, this, &ColumnsDialog::LoadTemplateFile);
    connect(save_, &QPushButton::clicked, this, &ColumnsDialog::SaveTemplateFile);
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditRow(row); });
    connect(list_, &QTableWidget::itemSelectionChanged, this, &ColumnsDialog::ShowSelection);

    Fill();
    resize(sizeHint().width() + 40, 380);
}

int ColumnsDialog::ColumnAtRow(int row) const {
    const SourceTable* table = CurrentSourceTable();
    const int columns = table ? table->columnCount : 0;
    if (row < 0 || row >= columns)
        return -1;
    const auto r = static_cast<std::size_t>(row);
    if (r < settings.columnOrder.size() && settings.columnOrder[r] >= 0 &&
        settings.columnOrder[r] < columns)
        return settings.columnOrder[r];
    return row;
}

void ColumnsDialog::Fill() {
    const SourceTable* table = CurrentSourceTable();
    const int columns = table ? table->columnCount : 0;
    const auto count = static_cast<std::size_t>(columns);
    // Every position has its column and its flag, whatever filled the arrays before.
    if (settings.columnOrder.size() < count) {
        const std::size_t from = settings.columnOrder.size();
        settings.columnOrder.resize(count);
        for (std::size_t i = from; i < count; ++i)
            settings.columnOrder[i] = static_cast<std::int32_t>(i);
    }
    if (settings.excludedColumns.size() < count)
        settings.excludedColumns.resize(count, 0);
    if (settings.columnNewNames.count != columns) {
        settings.columnNewNames.Clear();
        for (const std::string& name : NamesByColumn()) {
            auto* recorded = new TextBuffer(255u);
            recorded->Assign(name);
            settings.columnNewNames.Append(recorded);
        }
    }

    list_->setRowCount(columns);
    for (int row = 0; row < columns; ++row) {
        ShowRow(row);
        QTableWidgetItem* name = Cell(list_, row, kName);
        name->setFlags(name->flags() | Qt::ItemIsUserCheckable);
        name->setCheckState(settings.excludedColumns[static_cast<std::size_t>(row)] == 0
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
    status_->showMessage(tr("Fields %1").arg(columns));
}

void ColumnsDialog::ShowRow(int row) {
    const SourceTable* table = CurrentSourceTable();
    const int column = ColumnAtRow(row);
    if (!table || column < 0)
        return;
    const auto c = static_cast<std::size_t>(column);
    const bool known = c < table->types.size();
    Cell(list_, row, kName)->setText(QString::fromStdString(ColumnName(column)));
    Cell(list_, row, kType)->setText(known ? TypeNames::Of(table->types[c]) : QString());
    Cell(list_, row, kSize)->setText(known ? QString::number(table->widths[c]) : QString());
    Cell(list_, row, kDecimals)->setText(known ? QString::number(table->decimals[c]) : QString());
}

void ColumnsDialog::ShowSelection() {
    const int row = list_->currentRow();
    if (row >= 0 && !list_->selectedItems().isEmpty())
        status_->showMessage(tr("Field %1/%2").arg(row + 1).arg(list_->rowCount()));
}

void ColumnsDialog::SelectAll() {
    for (int row = 0; row < list_->rowCount(); ++row)
        Cell(list_, row, kName)->setCheckState(Qt::Checked);
}

void ColumnsDialog::UnselectAll() {
    for (int row = 0; row < list_->rowCount(); ++row)
        Cell(list_, row, kName)->setCheckState(Qt::Unchecked);
}

void ColumnsDialog::MoveUp() {
    Move(-1);
}

void ColumnsDialog::MoveDown() {
    Move(1);
}

void ColumnsDialog::Move(int step) {
    const int row = list_->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= list_->rowCount() || list_->selectedItems().isEmpty())
        return;
    const auto r = static_cast<std::size_t>(row);
    const auto n = static_cast<std::size_t>(other);
    std::swap(settings.columnOrder[r], settings.columnOrder[n]);
    std::swap(settings.excludedColumns[r], settings.excludedColumns[n]);
    QTableWidgetItem* here = Cell(list_, row, kName);
    QTableWidgetItem* there = Cell(list_, other, kName);
    const Qt::CheckState state = here->checkState();
    here->setCheckState(there->checkState());
    there->setCheckState(state);
    ShowRow(row);
    ShowRow(other);
    list_->selectRow(other);
    list_->scrollToItem(there);
    settings.columnsEdited = 1;
}

void ColumnsDialog::EditRow(int row) {
    const int column = ColumnAtRow(row);
    SourceTable* table = CurrentSourceTable();
    if (!table || column < 0)
        return;
    const std::vector<std::string> before = NamesByColumn();
    FieldDialog field(column, this);
    const int result = field.exec();
    const auto c = static_cast<std::size_t>(column);
    if (result > FieldDialog::kWidthResult && c < table->widths.size()) {
        int width = result - FieldDialog::kWidthResult;
        const int forced = ForcedWidth(table->types[c], settings.outputFormat);
        if (forced != 0)
            width = forced;
        table->widths[c] = static_cast<std::uint8_t>(width);
        if (c < table->widthSet.size())
            table->widthSet[c] = 1;
        NoteNewNames(before);
    }
    // A refused OK followed by Cancel has stored the type and decimals: the row shows them.
    ShowRow(row);
}

void ColumnsDialog::LoadTemplateFile() {
    const std::optional<QString> chosen =
        dialogs_.OpenFile(this, QString::fromStdString(settings.sourcePath), TemplateFilter());
    if (!chosen)
        return;
    const std::vector<std::string> before = NamesByColumn();
    LoadTemplate(WithTemplateExtension(*chosen).toStdString(), this);
    NoteNewNames(before);
}

void ColumnsDialog::SaveTemplateFile() {
    const std::optional<SavedOutput> chosen =
        dialogs_.SaveOutput(this, WithoutExtension(settings.outputPath),
                            QString::fromStdString(settings.sourcePath), {TemplateFilter()}, 1);
    if (!chosen || chosen->path.isEmpty())
        return;
    SaveTemplate(WithTemplateExtension(chosen->path).toStdString());
}

void ColumnsDialog::accept() {
    for (int row = 0; row < list_->rowCount(); ++row) {
        const bool unchecked = Cell(list_, row, kName)->checkState() != Qt::Checked;
        settings.excludedColumns[static_cast<std::size_t>(row)] = unchecked ? 1 : 0;
        if (unchecked)
            settings.columnsEdited = 1;
    }
    QDialog::accept();
}

void ColumnsDialog::ShowColumn(int column, const std::string&, const std::string&,
                               const std::string&) {
    // The row is rewritten from the table, which the template has already changed.
    for (int row = 0; row < list_->rowCount(); ++row) {
        if (ColumnAtRow(row) == column) {
            ShowRow(row);
            return;
        }
    }
}

void ColumnsDialog::ShowSystemError(const std::string& text) {
    dialogs_.Inform(this, QString::fromStdString(text));
}

void ColumnsDialog::NoteNewNames(const std::vector<std::string>& before) {
    if (NamesByColumn() != before)
        settings.columnsEdited = 1;
}

}  // namespace tabrix
