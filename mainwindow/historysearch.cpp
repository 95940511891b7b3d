/*
 * Reads the history text line by line to list persons, collect one person's tests, drop persons
 * and build an HTML table. The functions share forEachLine for the splitting and take the first
 * "|" as the end of a person's key. They work on references into the caller's text and make
 * strings for lookups and results. The selection helpers at the end deal only with the "1" and "0"
 * marks of the rows.
 */
#include "mainwindow/historysearch.h"

#include <QSet>
#include <QStringRef>
#include <QVector>

#include <algorithm>

namespace {

const QLatin1Char kLineEnd('\n');
const QLatin1Char kKeyEnd('|');
const QLatin1Char kComma(',');

// Calls f(line) for every non-empty line of the text, in order.
template <class F>
void forEachLine(const QString& text, F f)
{
    // For "a\n\nb" the ends found are 1, 2 and 4: the empty piece at 2 is skipped, and the last
    // line needs no line end.
    int start = 0;
    const int size = text.size();
    while (start < size) {
        int end = text.indexOf(kLineEnd, start);
        if (end < 0)
            end = size;
        if (end > start)
            f(QStringRef(&text, start, end - start));
        start = end + 1;
    }
}

// A line without "|" is its own key, so withoutKeys can drop it only when given its whole text.
QStringRef keyOf(const QStringRef& line)
{
    const int bar = line.indexOf(kKeyEnd);
    return bar < 0 ? line : line.left(bar);
}

} // namespace

namespace HistorySearch {

QStringList keys(const QString& history, const QString& search)
{
    QSet<QStringRef> seen;
    QVector<QStringRef> found;
    forEachLine(history, [&](const QStringRef& line) {
        // A line without "|" or with a short key is no record of a person:
        // the system never writes one, but a write cut off inside the key
        // leaves one behind.
        const int bar = line.indexOf(kKeyEnd);
        if (bar < 0)
            return;
        const QStringRef key = line.left(bar);
        if (key.count(kComma) < 2)
            return;
        if (seen.contains(key))
            return;
        // Remembered before the search test, so a person with many tests is matched against the
        // search text once.
        seen.insert(key);
        if (key.contains(search))
            found.append(key);
    });
    // Compares by character code, so "B" sorts before "a".
    std::sort(found.begin(), found.end(),
              [](const QStringRef& a, const QStringRef& b) { return QStringRef::compare(a, b) < 0; });
    QStringList out;
    out.reserve(found.size());
    for (const QStringRef& key : found)
        out.append(key.toString());
    return out;
}

QStringList keyColumns(const QString& key)
{
    QStringList parts = key.split(kComma);
    while (parts.size() < 3)
        parts.append(QString());
    return parts.mid(0, 3);
}

QString rowKey(const QString& name, const QString& sex, const QString& birthday)
{
    // Joined without escaping: keyColumns gives the same three parts back only if none of them
    // holds a comma.
    return name + kComma + sex + kComma + birthday;
}

QStringList valueCells(const QString& values, const QString& na)
{
    // An empty text splits into one empty part, so it falls to the default and gives no cells.
    const QStringList v = values.split(kComma);
    switch (v.size()) {
    case 9:
        return v;
    case 8:
        return v + QStringList{na};
    // Six values lack both axes and the result: "t,a,b,c,d,p" becomes t, a, b, na, c, d, na, p,
    // na.
    case 6:
        return {v[0], v[1], v[2], na, v[3], v[4], na, v[5], na};
    default:
        return {};
    }
}

QStringList detailValues(const QString& history, const QString& name, const QString& sex, const QString& birthday)
{
    const QString key = rowKey(name, sex, birthday);
    QStringList newestFirst;
    forEachLine(history, [&](const QStringRef& line) {
        const int bar = line.indexOf(kKeyEnd);
        if (bar < 0)
            return;
        // The key must end at a comma or at the line key's end: "Ann,F,2015-01-02" accepts
        // "Ann,F,2015-01-02,x" but not "Ann,F,2015-01-023". The at() call is reached only when the
        // line key is longer.
        const QStringRef lineKey = line.left(bar);
        // The key's first three parts are the person's (further parts ignored).
        if (!lineKey.startsWith(key) || (lineKey.size() != key.size() && lineKey.at(key.size()) != kComma))
            return;
        QStringRef values = line.mid(bar + 1);
        const int next = values.indexOf(kKeyEnd);
        if (next >= 0)
            values = values.left(next);
        // Newest first holds because later lines are taken as later tests; no time is compared.
        newestFirst.prepend(values.toString());
    });
    return newestFirst;
}

QString withoutKeys(const QString& history, const QStringList& keys)
{
    const QSet<QString> gone(keys.begin(), keys.end());
    QString kept;
    kept.reserve(history.size());
    forEachLine(history, [&](const QStringRef& line) {
        // The whole key must match here, further parts included, unlike in detailValues.
        if (gone.contains(keyOf(line).toString()))
            return;
        kept.append(line);
        kept.append(kLineEnd);
    });
    return kept;
}

QString exportTable(const QString& history, const QStringList& keys)
{
    const QSet<QString> chosen(keys.begin(), keys.end());
    const QString na = QStringLiteral("<td>N/A</td>");
    QString html = QStringLiteral(
        "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td>"
        "<td>OD CYL</td><td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td>"
        "<td>Screening results</td></tr>");
    forEachLine(history, [&](const QStringRef& line) {
        if (!chosen.contains(keyOf(line).toString()))
            return;
        // Stricter than detailValues: a line with a second "|" or a key of more than three parts
        // gets no row.
        const QVector<QStringRef> halves = line.split(kKeyEnd);
        if (halves.size() != 2)
            return;
        const QVector<QStringRef> key = halves[0].split(kComma);
        if (key.size() != 3)
            return;
        const QStringList cells = valueCells(halves[1].toString(), QString());
        if (cells.isEmpty())
            return;
        html += QLatin1String("<tr>");
        for (const QStringRef& part : key)
            html += QLatin1String("<td>") + part.toString().toHtmlEscaped() + QLatin1String("</td>");
        // The filler passed to valueCells is empty, so a missing cell looks like a stored empty
        // value. The count of values tells them apart: with 8 given, cell 8 is missing; with 6
        // given, cells 3, 6 and 8 are.
        const int given = halves[1].count(kComma) + 1;
        for (int i = 0; i < cells.size(); ++i) {
            const bool missing = (given == 8 && i == 8) || (given == 6 && (i == 3 || i == 6 || i == 8));
            html += missing ? na : QLatin1String("<td>") + cells[i].toHtmlEscaped() + QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    });
    html += QLatin1String("</table>");
    return html;
}

} // namespace HistorySearch

namespace HistorySelection {

bool selectAllAfterToggle(bool selectAll, const QStringList& flags)
{
    // An empty list has no "0" either, so it turns the toggle on.
    const bool anyUnselected = flags.contains(QStringLiteral("0"));
    if (!selectAll && !anyUnselected)
        return true;
    if (selectAll && anyUnselected)
        return false;
    return selectAll;
}

QList<int> selectedRows(const QStringList& flags)
{
    QList<int> rows;
    for (int i = 0; i < flags.size(); ++i)
        if (flags[i] == QLatin1String("1"))
            rows.append(i);
    return rows;
}

} // namespace HistorySelection
