#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "network/cmdutil.h"
#include "tests/support/hostileserver.h"
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "update/firmwareupgrader.h"
#include "update/versionfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Resident memory of this process in MB: now, or the peak since the last reset.
double residentMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   20480 kB" loses its name, then its blanks, and the first word 20480
    // divided by 1024 gives 20 MB. A file that cannot be opened or a missing field gives -1.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Writing 5 to clear_refs sets the peak, VmHWM, back to the present resident size. Without it the
// peak of an earlier row would count against this one.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The 200 ms tick of the main window, stood in for by a timer that notes
// the longest wait between two of its turns.
class Tick
{
public:
    Tick()
    {
        m_timer.setInterval(200);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // restart returns the time since the last turn and begins the next measurement in one
            // step, so no time falls between two turns.
            m_longest = qMax(m_longest, m_since.restart());
            ++m_turns;
        });
        m_since.start();
        m_timer.start();
    }
    qint64 longestGap()
    {
        // The pause still running counts as well. If the event loop was blocked for 3 s up to this
        // call, the timer never fired and m_longest alone would miss it.
        return qMax(m_longest, m_since.elapsed());
    }
    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    int m_turns = 0;
};

constexpr qint64 kPackageLimit = 8 << 20;
constexpr int kDeadlineMs = 1500;  // the upgrader's overall bound, where a row tests it
constexpr int kHubSeconds = 2;      // time-out of each request of the hub, where a row tests it
// Limits that a row does not test: far enough that only the one under test
// ends the exchange, however slow the machine.
constexpr int kFarMs = 120000;
// How late past its limit an exchange may end on a loaded machine.
constexpr int kLateMs = 30000;
// Growth of resident memory allowed during one exchange. The sanitizer keeps
// freed blocks in quarantine, so there it grows with the bytes passed through.
#ifdef __SANITIZE_ADDRESS__
constexpr double kMaxGrowthMb = 64;
#else
constexpr double kMaxGrowthMb = 16;
#endif

} // namespace

// Both update paths against hostile HTTPS peers: each ends in a failure
// within its bound, memory stays bounded and the tick keeps running.
class TestHostileUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostilePeers_data();
    void hostilePeers();
};

void TestHostileUpdate::initTestCase()
{
    g_pCmdUtil = new CmdUtil(nullptr);
    // The system certificate store is read once a process, at its first TLS
    // request: not a matter of the peer.
    DeviceSettings::sslConfiguration();
}

void TestHostileUpdate::hostilePeers_data()
{
    QTest::addColumn<QString>("path");      // upgrader | hub
    QTest::addColumn<QString>("step");      // list | package
    QTest::addColumn<QString>("mode");      // of tests/support/hostile_http.py
    QTest::addColumn<QString>("expected");  // upgrader: first error text (its start); hub: result
    QTest::addColumn<int>("limitMs");  // the time limit under test; 0: a size or header cap must end it

    const QString list = QStringLiteral("Failed to download version file: ");
    const QString package = QStringLiteral("Firmware download failed: ");
    const QString network = QStringLiteral("Network error: ");
    const QString late = QStringLiteral("Network error: Transfer not finished within 1.5 s");
    const QString listCap = list + QStringLiteral("larger than 262144 bytes");
    const QString packageCap = package + QStringLiteral("larger than %1 bytes").arg(kPackageLimit);

    QTest::newRow("upgrader list: 200 000 header lines") << "upgrader" << "list" << "header-flood" << network << 0;
    QTest::newRow("upgrader list: gzip bomb") << "upgrader" << "list" << "gzip-bomb" << listCap << 0;
    QTest::newRow("upgrader list: 1 GB without a length") << "upgrader" << "list" << "huge-unsized" << listCap << 0;
    QTest::newRow("upgrader list: trickle") << "upgrader" << "list" << "trickle" << late << kDeadlineMs;
    QTest::newRow("upgrader list: 302") << "upgrader" << "list" << "redirect"
                                        << list + "Unexpected HTTP status 302" << 0;
    QTest::newRow("upgrader package: 200 000 header lines") << "upgrader" << "package" << "header-flood" << network
                                                            << 0;
    QTest::newRow("upgrader package: gzip bomb") << "upgrader" << "package" << "gzip-bomb" << packageCap << 0;
    QTest::newRow("upgrader package: 1 GB without a length") << "upgrader" << "package" << "huge-unsized"
                                                             << packageCap << 0;
    QTest::newRow("upgrader package: trickle") << "upgrader" << "package" << "trickle" << late << kDeadlineMs;
    QTest::newRow("upgrader package: 302") << "upgrader" << "package" << "redirect"
                                           << package + "Unexpected HTTP status 302" << 0;

    QTest::newRow("hub list: 200 000 header lines") << "hub" << "list" << "header-flood" << "-1" << 0;
    QTest::newRow("hub list: gzip bomb") << "hub" << "list" << "gzip-bomb" << "-1" << 0;
    QTest::newRow("hub list: 1 GB without a length") << "hub" << "list" << "huge-unsized" << "-1" << 0;
    QTest::newRow("hub list: trickle") << "hub" << "list" << "trickle" << "-1" << kHubSeconds * 1000;
    QTest::newRow("hub list: 302") << "hub" << "list" << "redirect" << "-1" << 0;
    QTest::newRow("hub program: 200 000 header lines") << "hub" << "package" << "header-flood" << "0" << 0;
    QTest::newRow("hub program: gzip bomb") << "hub" << "package" << "gzip-bomb" << "0" << 0;
    QTest::newRow("hub program: 1 GB without a length") << "hub" << "package" << "huge-unsized" << "0" << 0;
    QTest::newRow("hub program: trickle") << "hub" << "package" << "trickle" << "0" << kHubSeconds * 1000;
    QTest::newRow("hub program: 302") << "hub" << "package" << "redirect" << "0" << 0;
}

void TestHostileUpdate::hostilePeers()
{
    QFETCH(QString, path);
    QFETCH(QString, step);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    QFETCH(int, limitMs);

    TestRoot root;
    UpdateServer files;
    QVERIFY(files.build(QStringLiteral("2.8.0")));
    // What the hostile peer answers is whatever is missing from its folder.
    const bool upgrader = path == QLatin1String("upgrader");
    if (step == QLatin1String("list"))
        QVERIFY(QFile::remove(files.file(upgrader ? "versionMulti.txt" : "versionList.txt")));
    else
        files.writeFile("versionMulti.txt", "[upgradePath]\n2.8.0\n[v2.8]\n2.8.0;hostile.tar;100;"
                                            "0123456789abcdef0123456789abcdef\n");
    HostileHttpServer server(mode, files.certFile(), files.keyFile(), QString(), files.wwwDir());
    QVERIFY(server.port() > 0);
    files.trustAt(server.port());
    delete g_pData;
    g_pData = new GData(nullptr);

    FirmwareUpgrader up;
    up.setBaseUrl(server.url(QStringLiteral("/v2_q52/us/")));
    // The stall bound is never the one under test: the trickle keeps it fed.
    up.setTransferTimeout(kFarMs);
    up.setTransferDeadlines(limitMs ? limitMs : kFarMs, limitMs ? limitMs : kFarMs);
    VersionFiles::setRequestSeconds((limitMs ? limitMs : kFarMs) / 1000);
    up.setSizeLimits(0, kPackageLimit, 0, 0);
    QSignalSpy errors(&up, &FirmwareUpgrader::errorOccurred);
    QSignalSpy checked(&up, &FirmwareUpgrader::updateCheckCompleted);
    QSignalSpy downloaded(&up, &FirmwareUpgrader::downloadCompleted);
    if (upgrader && step == QLatin1String("package")) {
        up.checkForUpdate(QStringLiteral("v2.7.5"));
        QVERIFY(checked.wait(10000));
        QVERIFY(checked.at(0).at(0).toBool());
    }
    g_pData->m_strVersionList = QStringLiteral("kept");
    g_pData->m_strNewVerFile = QStringLiteral("hostile.bin");
    g_pData->m_nNewVerSize = 100000;
    g_pData->m_strNewVerMD5 = QString(32, QLatin1Char('0'));

    const double before = residentMb("VmRSS:");
    QVERIFY(resetPeak());
    Tick tick;
    QElapsedTimer clock;
    clock.start();
    QString outcome;
    if (upgrader) {
        if (step == QLatin1String("list"))
            up.checkForUpdate(QStringLiteral("v2.7.5"));
        else
            up.startUpgrade();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty() || (!checked.isEmpty() && step == QLatin1String("list")),
                                 kFarMs + kLateMs);
        outcome = errors.value(0).value(1).toString();
    } else {
        outcome = QString::number(step == QLatin1String("list") ? g_pData->versionListGet() : g_pData->versionDownlod());
    }
    const qint64 ms = clock.elapsed();
    const qint64 gap = tick.longestGap();
    const double grown = residentMb("VmHWM:") - before;
    qInfo("%s: %lld ms, peak +%.1f MB, longest tick gap %lld ms, %d turns: %s", QTest::currentDataTag(),
          static_cast<long long>(ms), grown, static_cast<long long>(gap), tick.turns(), qPrintable(outcome.left(120)));

    QVERIFY2(outcome.startsWith(expected), qPrintable(outcome));
    // A cap ends the exchange before any time limit; a time limit not before
    // it is due (timers may fire a little early by the elapsed clock).
    if (limitMs)
        QVERIFY2(ms >= limitMs * 9 / 10 && ms < limitMs + kLateMs, qPrintable(QString::number(ms)));
    else
        QVERIFY2(ms < kFarMs, qPrintable(QString::number(ms)));
    QVERIFY2(grown < kMaxGrowthMb, qPrintable(QString::number(grown)));
    // The exchange never holds up the event loop for long: not for a second,
    // nor (a starved process on a loaded machine) for half the exchange.
    QVERIFY2(gap < qMax<qint64>(1000, ms / 2), qPrintable(QString::number(gap)));
    if (upgrader) {
        QTest::qWait(200);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(up.currentState(), FirmwareUpgrader::StateIdle);
        for (const QList<QVariant>& d : qAsConst(downloaded))
            QCOMPARE(d.at(0).toBool(), false);
        QCOMPARE(QDir(root.path("/dev/tmp/packages")).entryList(QDir::Files), QStringList());
    } else {
        QCOMPARE(g_pData->m_strVersionList, QStringLiteral("kept"));
        QVERIFY(!QFile::exists(DevicePath::appDir() + "/pelorin.new"));
        QVERIFY(!QFile::exists(DevicePath::appDir() + "/pelorin.tmp"));
    }
}

QTEST_MAIN(TestHostileUpdate)
#include "tst_hostileupdate.moc"
