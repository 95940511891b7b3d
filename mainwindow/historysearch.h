#pragma once

#include <QString>
#include <QStringList>

// The history screens' reading of the history file text: one line per test,
// "name,sex,birthday|time,values..."; the part before the first "|" is the
// record key of a person.
namespace HistorySearch {

// Distinct keys that contain the search text (case-sensitive; an empty text
// matches every key), in QString order. Lines without "|" or whose key has
// fewer than three parts are left out.
QStringList keys(const QString& history, const QString& search);

// Columns 1 to 3 of a person row: the key's first three comma-separated
// parts (missing ones empty).
QStringList keyColumns(const QString& key);

// The key of a person row, from its three columns.
QString rowKey(const QString& name, const QString& sex, const QString& birthday);

// The nine cells of one line's values (time, OD SPH, OD CYL, OD AXIS, OS SPH,
// OS CYL, OS AXIS, PD, result) from 9, 8 or 6 values, a missing value given
// as na; any other count gives no cells.
QStringList valueCells(const QString& values, const QString& na);

// The value texts of one person's tests, newest first.
QStringList detailValues(const QString& history, const QString& name, const QString& sex, const QString& birthday);

// The history without the lines whose key is one of keys, and without empty
// lines; every kept line ends in "\n".
QString withoutKeys(const QString& history, const QStringList& keys);

// The mailed table of the tests of the given persons, in file order; every
// cell's text HTML-escaped.
QString exportTable(const QString& history, const QStringList& keys);

} // namespace HistorySearch

// The selection marks of the person list: one "1" or "0" per row.
namespace HistorySelection {

// Whether the select-all toggle shows selected after a row's mark changed.
bool selectAllAfterToggle(bool selectAll, const QStringList& flags);

// Rows whose entry is "1", in row order.
QList<int> selectedRows(const QStringList& flags);

} // namespace HistorySelection
