// Network time against loopback SNTP servers: a scripted one and chrony.
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "core/timing.h"
#include "network/sntp.h"
#include "tests/support/testroot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// A scripted server (sntp_server.py) for one test.
class ScriptedServer
{
public:
    // The script gets the plan as compact JSON in one argument and the log path in the next. The
    // first line it prints is taken as its port, so once port() is above 0 the script has started
    // and reported. If it fails to start, prints nothing within 10 s or prints no number, m_port
    // stays 0.
    ScriptedServer(const QString& folder, const QJsonArray& plan)
        : m_log(folder + QStringLiteral("/requests.log"))
    {
        // The environment variable wins over the path compiled in, so a built test can run against
        // a source tree that lies elsewhere.
        QString source = qEnvironmentVariable("PELORIN_SOURCE_DIR");
        if (source.isEmpty())
            source = QStringLiteral(PELORIN_TEST_SOURCE_DIR);
        const QString script = source + QStringLiteral("/tests/network/sntp_server.py");
        m_proc.setProgram(QStringLiteral("/usr/bin/python3"));
        m_proc.setArguments({script, QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)), m_log});
        // Errors of the script show up in the test's own output, while its standard output stays a
        // separate channel for the port line.
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        if (m_proc.waitForStarted(5000) && m_proc.waitForReadyRead(10000))
            m_port = m_proc.readLine().trimmed().toInt();
    }
    // Waiting after the kill reaps the process before m_proc is destroyed; QProcess complains when
    // it is destroyed while still running.
    ~ScriptedServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int port() const { return m_port; }
    // Reads the log afresh at each call: one request per line, in hex. The piece after the last
    // newline is empty and is skipped; a log that can't be opened counts as no requests.
    QList<QByteArray> requests() const
    {
        QFile f(m_log);
        QList<QByteArray> out;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!line.isEmpty())
                    out << QByteArray::fromHex(line);
            }
        }
        return out;
    }

private:
    QString m_log;
    QProcess m_proc;
    int m_port = 0;
};

// The defaults make an acceptable reply: leap 0, the request's transmit time echoed as origin, and
// the 48 bytes of a plain SNTP packet. tx is in NTP seconds, not Unix seconds. A row then spoils
// one field at a time.
QJsonObject answer(int mode, int stratum, qint64 tx, int leap = 0, const QString& orig = QStringLiteral("echo"),
                   int len = 48)
{
    return QJsonObject{{"li", leap}, {"vn", 3}, {"mode", mode}, {"stratum", stratum}, {"tx", tx},
                       {"orig", orig}, {"len", len}};
}

// Works on its own copy of the reply, so the same answer can be used with and without a delay.
QJsonObject later(QJsonObject reply, double seconds)
{
    reply.insert(QStringLiteral("delay"), seconds);
    return reply;
}

// JSON strings can't hold arbitrary bytes, so they travel as hex: "00" is sent as the two
// characters 3030, not as one zero byte.
QJsonObject junk(const QByteArray& bytes)
{
    return QJsonObject{{"junk", QString::fromLatin1(bytes.toHex())}};
}

// A time a day after the release date: inside the window network time accepts.
qint64 plausibleTime()
{
    return Sntp::plausibleWindow().from + 86400;
}

// One entry per request: the replies it gets.
QJsonArray plan(std::initializer_list<QJsonArray> rounds)
{
    // Each round is appended as one nested element. A round without replies therefore still takes
    // its place, as [[]], and stands for a request that goes unanswered.
    QJsonArray out;
    for (const QJsonArray& r : rounds)
        out.append(r);
    return out;
}

// Port 0 lets the system choose. The socket closes on return, so nothing listens on the port any
// more, but another process may take it before the caller uses it.
int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

} // namespace

namespace {
const int kWaitedOutMs = 500;  // the bound where a test waits it out
const int kAnswerMs = 60000;   // the bound where an answer must end the wait
const int kLateMs = 30000;     // how late past its bound a wait may end on a loaded machine
} // namespace

// The tests share one g_pData but get a fresh TestRoot each, where clock changes are recorded as
// "setclock" actions. Whatever a test leaves in g_pData or Timing has to be put back in init().
class TestNetworkTime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exchange_data();
    void exchange();
    void requestOnTheWire();
    void noServerFailsWithinTimeout_data();
    void noServerFailsWithinTimeout();
    void clockSetOnceAfterAFailedAttempt();
    void realServerChrony();

private:
    // A failed QVERIFY here marks the test as failed but returns from this helper alone; the
    // calling test runs on.
    void useServer(int port)
    {
        QVERIFY(DeviceSettings::setValue(QStringLiteral("time/host"), QStringLiteral("127.0.0.1")));
        QVERIFY(DeviceSettings::setValue(QStringLiteral("time/port"), QString::number(port)));
    }
    QStringList clockSets() const { return m_root->recordedActions().filter(QRegularExpression("^setclock ")); }

    std::unique_ptr<TestRoot> m_root;
};

void TestNetworkTime::initTestCase()
{
    g_pData = new GData(nullptr);
}

void TestNetworkTime::init()
{
    // The device waits 3 s for the server; a test that waits the bound out
    // half a second. One that expects an answer waits far longer than a
    // loaded machine takes to send it (kAnswerMs).
    Timing::timeServerMs = kWaitedOutMs;
    m_root = std::make_unique<TestRoot>();
    // g_pData outlives the single test, and once this flag is set timerInternetTime() sends no
    // more requests.
    g_pData->m_bTimeSynced = false;
}

void TestNetworkTime::cleanup()
{
    // Destroyed here, before the next init(): the assignment there would build the new root while
    // the old one still existed.
    m_root.reset();
}

void TestNetworkTime::exchange_data()
{
    // The clock column is in Unix seconds and is compared in rows that expect success; the 0 in
    // the others is a filler.
    QTest::addColumn<QJsonArray>("replies");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("clock");

    const qint64 now = plausibleTime();
    const qint64 tx = Sntp::ntpSeconds(now);
    QTest::newRow("valid") << QJsonArray{answer(4, 2, tx)} << true << now;
    // NTP seconds wrap in 2036, and a value with its top bit clear counts from there. The wrap
    // falls at 4294967296 - 2208988800 = 2085978496 in Unix time, and 0x100 adds 256, giving
    // 2085978752.
    QTest::newRow("after 2036") << QJsonArray{answer(4, 1, 0x00000100LL)} << true << qint64(2085978752);
    // 68 bytes are the 48 of the packet plus a 4-byte key number and a 16-byte digest; the extra
    // length must not spoil the answer.
    QTest::newRow("with key and digest") << QJsonArray{answer(4, 2, tx, 0, "echo", 68)} << true << now;
    QTest::newRow("short") << QJsonArray{answer(4, 2, tx, 0, "echo", 8)} << false << qint64(0);
    QTest::newRow("empty datagram") << QJsonArray{answer(4, 2, tx, 0, "echo", 0)} << false << qint64(0);
    QTest::newRow("wrong mode") << QJsonArray{answer(3, 2, tx)} << false << qint64(0);
    QTest::newRow("stratum 0") << QJsonArray{answer(4, 0, tx)} << false << qint64(0);
    QTest::newRow("zero time") << QJsonArray{answer(4, 2, 0)} << false << qint64(0);
    // Leap value 3 is how a server says that its own clock is not set.
    QTest::newRow("not synchronised") << QJsonArray{answer(4, 2, tx, 3)} << false << qint64(0);
    QTest::newRow("not an answer to our request") << QJsonArray{answer(4, 2, tx, 0, "zero")} << false
                                                  << qint64(0);
    QTest::newRow("forged: our second echoed, not our fraction") << QJsonArray{answer(4, 2, tx, 0, "seconds")}
                                                                << false << qint64(0);
    QTest::newRow("no reply") << QJsonArray{} << false << qint64(0);
    // Times no honest server sends: before the release date or 20 years after it.
    QTest::newRow("DD 00 00 00: 2017, before the release date") << QJsonArray{answer(4, 2, 0xDD000000LL)} << false
                                                             << qint64(0);
    // The top bit is set, so this counts from 1900: 2147483648 - 2208988800 is negative, a time
    // before 1970.
    QTest::newRow("80 00 00 00: 1968") << QJsonArray{answer(4, 2, 0x80000000LL)} << false << qint64(0);
    QTest::newRow("7f ff ff ff: 2104") << QJsonArray{answer(4, 2, 0x7fffffffLL)} << false << qint64(0);
    QTest::newRow("ff ff ff ff: 2036-02-07, inside the window") << QJsonArray{answer(4, 2, 0xffffffffLL)} << true
                                                                 << qint64(2085978495);
    // A junk datagram does not end the wait.
    QTest::newRow("junk, then a valid reply a moment later")
        << QJsonArray{junk("garbage"), later(answer(4, 2, tx), 0.2)} << true << now;
    // An implausible time is dropped like junk, and the wait goes on for the next datagram.
    QTest::newRow("a lying time, then a valid reply")
        << QJsonArray{answer(4, 2, 0x7fffffffLL), later(answer(4, 2, tx), 0.1)} << true << now;
    QTest::newRow("junk only: false at the deadline") << QJsonArray{junk("00"), later(junk("0102"), 0.1)} << false
                                                      << qint64(0);
}

void TestNetworkTime::exchange()
{
    QFETCH(QJsonArray, replies);
    QFETCH(bool, result);
    QFETCH(qint64, clock);

    ScriptedServer server(m_root->root(), plan({replies}));
    QVERIFY(server.port() > 0);
    useServer(server.port());
    if (result)
        Timing::timeServerMs = kAnswerMs;
    // The elapsed time shows what ended the wait: under 60 s means the answer did, while a failing
    // row must use up at least 450 of its 500 ms, so giving up at the first bad reply would fail.
    QElapsedTimer t;
    t.start();
    QCOMPARE(g_pData->updateTimeFromeWeb(), result);
    // An answer ends the wait before its bound; without one it ends at the bound.
    if (result)
        QVERIFY(t.elapsed() < kAnswerMs);
    else
        QVERIFY(t.elapsed() >= kWaitedOutMs * 9 / 10 && t.elapsed() < kWaitedOutMs + kLateMs);
    // Bad replies must not cause a second request within one call.
    QCOMPARE(server.requests().size(), 1);
    if (result)
        QCOMPARE(clockSets(), QStringList{QStringLiteral("setclock %1").arg(clock)});
    else
        QVERIFY(clockSets().isEmpty());
}

void TestNetworkTime::requestOnTheWire()
{
    // Each request is answered, echoing its transmit time.
    const int exchanges = 6;
    QJsonArray rounds;
    for (int i = 0; i < exchanges; ++i)
        rounds.append(QJsonArray{answer(4, 2, Sntp::ntpSeconds(plausibleTime()))});
    ScriptedServer server(m_root->root(), rounds);
    useServer(server.port());
    Timing::timeServerMs = kAnswerMs;
    // Whole seconds taken on both sides of the exchanges, so that each transmit time must lie
    // between them.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < exchanges; ++i)
        QVERIFY(g_pData->updateTimeFromeWeb());
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(server.requests().size(), exchanges);

    QSet<QByteArray> noise;
    for (const QByteArray& request : server.requests()) {
        int exitCode = -1;
        // Python unpacks the packet independently of the code under test. Precision -6 means 1/64
        // s, so the top 6 bits of the fraction are time and the low 26 are noise. The last field
        // turns those 6 bits into milliseconds: 32 gives 32 * 1000 / 64 = 500.
        const QByteArray out = runPython(QStringLiteral(
            "import struct,sys\n"
            "d=sys.stdin.buffer.read()\n"
            "s,poll,prec,delay,disp=struct.unpack('>BbbII',d[1:12])\n"
            "tx,frac=struct.unpack('>II',d[40:48])\n"
            "print(len(d),hex(d[0]),s,poll,prec,hex(delay),hex(disp),d[12:40]==bytes(28),tx-2208988800,"
            "hex(frac&0x3ffffff),(frac>>26)*1000>>6)\n"),
            {}, request, &exitCode);
        QCOMPARE(exitCode, 0);
        const QList<QByteArray> f = out.trimmed().split(' ');
        QCOMPARE(f.size(), 11);
        // 0x1b is leap 0, version 3, mode 3 (client). 0x10000 is one second in 16.16 fixed point.
        // True says that the 28 bytes before the transmit time are zero.
        QCOMPARE(f.mid(0, 8).join(' '), QByteArray("48 0x1b 0 4 -6 0x10000 0x10000 True"));
        const qint64 sent = f.at(8).toLongLong();
        QVERIFY2(sent >= before && sent <= after, out.constData());
        // Below the precision: unpredictable bits, different in every request.
        noise.insert(f.at(9));
        QVERIFY2(f.at(10).toInt() < 1000, out.constData());
    }
    QCOMPARE(noise.size(), exchanges);
}

void TestNetworkTime::noServerFailsWithinTimeout_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("nothing listens on the port") << "127.0.0.1" << freeUdpPort();
    QTest::newRow("no host configured") << "" << 123;
}

// This has an upper bound but no lower one, as a failure may be noticed before the wait is over.
void TestNetworkTime::noServerFailsWithinTimeout()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QVERIFY(DeviceSettings::setValue(QStringLiteral("time/host"), host));
    QVERIFY(DeviceSettings::setValue(QStringLiteral("time/port"), QString::number(port)));
    QElapsedTimer t;
    t.start();
    g_pData->timerInternetTime();
    QVERIFY(t.elapsed() < kWaitedOutMs + kLateMs);
    QVERIFY(!g_pData->m_bTimeSynced);
    QVERIFY(clockSets().isEmpty());
}

void TestNetworkTime::clockSetOnceAfterAFailedAttempt()
{
    // First request: a garbage answer; second: a valid one; later ones none.
    const qint64 now = plausibleTime();
    // Stratum 0 makes the first answer unusable, so the first call waits out its 500 ms and leaves
    // the flag unset; the second call can then try again.
    ScriptedServer server(m_root->root(),
                          plan({QJsonArray{answer(4, 0, 0)}, QJsonArray{answer(4, 2, Sntp::ntpSeconds(now))}}));
    useServer(server.port());
    g_pData->timerInternetTime();
    QVERIFY(!g_pData->m_bTimeSynced);
    QVERIFY(clockSets().isEmpty());
    Timing::timeServerMs = kAnswerMs;
    g_pData->timerInternetTime();
    QVERIFY(g_pData->m_bTimeSynced);
    // Back to the short bound: should a later call send a request after all, it fails in half a
    // second instead of a minute.
    Timing::timeServerMs = kWaitedOutMs;
    g_pData->timerInternetTime();
    g_pData->timerInternetTime();
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(clockSets(), QStringList{QStringLiteral("setclock %1").arg(now)});
}

void TestNetworkTime::realServerChrony()
{
    // chronyd serving its own clock on loopback, told never to touch the machine's clock.
    const QString folder = m_root->root() + QStringLiteral("/chrony");
    QVERIFY(QDir().mkpath(folder));
    QProcess chronyd;
    chronyd.setProcessChannelMode(QProcess::MergedChannels);
    bool answered = false;
    // The port may be taken between freeUdpPort() and the start of chronyd, so each attempt picks
    // a new one.
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        const int port = freeUdpPort();
        const QString conf = folder + QStringLiteral("/chrony.conf");
        QFile f(conf);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // "local" lets chronyd answer as a synchronised server although it has no source of its
        // own. The command port and socket are turned off, and its files stay in the test folder.
        f.write(QStringLiteral("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 8\n"
                               "cmdport 0\nbindcmdaddress /\npidfile %2/chronyd.pid\ndriftfile %2/drift\n")
                    .arg(port)
                    .arg(folder)
                    .toUtf8());
        // Closing flushes the text to disk before chronyd reads it.
        f.close();
        // As root, chronyd is told to stay root instead of changing to its own user; otherwise -U
        // lets it run without root.
        const QStringList user = geteuid() == 0 ? QStringList{"-u", "root"} : QStringList{"-U"};
        chronyd.start(QStringLiteral("/usr/sbin/chronyd"), QStringList{"-x", "-d", "-f", conf} + user);
        QVERIFY2(chronyd.waitForStarted(5000), "chronyd (Debian package chrony) is not installed");
        useServer(port);
        // chronyd may need a moment before it answers, so failed tries are repeated, up to 40
        // times with 250 ms between them. The loop stops early if the process has ended.
        for (int i = 0; i < 40 && chronyd.state() == QProcess::Running; ++i) {
            if (g_pData->updateTimeFromeWeb()) {
                answered = true;
                break;
            }
            QThread::msleep(250);
        }
        // The same QProcess is started again in the next attempt, which requires that the previous
        // run has ended.
        if (!answered) {
            chronyd.terminate();
            chronyd.waitForFinished(5000);
        }
    }
    const QByteArray log = chronyd.readAll();
    QVERIFY2(answered, log.constData());

    const QStringList sets = clockSets();
    // One entry shows that the unanswered tries before the good one left the clock alone.
    QCOMPARE(sets.size(), 1);
    // "setclock " is 9 characters long; the rest is the Unix time.
    const qint64 served = sets.at(0).mid(9).toLongLong();
    QVERIFY2(qAbs(served - QDateTime::currentSecsSinceEpoch()) <= 5, qPrintable(sets.at(0)));

    // A polite stop rather than a kill lets chronyd remove its pid file, which is checked last.
    chronyd.terminate();
    QVERIFY(chronyd.waitForFinished(10000));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/chronyd.pid")));
}

QTEST_GUILESS_MAIN(TestNetworkTime)
#include "tst_networktime.moc"
