/*
 * Walks the headers of a tar archive without unpacking it and refuses whatever two tar programs
 * could read differently or what would land outside the target folder. read turns headers into a
 * member list, carrying long names and pax records forward to the member that follows them.
 * inspect runs read first, then indexes the normalised names, and only then judges parents and
 * links, because these may refer to members anywhere in the list. The first problem ends the walk
 * with false and a reason. The overloads for a path and for bytes in memory both feed the same
 * device-based check.
 */
#include "update/tarmembers.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <climits>

namespace TarMembers {
namespace {

// Headers fill one block each, and member data is padded to a whole number of blocks.
const int kBlock = 512;
// Data of one pax or GNU long-name header.
const qint64 kMaxExtension = 64 * 1024;

// Returning false in every case lets callers refuse in one statement; a null reason is allowed.
bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

// Decoding is for messages only; names are compared as raw bytes, so two different byte strings
// never merge through a lossy conversion.
QString shown(const QByteArray& name)
{
    return QString::fromUtf8(name);
}

// Text of a header field up to its first NUL.
QByteArray field(const char* block, int offset, int length)
{
    const QByteArray raw(block + offset, length);
    const int nul = raw.indexOf('\0');
    return nul < 0 ? raw : raw.left(nul);
}

// An octal number as both tars read it: leading spaces, at least one octal
// digit, then only spaces and NULs. Base-256 and signs are refused.
bool octal(const char* f, int length, qint64* value)
{
    int i = 0;
    while (i < length && f[i] == ' ')
        ++i;
    qint64 v = 0;
    int digits = 0;
    while (i < length && f[i] >= '0' && f[i] <= '7') {
        // LLONG_MAX >> 3 is the largest value for which v * 8 + 7 still fits, so the test has to
        // come before the multiplication.
        if (v > (LLONG_MAX >> 3))
            return false;
        v = v * 8 + (f[i] - '0');
        ++i;
        ++digits;
    }
    while (i < length && (f[i] == ' ' || f[i] == '\0'))
        ++i;
    // Stopping short of the full length means a foreign byte was met. "0000644" and a NUL in 8
    // bytes give 420; a blank field has no digits and is refused.
    if (i != length || digits == 0)
        return false;
    *value = v;
    return true;
}

// The sum covers the whole header, with the checksum's own eight bytes (148 to 155) counted as
// spaces because they were not yet known when it was computed. Bytes are added unsigned, else
// names with bytes above 127 would fail.
bool checksumOk(const char* block)
{
    qint64 stored = 0;
    if (!octal(block + 148, 8, &stored))
        return false;
    qint64 sum = 0;
    for (int i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
    return sum == stored;
}

bool allZero(const QByteArray& data)
{
    for (char c : data)
        if (c != '\0')
            return false;
    return true;
}

// pax records "<len> <key>=<value>\n", each exactly as long as it says.
bool paxRecords(const QByteArray& data, QHash<QByteArray, QByteArray>* records)
{
    int pos = 0;
    while (pos < data.size()) {
        const int space = data.indexOf(' ', pos);
        // Refuses a missing space (-1) and an empty length; at most nine digits keep len within an
        // int.
        if (space <= pos || space - pos > 9)
            return false;
        int len = 0;
        for (int i = pos; i < space; ++i) {
            if (data[i] < '0' || data[i] > '9')
                return false;
            len = len * 10 + (data[i] - '0');
        }
        // The length counts its own digits, the space and the line break. In "11 path=ab\n" these
        // are 2 + 1 + 7 + 1 = 11, and the record cut out below is the 7 bytes "path=ab".
        if (len <= space - pos + 1 || len > data.size() - pos || data[pos + len - 1] != '\n')
            return false;
        const QByteArray record = data.mid(space + 1, pos + len - space - 2);
        const int eq = record.indexOf('=');
        if (eq <= 0)
            return false;
        const QByteArray key = record.left(eq);
        const QByteArray value = record.mid(eq + 1);
        // A repeated key would leave open which value counts, so it is refused rather than
        // overwritten.
        if (value.contains('\0') || records->contains(key))
            return false;
        records->insert(key, value);
        pos += len;
    }
    return true;
}

// Matches on the key prefix, so one such record is enough whatever follows it in the key.
bool sparseRecord(const QHash<QByteArray, QByteArray>& records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        if (it.key().startsWith("GNU.sparse."))
            return true;
    return false;
}

// Data of a GNU long name or link: the text, then only NULs.
bool longText(const QByteArray& data, QByteArray* text)
{
    const int nul = data.indexOf('\0');
    *text = nul < 0 ? data : data.left(nul);
    return nul < 0 || allZero(data.mid(nul));
}

bool skip(QIODevice* in, qint64 bytes)
{
    if (bytes == 0)
        return true;
    // The end is checked first because seeking a file past its end can succeed, which would hide a
    // truncated member.
    if (in->pos() + bytes > in->size())
        return false;
    return in->seek(in->pos() + bytes);
}

} // namespace

// Splits a name into its real pieces: "./a//b/" gives a and b, and "." gives an empty list. Any
// ".." is refused, even in "a/../b", which would stay inside. After false, parts may be half
// filled.
bool splitName(const QByteArray& name, QList<QByteArray>* parts)
{
    parts->clear();
    if (name.startsWith('/'))
        return false;
    for (const QByteArray& piece : name.split('/')) {
        if (piece == "..")
            return false;
        if (!piece.isEmpty() && piece != ".")
            *parts << piece;
    }
    return true;
}

// Needs an open device with random access, since member data is skipped by seeking. On failure the
// list may hold the members read so far.
bool read(QIODevice* in, QList<Member>* members, QString* reason, const Limits& limits)
{
    members->clear();
    if (!in->isOpen() || in->isSequential())
        return fail(reason, QStringLiteral("cannot open archive"));
    qint64 total = 0;
    bool haveLongName = false, haveLongLink = false, havePax = false;
    QByteArray longName, longLink;
    QHash<QByteArray, QByteArray> pax;
    bool sawAnything = false;

    while (true) {
        const QByteArray header = in->read(kBlock);
        // Input that ends exactly between two blocks is accepted as the end, even without closing
        // zero blocks.
        if (header.isEmpty())
            break;
        sawAnything = true;
        if (header.size() != kBlock)
            return fail(reason, QStringLiteral("truncated archive"));
        if (allZero(header)) {
            // GNU tar stops at the first zero block, busybox tar only at two
            // in a row: nothing but zeros may follow.
            while (true) {
                const QByteArray rest = in->read(64 * 1024);
                if (rest.isEmpty())
                    break;
                if (!allZero(rest))
                    return fail(reason, QStringLiteral("data after the end of the archive"));
            }
            break;
        }
        const char* block = header.constData();
        if (!checksumOk(block))
            return fail(reason, QStringLiteral("not a tar archive (bad header checksum)"));
        // The literal is split in two because "\000" would be read as one octal escape instead of
        // a NUL and two zeros.
        const bool posix = header.mid(257, 8) == QByteArray("ustar\0" "00", 8);
        const bool gnu = header.mid(257, 8) == QByteArray("ustar  \0", 8);
        if (!posix && !gnu)
            return fail(reason, QStringLiteral("unknown header format"));
        // GNU headers keep times and sparse data where ustar has its name
        // prefix; busybox tar reads them as a prefix all the same.
        if (gnu && !allZero(header.mid(345, 155)))
            return fail(reason, QStringLiteral("GNU header with data in the name prefix field"));
        qint64 size = 0;
        if (!octal(block + 124, 12, &size))
            return fail(reason, QStringLiteral("bad member size"));
        const char type = block[156];

        if (type == 'L' || type == 'K' || type == 'x' || type == 'g') {
            // Tested before the read, so a header cannot demand a huge buffer, and the later
            // conversion to int cannot overflow.
            if (size > kMaxExtension)
                return fail(reason, QStringLiteral("oversized extension header"));
            // Rounds up to whole blocks: 700 bytes give (700 + 511) / 512 = 2 blocks, so 1024
            // bytes are read.
            const qint64 padded = (size + kBlock - 1) / kBlock * kBlock;
            const QByteArray raw = in->read(padded);
            if (raw.size() != padded)
                return fail(reason, QStringLiteral("truncated archive"));
            const QByteArray data = raw.left(int(size));
            if (type == 'L' || type == 'K') {
                // Flags record that a header was seen, since its text may be empty and could not
                // tell that by itself.
                bool& have = type == 'L' ? haveLongName : haveLongLink;
                if (have)
                    return fail(reason, QStringLiteral("two long-name headers for one member"));
                have = true;
                if (!longText(data, type == 'L' ? &longName : &longLink))
                    return fail(reason, QStringLiteral("long name holds a NUL"));
                continue;
            }
            QHash<QByteArray, QByteArray> records;
            if (!paxRecords(data, &records))
                return fail(reason, QStringLiteral("malformed pax header"));
            if (sparseRecord(records))
                return fail(reason, QStringLiteral("sparse member"));
            if (type == 'g') {
                // GNU tar applies these to every later member, busybox tar to none.
                if (records.contains("path") || records.contains("linkpath") || records.contains("size"))
                    return fail(reason, QStringLiteral("global pax header with a path or size"));
                continue;
            }
            if (havePax)
                return fail(reason, QStringLiteral("two pax headers for one member"));
            havePax = true;
            pax = records;
            continue;
        }

        Member m;
        if (type == 'S')
            return fail(reason, QStringLiteral("sparse member"));
        // The three codes for plain files become '0', so later tests need to compare with one
        // letter only.
        if (type == '0' || type == '\0' || type == '7')
            m.type = '0';
        else if (type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6')
            m.type = type;
        else
            return fail(reason, QStringLiteral("unsupported member type '%1'").arg(QLatin1Char(type)));

        // Busybox tar takes a GNU long name or a pax path, whichever came
        // last; GNU tar prefers the pax path. Both at once are refused.
        if ((haveLongName && pax.contains("path")) || (haveLongLink && pax.contains("linkpath")))
            return fail(reason, QStringLiteral("long name and pax path for one member"));
        // Starts from the header's own fields; long names and pax records then replace them.
        m.name = field(block, 0, 100);
        if (posix) {
            const QByteArray prefix = field(block, 345, 155);
            if (!prefix.isEmpty())
                m.name = prefix + '/' + m.name;
        }
        m.link = field(block, 157, 100);
        if (haveLongName)
            m.name = longName;
        if (haveLongLink)
            m.link = longLink;
        if (pax.contains("path"))
            m.name = pax.value("path");
        if (pax.contains("linkpath"))
            m.link = pax.value("linkpath");
        // GNU tar honours a pax size, busybox tar reads the header's.
        if (pax.contains("size")) {
            const QByteArray text = pax.value("size");
            // Up to 18 digits fit into a qint64, so toLongLong cannot overflow.
            bool ok = !text.isEmpty() && text.size() <= 18;
            for (char c : text)
                ok = ok && c >= '0' && c <= '9';
            if (!ok || text.toLongLong() != size)
                return fail(reason, QStringLiteral("pax size differs from the header: %1").arg(shown(m.name)));
        }
        // Extension headers apply to one member; without this reset the next one would inherit its
        // name or link.
        haveLongName = haveLongLink = havePax = false;
        longName.clear();
        longLink.clear();
        pax.clear();

        if (m.name.isEmpty())
            return fail(reason, QStringLiteral("member without a name"));
        // splitName drops a trailing slash, so this must be caught while the raw name is at hand.
        if (m.type == '0' && m.name.endsWith('/'))
            return fail(reason, QStringLiteral("file member named like a folder: %1").arg(shown(m.name)));
        // GNU tar skips data of links and folders, busybox tar reads it as headers.
        if (m.type != '0' && size != 0)
            return fail(reason, QStringLiteral("data on a member without content: %1").arg(shown(m.name)));
        if (size > limits.memberBytes)
            return fail(reason, QStringLiteral("member too large: %1").arg(shown(m.name)));
        // The member's size was bounded just before, which keeps the running sum small enough to
        // compare.
        total += size;
        if (total > limits.totalBytes)
            return fail(reason, QStringLiteral("unpacked size too large"));
        m.size = size;
        members->append(m);
        if (!skip(in, (size + kBlock - 1) / kBlock * kBlock))
            return fail(reason, QStringLiteral("truncated archive"));
    }
    // Flags still set here mean the archive ended before the member they describe.
    if (haveLongName || haveLongLink || havePax)
        return fail(reason, QStringLiteral("extension header without a member"));
    if (!sawAnything)
        return fail(reason, QStringLiteral("not a tar archive"));
    return true;
}

// Works in two passes, because a parent or link target may come later than the member that uses
// it. out may be null and is written only on success.
bool inspect(QIODevice* archive, QString* reason, const Limits& limits, QList<Member>* out)
{
    QList<Member> members;
    if (!read(archive, &members, reason, limits))
        return false;

    // Normalised name -> type and position of its first member.
    QHash<QByteArray, char> types;
    QHash<QByteArray, int> firstAt;
    QList<QList<QByteArray>> names;
    for (int i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        QList<QByteArray> parts;
        if (m.name.contains('\n'))
            return fail(reason, QStringLiteral("line break in a member name"));
        if (!splitName(m.name, &parts))
            return fail(reason, QStringLiteral("member outside the folder: %1").arg(shown(m.name)));
        // Spellings such as "./a", "a/" and "a" share one key, so a duplicate cannot hide behind
        // another form. Only a folder entry may reduce to nothing, being the target folder itself.
        const QByteArray key = parts.join('/');
        if (key.isEmpty() && m.type != '5')
            return fail(reason, QStringLiteral("member without a name"));
        if (types.contains(key)) {
            // Repeated folders are harmless to the index; any other repeat could replace a file or
            // link already judged. firstAt keeps the first position.
            if (types.value(key) != '5' || m.type != '5')
                return fail(reason, QStringLiteral("member appears twice: %1").arg(shown(m.name)));
        } else {
            types.insert(key, m.type);
            firstAt.insert(key, i);
        }
        names << parts;
    }

    for (int i = 0; i < members.size(); ++i) {
        const Member& m = members[i];
        const QList<QByteArray>& parts = names[i];
        switch (m.type) {
        case '3': case '4': case '6':
            return fail(reason, QStringLiteral("device or fifo member: %1").arg(shown(m.name)));
        default:
            break;
        }
        // Nothing may be written through a link or below a file.
        for (int k = 1; k < parts.size(); ++k) {
            const QByteArray prefix = parts.mid(0, k).join('/');
            const char t = types.value(prefix, '5');
            if (t == '1' || t == '2')
                return fail(reason, QStringLiteral("member below a link: %1").arg(shown(m.name)));
            if (t != '5')
                return fail(reason, QStringLiteral("member below a file: %1").arg(shown(m.name)));
        }
        if (m.type == '1') {
            // A hard link names a file unpacked before it.
            QList<QByteArray> target;
            // Hard link names start at the top of the archive, not at the link's folder. An empty
            // target list means a name like ".", which is no file.
            if (m.link.isEmpty() || !splitName(m.link, &target) || target.isEmpty())
                return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(shown(m.name)));
            const QByteArray key = target.join('/');
            // Position i itself fails the test, so a link to itself is refused, as is a hard link
            // to another link.
            if (types.value(key, 0) != '0' || firstAt.value(key) >= i)
                return fail(reason, QStringLiteral("hard link to no earlier file: %1").arg(shown(m.name)));
        } else if (m.type == '2') {
            // Resolved from the link's own folder; may not climb out, nor use
            // another link as a folder on the way.
            if (m.link.isEmpty() || m.link.startsWith('/'))
                return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(shown(m.name)));
            // For a link "a/b/l" the walk starts at a, b. "../../x" ends at x and passes; a third
            // ".." finds the list empty and is refused.
            QList<QByteArray> current = parts.mid(0, parts.size() - 1);
            const QList<QByteArray> steps = m.link.split('/');
            for (int s = 0; s < steps.size(); ++s) {
                const QByteArray& step = steps[s];
                if (step.isEmpty() || step == ".")
                    continue;
                if (step == "..") {
                    if (current.isEmpty())
                        return fail(reason, QStringLiteral("link leads outside the folder: %1").arg(shown(m.name)));
                    current.removeLast();
                    continue;
                }
                current << step;
                // Names the archive does not list count as plain. The last step may be a link,
                // since that one is judged in its own turn. Barring links earlier keeps ".."
                // exact: dropping a piece then matches the real parent folder.
                const char t = types.value(current.join('/'), '0');
                if (s + 1 < steps.size() && (t == '1' || t == '2'))
                    return fail(reason, QStringLiteral("link leads through a link: %1").arg(shown(m.name)));
            }
        }
        // Compares the normalised name, so "./upgrade.sh" is covered too. An archive without that
        // name passes this test.
        if (parts.size() == 1 && parts.first() == "upgrade.sh" && m.type != '0')
            return fail(reason, QStringLiteral("upgrade.sh is not a regular file"));
    }
    if (out)
        *out = members;
    return true;
}

bool inspect(const QString& archivePath, QString* reason, const Limits& limits, QList<Member>* members)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("cannot open archive"));
    return inspect(&file, reason, limits, members);
}

// A buffer is a random-access device, so read accepts it like a file; the member list is not
// handed out here.
bool inspectData(const QByteArray& archive, QString* reason, const Limits& limits)
{
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    return inspect(&buffer, reason, limits);
}

} // namespace TarMembers
