#include "screening/historyfile.h"

#include "core/durablefile.h"
#include "core/fdwrite.h"
#include "screening/historyrecords.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Separators and line breaks inside a field would split the record; a field
// holds at most HistoryRecords::kFieldBytes bytes.
QByteArray field(const QString& text)
{
    QByteArray bytes = HistoryRecords::bounded(text);
    for (char& c : bytes) {
        if (c == ',' || c == '|' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return bytes;
}

// Appends the bytes whole and syncs them; false on any failure or short write.
bool appendSynced(int fd, const QByteArray& bytes)
{
    return FdWrite::writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
}

QByteArray lineOf(const HistoryEntry& e, const QDateTime& time)
{
    const QByteArrayList key = {field(e.name), e.male ? QByteArray("Male") : QByteArray("Female"),
                                e.birthday.toString(QStringLiteral("yyyy-MM-dd")).toUtf8()};
    const QByteArrayList values = {time.toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8(),
                                   field(e.odSph), field(e.odCyl), field(e.odAxis),
                                   field(e.osSph), field(e.osCyl), field(e.osAxis),
                                   field(e.pd), field(e.result)};
    return key.join(',') + '|' + values.join(',');
}

} // namespace

HistoryFile::HistoryFile(QString folder)
    : m_folder(std::move(folder))
{
}

QString HistoryFile::path() const
{
    return m_folder + QStringLiteral("/result.txt");
}

bool HistoryFile::ensureFolder() const
{
    return QDir().mkpath(m_folder);
}

bool HistoryFile::append(const HistoryEntry& entry, const std::function<QDateTime()>& clock, QDateTime& stamped) const
{
    if (!ensureFolder())
        return false;
    const QByteArray name = QFile::encodeName(path());
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    stamped = clock();

    const QByteArray line = lineOf(entry, stamped);
    qDebug("%s", line.constData());

    const off_t size = ::lseek(fd, 0, SEEK_END);
    // A file that does not end in a line break (a torn or hand-made last
    // line) gets one first, so the record is a line of its own.
    QByteArray bytes = line + '\n';
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        bytes.prepend('\n');
    const bool written = appendSynced(fd, bytes);
    if (!written && size >= 0 && ::ftruncate(fd, size) == 0)
        ::fsync(fd);  // no half line is left behind
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

QByteArray HistoryFile::records() const
{
    QFile file(path());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return QByteArray();
    return file.readAll();
}

QString HistoryFile::text() const
{
    HistoryRecords::Reader reader(records());
    HistoryRecords::Line line;
    while (reader.next(line)) {
    }
    return QString::fromUtf8(reader.readText());
}

bool HistoryFile::rewrite(const QByteArray& bytes) const
{
    if (!ensureFolder())
        return false;
    return DurableFile::write(path(), bytes);
}
