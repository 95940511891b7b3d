#include "mainwindow/rowsmodel.h"

#include <QSignalBlocker>

RowsModel::RowsModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent)
{
}

void RowsModel::replaceRows(const QVector<QList<QStandardItem*>>& rows)
{
    beginResetModel();
    {
        const QSignalBlocker quiet(this);
        // This deletes the old items, so pointers to them must not be used afterwards.
        removeRows(0, rowCount());
        setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const QList<QStandardItem*>& row = rows[r];
            for (int c = 0; c < row.size(); ++c)
                setItem(r, c, row[c]);
        }
    }
    // Called after the blocker is gone, since views would otherwise miss the end of the reset.
    endResetModel();
}
