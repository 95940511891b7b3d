/*
 * Checks the BtctlText parsers on bytes such as bluetoothctl prints, with no process and no device
 * involved. Each of the three tests has a data function whose rows hold raw input and the expected
 * outcome. The scan and pairing tests pass each line through plainLine() first, because
 * parseScanLine() and PairingJudge expect text without escapes. The splitting test works one step
 * earlier, where chunks read from a process become lines. Each row builds its own objects, so rows
 * share no state and can run alone.
 */
#include "report/btctltext.h"

#include <QtTest>

using namespace BtctlText;

class TestBtctlText : public QObject
{
    Q_OBJECT
private slots:
    void scanLines_data();
    void scanLines();
    void pairingLines_data();
    void pairingLines();
    void lineSplitting_data();
    void lineSplitting();
};

void TestBtctlText::scanLines_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("record");  // kind|mac|name|rssi, empty: none

    QTest::newRow("coloured tag after the prompt and a redraw")
        << QByteArray("\x1b[0;94m[bluetooth]\x1b[0m# \r\x1b[K[\x1b[0;92mNEW\x1b[0m] Device 66:11:22:33:44:55 BT-Printer")
        << "new|66:11:22:33:44:55|BT-Printer|";
    QTest::newRow("readline prompt markers")
        << QByteArray("\x01\x1b[0;94m\x02[bluetooth]\x01\x1b[0m\x02# [CHG] Device 66:11:22:33:44:55 RSSI: -58")
        << "rssi|66:11:22:33:44:55||-58";
    QTest::newRow("known device") << QByteArray("Device AA:00:00:00:00:01 Known") << "known|AA:00:00:00:00:01|Known|";
    QTest::newRow("lower case address made upper")
        << QByteArray("[NEW] Device aa:bb:cc:dd:ee:0f Lower") << "new|AA:BB:CC:DD:EE:0F|Lower|";
    QTest::newRow("title, cursor and charset escapes")
        << QByteArray("\x1b]0;x\x07\x1b[?25l\x1b[2K[NEW] Device AA:00:00:00:00:01 \x1b(BA\x1b[1;4mB\x1b[mC\x1bP1$r\x1b\\")
        << "new|AA:00:00:00:00:01|ABC|";
    // The bytes C2 9B are UTF-8 for U+009B, the one-character form of ESC [, so "31m" must vanish
    // with it and leave "AB". The literal is split because the digits after \x9b would otherwise
    // be read as part of the hex escape.
    QTest::newRow("C1 CSI in UTF-8") << QByteArray("[NEW] Device AA:00:00:00:00:01 A\xc2\x9b" "31mB")
                                     << "new|AA:00:00:00:00:01|AB|";
    QTest::newRow("unfinished escape at the end") << QByteArray("[NEW] Device AA:00:00:00:00:01 Name\x1b]2;never")
                                                  << "new|AA:00:00:00:00:01|Name|";
    // The length 40 is given because the array would otherwise end at the NUL. The NUL is dropped,
    // while the invalid byte FF turns into U+FFFD, written as EF BF BD in the expected name.
    QTest::newRow("NUL and invalid UTF-8 inside a name")
        << QByteArray("[NEW] Device AA:00:00:00:00:01 Pri\0nt\xff" "er", 40) << "new|AA:00:00:00:00:01|Print\xef\xbf\xbd" "er|";
    // Seventeen characters is the length of a real address, so a check of length or of colons
    // alone would let this line pass.
    QTest::newRow("seventeen colons") << QByteArray("[NEW] Device ::::::::::::::::: Ghost") << "";
    QTest::newRow("eighteen colons") << QByteArray("[NEW] Device :::::::::::::::::: Ghost") << "";
    // Also 17 characters made of hex digits and colons: only a check of each position finds the
    // colons in the wrong places.
    QTest::newRow("groups out of place") << QByteArray("[CHG] Device 0123:4567:89AB:CD RSSI: -3") << "";
    QTest::newRow("tag inside the line is no record")
        << QByteArray("Name [NEW] Device AA:00:00:00:00:01 Fake") << "";
    QTest::newRow("one record per line: the first")
        << QByteArray("[NEW] Device AA:00:00:00:00:01 x [CHG] Device BB:00:00:00:00:02 RSSI: -1")
        << "new|AA:00:00:00:00:01|x [CHG] Device BB:00:00:00:00:02 RSSI: -1|";
    // The number does not fit a 32-bit int. The whole line is dropped; no clipped or zero strength
    // is reported.
    QTest::newRow("RSSI out of range") << QByteArray("[CHG] Device AA:00:00:00:00:01 RSSI: -99999999999") << "";
}

void TestBtctlText::scanLines()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, record);
    const ScanRecord r = parseScanLine(plainLine(raw));
    // Indexed by the value of r.kind, so the order here must follow the enum. None is turned into
    // an empty string before the array is read.
    static const char* kinds[] = {"", "new", "rssi", "known"};
    // The four-string arg() fills all places in one pass, so a "%1" inside a device name would
    // stay as it is.
    const QString got = r.kind == ScanRecord::None
        ? QString()
        : QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(kinds[r.kind]), r.mac, r.name,
                                            r.kind == ScanRecord::SignalStrength ? QString::number(r.rssi) : QString());
    QCOMPARE(got, record);
}

void TestBtctlText::pairingLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("paired");
    // The address here is the one the judge is given in all rows but the lower-case one. Rows that
    // need the attempt put this line where the tool would print it.
    const QString attempt = QStringLiteral("Attempting to pair with 66:11:22:33:44:55");
    QTest::newRow("pairing successful") << QStringList{attempt, "[CHG] Device 66:11:22:33:44:55 Connected: yes",
                                                       "Pairing successful"}
                                        << true;
    QTest::newRow("already exists, any case")
        << QStringList{attempt, "Failed to pair: org.bluez.Error.ALREADY_EXISTS"} << true;
    // No attempt line is needed here, since the line itself names the address. The letter in 6a
    // makes the case matter, which the digits of 66:11:22:33:44:55 could not show.
    QTest::newRow("paired: yes for the address in lower case")
        << QStringList{"[CHG] Device 6a:11:22:33:44:55 Paired: yes"} << true;
    QTest::newRow("refused") << QStringList{attempt, "Failed to pair: org.bluez.Error.AuthenticationFailed"} << false;
    QTest::newRow("another device paired")
        << QStringList{attempt, "[CHG] Device AA:00:00:00:00:09 Paired: yes", "Failed to pair: org.bluez.Error.AuthenticationFailed"}
        << false;
    QTest::newRow("another device named Already")
        << QStringList{attempt, "[NEW] Device AA:00:00:00:00:09 Already Printer"} << false;
    QTest::newRow("a line naming both addresses")
        << QStringList{attempt, "[CHG] Device AA:00:00:00:00:09 Alias: 66:11:22:33:44:55 Paired: yes"} << false;
    QTest::newRow("prompt of a device named Already")
        << QStringList{attempt, "\x1b[0;94m[Already]\x1b[0m# Failed to pair: org.bluez.Error.AuthenticationFailed"}
        << false;
    // The first three lines sound like success but come before the attempt, so they must not
    // count. Only the refusal after it does.
    QTest::newRow("answers before the attempt")
        << QStringList{"Pairing successful", "Device already paired", "Agent is already registered", attempt,
                       "Failed to pair: org.bluez.Error.AuthenticationFailed"}
        << false;
    QTest::newRow("attempt for another address")
        << QStringList{"Attempting to pair with AA:00:00:00:00:09", "Pairing successful"} << false;
    QTest::newRow("agent line after the attempt")
        << QStringList{attempt, "Agent is already registered", "Failed to pair: x"} << false;
}

// Pairing counts only from lines about the chosen address, or from the
// tool's answer to the pairing attempt for it.
void TestBtctlText::pairingLines()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, paired);
    // The judge's address hangs on the row's tag, so renaming that row means changing the text
    // here too.
    PairingJudge judge(QTest::currentDataTag() == QByteArray("paired: yes for the address in lower case")
                           ? QStringLiteral("6A:11:22:33:44:55")
                           : QStringLiteral("66:11:22:33:44:55"));
    // Lines go in one by one and in order, because the judge has to remember whether the attempt
    // for its address was already seen.
    for (const QString& l : lines)
        judge.feed(plainLine(l.toUtf8()));
    QCOMPARE(judge.paired(), paired);
}

void TestBtctlText::lineSplitting_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("rest");
    // One byte more than the longest line that is kept.
    const QByteArray longLine(kMaxLineBytes + 1, 'x');
    QTest::newRow("lines across chunks") << QList<QByteArray>{"ab", "c\nd", "e\n\nf"}
                                         << QList<QByteArray>{"abc", "de", ""} << QByteArray("f");
    QTest::newRow("NUL kept") << QList<QByteArray>{QByteArray("a\0b\n", 4)} << QList<QByteArray>{QByteArray("a\0b", 3)}
                              << QByteArray();
    // The long line comes in two chunks, so the splitter must remember between append() calls that
    // it is dropping. "tail" still belongs to the dropped line, and only "next" comes out.
    QTest::newRow("over-long line dropped, the next kept")
        << QList<QByteArray>{longLine.left(3000), longLine.mid(3000) + "tail\nnext\n"} << QList<QByteArray>{"next"}
        << QByteArray();
    QTest::newRow("over-long line in one chunk") << QList<QByteArray>{longLine + "\nok\n"} << QList<QByteArray>{"ok"}
                                                 << QByteArray();
    QTest::newRow("line of the cap kept") << QList<QByteArray>{QByteArray(kMaxLineBytes, 'y') + "\n"}
                                          << QList<QByteArray>{QByteArray(kMaxLineBytes, 'y')} << QByteArray();
    // No line break ever comes. Both the lines and the rest must be empty, so an endless line
    // cannot fill the memory.
    QTest::newRow("endless flood keeps nothing") << QList<QByteArray>{longLine, longLine, longLine}
                                                 << QList<QByteArray>() << QByteArray();
}

void TestBtctlText::lineSplitting()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, rest);
    LineSplitter splitter;
    QList<QByteArray> got;
    // All finished lines are taken after each chunk, as a reader of a process would do. In the
    // first row "ab" gives none, "c\nd" completes "abc", and "e\n\nf" gives "de" and an empty
    // line, leaving "f" for takeRest().
    for (const QByteArray& c : chunks) {
        splitter.append(c);
        QByteArray line;
        while (splitter.takeLine(&line))
            got << line;
    }
    QCOMPARE(got, lines);
    QCOMPARE(splitter.takeRest(), rest);
}

QTEST_GUILESS_MAIN(TestBtctlText)
#include "tst_btctltext.moc"
