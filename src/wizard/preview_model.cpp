#include "wizard/preview_model.h"

#include <string>

#include "foundation/conversion_settings.h"
#include "source/cell_text.h"
#include "source/source_table.h"

namespace tabrix {

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void PreviewModel::ShowCurrentSheet() {
    beginResetModel();
    frozen_ = false;
    folderMode_ = false;
    paths_.clear();
    rows_ = 0;
    columns_ = 0;
    firstDataRow_ = 0;
    const SourceTable* table = CurrentSourceTable();
    if (table && table->openBook && table->openBook->sheet) {
        const OpenBook& book = *table->openBook;
        firstDataRow_ = book.firstDataRow;
        rows_ = book.rowCount > book.firstDataRow ? book.rowCount - book.firstDataRow : 0;
        columns_ = table->columnCount > 0 ? table->columnCount : 0;
    }
    endResetModel();
}

void PreviewModel::ShowWorkbooks(const QStringList& paths) {
    beginResetModel();
    frozen_ = false;
    folderMode_ = true;
    paths_ = paths;
    rows_ = static_cast<int>(paths.size());
    columns_ = 1;
    firstDataRow_ = 0;
    endResetModel();
}

void PreviewModel::Freeze(int firstRow, int rowCount) {
    frozenTitles_.clear();
    frozenCells_.clear();
    for (int c = 0; c < columns_; ++c)
        frozenTitles_.append(ColumnTitle(c));
    const int last = std::min(rows_, firstRow + rowCount);
    for (int r = std::max(0, firstRow); r < last; ++r) {
        for (int c = 0; c < columns_; ++c)
            frozenCells_.insert(static_cast<qint64>(r) * columns_ + c, CellAt(r, c));
    }
    frozen_ = true;
}

void PreviewModel::Thaw() {
    frozen_ = false;
    frozenTitles_.clear();
    frozenCells_.clear();
}

int PreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int PreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QString PreviewModel::CellAt(int row, int column) const {
    if (folderMode_)
        return row < paths_.size() ? paths_[row] : QString();
    const SourceTable* table = CurrentSourceTable();
    if (!table || !table->openBook || !table->openBook->sheet)
        return QString();
    std::string text;
    CellText(*table->openBook, firstDataRow_ + row, ColumnAt(column), text);
    return QString::fromStdString(text);
}

QString PreviewModel::ColumnTitle(int column) const {
    if (folderMode_)
        return tr("Source file");
    return QString::fromStdString(ColumnName(ColumnAt(column)));
}

int PreviewModel::ColumnAt(int position) const {
    const auto p = static_cast<std::size_t>(position);
    if (position >= 0 && p < settings.columnOrder.size() && settings.columnOrder[p] >= 0 &&
        settings.columnOrder[p] < columns_)
        return settings.columnOrder[p];
    return position;
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    if (frozen_) {
        const auto found =
            frozenCells_.constFind(static_cast<qint64>(index.row()) * columns_ + index.column());
        return found == frozenCells_.constEnd() ? QVariant() : QVariant(*found);
    }
    const QString text = CellAt(index.row(), index.column());
    // The tip shows a text the column is too narrow for; an empty one shows none.
    if (role == Qt::ToolTipRole && text.isEmpty())
        return QVariant();
    return text;
}

QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical) {
        // Rows are numbered as the sheet numbers them, so that the header row can be told.
        return folderMode_ ? section + 1 : firstDataRow_ + section + 1;
    }
    if (section < 0 || section >= columns_)
        return QVariant();
    if (frozen_)
        return section < frozenTitles_.size() ? frozenTitles_[section] : QString();
    return ColumnTitle(section);
}

}  // namespace tabrix
