// The history file: one line per screening, appended in test order.
#include "core/gdata.h"

#include "core/devicepath.h"
#include "core/durablefile.h"
#include "core/fdwrite.h"
#include "screening/historyrecords.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString historyDir()
{
    return DevicePath::appDir() + QStringLiteral("/CAMCFG");
}

QString historyPath()
{
    return historyDir() + QStringLiteral("/result.txt");
}

bool ensureHistoryDir()
{
    return QDir().mkpath(historyDir());
}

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

} // namespace

bool GData::saveTestResult()
{
    if (!ensureHistoryDir())
        return false;
    const QByteArray path = QFile::encodeName(historyPath());
    const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    m_dtTestTime = getLocalTime();

    const QByteArrayList key = {field(m_strName), m_bMale ? QByteArray("Male") : QByteArray("Female"),
                                m_dateBirthday.toString(QStringLiteral("yyyy-MM-dd")).toUtf8()};
    const QByteArrayList values = {m_dtTestTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8(),
                                   field(m_strOdSph), field(m_strOdCyl), field(m_strOdAxis),
                                   field(m_strOsSph), field(m_strOsCyl), field(m_strOsAxis),
                                   field(m_strPd), field(m_strScreeningResult)};
    const QByteArray line = key.join(',') + '|' + values.join(',');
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

QByteArray GData::readTestRecords()
{
    // Opened for writing too, so a missing file is created (not its folder).
    QFile file(historyPath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return QByteArray();
    return file.readAll();
}

QString GData::readTestResult()
{
    // Zero bytes (a torn write, a damaged block) and CRs are dropped: every
    // record around them stays.
    HistoryRecords::Reader reader(readTestRecords());
    HistoryRecords::Line line;
    while (reader.next(line)) {
    }
    return QString::fromUtf8(reader.readText());
}

bool GData::saveDeleteResult(QString& text)
{
    return saveDeleteResult(text.toUtf8());
}

bool GData::saveDeleteResult(const QByteArray& bytes)
{
    if (!ensureHistoryDir())
        return false;
    return DurableFile::write(historyPath(), bytes);
}
