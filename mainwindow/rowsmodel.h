#pragma once

#include <QList>
#include <QStandardItemModel>
#include <QVector>

// A standard item model whose rows are replaced in one reset, so that a view
// sees one change instead of one per row (the history holds many thousands).
class RowsModel : public QStandardItemModel
{
public:
    RowsModel(int rows, int columns, QObject* parent = nullptr);

    // Takes ownership of the items; each inner list is one row.
    void replaceRows(const QVector<QList<QStandardItem*>>& rows);
};

// A new item with the text, centred both ways (the caller's model takes it).
QStandardItem* newAlignCenterQStandardItem(QString text);
