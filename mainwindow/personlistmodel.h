#pragma once

#include "mainwindow/historysearch.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

// The person list of the history: column 0 the selection mark (an icon, no
// text), columns 1 to 3 the name, sex and birthday as shown. Rows are made
// when the view asks for them, so a list of many thousands costs only its keys.
class PersonListModel : public QAbstractTableModel
{
public:
    PersonListModel(const QIcon& markOn, const QIcon& markOff, QObject* parent = nullptr);

    // Replaces the rows, all unmarked, in one reset.
    void setPersons(HistorySearch::Persons persons);
    // The stored key of a row.
    QByteArray key(int row) const { return m_persons.key(row); }

    void setMark(int row, bool marked);
    void setAllMarks(bool marked);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    HistorySearch::Persons m_persons;
    QVector<bool> m_marks;
    QIcon m_markOn;
    QIcon m_markOff;
};
