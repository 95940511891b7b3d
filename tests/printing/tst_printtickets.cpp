/*
 * Drives the Bluetooth printing path from ticket text down to the bytes on the line, at three
 * levels. A pseudo-terminal linked as the rfcomm node shows line settings and exact output,
 * ScriptedTransport fails at a chosen open, write or flush, and an rfcomm tool with a printer
 * behind it covers stalls over a real queue. The last test checks how the printer type selects
 * Bluetooth, cloud or nothing. For each test, init creates a new hub and shortens the retry waits,
 * and cleanup restores the shared timing.
 */
#include "core/camcfg.h"
#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "report/gdata_print.h"
#include "report/serial_transport_posix.h"
#include "tests/printing/ptyfixture.h"
#include "tests/printing/sampleresult.h"
#include "tests/support/httpserver.h"
#include "tests/support/testroot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include <termios.h>

namespace {

// The length is given because the bytes include zeros: without it the array would end before the
// first one, after 4 of the 11 bytes. Each job that gets through its setup starts with exactly
// this sequence.
const QByteArray kSetup("\x1b\x40\x1b\x74\x00\x1b\x61\x00\x1b\x45\x00", 11);

// The text as bluetoothResult returns it for the sample data. Sending adds one more line feed, so
// the tests that compare printed bytes append it to this.
const char kResultTicket[] =
    "        Eye Test Result\n"
    "Name: \xe5\xbc\xa0\xe4\xb8\x89 Lee\n"
    "Sex: Male\n"
    "Birthday: 2019-03-07\n"
    "ID: \n"
    "Test Time: 2026-12-18 09:05\n"
    "\n"
    "REF.DATA\n"
    "VD: 12.00\n"
    "--------------------------------\n"
    "<OD>\n"
    "SPH        CYL       AXIS\n"
    "-1.25       -0.50       90\n"
    "--------------------------------\n"
    "--------------------------------\n"
    "<OS>\n"
    "SPH        CYL       AXIS\n"
    "+0.75       -1.00       180\n"
    "--------------------------------\n"
    "\n"
    "PD: 58\n"
    "Screening result: Refer\n"
    "\n"
    "Note: \n"
    "\n"
    "           2026-12-18 17:05:42\n"
    "\n\n\n";

const char kTestpage[] =
    "Bluetooth Test Page...\n"
    "\n"
    "\n"
    "        VELDORIA\n"
    "           2026-12-18 17:05:42\n"
    "\n\n\n\n";

// Only the difference between two calls has a meaning, as the process holds other descriptors of
// its own.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

// Records what the printer code does with its transport; fails on request.
struct ScriptedTransport : IPrinterTransport
{
    int failedOpens = 0;      // opens that fail before one succeeds
    // When set, open reports success while isOpen stays false, so a caller that trusts the return
    // value alone is caught.
    bool openButClosed = false;
    // An index counted from 0, so the default of -1 matches no write; failFlushAt works the same
    // way.
    int failWriteAt = -1;     // index of the write that fails
    int failFlushAt = -1;
    int openCalls = 0;
    int writes = 0;
    int flushes = 0;
    bool opened = false;
    // Holds the bytes of successful writes only; a write that fails leaves nothing here.
    QByteArray sent;

    bool open() override
    {
        // Counted before the comparison: with failedOpens at 2, calls 1 and 2 fail and call 3
        // succeeds.
        ++openCalls;
        if (openCalls <= failedOpens)
            return false;
        opened = !openButClosed;
        return true;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    bool write(const char* data, int length) override
    {
        // Compares the count before this call, then raises it even on failure. A value of 4
        // therefore fails the fifth write.
        if (writes++ == failWriteAt)
            return false;
        sent.append(data, length);
        return true;
    }
    bool flush(int timeoutMs) override
    {
        // A caller that hands over no time at all fails here, and the call is not counted as a
        // flush.
        if (timeoutMs <= 0)
            return false;
        return flushes++ != failFlushAt;
    }
};

} // namespace

class TestPrintTickets : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lineSettings_data();
    void lineSettings();
    void ticketsReachThePrinterByteForByte_data();
    void ticketsReachThePrinterByteForByte();
    void resultTicketUsesLocalTime();
    void emptyTextSendsOnlySetup();
    void controlCharactersInFieldsBecomeBlanks();
    void openFailures_data();
    void openFailures();
    void transportFailures_data();
    void transportFailures();
    void stalledPrinter_data();
    void stalledPrinter();
    void dispatch_data();
    void dispatch();

private:
    // Can be used once per test, because QFile::link does not replace an existing node. A failed
    // QVERIFY in here returns to the caller rather than ending the test, though the failure is
    // still recorded.
    void linkNodeTo(const QString& target);

    // Owns what the pointers below refer to, so they are usable only between init and cleanup.
    std::unique_ptr<PrintHub> m_hub;
    TestRoot* m_root = nullptr;
    GData* m_data = nullptr;
    CamCfg* m_cfg = nullptr;
};

void TestPrintTickets::init()
{
    m_hub = std::make_unique<PrintHub>();
    m_root = &m_hub->root;
    m_data = &m_hub->data;
    m_cfg = &m_hub->cfg;
    // Open retries of 30, 60 and 90 ms instead of 300, 600 and 900.
    PrintTicket::Timing t;
    t.openRetryStepMs = 30;
    PrintTicket::setTiming(t);
}

void TestPrintTickets::cleanup()
{
    m_hub.reset();
    PrintTicket::setTiming(PrintTicket::Timing());
}

void TestPrintTickets::linkNodeTo(const QString& target)
{
    QDir().mkpath(m_root->path(QStringLiteral("/dev")));
    QVERIFY(QFile::link(target, m_root->path(QStringLiteral("/dev/rfcomm0"))));
}

// The expected values are the termios constants, which need not equal the number of bauds. A
// number that has no matching rate falls back to 9600 instead of failing the open.
void TestPrintTickets::lineSettings_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<uint>("speed");
    QTest::newRow("9600") << 9600 << uint(B9600);
    QTest::newRow("14400 is not a rate: 9600") << 14400 << uint(B9600);
    QTest::newRow("0: 9600") << 0 << uint(B9600);
    QTest::newRow("19200") << 19200 << uint(B19200);
    QTest::newRow("38400") << 38400 << uint(B38400);
    QTest::newRow("57600") << 57600 << uint(B57600);
    QTest::newRow("115200") << 115200 << uint(B115200);
    QTest::newRow("230400") << 230400 << uint(B230400);
}

void TestPrintTickets::lineSettings()
{
    QFETCH(int, baud);
    QFETCH(uint, speed);
    Pty pty;
    QVERIFY(pty.ok());
    // Start from a cooked line with parity and two stop bits.
    termios before{};
    QCOMPARE(tcgetattr(pty.slave, &before), 0);
    // Each of these bits is the opposite of what the printer needs, so the checks below pass only
    // if open really changes them.
    before.c_cflag |= PARENB | CSTOPB;
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7;
    QCOMPARE(tcsetattr(pty.slave, TCSANOW, &before), 0);

    PosixSerialTransport transport(pty.slaveName, baud);
    QVERIFY(transport.open());
    QVERIFY(transport.isOpen());
    termios tio{};
    // Line settings belong to the terminal, not to a descriptor, so what the transport set through
    // its own is visible through the fixture's.
    QCOMPARE(tcgetattr(pty.slave, &tio), 0);
    QCOMPARE(uint(cfgetospeed(&tio)), speed);
    QCOMPARE(uint(cfgetispeed(&tio)), speed);
    // With all input, output and local flags off, the terminal passes bytes through unchanged: no
    // echo, no line editing and no carriage return added to a line feed.
    QCOMPARE(uint(tio.c_iflag), 0u);
    QCOMPARE(uint(tio.c_oflag), 0u);
    QCOMPARE(uint(tio.c_lflag), 0u);
    QCOMPARE(uint(tio.c_cflag & CSIZE), uint(CS8));
    QCOMPARE(uint(tio.c_cflag & (PARENB | CSTOPB)), 0u);
    QCOMPARE(uint(tio.c_cflag & (CREAD | CLOCAL)), uint(CREAD | CLOCAL));
    // With VMIN at 0 and VTIME at 5, counted in tenths of a second, a read returns after half a
    // second at most, even with no data.
    QCOMPARE(int(tio.c_cc[VMIN]), 0);
    QCOMPARE(int(tio.c_cc[VTIME]), 5);
    QVERIFY(transport.flush(100));
    transport.close();
    QVERIFY(!transport.isOpen());
    QVERIFY(!transport.write("x", 1));
}

void TestPrintTickets::ticketsReachThePrinterByteForByte_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("result ticket, Chinese name")
        << true << kSetup + QByteArray(kResultTicket) + '\n';
    QTest::newRow("test page") << false << kSetup + QByteArray(kTestpage) + '\n';
}

void TestPrintTickets::ticketsReachThePrinterByteForByte()
{
    QFETCH(bool, result);
    QFETCH(QByteArray, expected);
    Pty pty;
    QVERIFY(pty.ok());
    linkNodeTo(pty.slaveName);
    fillSampleResult(*m_data);
    QString text = result ? PrintTicket::bluetoothResult(*m_data, kPrintTime)
                          : PrintTicket::bluetoothTestpage(kPrintTime);
    QCOMPARE(m_data->bluetoothPrintString(text), QStringLiteral("OK"));
    // The comparison includes line feeds, so it would also fail if the terminal still turned them
    // into carriage return and line feed.
    QCOMPARE(pty.readAvailable(), expected);
}

void TestPrintTickets::resultTicketUsesLocalTime()
{
    Pty pty;
    QVERIFY(pty.ok());
    linkNodeTo(pty.slaveName);
    fillSampleResult(*m_data);
    m_data->m_strTimeZone = QStringLiteral("8");
    // Taken just before and just after printing, the two times enclose the one on the ticket. It
    // is printed in whole seconds, which is why a second is allowed on either side.
    const QDateTime before = GData::localTimeFor(QDateTime::currentDateTimeUtc(), QStringLiteral("8"));
    QCOMPARE(m_data->bluetoothPrintResult(), QStringLiteral("OK"));
    const QDateTime after = GData::localTimeFor(QDateTime::currentDateTimeUtc(), QStringLiteral("8"));
    const QByteArray bytes = pty.readAvailable();

    // Eleven blanks and a time with seconds occur only in the closing line; the Test Time line has
    // neither and is not matched.
    const QRegularExpression stamp(QStringLiteral("\n {11}(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\n"));
    const QRegularExpressionMatch m = stamp.match(QString::fromUtf8(bytes.constData(), bytes.size()));
    QVERIFY2(m.hasMatch(), bytes.constData());
    const QDateTime printed = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(printed >= before.addSecs(-1) && printed <= after.addSecs(1));
    QByteArray fixed = bytes;
    // With the varying time swapped for the fixed one, the whole ticket can be compared byte for
    // byte.
    fixed.replace(m.captured(1).toUtf8(), QByteArray("2026-12-18 17:05:42"));
    QCOMPARE(fixed, kSetup + QByteArray(kResultTicket) + '\n');
}

void TestPrintTickets::emptyTextSendsOnlySetup()
{
    Pty pty;
    QVERIFY(pty.ok());
    linkNodeTo(pty.slaveName);
    QString empty;
    QTest::ignoreMessage(QtWarningMsg, "no text found");
    // Having nothing to print is not an error: the setup still goes out and the result is OK, but
    // the closing line feed is left out.
    QCOMPARE(m_data->bluetoothPrintString(empty), QStringLiteral("OK"));
    QCOMPARE(pty.readAvailable(), kSetup);
}

void TestPrintTickets::controlCharactersInFieldsBecomeBlanks()
{
    fillSampleResult(*m_data);
    // One blank replaces each control character and ordinary ones stay: the escape becomes a
    // blank, the @ behind it is kept, and the final carriage return and delete give two blanks.
    // The result is "Ann @ X Y" followed by two blanks.
    m_data->m_strName = QString::fromUtf8("Ann\x1b\x40\nX\tY\r\x7f");
    m_data->m_strOdSph = QStringLiteral("-1.25\x1b");
    m_data->m_strPd = QStringLiteral("58\n\n");
    // These two bytes are the UTF-8 form of U+009B, a control character above the ASCII range,
    // which must be replaced as well.
    m_data->m_strScreeningResult = QString::fromUtf8("Pass\xc2\x9b");
    const QString bt = PrintTicket::bluetoothResult(*m_data, kPrintTime);
    // As many line feeds as in the plain ticket means that no field has started a line of its own.
    QCOMPARE(bt.count(QLatin1Char('\n')), QString::fromUtf8(kResultTicket).count(QLatin1Char('\n')));
    QVERIFY(!bt.contains(QChar(0x1b)) && !bt.contains(QLatin1Char('\r')) && !bt.contains(QLatin1Char('\t')));
    QVERIFY(bt.contains(QStringLiteral("\nName: Ann @ X Y  \n")));
    // The replacement blank is added to the seven between the columns, making eight; the spacing
    // is not recomputed.
    QVERIFY(bt.contains(QStringLiteral("\n-1.25        -0.50       90\n")));
    QVERIFY(bt.contains(QStringLiteral("\nPD: 58  \n")));
    QVERIFY(bt.contains(QStringLiteral("\nScreening result: Pass \n")));

    const QString cloud = PrintTicket::cloudResult(*m_data, kPrintTime);
    QVERIFY(cloud.startsWith(QStringLiteral("Name: Ann @ X Y  <gpCut/>Sex: Male<gpCut/>")));
    QVERIFY(!cloud.contains(QLatin1Char('\n')) && !cloud.contains(QChar(0x1b)));
}

void TestPrintTickets::openFailures_data()
{
    QTest::addColumn<bool>("regularFile");
    QTest::newRow("no rfcomm binding") << false;
    QTest::newRow("node refuses line settings") << true;
}

void TestPrintTickets::openFailures()
{
    QFETCH(bool, regularFile);
    // A regular file can be opened but is not a terminal, so the attempt fails at the line
    // settings with a descriptor already open.
    if (regularFile)
        m_root->write(QStringLiteral("/dev/rfcomm0"), QByteArray());
    const QString node = m_root->path(QStringLiteral("/dev/rfcomm0"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("open transport failed: %1@9600 (attempt %2/3)")
                                                          .arg(node).arg(attempt)));
    }
    // Counted before printing and again afterwards: an attempt that failed without closing its
    // descriptor would raise the number.
    const int fds = openDescriptors();
    QElapsedTimer clock;
    clock.start();
    QString text = QStringLiteral("x");
    QCOMPARE(m_data->bluetoothPrintString(text), QStringLiteral("Open printer failed"));
    // The waits of 30, 60 and 90 ms add up to 180, and 5 ms are allowed for timer rounding. The
    // factors 1, 2 and 3 also explain the 6 in the next check.
    QVERIFY2(clock.elapsed() >= 175, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(PrintTicket::Timing().openRetryStepMs * 6, 1800);  // about 1.8 s on the device
    QCOMPARE(openDescriptors(), fds);
    // No setup byte may be written to a node whose line settings could not be applied.
    if (regularFile)
        QCOMPARE(m_root->read(QStringLiteral("/dev/rfcomm0")), QByteArray());
}

void TestPrintTickets::transportFailures_data()
{
    QTest::addColumn<int>("failedOpens");
    QTest::addColumn<bool>("openButClosed");
    QTest::addColumn<int>("failWriteAt");
    QTest::addColumn<int>("failFlushAt");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("sent");

    const QByteArray all = kSetup + "ab\n";
    const QString initFailed = QStringLiteral("Printer init failed");
    QTest::newRow("everything goes out") << 0 << false << -1 << -1 << "OK" << all;
    QTest::newRow("opens at the third attempt") << 2 << false << -1 << -1 << "OK" << all;
    QTest::newRow("opened but not open") << 0 << true << -1 << -1 << initFailed << QByteArray();
    QTest::newRow("initialise write fails") << 0 << false << 0 << -1 << initFailed << QByteArray();
    // Flush 1 follows the second write, so the first 5 setup bytes are already out when it fails,
    // and nothing may follow them.
    QTest::newRow("code table flush fails") << 0 << false << -1 << 1 << initFailed << kSetup.left(5);
    // Writes 0 to 3 carry the setup, so index 4 is the text: all 11 setup bytes are out and none
    // of the text.
    QTest::newRow("text write fails") << 0 << false << 4 << -1 << initFailed << kSetup;
    // Every byte has been handed over here, yet the job counts as failed because the last flush
    // did not confirm it.
    QTest::newRow("text flush fails (stalled link)") << 0 << false << -1 << 4 << initFailed << all;
}

void TestPrintTickets::transportFailures()
{
    QFETCH(int, failedOpens);
    QFETCH(bool, openButClosed);
    QFETCH(int, failWriteAt);
    QFETCH(int, failFlushAt);
    QFETCH(QString, result);
    QFETCH(QByteArray, sent);
    ScriptedTransport t;
    t.failedOpens = failedOpens;
    t.openButClosed = openButClosed;
    t.failWriteAt = failWriteAt;
    t.failFlushAt = failFlushAt;
    for (int attempt = 1; attempt <= failedOpens; ++attempt)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("open transport failed: p@9600 (attempt %1/3)").arg(attempt)));
    // The result text is the same at whichever stage the job fails; only the logged warning names
    // the stage, so any of the three is accepted.
    if (result != QLatin1String("OK"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^printer (init|command|text)")));
    QCOMPARE(PrintTicket::sendToPrinter(t, QStringLiteral("ab"), QStringLiteral("p"), 9600), result);
    QCOMPARE(t.sent, sent);
    // Once an open has succeeded there is no second one, even if a later write or flush fails.
    QCOMPARE(t.openCalls, failedOpens + 1);
    // The transport must end up closed on success and on failure alike.
    QVERIFY(!t.isOpen());
}

void TestPrintTickets::stalledPrinter_data()
{
    QTest::addColumn<int>("stopAfter");  // -1: the printer keeps reading
    QTest::addColumn<QString>("result");
    QTest::newRow("printer keeps reading: 200 kB arrive whole") << -1 << "OK";
    QTest::newRow("printer stops reading at once") << 0 << "Printer init failed";
    QTest::newRow("printer stops after 1000 bytes") << 1000 << "Printer init failed";
}

// Writes to a printer that stops reading end within the stall time-out and
// are reported; so is the test page sent after them.
void TestPrintTickets::stalledPrinter()
{
    QFETCH(int, stopAfter);
    QFETCH(QString, result);
    // The stall time-out is under test only where the printer stops reading;
    // one that reads is never held to it, however slowly it is scheduled.
    PrintTicket::Timing timing = PrintTicket::timing();
    timing.stallMs = stopAfter < 0 ? 60000 : 300;
    PrintTicket::setTiming(timing);
    // Written before the bind command runs. For -1 there is no such file, and the printer is
    // expected to read everything.
    if (stopAfter >= 0)
        m_root->write(QStringLiteral("/standin/rfcomm.json"),
                      QStringLiteral("{\"stop_reading_after\": %1}").arg(stopAfter).toUtf8());
    const QString rfcomm = DevicePath::toolsDir() + QStringLiteral("/rfcomm");
    QProcess bind;
    bind.start(rfcomm, {QStringLiteral("bind"), QStringLiteral("0"), QStringLiteral("66:11:22:33:44:55"),
                        QStringLiteral("1")});
    QVERIFY(bind.waitForFinished(10000));
    QCOMPARE(bind.exitCode(), 0);

    QString text;
    // Each line is 29 characters long, so the loop stops after 6897 lines with 200013. The running
    // numbers make a lost or repeated piece show up in the comparison.
    for (int i = 0; text.size() < 200000; ++i)
        text += QStringLiteral("line %1 of a long ticket\n").arg(i, 6, 10, QLatin1Char('0'));
    if (result != QLatin1String("OK")) {
        // Two warnings, one for the long ticket and one for the test page. Whether the stall hits
        // a setup command or the text varies, so both wordings are accepted.
        for (int i = 0; i < 2; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^printer (command|text)")));
    }
    const QByteArray expected = kSetup + text.toUtf8() + '\n';
    // The output file is filled by another process, so it is polled until it has the wanted size.
    // After 10 s it returns whatever is there, and a shortfall shows up in the comparisons instead
    // of hanging the test.
    auto paper = [&](int atLeast) {
        QElapsedTimer wait;
        wait.start();
        QByteArray bytes;
        while ((bytes = m_root->read(QStringLiteral("/standin/rfcomm0.out"))).size() < atLeast && wait.elapsed() < 10000)
            QTest::qWait(20);
        return bytes;
    };
    QElapsedTimer clock;
    clock.start();
    const QString big = m_data->bluetoothPrintString(text);
    const qint64 bigMs = clock.elapsed();
    // A printer that reads has all of it before the next job.
    const QByteArray bigPaper = paper(stopAfter < 0 ? expected.size() : stopAfter);
    clock.restart();
    const QString page = m_data->bluetoothPrintTestpage();
    const qint64 pageMs = clock.elapsed();
    // Only the start of the test page is compared, 22 characters after the 11 setup bytes, so
    // waiting for 30 more is enough.
    const QByteArray allPaper = paper(stopAfter < 0 ? expected.size() + kSetup.size() + 30 : stopAfter);

    QProcess release;
    release.start(rfcomm, {QStringLiteral("release"), QStringLiteral("0")});
    // The binding is released ahead of the comparisons, because a failing one would return and
    // leave it in place.
    QVERIFY(release.waitForFinished(10000));

    QCOMPARE(big, result);
    QCOMPARE(page, result);
    if (stopAfter < 0) {
        QCOMPARE(bigPaper.left(expected.size()), expected);
        QVERIFY(allPaper.mid(expected.size()).startsWith(kSetup + "Bluetooth Test Page..."));
    } else {
        // Ended by the stall, not by the whole line's far longer budget.
        QVERIFY2(bigMs >= timing.stallMs && bigMs < 30000 && pageMs >= timing.stallMs && pageMs < 30000,
                 qPrintable(QStringLiteral("%1 %2").arg(bigMs).arg(pageMs)));
        // Checked after the second job, so this also shows that nothing of the test page got
        // through. With 1000, the paper holds the 11 setup bytes and 989 bytes of text.
        QCOMPARE(allPaper, expected.left(stopAfter));
    }
}

void TestPrintTickets::dispatch_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cloudRequests");
    QTest::newRow("bt: Bluetooth printer (not bound)") << "bt" << "Open printer failed" << 0;
    QTest::newRow("network: cloud print") << "network" << "OK" << 2;
    // The type is compared with its case, and one that matches neither printer gives an empty
    // result, not an error text.
    QTest::newRow("other case: nothing") << "BT" << "" << 0;
    QTest::newRow("Network, other case: nothing") << "Network" << "" << 0;
    QTest::newRow("empty: nothing") << "" << "" << 0;
}

void TestPrintTickets::dispatch()
{
    QFETCH(QString, kind);
    QFETCH(QString, result);
    QFETCH(int, cloudRequests);
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.body = "{\"code\":0,\"msg\":\"ok\"}";
        return r;
    });
    DeviceSettings::setValue(QStringLiteral("cloudprint/base"), server.url(QString()));
    DeviceSettings::setValue(QStringLiteral("cloudprint/member_code"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    DeviceSettings::setValue(QStringLiteral("cloudprint/key"), QStringLiteral("k3y!k3y?"));
    m_cfg->m_strPrinterType = kind;
    // Messages must be announced before they are logged. With no node linked, each print makes
    // three attempts, so two prints need six entries.
    auto ignoreOpenFailures = [](int prints) {
        for (int i = 0; i < 3 * prints; ++i)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^open transport failed")));
    };
    fillSampleResult(*m_data);
    if (kind == QLatin1String("bt"))
        ignoreOpenFailures(2);
    QCOMPARE(m_data->printResult(), result);
    QCOMPARE(m_data->printTestpage(), result);
    const auto requests = server.requests();
    QCOMPARE(requests.size(), cloudRequests);
    if (cloudRequests) {
        // The requests come in the order of the two calls, the result ticket first. The colon and
        // the blanks must be percent-encoded, with %20 and not a plus for a blank.
        QVERIFY(requests.at(0).body.contains("msgDetail=Name%3A%20"));
        QVERIFY(requests.at(1).body.contains("msgDetail=This%20is%20a%20test%20page..."));
    }
}

QTEST_GUILESS_MAIN(TestPrintTickets)
#include "tst_printtickets.moc"
