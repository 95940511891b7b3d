/*
 * Builds tar archives byte by byte, so that unusual headers can be tried, and checks what
 * TarMembers accepts, refuses and reads from them. The builders stack up: header() fills one
 * 512-byte block, member() adds padded data, and pax() and longName() make extension members that
 * go before the member they describe. listing() runs an installed tar and reduces its output to
 * comparable lines. The rawHeaders rows hold two tars and the inspector against the same bytes,
 * while the limits rows check size bounds in memory, without a file or process.
 */
#include "update/tarmembers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The archive inspector against hand-made headers, each row also listed by
// GNU tar and busybox tar so that the table shows how the two read it.
class TestTarMembers : public QObject
{
    Q_OBJECT
private slots:
    void rawHeaders_data();
    void rawHeaders();
    void limits_data();
    void limits();
};

namespace {

struct Header
{
    QByteArray name;
    QByteArray size;  // the raw size field; empty: the data's size in octal
    char type = '0';
    QByteArray link;
    // The literal is split because "\000" would be read as a single octal escape. The explicit
    // length keeps the NUL and the two digits after it.
    QByteArray magic = QByteArray("ustar\0" "00", 8);
    QByteArray prefix;
};

// Two spaces and a NUL stand where a ustar header has a NUL and two digits, which is how the rows
// below choose a GNU header.
const QByteArray kGnuMagic("ustar  \0", 8);

// Starts from zeros and overwrites fixed offsets. Values are not cut to their field, so a name has
// to fit the 100 bytes before the mode, or the mode would overwrite part of it.
QByteArray header(const Header& h, qint64 dataSize = 0)
{
    QByteArray b(512, '\0');
    auto put = [&](int at, const QByteArray& v) { b.replace(at, v.size(), v); };
    put(0, h.name);
    put(100, QByteArray("0000644", 8));
    put(108, QByteArray("0000000", 8));
    put(116, QByteArray("0000000", 8));
    // Eleven octal digits, closed by a zero byte left from the fill: 10 bytes of data give
    // 00000000012. A raw size is written as it is and may disagree with the data that follows.
    put(124, h.size.isEmpty() ? QByteArray::number(dataSize, 8).rightJustified(11, '0') : h.size);
    put(136, QByteArray("00000000000", 12));
    b[156] = h.type;
    put(157, h.link);
    put(257, h.magic);
    put(345, h.prefix);
    // The checksum counts its own field as spaces and the bytes as unsigned, so it can be taken
    // only when the other fields are in place.
    put(148, QByteArray(8, ' '));
    int sum = 0;
    for (char c : b)
        sum += static_cast<unsigned char>(c);
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return b;
}

QByteArray padded(const QByteArray& data)
{
    // The outer modulo leaves full blocks alone: 10 bytes get 502 zeros, 512 bytes or none get
    // nothing.
    return data + QByteArray(int((512 - data.size() % 512) % 512), '\0');
}

// A member: its header and its data.
QByteArray member(const Header& h, const QByteArray& data = QByteArray())
{
    return header(h, data.size()) + padded(data);
}

// Each record is "<length> <key>=<value>\n", and the length counts its own digits too.
QByteArray paxData(const QList<QPair<QByteArray, QByteArray>>& records)
{
    QByteArray out;
    for (const auto& r : records) {
        const QByteArray body = ' ' + r.first + '=' + r.second + '\n';
        // Tries lengths upwards until digits and body add up. For size=3 the body has 8 bytes and
        // 9 fits at once; for path=ota/x it has 12, 13 fails because two digits make 14, and 14
        // fits.
        int n = body.size() + 1;
        while (QByteArray::number(n).size() + body.size() != n)
            ++n;
        out += QByteArray::number(n) + body;
    }
    return out;
}

// The result is only the extension member; the caller appends the member it applies to. Type 'x'
// covers the next member, 'g' the ones that follow.
QByteArray pax(const QList<QPair<QByteArray, QByteArray>>& records, char type = 'x')
{
    Header h;
    h.name = type == 'g' ? "pax_global_header" : "././@PaxHeader";
    h.type = type;
    return member(h, paxData(records));
}

// The text becomes the member's data unchanged, so a closing NUL is there only if the caller adds
// it.
QByteArray longName(const QByteArray& text, char type = 'L')
{
    Header h;
    h.name = "././@LongLink";
    h.type = type;
    h.magic = kGnuMagic;
    return member(h, text);
}

Header file(const QByteArray& name)
{
    Header h;
    h.name = name;
    return h;
}

// Two zero blocks, the regular end of a tar archive.
const QByteArray kEnd(1024, '\0');

// "<type> <size> <name>" per member as tar -tvf shows it, "error" last when
// the tar failed.
QStringList listing(const QStringList& tar, const QString& archive)
{
    QProcess p;
    // Warnings on the error channel stay out of the listing; a failed run shows through the exit
    // code below.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tar.first(), tar.mid(1) + QStringList{QStringLiteral("-tvf"), archive});
    // This is also the result when the program cannot be started, because waitForFinished() is
    // false then as well.
    if (!p.waitForFinished(10000))
        return {QStringLiteral("timed out")};
    QStringList out;
    for (const QByteArray& raw : p.readAllStandardOutput().split('\n')) {
        if (raw.isEmpty())
            continue;
        QString line = QString::fromUtf8(raw);
        QStringList fields;
        // Cuts off mode, owner, size, date and time, and leaves the name with its inner spaces. A
        // short line gives empty fields instead of a bad index, and a member without a name ends
        // up as "- 0 ".
        for (int i = 0; i < 5; ++i) {
            line = line.trimmed();
            const int space = line.indexOf(QLatin1Char(' '));
            fields << (space < 0 ? line : line.left(space));
            line = space < 0 ? QString() : line.mid(space + 1);
        }
        // Link targets are dropped so that only the member's own name is compared.
        for (const char* suffix : {" -> ", " link to "}) {
            const int at = line.lastIndexOf(QLatin1String(suffix));
            if (at >= 0)
                line = line.left(at);
        }
        out << fields[0].left(1) + QLatin1Char(' ') + fields[2] + QLatin1Char(' ') + line;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        out << QStringLiteral("error");
    return out;
}

} // namespace

void TestTarMembers::rawHeaders_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("refusal");  // empty: accepted
    QTest::addColumn<QStringList>("gnu");
    QTest::addColumn<QStringList>("busybox");

    const QByteArray script = member(file("upgrade.sh"), "#!/bin/sh\n");
    QTest::newRow("plain package") << script + member(file("ota/a"), "abc") + kEnd << ""
                                   << QStringList{"- 10 upgrade.sh", "- 3 ota/a"}
                                   << QStringList{"- 10 upgrade.sh", "- 3 ota/a"};

    QTest::newRow("pax size equal to the header's")
        << pax({{"size", "3"}}) + member(file("ota/a"), "abc") + kEnd << "" << QStringList{"- 3 ota/a"}
        << QStringList{"- 3 ota/a"};
    Header dev = file("ota/dev/evil");
    dev.type = '3';
    Header big = file("ota/a");
    // Octal 1000 is 512, exactly the one header block of the device node. GNU tar follows the pax
    // size of 0 and reads that block as a member, while busybox skips it as data.
    big.size = "00000001000";
    QTest::newRow("pax size=0 hides a device node from busybox")
        << pax({{"size", "0"}}) + header(big) + header(dev) + kEnd << "pax size differs"
        << QStringList{"- 0 ota/a", "c 0,0 ota/dev/evil"} << QStringList{"- 512 ota/a"};
    QTest::newRow("pax path") << pax({{"path", "ota/paxname"}}) + member(file("ota/hdrname")) + kEnd << ""
                              << QStringList{"- 0 ota/paxname"} << QStringList{"- 0 ota/paxname"};
    QTest::newRow("pax path and GNU long name for one member")
        << pax({{"path", "ota/a"}}) + longName("ota/b") + member(file("ota/h")) + kEnd << "long name and pax path"
        << QStringList{"- 0 ota/a"} << QStringList{"- 0 ota/b"};
    QTest::newRow("global pax path")
        << pax({{"path", "ota/g"}}, 'g') + member(file("ota/h")) + kEnd << "global pax header"
        << QStringList{"- 0 ota/g"} << QStringList{"- 0 ota/h"};
    // The map in the data has one piece at 2147483136 of 512 bytes, which ends at 2147483648, the
    // real size. Only 1024 bytes are stored, and busybox lists those under the header's name.
    QTest::newRow("pax sparse member of 2 GiB")
        << pax({{"GNU.sparse.major", "1"}, {"GNU.sparse.minor", "0"}, {"GNU.sparse.name", "ota/big"},
                {"GNU.sparse.realsize", "2147483648"}})
               + member(file("ota/GNUSparseFile.0/big"), padded("1\n2147483136\n512\n") + QByteArray(512, 'x'))
               + kEnd
        << "sparse member" << QStringList{"- 2147483648 ota/big"}
        << QStringList{"- 1024 ota/GNUSparseFile.0/big"};
    Header sparse = file("ota/s");
    sparse.type = 'S';
    sparse.magic = kGnuMagic;
    QTest::newRow("old GNU sparse member") << member(sparse) + kEnd << "sparse member" << QStringList{"- 0 ota/s"}
                                           << QStringList{"error"};

    QTest::newRow("block with an empty name between members")
        << member(file("ota/a")) + member(file("")) + member(file("ota/b")) + kEnd << "member without a name"
        << QStringList{"- 0 ota/a", "- 0 ", "- 0 ota/b"} << QStringList{"- 0 ota/a", "- 0 ota/b"};
    // GNU tar stops at the lone zero block, busybox reads on.
    QTest::newRow("single zero block, then a member")
        << member(file("ota/a"), "abc") + QByteArray(512, '\0') + member(file("ota/b")) + kEnd
        << "data after the end" << QStringList{"- 3 ota/a"} << QStringList{"- 3 ota/a", "- 0 ota/b"};
    QTest::newRow("member after the end blocks")
        << member(file("ota/a")) + kEnd + member(file("ota/b")) + kEnd << "data after the end"
        << QStringList{"- 0 ota/a"} << QStringList{"- 0 ota/a"};

    Header gnuPrefix = file("name");
    gnuPrefix.magic = kGnuMagic;
    gnuPrefix.prefix = "evil";
    QTest::newRow("GNU header with text in the prefix field")
        << member(gnuPrefix) + kEnd << "GNU header with data in the name prefix field"
        << QStringList{"- 0 name"} << QStringList{"- 0 evil/name"};
    Header ustarPrefix = file("name");
    ustarPrefix.prefix = "ota/pre";
    QTest::newRow("ustar header with a prefix") << member(ustarPrefix) + kEnd << ""
                                                << QStringList{"- 0 ota/pre/name"} << QStringList{"- 0 ota/pre/name"};
    Header v7 = file("name");
    v7.magic = QByteArray(8, '\0');
    QTest::newRow("header without magic") << member(v7) + kEnd << "unknown header format"
                                          << QStringList{"- 0 name"} << QStringList{"error"};

    Header sym = file("ota/s");
    sym.type = '2';
    sym.link = "t";
    // The 512 bytes claimed here cover the header of ota/hidden. GNU tar skips it as the link's
    // data; busybox ignores the size and lists it.
    sym.size = "00000001000";
    QTest::newRow("symbolic link carrying data")
        << header(sym) + member(file("ota/hidden")) + kEnd << "data on a member without content"
        << QStringList{"l 512 ota/s"} << QStringList{"l 0 ota/s", "- 0 ota/hidden"};
    QTest::newRow("file named like a folder, with data")
        << member(file("ota/d/"), QByteArray(512, 'x')) + kEnd << "file member named like a folder"
        << QStringList{"d 512 ota/d/"} << QStringList{"- 512 ota/d/"};
    Header plus = file("ota/a");
    // GNU tar reads a leading plus as a base-64 number in which '0' is digit 52, hence the huge
    // size; busybox reads octal 3.
    plus.size = "+0000000003";
    QTest::newRow("size with a sign")
        << header(plus) + padded("abc") + kEnd << "bad member size"
        << QStringList{"- 951617749834222903 ota/a", "error"} << QStringList{"- 3 ota/a"};
    QByteArray badSum = member(file("ota/a"));
    // Eight bytes replace eight, so the offsets stay. A sum of 0 cannot match a header with any
    // non-zero byte.
    badSum.replace(148, 8, QByteArray("0000000\0", 8));
    QTest::newRow("bad header checksum") << badSum + kEnd << "bad header checksum" << QStringList{"error"}
                                         << QStringList{"error"};

    // 124 bytes, more than the 100-byte name field can hold.
    const QByteArray longText = "ota/" + QByteArray(120, 'n');
    Header shortName = file("short");
    shortName.magic = kGnuMagic;
    QTest::newRow("GNU long name") << longName(longText + '\0') + member(shortName) + kEnd << ""
                                   << QStringList{"- 0 " + longText} << QStringList{"- 0 " + longText};
    QTest::newRow("GNU long name with text after a NUL")
        << longName(QByteArray("ota/b\0xyz\0", 10)) + member(file("ota/h")) + kEnd << "long name holds a NUL"
        << QStringList{"- 0 ota/b"} << QStringList{"- 0 ota/b"};
    Header hard = file("ota/h");
    hard.type = '1';
    hard.link = "ota/a";
    QTest::newRow("hard link to an earlier file")
        << member(file("ota/a"), "abc") + member(hard) + kEnd << ""
        << QStringList{"- 3 ota/a", "h 0 ota/h"} << QStringList{"- 3 ota/a", "- 0 ota/h"};
    Header contiguous = file("ota/c");
    contiguous.type = '7';
    QTest::newRow("contiguous file") << member(contiguous, "abc") + kEnd << "" << QStringList{"C 3 ota/c"}
                                     << QStringList{"- 3 ota/c"};
    QTest::newRow("pax header without a member") << pax({{"path", "ota/x"}}) + kEnd
                                                 << "extension header without a member" << QStringList{}
                                                 << QStringList{"error"};
}

// The listings are compared first, so a row fails when an installed tar reads the archive
// differently from what the table says, before the inspector is judged.
void TestTarMembers::rawHeaders()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, refusal);
    QFETCH(QStringList, gnu);
    QFETCH(QStringList, busybox);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tar"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(archive);
    f.close();

    // What the row says of the two tars holds.
    QCOMPARE(listing({QStringLiteral("tar")}, path), gnu);
    QCOMPARE(listing({QStringLiteral("busybox"), QStringLiteral("tar")}, path), busybox);

    QString reason;
    QList<TarMembers::Member> members;
    const bool accepted = TarMembers::inspect(path, &reason, TarMembers::Limits(), &members);
    // The in-memory check has to reach the same verdict as the one on the file.
    QCOMPARE(TarMembers::inspectData(archive), accepted);
    if (!refusal.isEmpty()) {
        QVERIFY2(!accepted, "accepted");
        QVERIFY2(reason.contains(refusal), qPrintable(reason));
        return;
    }
    QVERIFY2(accepted, qPrintable(reason));
    // Accepted: both tars list just what the inspector read.
    QStringList names;
    for (const TarMembers::Member& m : members)
        names << QString::fromUtf8(m.name);
    for (const QStringList& list : {gnu, busybox}) {
        QStringList listed;
        for (const QString& entry : list)
            listed << entry.section(QLatin1Char(' '), 2);
        QCOMPARE(listed, names);
    }
}

// The bounds set in limits() are 1500 bytes for a member and 2500 in total: two members of 1000
// pass, one of 2000 breaks the first, three of 1000 only the second.
void TestTarMembers::limits_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("refusal");
    const QByteArray kb(1000, 'x');
    QTest::newRow("members within the bounds") << member(file("ota/a"), kb) + member(file("ota/b"), kb) + kEnd << "";
    QTest::newRow("one member over its bound")
        << member(file("ota/a"), kb + kb) + kEnd << "member too large: ota/a";
    QTest::newRow("members together over the bound")
        << member(file("ota/a"), kb) + member(file("ota/b"), kb) + member(file("ota/c"), kb) + kEnd
        << "unpacked size too large";
    QTest::newRow("oversized pax header") << pax({{"comment", QByteArray(70000, 'c')}}) + member(file("ota/a")) + kEnd
                                          << "oversized extension header";
    // The header claims 1500 bytes, just the member bound, so the expected complaint is about the
    // 500 missing bytes and not the size.
    QTest::newRow("data cut short") << header(file("ota/a"), 1500) + kb << "truncated archive";
}

void TestTarMembers::limits()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, refusal);
    TarMembers::Limits limits;
    limits.memberBytes = 1500;
    limits.totalBytes = 2500;
    QString reason;
    QCOMPARE(TarMembers::inspectData(archive, &reason, limits), refusal.isEmpty());
    // An empty refusal is contained in any text, so accepted rows pass here without a condition on
    // the reason.
    QVERIFY2(reason.contains(refusal), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestTarMembers)
#include "tst_tarmembers.moc"
