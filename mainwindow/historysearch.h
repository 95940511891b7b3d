#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// The history screens' reading of the history file's bytes: one line per
// test, "name,sex,birthday|time,values..."; the part before the first "|" is
// the record key of a person. Every field is shown cut to
// HistoryRecords::kFieldBytes; keys are matched on their stored bytes.
namespace HistorySearch {

// The persons a search found, sorted as the keys' texts compare (QString
// order): each row's stored key.
class Persons
{
public:
    int size() const { return m_rows.size(); }
    QByteArray key(int row) const;
    // Part 0, 1 or 2 of the row's key (name, sex, birthday) as shown.
    QString column(int row, int part) const;

private:
    friend Persons keys(QByteArray history, const QString& search);
    QByteArray m_keys;  // the keys' bytes, one after another
    QVector<QPair<int, int>> m_rows;  // offset and size in m_keys
};

// The readers below take the file's bytes by value: moved in, they are read
// in place.

// Distinct keys that contain the search text (case-sensitive; an empty text
// matches every key). Lines without "|" or whose key has fewer than three
// parts are left out.
Persons keys(QByteArray history, const QString& search);

// The nine cells of one line's values (time, OD SPH, OD CYL, OD AXIS, OS SPH,
// OS CYL, OS AXIS, PD, result) from 9, 8 or 6 values, a missing value given
// as na; any other count gives no cells.
QStringList valueCells(const QByteArray& values, const QString& na);

// The value bytes of the tests of the person whose key is given (its first
// three parts matched), newest first.
QList<QByteArray> detailValues(QByteArray history, const QByteArray& key);

// The history without the lines whose key is one of keys, and without empty
// lines; every kept line keeps its bytes and ends in "\n".
QByteArray withoutKeys(QByteArray history, const QList<QByteArray>& keys);

// The mailed table of the tests of the given persons, in file order; every
// cell's text HTML-escaped.
QString exportTable(QByteArray history, const QList<QByteArray>& keys);

} // namespace HistorySearch

// The selection marks of the person list: one "1" or "0" per row.
namespace HistorySelection {

// Whether the select-all toggle shows selected after a row's mark changed.
bool selectAllAfterToggle(bool selectAll, const QStringList& flags);

// Rows whose entry is "1", in row order.
QList<int> selectedRows(const QStringList& flags);

} // namespace HistorySelection
