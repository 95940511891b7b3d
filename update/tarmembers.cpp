#include "update/tarmembers.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>

namespace TarMembers {
namespace {

struct Member
{
    QString name;
    QString link;
    char type = '0';
};

QByteArray field(const char* block, int offset, int length)
{
    const QByteArray raw(block + offset, length);
    const int nul = raw.indexOf('\0');
    return nul < 0 ? raw : raw.left(nul);
}

// Larger numbers are refused: no archive is that big, and a size padded to
// whole blocks cannot overflow.
const qint64 kMaxNumber = qint64(1) << 62;

bool octal(const char* block, int offset, int length, qint64* value)
{
    const unsigned char first = static_cast<unsigned char>(block[offset]);
    if (first & 0x80) {  // base-256
        quint64 v = first & 0x7f;
        for (int i = 1; i < length; ++i) {
            if (v > quint64(kMaxNumber) >> 8)
                return false;
            v = (v << 8) | static_cast<unsigned char>(block[offset + i]);
        }
        *value = qint64(v);
        return *value <= kMaxNumber;
    }
    const QByteArray text = field(block, offset, length).trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toLongLong(&ok, 8);
    return ok && *value >= 0;
}

bool checksumOk(const char* block)
{
    qint64 stored = 0;
    if (!octal(block, 148, 8, &stored))
        return false;
    qint64 sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    return sum == stored;
}

// pax records: "<len> key=value\n"
QHash<QByteArray, QByteArray> paxRecords(const QByteArray& data)
{
    QHash<QByteArray, QByteArray> records;
    int pos = 0;
    while (pos < data.size()) {
        const int space = data.indexOf(' ', pos);
        if (space < 0)
            break;
        bool ok = false;
        const int len = data.mid(pos, space - pos).toInt(&ok);
        if (!ok || len <= 0 || pos + len > data.size())
            break;
        const QByteArray record = data.mid(space + 1, pos + len - space - 2);
        const int eq = record.indexOf('=');
        if (eq > 0)
            records.insert(record.left(eq), record.mid(eq + 1));
        pos += len;
    }
    return records;
}

// Member name without leading "./"; empty list for the top folder itself.
// False when absolute or holding "..".
bool splitName(const QString& name, QStringList* parts)
{
    if (name.startsWith(QLatin1Char('/')))
        return false;
    parts->clear();
    for (const QString& piece : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            return false;
        if (piece != QLatin1String("."))
            *parts << piece;
    }
    return true;
}

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool readMembers(const QString& path, QList<Member>* members, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("cannot open archive"));
    QString longName, longLink;
    QHash<QByteArray, QByteArray> pax;
    bool sawEnd = false;
    while (true) {
        const QByteArray header = file.read(512);
        if (header.isEmpty())
            break;
        if (header.size() != 512)
            return fail(reason, QStringLiteral("truncated archive"));
        if (header.count('\0') == 512) {
            sawEnd = true;
            break;
        }
        const char* block = header.constData();
        if (!checksumOk(block))
            return fail(reason, QStringLiteral("not a tar archive"));
        qint64 size = 0;
        if (!octal(block, 124, 12, &size))
            return fail(reason, QStringLiteral("bad member size"));
        const char type = block[156];
        const qint64 padded = (size + 511) / 512 * 512;

        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            if (size > 1024 * 1024)
                return fail(reason, QStringLiteral("oversized header"));
            const QByteArray data = file.read(padded).left(int(size));
            if (data.size() != size)
                return fail(reason, QStringLiteral("truncated archive"));
            if (type == 'L')
                longName = QString::fromUtf8(field(data.constData(), 0, data.size()));
            else if (type == 'K')
                longLink = QString::fromUtf8(field(data.constData(), 0, data.size()));
            else if (type == 'x')
                pax = paxRecords(data);
            else if (paxRecords(data).contains("path") || paxRecords(data).contains("linkpath"))
                return fail(reason, QStringLiteral("global path header"));
            continue;
        }

        Member m;
        m.type = type == '\0' ? '0' : type;
        QString name = QString::fromUtf8(field(block, 0, 100));
        if (header.mid(257, 5) == "ustar") {
            const QByteArray prefix = field(block, 345, 155);
            if (!prefix.isEmpty())
                name = QString::fromUtf8(prefix) + QLatin1Char('/') + name;
        }
        m.name = name;
        m.link = QString::fromUtf8(field(block, 157, 100));
        if (!longName.isEmpty())
            m.name = longName;
        if (!longLink.isEmpty())
            m.link = longLink;
        if (pax.contains("path"))
            m.name = QString::fromUtf8(pax.value("path"));
        if (pax.contains("linkpath"))
            m.link = QString::fromUtf8(pax.value("linkpath"));
        longName.clear();
        longLink.clear();
        pax.clear();
        members->append(m);

        // Links, folders, devices and fifos carry no data.
        const qint64 skip = (m.type == '0' || m.type == '7') ? padded : 0;
        if (skip > 0 && !file.seek(file.pos() + skip))
            return fail(reason, QStringLiteral("truncated archive"));
        if (skip > 0 && file.pos() > file.size())
            return fail(reason, QStringLiteral("truncated archive"));
    }
    if (!sawEnd && members->isEmpty())
        return fail(reason, QStringLiteral("not a tar archive"));
    return true;
}

} // namespace

bool inspect(const QString& archivePath, QString* reason)
{
    QList<Member> members;
    if (!readMembers(archivePath, &members, reason))
        return false;

    QHash<QString, char> types;  // normalised name -> type
    for (const Member& m : members) {
        QStringList parts;
        if (!splitName(m.name, &parts))
            return fail(reason, QStringLiteral("member outside the folder: %1").arg(m.name));
        types.insert(parts.join(QLatin1Char('/')), m.type);
    }

    for (const Member& m : members) {
        QStringList parts;
        splitName(m.name, &parts);
        const QString key = parts.join(QLatin1Char('/'));
        switch (m.type) {
        case '0': case '7': case '5': case '1': case '2':
            break;
        case '3': case '4': case '6':
            return fail(reason, QStringLiteral("device or fifo member: %1").arg(m.name));
        default:
            return fail(reason, QStringLiteral("unsupported member type: %1").arg(m.name));
        }
        // Nothing may be written through a link.
        for (int i = 1; i < parts.size(); ++i) {
            const char t = types.value(parts.mid(0, i).join(QLatin1Char('/')), '5');
            if (t == '1' || t == '2')
                return fail(reason, QStringLiteral("member below a link: %1").arg(m.name));
        }
        if (m.type == '1') {
            QStringList target;
            if (m.link.isEmpty() || !splitName(m.link, &target) || target.isEmpty())
                return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(m.name));
        } else if (m.type == '2') {
            // Resolved from the link's own folder; may not climb out, nor use
            // another link as a folder on the way.
            if (m.link.isEmpty() || m.link.startsWith(QLatin1Char('/')))
                return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(m.name));
            QStringList current = parts.mid(0, parts.size() - 1);
            const QStringList steps = m.link.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            for (int i = 0; i < steps.size(); ++i) {
                const QString& step = steps[i];
                if (step == QLatin1String("."))
                    continue;
                if (step == QLatin1String("..")) {
                    if (current.isEmpty())
                        return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(m.name));
                    current.removeLast();
                    continue;
                }
                current << step;
                const char t = types.value(current.join(QLatin1Char('/')), '0');
                if (i + 1 < steps.size() && (t == '1' || t == '2'))
                    return fail(reason, QStringLiteral("link leads through a link: %1").arg(m.name));
            }
        }
        if (key == QLatin1String("upgrade.sh")) {
            if (m.type != '0' && m.type != '7')
                return fail(reason, QStringLiteral("upgrade.sh is not a regular file"));
        }
    }
    return true;
}

} // namespace TarMembers
