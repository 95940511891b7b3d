#include "mainwindow/historysearch.h"

#include "screening/historyrecords.h"

#include <QByteArrayMatcher>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

using HistoryRecords::Line;
using HistoryRecords::Reader;
using HistoryRecords::Span;

namespace {

quint64 hashOf(const Span& s)
{
    quint64 h = 0x9E3779B97F4A7C15ULL ^ quint64(s.size);
    int i = 0;
    for (; i + 8 <= s.size; i += 8) {
        quint64 w;
        std::memcpy(&w, s.data + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    quint64 w = 0;
    std::memcpy(&w, s.data + i, size_t(s.size - i));
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 29);
}

// The distinct spans seen, in the order first seen.
class SpanSet
{
public:
    // False when the span was there already.
    bool insert(const Span& s)
    {
        if ((m_spans.size() + 1) * 2 > m_slots.size())
            grow();
        const quint64 h = hashOf(s);
        const quint32 tag = quint32(h >> 32);
        for (size_t i = size_t(h) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const quint32 at = m_slots[i];
            if (at == 0) {
                m_spans.push_back(s);
                m_tags.push_back(tag);
                m_slots[i] = quint32(m_spans.size());
                return true;
            }
            if (m_tags[at - 1] == tag && m_spans[at - 1] == s)
                return false;
        }
    }

private:
    void grow()
    {
        std::vector<quint32> slots(std::max<size_t>(1024, m_slots.size() * 2), 0);
        for (size_t n = 0; n < m_spans.size(); ++n) {
            size_t i = size_t(hashOf(m_spans[n])) & (slots.size() - 1);
            while (slots[i] != 0)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = quint32(n + 1);
        }
        m_slots.swap(slots);
    }

    std::vector<quint32> m_slots;
    std::vector<Span> m_spans;
    std::vector<quint32> m_tags;
};

// The character of valid UTF-8 at p (no overlong form, no surrogate): its
// length, 0 when there is none.
int decodeOne(const char* p, int left, char32_t& cp)
{
    const uchar c = uchar(p[0]);
    int n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
    if (n == 0 || n > left)
        return 0;
    cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((uchar(p[k]) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (uchar(p[k]) & 0x3F);
    }
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return 0;
    return n;
}

// The first UTF-16 code unit of a character.
char32_t firstUnit(char32_t cp)
{
    return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10);
}

// a before b as their texts compare (UTF-16 code units, no locale). The
// characters at the first difference decide when both are valid UTF-8;
// elsewhere the texts are compared.
bool lessAsText(const char* a, int na, const char* b, int nb)
{
    const int n = std::min(na, nb);
    int i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n) {
        if (n == 0 || uchar(a[n - 1]) < 0x80)
            return na < nb;
    } else {
        int start = i;
        while (start > 0 && start > i - 3 && (uchar(a[start]) & 0xC0) == 0x80)
            --start;
        char32_t ca = 0, cb = 0;
        const int la = decodeOne(a + start, na - start, ca);
        const int lb = decodeOne(b + start, nb - start, cb);
        if (la > 0 && lb > 0 && start + la > i && start + lb > i)
            return firstUnit(ca) != firstUnit(cb) ? firstUnit(ca) < firstUnit(cb) : ca < cb;
    }
    return QString::compare(QString::fromUtf8(a, na), QString::fromUtf8(b, nb)) < 0;
}

// The key's first three parts: the person.
Span personOf(const Span& key)
{
    const char* end = key.data + key.size;
    const char* p = key.data;
    for (int commas = 0; p < end; ++p)
        if (*p == ',' && ++commas == 3)
            break;
    return {key.data, int(p - key.data)};
}

// For 9, 8 or 6 values, the value shown in each of the nine columns (-1:
// missing); null for any other count.
const int* columnOrder(int given)
{
    static const int nine[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    static const int eight[9] = {0, 1, 2, 3, 4, 5, 6, 7, -1};
    static const int six[9] = {0, 1, 2, -1, 3, 4, -1, 5, -1};
    return given == 9 ? nine : given == 8 ? eight : given == 6 ? six : nullptr;
}

QString cell(const Span& s)
{
    return QLatin1String("<td>") + HistoryRecords::shown(s).toHtmlEscaped() + QLatin1String("</td>");
}

} // namespace

namespace HistorySearch {

QByteArray Persons::key(int row) const
{
    return m_keys.mid(m_rows[row].first, m_rows[row].second);
}

QString Persons::column(int row, int part) const
{
    const Span key{m_keys.constData() + m_rows[row].first, m_rows[row].second};
    return HistoryRecords::shown(HistoryRecords::part(key, part));
}

Persons keys(QByteArray history, const QString& search)
{
    const QByteArray wanted = search.toUtf8();
    const QByteArrayMatcher matcher(wanted);
    // A text with a replacement character may match bytes that are no UTF-8.
    const bool asText = search.contains(QChar::ReplacementCharacter);

    Reader reader(std::move(history));
    Line line;
    SpanSet seen;
    std::vector<Span> found;
    qint64 bytes = 0;
    while (reader.next(line)) {
        // A line without "|" or with a short key is no record of a person:
        // the system never writes one, but a write cut off inside the key
        // leaves one behind.
        if (!line.hasBar || !seen.insert(line.key))
            continue;
        const Span& key = line.key;
        if (std::count(key.data, key.data + key.size, ',') < 2)
            continue;
        const bool match = wanted.isEmpty()
            || (asText ? QString::fromUtf8(key.data, key.size).contains(search)
                       : matcher.indexIn(key.data, key.size) >= 0);
        if (match) {
            found.push_back(key);
            bytes += key.size;
        }
    }

    Persons persons;
    persons.m_keys.reserve(int(bytes));
    persons.m_rows.reserve(int(found.size()));
    for (const Span& key : found) {
        persons.m_rows.append({persons.m_keys.size(), key.size});
        persons.m_keys.append(key.data, key.size);
    }
    const char* d = persons.m_keys.constData();
    std::sort(persons.m_rows.begin(), persons.m_rows.end(), [d](const QPair<int, int>& a, const QPair<int, int>& b) {
        return lessAsText(d + a.first, a.second, d + b.first, b.second);
    });
    return persons;
}

QStringList valueCells(const QByteArray& values, const QString& na)
{
    const Span all{values.constData(), values.size()};
    const int* order = columnOrder(HistoryRecords::partCount(all));
    if (!order)
        return {};
    QStringList cells;
    for (int c = 0; c < 9; ++c)
        cells.append(order[c] < 0 ? na : HistoryRecords::shown(HistoryRecords::part(all, order[c])));
    return cells;
}

QList<QByteArray> detailValues(QByteArray history, const QByteArray& key)
{
    const Span person = personOf({key.constData(), key.size()});
    QList<QByteArray> newestFirst;
    Reader reader(std::move(history));
    Line line;
    while (reader.next(line)) {
        // The key's first three parts are the person's (further parts ignored).
        const Span& k = line.key;
        if (!line.hasBar || k.size < person.size || !(Span{k.data, person.size} == person)
            || (k.size != person.size && k.data[person.size] != ','))
            continue;
        newestFirst.prepend(line.values().bytes());
    }
    return newestFirst;
}

QByteArray withoutKeys(QByteArray history, const QList<QByteArray>& keys)
{
    const QSet<QByteArray> gone(keys.begin(), keys.end());
    QByteArray kept;
    kept.reserve(history.size());
    Reader reader(std::move(history));
    Line line;
    while (reader.next(line)) {
        if (gone.contains(line.key.bytes()))
            continue;
        kept.append(line.text.data, line.text.size);
        kept.append('\n');
    }
    return kept;
}

QString exportTable(QByteArray history, const QList<QByteArray>& keys)
{
    const QSet<QByteArray> chosen(keys.begin(), keys.end());
    const QString na = QStringLiteral("<td>N/A</td>");
    QString html = QStringLiteral(
        "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td>"
        "<td>OD CYL</td><td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td>"
        "<td>Screening results</td></tr>");
    Reader reader(std::move(history));
    Line line;
    while (reader.next(line)) {
        if (!line.hasBar || !chosen.contains(line.key.bytes()))
            continue;
        const Span values = line.values();
        // A second "|" or a key of other than three parts: no row.
        if (values.data + values.size != line.text.data + line.text.size || HistoryRecords::partCount(line.key) != 3)
            continue;
        const int* order = columnOrder(HistoryRecords::partCount(values));
        if (!order)
            continue;
        html += QLatin1String("<tr>");
        for (int i = 0; i < 3; ++i)
            html += cell(HistoryRecords::part(line.key, i));
        for (int c = 0; c < 9; ++c)
            html += order[c] < 0 ? na : cell(HistoryRecords::part(values, order[c]));
        html += QLatin1String("</tr>");
    }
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
