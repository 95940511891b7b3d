#include "mainwindow/personlistmodel.h"

PersonListModel::PersonListModel(const QIcon& markOn, const QIcon& markOff, QObject* parent)
    : QAbstractTableModel(parent)
    , m_markOn(markOn)
    , m_markOff(markOff)
{
}

void PersonListModel::setPersons(HistorySearch::Persons persons)
{
    beginResetModel();
    m_persons = std::move(persons);
    m_marks = QVector<bool>(m_persons.size(), false);
    endResetModel();
}

void PersonListModel::setMark(int row, bool marked)
{
    if (row < 0 || row >= m_marks.size())
        return;
    m_marks[row] = marked;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

void PersonListModel::setAllMarks(bool marked)
{
    m_marks.fill(marked);
    if (!m_marks.isEmpty())
        emit dataChanged(index(0, 0), index(m_marks.size() - 1, 0), {Qt::DecorationRole});
}

int PersonListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_persons.size();
}

int PersonListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_persons.size())
        return QVariant();
    if (index.column() == 0) {
        if (role == Qt::DecorationRole)
            return m_marks[index.row()] ? m_markOn : m_markOff;
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_persons.column(index.row(), index.column() - 1);
    return QVariant();
}
