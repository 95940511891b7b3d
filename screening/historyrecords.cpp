/*
 * Splits a history text into lines, keys and values without copying them. The Reader compacts its
 * own buffer while it walks, and each Span points into that buffer, so spans must not outlive the
 * reader. The free functions then cut spans into parts and limit fields to whole characters.
 */
#include "screening/historyrecords.h"

#include <algorithm>
#include <cstring>

namespace HistoryRecords {

namespace {

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;

// Non-zero when one of the eight bytes is zero.
inline quint64 zeroByte(quint64 v)
{
    // Subtracting 1 sets the high bit of a zero byte; ~v discards bytes whose high bit was set
    // before. The result tells that a zero byte exists, not reliably which one.
    return (v - kOnes) & ~v & kHighs;
}

// The first line break, CR or NUL at or after from; end when there is none.
int stopAt(const char* d, int from, int end)
{
    int i = from;
    for (; i + 8 <= end; i += 8) {
        quint64 w;
        std::memcpy(&w, d + i, 8);
        // XOR with a repeated character turns its matches into zero bytes; the byte loop below
        // then finds the exact place.
        if (zeroByte(w) | zeroByte(w ^ (kOnes * '\n')) | zeroByte(w ^ (kOnes * '\r')))
            break;
    }
    while (i < end && d[i] != '\n' && d[i] != '\r' && d[i] != '\0')
        ++i;
    return i;
}

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// n, or less so that the first n bytes end at a character.
int cutAtCharacter(const char* data, int size, int n)
{
    if (size <= n)
        return size;
    // data[n] is the first byte cut off. If it continues a character, the cut moves back to that
    // character's lead byte.
    while (n > 0 && isContinuation(data[n]))
        --n;
    return n;
}

} // namespace

bool Span::operator==(const Span& o) const
{
    return size == o.size && (size == 0 || std::memcmp(data, o.data, size_t(size)) == 0);
}

Span Line::values() const
{
    if (!hasBar)
        return {};
    const char* from = key.data + key.size + 1;
    const int left = int(text.data + text.size - from);
    const void* bar = std::memchr(from, '|', size_t(left));
    return {from, bar ? int(static_cast<const char*>(bar) - from) : left};
}

// The non-const data() gives m_text its own copy of shared bytes, so compacting in place leaves
// the caller's array unchanged.
Reader::Reader(QByteArray text)
    : m_text(std::move(text))
    , m_data(m_text.data())
{
}

bool Reader::next(Line& line)
{
    const int size = m_text.size();
    while (m_read < size) {
        const int start = m_write;
        bool ended = false;
        while (!ended && m_read < size) {
            const int stop = stopAt(m_data, m_read, size);
            const int n = stop - m_read;
            if (m_write != m_read && n > 0)
                std::memmove(m_data + m_write, m_data + m_read, size_t(n));
            m_write += n;
            // Steps over the stop byte; with no stop found this is size + 1, which the min() below
            // corrects.
            m_read = stop + 1;
            ended = stop < size && m_data[stop] == '\n';
        }
        m_read = std::min(m_read, size);
        const int end = m_write;
        if (ended)
            m_data[m_write++] = '\n';
        // An empty line is not returned, but its break has been written and remains in readText().
        if (end == start)
            continue;
        line.text = {m_data + start, end - start};
        const void* bar = std::memchr(line.text.data, '|', size_t(line.text.size));
        line.hasBar = bar != nullptr;
        line.key = {line.text.data, bar ? int(static_cast<const char*>(bar) - line.text.data) : line.text.size};
        return true;
    }
    return false;
}

Span part(const Span& span, int index)
{
    if (!span.data)
        return {};
    const char* p = span.data;
    const char* end = span.data + span.size;
    for (int i = 0; i < index; ++i) {
        const void* comma = std::memchr(p, ',', size_t(end - p));
        if (!comma)
            return {};
        p = static_cast<const char*>(comma) + 1;
    }
    const void* comma = std::memchr(p, ',', size_t(end - p));
    return {p, comma ? int(static_cast<const char*>(comma) - p) : int(end - p)};
}

int partCount(const Span& span)
{
    // An empty span counts as one part.
    return int(std::count(span.data, span.data + span.size, ',')) + 1;
}

QString shown(const Span& field)
{
    return QString::fromUtf8(field.data, cutAtCharacter(field.data, field.size, kFieldBytes));
}

QByteArray bounded(const QString& text)
{
    QString head = text.left(kFieldBytes);
    // Half a surrogate pair would not convert to its character, so it is dropped.
    if (head.size() < text.size() && !head.isEmpty() && head.at(head.size() - 1).isHighSurrogate())
        head.chop(1);
    QByteArray bytes = head.toUtf8();
    bytes.truncate(cutAtCharacter(bytes.constData(), bytes.size(), kFieldBytes));
    return bytes;
}

} // namespace HistoryRecords
