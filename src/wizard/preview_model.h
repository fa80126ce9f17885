// The sheet page's preview grid: a table model that reads the texts of the current source
// table's cells when the view asks for them, so that a sheet of a million rows shows without
// one widget or one stored text per row. In folder mode it lists the workbooks found.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace tabrix {

class PreviewModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PreviewModel(QObject* parent = nullptr);

    // Shows the current table of settings.sourceTables: row r is sheet row firstDataRow + r,
    // column p the table's column at output position p (settings.columnOrder) under its name.
    void ShowCurrentSheet();
    // Shows one row per workbook path under the single column "Source file".
    void ShowWorkbooks(const QStringList& paths);

    // While frozen the model answers from the texts it held when frozen (the headers and the
    // rows [firstRow, firstRow + rowCount)) and reads nothing from the table, which another
    // thread may then change. Thaw reads the table again.
    void Freeze(int firstRow, int rowCount);
    void Thaw();
    bool Frozen() const { return frozen_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QString CellAt(int row, int column) const;
    QString ColumnTitle(int column) const;
    // The table column shown at grid column `position`.
    int ColumnAt(int position) const;

    bool folderMode_ = false;
    QStringList paths_;
    int rows_ = 0;
    int columns_ = 0;
    int firstDataRow_ = 0;

    bool frozen_ = false;
    QStringList frozenTitles_;
    QHash<qint64, QString> frozenCells_;  // key: row * columns + column
};

}  // namespace tabrix
