#include "core/gdata.h"
#include "tests/support/testroot.h"

#include <QDir>
#include <QtTest>

#include <cstring>

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state of its
// own.
QStringList g_messages;

// Nothing is forwarded to the earlier handler, so debug output stays off the console while a Trace
// lives.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// Collects the debug lines printed while it lives.
struct Trace
{
    Trace()
    {
        g_messages.clear();
        // The earlier handler is kept for the destructor; without putting it back, later tests
        // would go on filling the list.
        m_old = qInstallMessageHandler(collect);
    }
    ~Trace() { qInstallMessageHandler(m_old); }
    QtMessageHandler m_old;
};

// The kit calls the stand-in received, one a line.
QStringList kitCalls(const TestRoot& root)
{
    QStringList calls = QString::fromUtf8(root.read(QStringLiteral("/standin/i2c-0.log"))).split(QLatin1Char('\n'));
    calls.removeAll(QString());
    return calls;
}

QByteArray repeatLines(const QByteArray& line, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += line + '\n';
    return out;
}

} // namespace

class TestSensors : public QObject
{
    Q_OBJECT
private slots:
    void rangingInitSteps();
    void distance_data();
    void distance();
    void reinitAfterMisses();
    void flashAndScreen();
    void power_data();
    void power();
};

void TestSensors::rangingInitSteps()
{
    TestRoot root;
    root.write(QStringLiteral("/root/appstart.sh"), "insmod cam.ko\nmodprobe vl53l1\n./start_app &\n");
    root.write(QStringLiteral("/standin/i2c-0.script"), "model 0xEACC\nboot 3\nrange 0 1325\n");
    GData data;
    Trace trace;
    QElapsedTimer t;
    t.start();
    QCOMPARE(data.initRangingSensor(0, 0x29), 0);
    QVERIFY(t.elapsed() >= 390);  // two 200 ms waits before the third query
    QCOMPARE(root.read(QStringLiteral("/root/appstart.sh")), QByteArray("insmod cam.ko\n./start_app &\n"));
    QCOMPARE(root.recordedActions(), QStringList{QStringLiteral("rmmod vl53l1")});
    // The kit's calls, in the order the board's kit receives them.
    QCOMPARE(kitCalls(root),
             QStringList({QStringLiteral("VL53L1X_UltraLite_Linux_I2C_Init bus 0 address 0x29"),
                          QStringLiteral("VL53L1_RdWord 0x010f"), QStringLiteral("VL53L1X_BootState"),
                          QStringLiteral("VL53L1_WaitMs 200"), QStringLiteral("VL53L1X_BootState"),
                          QStringLiteral("VL53L1_WaitMs 200"), QStringLiteral("VL53L1X_BootState"),
                          QStringLiteral("VL53L1X_SensorInit"), QStringLiteral("VL53L1X_SetDistanceMode 1"),
                          QStringLiteral("VL53L1X_SetTimingBudgetInMs 100"),
                          QStringLiteral("VL53L1X_SetInterMeasurementInMs 100"),
                          QStringLiteral("VL53L1X_StartRanging")}));
    QVERIFY(g_messages.contains(QStringLiteral("I2C Bus number is 0")));
    QVERIFY(g_messages.contains(QStringLiteral("VL53L1X: EACC")));
    QVERIFY(g_messages.contains(QStringLiteral("Chip booted")));

    // A missing bus is -1; a chip that never boots fails after a bounded wait.
    root.write(QStringLiteral("/standin/i2c-1.script"), "absent\n");
    QCOMPARE(data.initRangingSensor(1, 0x29), -1);
    root.write(QStringLiteral("/standin/i2c-2.script"), "boot 0\n");
    t.restart();
    QVERIFY(data.initRangingSensor(2, 0x29) != 0);
    QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(g_messages.count(QStringLiteral("Chip booted")), 1);
}

void TestSensors::distance_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QList<int>>("readings");
    QTest::addColumn<bool>("readyAfter");
    QTest::addColumn<QString>("trace");
    // The kit calls after the sensor started ranging.
    QTest::addColumn<QStringList>("measureCalls");

    const QString check = QStringLiteral("VL53L1X_CheckForDataReady");
    const QStringList read = {check, QStringLiteral("VL53L1X_GetResult"), QStringLiteral("VL53L1X_ClearInterrupt")};
    const QStringList miss = {check, check, check, check};
    QTest::newRow("status 0, 1325 mm") << QByteArray("range 0 1325\n") << 0 << QList<int>{120} << true
                                      << "Status =  0, dist =  1325, Ambient = 10, Signal = 3500, #ofSpads =   160"
                                      << read;
    QTest::newRow("failed measurement") << QByteArray("range 4 900\n") << 0 << QList<int>{188} << true
                                        << "result: 188" << read;
    QTest::newRow("offset -30 mm") << QByteArray("range 0 1000\n") << -30 << QList<int>{85} << true
                                   << "result: 85" << read;
    QTest::newRow("offset rounds toward zero") << QByteArray("range 0 100\n") << -1 << QList<int>{-2} << true
                                               << "result: -2" << read;
    QTest::newRow("no bus") << QByteArray("absent\n") << 0 << QList<int>{200, 200} << false
                            << "RangingSensor init ret: -1" << QStringList();
    QTest::newRow("initialisation status") << QByteArray("init-status 3\nrange 0 1325\n") << 0
                                           << QList<int>{200} << false << "RangingSensor init ret: 3"
                                           << QStringList();
    QTest::newRow("four misses, then data")
        << QByteArray("notready\nnotready\nnotready\nnotready\nrange 0 1225\nrange 0 1425\n") << 0
        << QList<int>{200, 110, 130} << true << "VL53L1X data not ready: 1" << miss + read + read;
    QTest::newRow("three misses still read") << QByteArray("notready\nnotready\nnotready\nrange 0 1225\n") << 0
                                             << QList<int>{110} << true << "result: 110"
                                             << QStringList{check, check, check} + read;
}

void TestSensors::distance()
{
    QFETCH(QByteArray, script);
    QFETCH(int, offset);
    QFETCH(QList<int>, readings);
    QFETCH(bool, readyAfter);
    QFETCH(QString, trace);
    QFETCH(QStringList, measureCalls);

    TestRoot root;
    root.write(QStringLiteral("/standin/i2c-0.script"), script);
    GData data;
    data.m_nDistanceOffset = offset;
    Trace log;
    QList<int> got;
    for (int i = 0; i < readings.size(); ++i)
        got << data.getDistance();
    QCOMPARE(got, readings);
    QCOMPARE(bool(data.m_bRangingReady), readyAfter);
    QVERIFY2(g_messages.contains(trace), qPrintable(g_messages.join(QLatin1Char('|'))));
    const QStringList calls = kitCalls(root);
    const int started = calls.lastIndexOf(QStringLiteral("VL53L1X_StartRanging"));
    QCOMPARE(started < 0 ? QStringList() : calls.mid(started + 1), measureCalls);
}

void TestSensors::reinitAfterMisses()
{
    TestRoot root;
    root.write(QStringLiteral("/standin/i2c-0.script"),
               "range 0 1325\n" + repeatLines("notready", 21 * 4) + "range 0 1000\n");
    GData data;
    QCOMPARE(data.getDistance(), 120);
    Trace log;
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(data.getDistance(), 200);
    QVERIFY(data.m_bRangingReady);
    QVERIFY(g_messages.contains(QStringLiteral("VL53L1X data not ready: 20")));
    QVERIFY(!g_messages.contains(QStringLiteral("Reinit I2C...")));
    QCOMPARE(data.getDistance(), 200);
    QVERIFY(!data.m_bRangingReady);
    QVERIFY(g_messages.contains(QStringLiteral("Reinit I2C...")));
    QCOMPARE(kitCalls(root).constLast(), QStringLiteral("VL53L1X_UltraLite_Linux_I2C_Deinit"));
    // The next reading initialises again, the driver unloaded once more.
    QCOMPARE(data.getDistance(), 88);
    QVERIFY(data.m_bRangingReady);
    QCOMPARE(root.recordedActions(), QStringList({QStringLiteral("rmmod vl53l1"), QStringLiteral("rmmod vl53l1")}));
}

void TestSensors::flashAndScreen()
{
    TestRoot root;
    GData data;
    data.m_bFlashOn = true;
    data.FlashOff();
    // The explicit length keeps the trailing NUL, which is part of what is written; without it the
    // QByteArray would stop after three bytes.
    QCOMPARE(root.read(QStringLiteral("/dev/irled")), QByteArray("000\0", 4));
    data.FlashOn();
    QCOMPARE(root.read(QStringLiteral("/dev/irled")), QByteArray("022\0", 4));
    QVERIFY(data.m_bFlashOn);  // kept by the callers
    QCOMPARE(root.read(QStringLiteral("/standin/irled.log")), QByteArray("000\n022\n"));

    // Four 32-bit words in the machine's own byte order, 16 bytes in all; on and off differ in the
    // second word.
    const uint32_t off[4] = {0, 0, 0, 0};
    const uint32_t on[4] = {0, 1, 0, 0};
    QCOMPARE(data.screenOff(), 0);
    QCOMPARE(int(data.m_bScreenOn), 0);
    QCOMPARE(root.read(QStringLiteral("/dev/disp")), QByteArray(reinterpret_cast<const char*>(off), 16));
    QCOMPARE(data.screenOn(), 0);
    QCOMPARE(int(data.m_bScreenOn), 1);
    QCOMPARE(root.read(QStringLiteral("/dev/disp")), QByteArray(reinterpret_cast<const char*>(on), 16));

    // Devices that cannot be opened: logged, flags unchanged.
    QFile::remove(root.path(QStringLiteral("/dev/irled")));
    QFile::remove(root.path(QStringLiteral("/dev/disp")));
    // A directory in the device's place makes opening for writing fail even for root, whom file
    // permissions would not stop.
    QDir().mkpath(root.path(QStringLiteral("/dev/irled")));
    QDir().mkpath(root.path(QStringLiteral("/dev/disp")));
    Trace log;
    data.FlashOff();
    QVERIFY(g_messages.contains(QStringLiteral("FLUSH open_device FAIL")));
    QCOMPARE(data.screenOff(), -1);
    QCOMPARE(int(data.m_bScreenOn), 1);
}

void TestSensors::power_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // "<missing>" removes the file
    QTest::addColumn<int>("expected");

    const QString cap = QStringLiteral("/sys/class/power_supply/battery/capacity");
    const QString usb = QStringLiteral("/sys/class/power_supply/usb/present");
    const QString bat = QStringLiteral("/sys/class/power_supply/battery/present");
    // The result is the percentage, held to 0..100, plus 10: 95 gives 105. Missing, empty or
    // non-numeric content counts as 0 and gives 10.
    QTest::newRow("capacity 95") << cap << QByteArray("95\n") << 105;
    QTest::newRow("capacity 100") << cap << QByteArray("100") << 110;
    QTest::newRow("capacity empty") << cap << QByteArray() << 10;
    QTest::newRow("capacity not a number") << cap << QByteArray("full\n") << 10;
    QTest::newRow("capacity missing") << cap << QByteArray("<missing>") << 10;
    // Just ten bytes count: 0000000042 is 42, so the result is 52 and the 7 after the newline has
    // no effect.
    QTest::newRow("capacity first 10 bytes") << cap << QByteArray("0000000042\n7") << 52;
    QTest::newRow("capacity at the int limit: held to 100 %") << cap << QByteArray("2147483647") << 110;
    QTest::newRow("capacity beyond an int: held to 100 %") << cap << QByteArray("9999999999") << 110;
    QTest::newRow("capacity at the negative int limit: 0 %") << cap << QByteArray("-2147483648") << 10;
    QTest::newRow("usb present") << usb << QByteArray("1\n") << 1;
    QTest::newRow("usb present at the int limit") << usb << QByteArray("2147483647\n") << 1;
    QTest::newRow("usb absent") << usb << QByteArray("0\n") << 0;
    QTest::newRow("usb missing") << usb << QByteArray("<missing>") << 0;
    QTest::newRow("usb empty") << usb << QByteArray() << 0;
    QTest::newRow("battery present") << bat << QByteArray("1\n") << 1;
    QTest::newRow("battery present missing") << bat << QByteArray("<missing>") << 0;
}

void TestSensors::power()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    TestRoot root;
    if (content == "<missing>")
        QFile::remove(root.path(file));
    else
        root.write(file, content);
    GData data;
    int got = -1;
    // Both battery paths contain "battery", so the capacity ending is tested first and the
    // battery's present file is left to the else.
    if (file.endsWith(QLatin1String("capacity")))
        got = data.getBatteryPercent();
    else if (file.contains(QLatin1String("usb")))
        got = data.getUSBPresentState();
    else
        got = data.getBatteryPresentState();
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSensors)
#include "tst_aimsensors.moc"
