#include "core/devicepath.h"
#include "core/deviceroot.h"
#include "core/gdata.h"
#include "report/btprintermanager.h"
#include "report/gdata_print.h"
#include "tests/support/testroot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

namespace {

// The length is given because the bytes include zeros, at which a plain C string would end.
const QByteArray kBlankPrint("\x1b\x40\x1b\x74\x00\x1b\x61\x00\x1b\x45\x00 \n", 13);
const QString kMac = QStringLiteral("66:11:22:33:44:55");

// Gives one "mac|name|rssi" entry per device in list order, so one string compare checks content
// and order together. INT_MIN marks a device whose strength was never reported and is shown as
// "none".
QString describe(const QList<BtDevice>& devices)
{
    QStringList out;
    for (const BtDevice& d : devices)
        out << QStringLiteral("%1|%2|%3").arg(d.mac, d.name, d.rssi == INT_MIN ? QStringLiteral("none") : QString::number(d.rssi));
    return out.join(QLatin1Char(';'));
}

QString scanResult(const QList<QVariant>& signal)
{
    return describe(signal.at(0).value<QList<BtDevice>>());
}

// Short waits, so that a hung tool costs a fraction of a second.
BtPrinterManager::Timing fastTiming()
{
    // Starts from the built-in values and changes four of them. Two tests measure time against
    // these numbers: the hung scan against 300 ms and the scan without a duration against 700 ms.
    BtPrinterManager::Timing t;
    t.scanEndWaitMs = 300;
    t.pairKillMs = 1000;
    t.rfcommKillMs = 600;
    t.defaultScanMs = 700;
    return t;
}

} // namespace

class TestBtPrinterManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void scanParsesColouredOutput();
    void scanOfHostileNames();
    void scanOfManyDevices();
    void scanWithoutDurationUsesTheDefault();
    void newScanReportsTheRunningOne();
    void hungScanIsKilledSoTheNextScanWorks();
    void scanWithoutBluetoothctl();
    void bindPairsBindsAndPrintsBlank();
    void bindFailures_data();
    void bindFailures();
    void secondBindEndsTheFirst();

private:
    void scenario(const char* tool, const QByteArray& json);
    QStringList log(const char* tool) const;
    void removeTool(const QString& name);
    QByteArray paper(int expected) const;
    void waitUntilIdle();
    qint64 scanAllEvents();

    // Lives for the whole run, while the hub and the manager below are made anew for each test.
    TestRoot* m_root = nullptr;
    GData* m_data = nullptr;
    BtPrinterManager* m_manager = nullptr;
    // Stays empty: removeTool() makes it the whole PATH, so that no program is found by name.
    QTemporaryDir m_emptyPath;
    // The PATH as init() found it, which cleanup() puts back after a test that called
    // removeTool().
    QByteArray m_path;
};

// One device root for all: each test starts from its stand-ins' first state.
void TestBtPrinterManager::initTestCase()
{
    m_root = new TestRoot;
}

void TestBtPrinterManager::cleanupTestCase()
{
    delete m_root;
}

void TestBtPrinterManager::init()
{
    m_path = qgetenv("PATH");
    const QDir state(m_root->path(QStringLiteral("/standin")));
    // The patterns cover the scenarios, logs and marker files of both tools, so no data row sees
    // what the row before it left.
    for (const QString& f : state.entryList({"bluetooth*", "rfcomm*"}, QDir::Files))
        QVERIFY(QFile::remove(state.filePath(f)));
    QFile::remove(m_root->path(QStringLiteral("/dev/rfcomm0")));
    // A test that called removeTool() has deleted the program itself, so the tools are set up
    // again when one is missing.
    for (const char* tool : {"bluetoothctl", "rfcomm"}) {
        if (!QFile::exists(DevicePath::toolsDir() + QLatin1Char('/') + QLatin1String(tool)))
            DeviceRoot::prepare();
    }
    // The hub is in place before the manager is created, and cleanup() deletes the manager before
    // the hub, so g_pData is valid for the manager's whole life.
    m_data = new GData;
    g_pData = m_data;
    m_manager = new BtPrinterManager;
    m_manager->setTiming(fastTiming());
    PrintTicket::Timing print;
    print.openRetryStepMs = 30;
    print.stallMs = 500;
    PrintTicket::setTiming(print);
}

void TestBtPrinterManager::cleanup()
{
    delete m_manager;
    // Put back before the release below, because the process started there inherits this
    // environment.
    qputenv("PATH", m_path);
    // Ends the stand-in printer that a bind left running.
    const QString rfcomm = DevicePath::toolsDir() + QStringLiteral("/rfcomm");
    if (QFile::exists(rfcomm) && QFile::exists(m_root->path(QStringLiteral("/standin/rfcomm0.pid")))) {
        QProcess release;
        release.start(rfcomm, {QStringLiteral("release"), QStringLiteral("0")});
        release.waitForFinished(3000);
    }
    g_pData = nullptr;
    delete m_data;
    // The timing is static and would otherwise carry over into whatever runs next.
    PrintTicket::setTiming(PrintTicket::Timing());
}

// The scenario for bluetoothctl goes by the shorter name "bluetooth", while its log is read as
// "bluetoothctl"; rfcomm has one name for both.
void TestBtPrinterManager::scenario(const char* tool, const QByteArray& json)
{
    m_root->write(QStringLiteral("/standin/%1.json").arg(QLatin1String(tool)), json);
}

QStringList TestBtPrinterManager::log(const char* tool) const
{
    QStringList lines = QString::fromUtf8(m_root->read(QStringLiteral("/standin/%1.log").arg(QLatin1String(tool))))
                            .split(QLatin1Char('\n'));
    // Drops the empty piece after the last line break, so a list compare sees commands only.
    lines.removeAll(QString());
    return lines;
}

void TestBtPrinterManager::removeTool(const QString& name)
{
    QVERIFY(QFile::remove(DevicePath::toolsDir() + QLatin1Char('/') + name));
    // Nor any program of that name on the system.
    qputenv("PATH", QFile::encodeName(m_emptyPath.path()));
}

QByteArray TestBtPrinterManager::paper(int expected) const
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while ((bytes = m_root->read(QStringLiteral("/standin/rfcomm0.out"))).size() < expected && clock.elapsed() < 3000)
        QTest::qWait(20);
    return bytes;
}

// Every process of the bind has ended and is gone, and nothing is pending.
void TestBtPrinterManager::waitUntilIdle()
{
    // The manager's processes are found as its child objects, so this works only while they are
    // created with the manager as parent. The 50 ms after it give a surplus signal time to arrive
    // before the callers count signals.
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->findChildren<QProcess*>().isEmpty(), 10000);
    QTest::qWait(50);
}

// A scan that ends, as at its time-out, once the stand-in has printed every
// event, however slowly it started; returns how long the ending took.
qint64 TestBtPrinterManager::scanAllEvents()
{
    const QString marker = m_root->path(QStringLiteral("/standin/bluetoothctl.scanned"));
    // A test may scan twice, and the marker of the first scan would end the second at once.
    QFile::remove(marker);
    // Far longer than the ten seconds waited below, so the scan's own time-out cannot come first.
    m_manager->startScan(60000);
    QElapsedTimer clock;
    for (clock.start(); !QFile::exists(marker) && clock.elapsed() < 10000;)
        QTest::qWait(10);
    clock.restart();
    // The slot is called by name, so renaming it breaks this only at run time. The call is direct
    // within one thread, so the clock covers the whole ending, including the wait for a tool that
    // hangs.
    QMetaObject::invokeMethod(m_manager, "onScanTimeout");
    return clock.elapsed();
}

void TestBtPrinterManager::scanParsesColouredOutput()
{
    // The events come in mixed order on purpose. CC has a strength before it has a name and takes
    // the name from the later "known" line, while AA keeps "Printer A" because a known line does
    // not replace a name. EE never gets a name and dd is reported in upper case.
    scenario("bluetooth", R"({"scan": [
        ["chg", "CC:00:00:00:00:03", -70],
        ["new", "BB:00:00:00:00:02", "Printer B"],
        ["new", "AA:00:00:00:00:01", "Printer A"],
        ["chg", "AA:00:00:00:00:01", -40],
        ["known", "CC:00:00:00:00:03", "Known C"],
        ["known", "AA:00:00:00:00:01", "Not this name"],
        ["chg", "EE:00:00:00:00:05", -90],
        ["raw", "\u001b[0;93mnoise\u001b[0m"],
        ["new", "dd:00:00:00:00:04", "Lower Case 4"]
    ]})");
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    scanAllEvents();
    QCOMPARE(spy.count(), 1);
    // The list is in order of address, not of arrival: CC was seen first but stands third.
    QCOMPARE(scanResult(spy.at(0)),
             QStringLiteral("AA:00:00:00:00:01|Printer A|-40;BB:00:00:00:00:02|Printer B|none;"
                            "CC:00:00:00:00:03|Known C|-70;DD:00:00:00:00:04|Lower Case 4|none;EE:00:00:00:00:05||-90"));
    QCOMPARE(log("bluetoothctl"), (QStringList{"scan on", "scan off", "exit"}));
}

// Names that try to pass for other lines: one device per line, valid
// addresses only, compared in upper case, every escape removed.
void TestBtPrinterManager::scanOfHostileNames()
{
    // The line break after "Evil" starts a second line about BB, which already has a name and
    // keeps it. The lone carriage return after "x" does not split the line, so the rest becomes
    // part of that name. The line with 5000 letters is dropped whole, and FF:00:00:00:00:07 after
    // it is still read.
    scenario("bluetooth", R"({"scan": [
        ["new", "BB:00:00:00:00:02", "Printer B"],
        ["new", "AA:00:00:00:00:01", "Evil\n[NEW] Device BB:00:00:00:00:02 Pwned"],
        ["new", "CC:00:00:00:00:03", "x\r[NEW] Device BB:00:00:00:00:02 Pwned"],
        ["raw", "\u001b]0;title\u0007\u001b[2K[NEW] Device DD:00:00:00:00:04 \u001b[1;4mBold\u001b[0m\u001b(B Name"],
        ["raw", "[NEW] Device ::::::::::::::::: Ghost"],
        ["new", "ee:00:00:00:00:0f", "Lower"], ["chg", "EE:00:00:00:00:0F", -50],
        ["raw", "[NEW] Device FF:00:00:00:00:06 )" + QByteArray(5000, 'x') + R"("],
        ["new", "FF:00:00:00:00:07", "After the long line"]
    ]})");
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    scanAllEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(scanResult(spy.at(0)),
             QStringLiteral("AA:00:00:00:00:01|Evil|none;BB:00:00:00:00:02|Printer B|none;"
                            "CC:00:00:00:00:03|x[NEW] Device BB:00:00:00:00:02 Pwned|none;DD:00:00:00:00:04|Bold Name|none;"
                            "EE:00:00:00:00:0F|Lower|-50;FF:00:00:00:00:07|After the long line|none"));
}

// A flood of addresses does not grow the list without bound.
void TestBtPrinterManager::scanOfManyDevices()
{
    scenario("bluetooth", R"({"scan": [["new", "66:11:22:33:44:55", "BT-Printer"], ["many", 2000]]})");
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    scanAllEvents();
    QCOMPARE(spy.count(), 1);
    const auto devices = spy.at(0).at(0).value<QList<BtDevice>>();
    // The list stops at 256 devices although 2001 were announced. kMac was announced first and is
    // still there; it comes last because the result is sorted.
    QCOMPARE(devices.size(), 256);
    QCOMPARE(devices.last().mac, kMac);
}

void TestBtPrinterManager::scanWithoutDurationUsesTheDefault()
{
    QCOMPARE(BtPrinterManager().timing().defaultScanMs, 4000);
    // A set default longer than the built-in one: a scan that lasts it took
    // the set one, however slow the machine.
    BtPrinterManager::Timing timing = fastTiming();
    timing.defaultScanMs = 5000;
    m_manager->setTiming(timing);
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    QElapsedTimer clock;
    clock.start();
    m_manager->startScan(0);
    QVERIFY(spy.wait(40000));
    QVERIFY2(clock.elapsed() >= 4900 && clock.elapsed() < 35000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(scanResult(spy.at(0)), QStringLiteral("66:11:22:33:44:55|BT-Printer|-58"));
}

void TestBtPrinterManager::newScanReportsTheRunningOne()
{
    // The long sleep keeps the tool inside the scan, so "Late" cannot show up before the test
    // ends.
    scenario("bluetooth", R"({"scan": [["new", "AA:00:00:00:00:01", "First"], ["sleep", 20000],
                                       ["new", "BB:00:00:00:00:02", "Late"]]})");
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    m_manager->startScan(20000);
    // The log shows that the tool has begun the scan, and the 500 ms after it let the line about
    // "First" reach the manager.
    QTRY_VERIFY_WITH_TIMEOUT(log("bluetoothctl").contains(QStringLiteral("scan on")), 5000);
    QTest::qWait(500);
    m_manager->startScan(400);
    // Counted with no event loop in between: startScan() itself reports what the running scan had
    // found before it starts the new one.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(scanResult(spy.at(0)), QStringLiteral("AA:00:00:00:00:01|First|none"));
    QVERIFY(spy.wait(5000));
    QCOMPARE(scanResult(spy.at(1)), QStringLiteral("AA:00:00:00:00:01|First|none"));
}

void TestBtPrinterManager::hungScanIsKilledSoTheNextScanWorks()
{
    // Each start of the tool takes the next session, so the first scan gets the one that hangs at
    // its end and the second scan gets the normal one.
    scenario("bluetooth", R"({"sessions": [
        {"scan": [["new", "AA:00:00:00:00:01", "Hangs"]], "scan_end": "hang"},
        {"scan": [["new", "BB:00:00:00:00:02", "Next"]]}]})");
    QSignalSpy spy(m_manager, &BtPrinterManager::scanResultReady);
    QTest::ignoreMessage(QtWarningMsg, "bluetoothctl did not end; killed");
    // Ending must take at least the 300 ms allowed to the tool, which shows that it was given its
    // time before it was killed.
    QVERIFY(scanAllEvents() >= fastTiming().scanEndWaitMs);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(scanResult(spy.at(0)), QStringLiteral("AA:00:00:00:00:01|Hangs|none"));
    scanAllEvents();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(scanResult(spy.at(1)), QStringLiteral("BB:00:00:00:00:02|Next|none"));
}

void TestBtPrinterManager::scanWithoutBluetoothctl()
{
    removeTool(QStringLiteral("bluetoothctl"));
    QStringList events;
    connect(m_manager, &BtPrinterManager::errorOccurred, this, [&](const QString& m) { events << m; });
    connect(m_manager, &BtPrinterManager::scanResultReady, this,
            [&](const QList<BtDevice>& d) { events << QStringLiteral("result:") + describe(d); });
    m_manager->startScan(500);
    // Both signals come from within startScan(), the error first. The empty result still follows,
    // so a caller that waits for a result is not left waiting.
    QCOMPARE(events, (QStringList{QStringLiteral("bluetoothctl 启动失败（扫描）"), QStringLiteral("result:")}));
}

void TestBtPrinterManager::bindPairsBindsAndPrintsBlank()
{
    QSignalSpy done(m_manager, &BtPrinterManager::bindFinished);
    QSignalSpy errors(m_manager, &BtPrinterManager::errorOccurred);
    // The blanks and the tab around the address must be trimmed, and channel 0 must become 1, as
    // both the signal and the bind command below show.
    m_manager->bindDevice(QStringLiteral("  ") + kMac + QStringLiteral(" \t"), 0);
    QVERIFY(done.wait(8000));
    QCOMPARE(done.at(0), (QList<QVariant>{true, kMac, 1, QString()}));
    QCOMPARE(log("bluetoothctl"),
             (QStringList{"agent on", "default-agent", "pair " + kMac, "trust " + kMac, "exit"}));
    // Device number 0 is released before it is bound, even when nothing was bound before.
    QCOMPARE(log("rfcomm"), (QStringList{"release 0", "bind 0 " + kMac + " 1"}));
    QCOMPARE(paper(kBlankPrint.size()), kBlankPrint);
    waitUntilIdle();
    QCOMPARE(done.count(), 1);
    QCOMPARE(errors.count(), 0);
}

void TestBtPrinterManager::bindFailures_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QByteArray>("bluetooth");  // stand-in scenario
    QTest::addColumn<QByteArray>("rfcomm");
    QTest::addColumn<QString>("missingTool");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("dialogue");
    QTest::addColumn<QStringList>("rfcommCalls");

    const QString invalid = QStringLiteral("无效的 MAC 地址");
    const QString notPaired = QStringLiteral("配对失败或超时");
    const QString notBound = QStringLiteral("绑定失败或超时");
    const QStringList both{"release 0", "bind 0 " + kMac + " 1"};
    QTest::newRow("address too short") << "66:11:22:33:44" << QByteArray() << QByteArray() << "" << false
                                       << invalid << "" << false << QStringList();
    // This text has exactly 17 characters, the length of an address. Without a check of its form,
    // the part after the line break could reach bluetoothctl as a command of its own.
    QTest::newRow("17 characters with a line break") << "1\nremove 11:22:33" << QByteArray() << QByteArray()
                                                     << "" << false << invalid << "" << false << QStringList();
    QTest::newRow("not hexadecimal") << "GG:11:22:33:44:55" << QByteArray() << QByteArray() << "" << false
                                     << invalid << "" << false << QStringList();
    QTest::newRow("dashes") << "66-11-22-33-44-55" << QByteArray() << QByteArray() << "" << false << invalid
                            << "" << false << QStringList();
    QTest::newRow("pairing refused") << kMac << QByteArray(R"({"pair": "refuse"})") << QByteArray() << ""
                                     << false << notPaired << "" << true << QStringList();
    QTest::newRow("pairing hangs and is killed") << kMac << QByteArray(R"({"pair": "hang"})") << QByteArray()
                                                 << "" << false << notPaired << "" << true << QStringList();
    // The reply reads as a failure, yet the bind goes on: a device that is already paired needs no
    // new pairing.
    QTest::newRow("ALREADY counts as paired")
        << kMac << QByteArray(R"({"pair_reply": ["Failed to pair: org.bluez.Error.ALREADY_EXISTS"]})")
        << QByteArray() << "" << true << "" << "" << true << both;
    // Pairing is judged only from lines about the chosen address.
    QTest::newRow("another device paired")
        << kMac
        << QByteArray(R"({"pair_reply": ["[CHG] Device AA:00:00:00:00:09 Paired: yes",
                                         "Failed to pair: org.bluez.Error.AuthenticationFailed"]})")
        << QByteArray() << "" << false << notPaired << "" << true << QStringList();
    QTest::newRow("bind exits 1") << kMac << QByteArray() << QByteArray(R"({"bind": "fail"})") << "" << false
                                  << notBound << "" << true << both;
    QTest::newRow("bind hangs and is killed") << kMac << QByteArray() << QByteArray(R"({"bind": "hang"})") << ""
                                              << false << notBound << "" << true << both;
    // Pairing comes first, so there is a dialogue with bluetoothctl before the missing rfcomm is
    // noticed. This is the one row where errorOccurred comes besides bindFinished.
    QTest::newRow("rfcomm missing") << kMac << QByteArray() << QByteArray() << "rfcomm" << false
                                    << QStringLiteral("无法执行 rfcomm（release）")
                                    << QStringLiteral("rfcomm 启动失败") << true << QStringList();
    QTest::newRow("bluetoothctl missing") << kMac << QByteArray() << QByteArray() << "bluetoothctl" << false
                                          << QStringLiteral("bluetoothctl 启动失败（配对）") << "" << false
                                          << QStringList();
}

void TestBtPrinterManager::bindFailures()
{
    QFETCH(QString, mac);
    QFETCH(QByteArray, bluetooth);
    QFETCH(QByteArray, rfcomm);
    QFETCH(QString, missingTool);
    QFETCH(bool, ok);
    QFETCH(QString, err);
    QFETCH(QString, error);
    QFETCH(bool, dialogue);
    QFETCH(QStringList, rfcommCalls);
    if (!bluetooth.isEmpty())
        scenario("bluetooth", bluetooth);
    if (!rfcomm.isEmpty())
        scenario("rfcomm", rfcomm);
    if (!missingTool.isEmpty())
        removeTool(missingTool);

    QSignalSpy done(m_manager, &BtPrinterManager::bindFinished);
    QSignalSpy errors(m_manager, &BtPrinterManager::errorOccurred);
    m_manager->bindDevice(mac, 1);
    // A refused address is answered before bindDevice() returns, and wait() would miss a signal
    // that has already come, so the count is looked at first.
    QVERIFY(done.count() == 1 || done.wait(10000));
    // The address comes back trimmed even when it was refused, and bindFinished carries it in
    // success and failure alike.
    QCOMPARE(done.at(0), (QList<QVariant>{ok, mac.trimmed(), 1, err}));
    waitUntilIdle();
    QCOMPARE(done.count(), 1);
    QCOMPARE(errors.count(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(errors.at(0).at(0).toString(), error);
    QCOMPARE(!log("bluetoothctl").isEmpty(), dialogue);
    if (missingTool != QLatin1String("rfcomm"))
        QCOMPARE(log("rfcomm"), rfcommCalls);
    if (ok)
        QCOMPARE(paper(kBlankPrint.size()), kBlankPrint);
}

void TestBtPrinterManager::secondBindEndsTheFirst()
{
    const QString first = QStringLiteral("AA:00:00:00:00:01");
    // The first pairing is held for two seconds, so the second bind, started after 300 ms, meets
    // it still running.
    scenario("bluetooth", R"({"sessions": [{"pair_delay_ms": 2000}, {}]})");
    QSignalSpy done(m_manager, &BtPrinterManager::bindFinished);
    m_manager->bindDevice(first, 2);
    QTest::qWait(300);
    m_manager->bindDevice(kMac, 1);
    // The first bind is reported as cancelled before the second bindDevice() returns, with its own
    // address and channel 2.
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0), (QList<QVariant>{false, first, 2, QStringLiteral("绑定已取消")}));
    QVERIFY(done.wait(8000));
    QCOMPARE(done.at(1), (QList<QVariant>{true, kMac, 1, QString()}));
    waitUntilIdle();
    QCOMPARE(done.count(), 2);
    // Only the second bind got as far as rfcomm; the first left neither a release nor a bind.
    QCOMPARE(log("rfcomm"), (QStringList{"release 0", "bind 0 " + kMac + " 1"}));
}

QTEST_GUILESS_MAIN(TestBtPrinterManager)
#include "tst_btprintermanager.moc"
