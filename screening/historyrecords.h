#pragma once

#include <QByteArray>
#include <QString>

// The history file's lines as its readers take them: NUL and CR bytes are
// dropped (what follows them stays), empty lines are skipped, a last line
// without a line break is a line, and bytes that are not UTF-8 stay as they
// are until a field is shown.
namespace HistoryRecords {

// The most a record's field holds: longer texts are cut when written, and
// shown cut when read (the file keeps them).
constexpr int kFieldBytes = 256;

// A span of the text.
struct Span
{
    const char* data = nullptr;
    int size = 0;

    bool operator==(const Span& o) const;
    QByteArray bytes() const { return QByteArray(data, size); }
};

// One line: its bytes without the line break, and the key before the first
// "|" (the whole line when it has none).
struct Line
{
    Span text;
    Span key;
    bool hasBar = false;
    // The values after the first "|", up to a further "|".
    Span values() const;
};

// Walks the lines of a history text in one pass, dropping NUL and CR bytes in
// place on the way.
class Reader
{
public:
    explicit Reader(QByteArray text);

    // The next non-empty line; false at the end. The line stays valid while
    // the reader lives.
    bool next(Line& line);

    // The text read so far, without the dropped bytes.
    QByteArray readText() const { return m_text.left(m_write); }

private:
    QByteArray m_text;
    char* m_data = nullptr;
    int m_read = 0;
    int m_write = 0;
};

// The part'th comma-separated part of a span (empty when there is none).
Span part(const Span& span, int index);

// How many comma-separated parts the span has.
int partCount(const Span& span);

// A field as shown: its first kFieldBytes bytes at most, cut at a character.
QString shown(const Span& field);

// The text as a field is written: UTF-8 of at most kFieldBytes bytes, cut at
// a character.
QByteArray bounded(const QString& text);

} // namespace HistoryRecords
