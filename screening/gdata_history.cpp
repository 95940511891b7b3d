// The history file: one line per screening, appended in test order.
#include "core/gdata.h"

#include "core/devicepath.h"
#include "core/durablefile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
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

// Separators and line breaks inside a field would split the record.
QString field(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QChar(0))
            c = QLatin1Char(' ');
    }
    return text;
}

// Appends the bytes whole and syncs them; false on any failure or short write.
bool appendSynced(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return ::fsync(fd) == 0;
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

    const QStringList key = {field(m_strName), m_bMale ? QStringLiteral("Male") : QStringLiteral("Female"),
                             m_dateBirthday.toString(QStringLiteral("yyyy-MM-dd"))};
    const QStringList values = {m_dtTestTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                field(m_strOdSph), field(m_strOdCyl), field(m_strOdAxis),
                                field(m_strOsSph), field(m_strOsCyl), field(m_strOsAxis),
                                field(m_strPd), field(m_strScreeningResult)};
    const QString line = key.join(QLatin1Char(',')) + QLatin1Char('|') + values.join(QLatin1Char(','));
    qDebug("%s", qUtf8Printable(line));

    const off_t size = ::lseek(fd, 0, SEEK_END);
    // A file that does not end in a line break (a torn or hand-made last
    // line) gets one first, so the record is a line of its own.
    QByteArray bytes = line.toUtf8() + '\n';
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n')
        bytes.prepend('\n');
    const bool written = appendSynced(fd, bytes);
    if (!written && size >= 0 && ::ftruncate(fd, size) == 0)
        ::fsync(fd);  // no half line is left behind
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

QString GData::readTestResult()
{
    QFile file(historyPath());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        return QString();
    QByteArray bytes = file.readAll();
    file.close();
    // Zero bytes (a torn write, a damaged block) are dropped: every record
    // around them stays, and a later rewrite keeps them all.
    bytes.replace('\0', QByteArray());
    return QString::fromUtf8(bytes);
}

bool GData::saveDeleteResult(QString& text)
{
    if (!ensureHistoryDir())
        return false;
    return DurableFile::write(historyPath(), text.toUtf8());
}
