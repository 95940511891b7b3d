// The local-socket Wi-Fi service with real local sockets and the stand-in client.
#include "core/timing.h"
#include "network/wifiservice/wifiobject.h"
#include "network/wifiservice/wifithreads.h"
#include "tests/network/wifistandin.h"
#include "tests/support/testroot.h"

#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QtTest>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Qt calls the message handler in whichever thread logs, so g_log is touched only under this lock.
QMutex g_logMutex;
// Grows over the whole run and is not emptied between tests. A test that counts lines has to
// subtract those already there, as requestThreadsCapped does.
QStringList g_log;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_logMutex);
    g_log << text;
}

// Returns a copy made under the lock, so a caller can walk through it while other threads go on
// logging.
QStringList logLines()
{
    QMutexLocker lock(&g_logMutex);
    return g_log;
}

QJsonArray array(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

// Drives a WifiObject through its two sockets: ConnectServer takes requests, CurrentServer pushes
// the status. Few requests are answered, so the tests mostly judge by side effects: the client
// commands and saved configuration kept by WifiStandin, and the reboot and power-off actions
// recorded by TestRoot.
class TestWifiService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requests_data();
    void requests();
    void deleteOfUnknownNameDoesNothing();
    void joinSwitchDeleteRoundTrip();
    void statusPush();
    void clientOfAnotherUserRefused_data();
    void clientOfAnotherUserRefused();
    void overlongLineDropsTheConnection_data();
    void overlongLineDropsTheConnection();
    void requestThreadsCapped();
    void stalledStatusReaderDropped();

private:
    void startService() { m_service = std::make_unique<WifiObject>(); }
    // Gives null when no connection is made within 3 s, so callers check the result before using
    // it. The caller owns the socket, and the connection ends with it.
    std::unique_ptr<QLocalSocket> connectTo(const QString& name)
    {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(WifiObject::socketPath(name));
        if (!s->waitForConnected(3000))
            return nullptr;
        return s;
    }
    // The client's commands, without the scans of the status loop.
    QStringList requestCommands() const
    {
        QStringList out;
        // The status loop runs beside the requests, and its scans can fall between any two of
        // their commands. Exact comparisons work only without them. The status and list_network
        // commands stay in, so the request tests also need the loop limited by enable_scan_wifi.
        for (const QString& c : m_wifi->commands()) {
            if (c != QLatin1String("scan") && c != QLatin1String("scan_result"))
                out << c;
        }
        return out;
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<WifiStandin> m_wifi;
    std::unique_ptr<WifiObject> m_service;
};

void TestWifiService::initTestCase()
{
    // Stays in place for the whole run. From here on messages go to g_log instead of the test
    // output.
    qInstallMessageHandler(captureMessages);
    // Short turns and polls: no row waits out the device's 10 s turns.
    Timing::serviceTurnMs = 200;
    Timing::serviceDhcpPauseMs = 100;
    Timing::joinPollMs = 20;
    Timing::dhcpMs = 2000;
}

void TestWifiService::init()
{
    m_root = std::make_unique<TestRoot>();
    m_wifi = std::make_unique<WifiStandin>(*m_root);
    // Request tests: the status loop only reads scan results.
    enable_scan_wifi = false;
}

void TestWifiService::cleanup()
{
    // The service has to go before the client it runs and the directory that holds its sockets,
    // the reverse of the order in init.
    m_service.reset();
    m_wifi.reset();
    m_root.reset();
    enable_scan_wifi = true;
}

void TestWifiService::requests_data()
{
    // Each element is written on its own with a pause after it, so one element reaches the service
    // as one read.
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("actions");

    // A request has three fields divided by bars: operation, name, argument. The power requests
    // need the third field to be there but not its content, hence the plain x.
    QTest::newRow("reboot, no terminator") << QList<QByteArray>{"P|reboot|x"} << QStringList{"reboot"};
    // The closing bar is enough: it makes a third field, which is empty.
    QTest::newRow("power-off, empty argument") << QList<QByteArray>{"P|poweroff|"} << QStringList{"poweroff"};
    QTest::newRow("a line break at the end is allowed") << QList<QByteArray>{"P|reboot|x\r\n"}
                                                         << QStringList{"reboot"};
    QTest::newRow("two requests, one after the other") << QList<QByteArray>{"P|reboot|x", "P|poweroff|x"}
                                                       << QStringList{"reboot", "poweroff"};
    QTest::newRow("one read is one request: a second one in it is its argument")
        << QList<QByteArray>{"P|reboot|x\nP|poweroff|x"} << QStringList{"reboot"};
    // Halves are not joined across reads. "P|reb" and "oot|x" have two fields each, so both are
    // ignored.
    QTest::newRow("each read is a request of its own") << QList<QByteArray>{"P|reb", "oot|x"} << QStringList();
    QTest::newRow("two fields: ignored") << QList<QByteArray>{"P|reboot"} << QStringList();
    QTest::newRow("two fields and a line break: ignored") << QList<QByteArray>{"P|reboot\n"} << QStringList();
    QTest::newRow("neither poweroff nor reboot") << QList<QByteArray>{"P|halt|x"} << QStringList();
    QTest::newRow("unknown op") << QList<QByteArray>{"R|reboot|x"} << QStringList();
}

void TestWifiService::requests()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, actions);
    startService();
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);
    for (const QByteArray& w : writes) {
        client->write(w);
        QVERIFY(client->waitForBytesWritten(2000));
        // Without this pause two writes could arrive in one read, and the second request would be
        // taken as part of the first.
        QTest::qWait(100);
    }
    // With nothing expected, the list matches at once and there is nothing to wait for; such rows
    // rely on the fixed wait and the second comparison below.
    if (!actions.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_root->recordedActions(), actions, 5000);
    // Requests are handled as they are read: anything more would show by now.
    QTest::qWait(100);
    QCOMPARE(m_root->recordedActions(), actions);
    // Power requests and ignored ones must not run the Wi-Fi client at all.
    QCOMPARE(requestCommands(), QStringList());
}

void TestWifiService::deleteOfUnknownNameDoesNothing()
{
    m_wifi->setState(QJsonObject{{"networks", QJsonArray{WifiStandin::net(0, "Ward")}}});
    startService();
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);
    client->write("D|Nope|x");
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands(), QStringList{"list_network"}, 5000);
    // The lookup is logged as it starts, so a wrong remove_network would follow only a little
    // later. This leaves time for it to show.
    QTest::qWait(500);
    QCOMPARE(requestCommands(), QStringList{"list_network"});
    QCOMPARE(client->bytesAvailable(), qint64(0));
    // Still empty because save_config has not run; a needless save would fill it.
    QVERIFY(m_wifi->savedConfig().isEmpty());
}

void TestWifiService::joinSwitchDeleteRoundTrip()
{
    m_wifi->setState(QJsonObject{
        {"scan", QJsonArray{WifiStandin::ap("02:1a:11:f0:00:01", -45, "[WPA2-PSK-CCMP][ESS]", "Clinic", "screening42"),
                            WifiStandin::ap("02:1a:11:f0:00:02", -60, "[WPA2-PSK-CCMP][ESS]", "Ward", "other-secret")}}});
    startService();
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);

    // Join: saved before the client re-reads its file, then polled until completed.
    client->write("A|Clinic|screening42");
    // The name is looked up before adding, to find an existing entry, and again afterwards for the
    // priority. The list is compared whole, so one status poll more or less than these four fails
    // the test. The last save_config follows the poll that ends the join.
    const QStringList joined{"list_network", "add_network", "set_network 0 ssid \"Clinic\"",
                             "set_network 0 psk \"screening42\"", "list_network", "set_network 0 priority 10",
                             "enable_network all", "save_config", "reconfigure", "status", "status", "status",
                             "status", "save_config"};
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands(), joined, 20000);
    // A call is logged when it starts: give the last save time to finish.
    QTRY_VERIFY_WITH_TIMEOUT(m_wifi->savedConfig().contains("ssid=\"Clinic\"\n\tpsk=\"screening42\""), 5000);

    // A refused join is reported and leaves nothing saved.
    m_wifi->clearLogs();
    // Sent on the same connection, which stays open after a finished join.
    client->write("A|Ward|wrong-pass");
    QTRY_VERIFY_WITH_TIMEOUT(client->bytesAvailable() > 0, 20000);
    // The reply is the bare name of the state the join failed in, without a prefix or line end.
    QCOMPARE(client->readAll(), QByteArray("4WAY_HANDSHAKE"));
    // Only the last three commands are compared, which leaves the number of polls before the
    // refusal open. The failed network had id 1, since Clinic holds id 0.
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands().mid(requestCommands().size() - 3),
                              QStringList({"list_network", "remove_network 1", "save_config"}), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_wifi->savedConfig().contains("Ward"), 5000);
    // Undoing the failed join must not touch the network saved before it.
    QVERIFY(m_wifi->savedConfig().contains("Clinic"));

    // Switch to the saved network, then forget it.
    m_wifi->clearLogs();
    // For a saved network there is no add_network and no passphrase: id 0 gets the high priority,
    // and the saved file is read again.
    client->write("H|Clinic|x");
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands(),
                              QStringList({"list_network", "list_network", "set_network 0 priority 10",
                                           "enable_network all", "save_config", "reconfigure"}),
                              10000);
    m_wifi->clearLogs();
    client->write("D|Clinic|x");
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands(), QStringList({"list_network", "remove_network 0", "save_config"}),
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_wifi->savedConfig().contains("network={"), 5000);

    // Neither the accepted nor the refused passphrase may turn up in a log line. This comes last
    // so that it covers the join, the switch and the delete.
    for (const QString& line : logLines()) {
        QVERIFY2(!line.contains("screening42") && !line.contains("wrong-pass"), qPrintable(line));
    }
}

void TestWifiService::statusPush()
{
    // Undoes what init set, and before the service starts, so that the loop makes full turns from
    // the beginning.
    enable_scan_wifi = true;
    // Clinic is saved as id 0, and its join sequence holds only COMPLETED, so the first status
    // already shows a finished association.
    QJsonObject state{
        {"scan", QJsonArray{WifiStandin::ap("02:1a:11:f0:00:01", -45, "[WPA2-PSK-CCMP][ESS]", "Clinic")}},
        {"networks", QJsonArray{WifiStandin::net(0, "Clinic")}},
        {"join", QJsonObject{{"id", 0}, {"seq", array({"COMPLETED"})}, {"pos", 0}}}};
    m_wifi->setState(state);
    startService();
    auto client = connectTo(QStringLiteral("CurrentServer"));
    QVERIFY(client);

    auto run = [&](const QString& command) {
        QProcess p;
        p.start(m_root->path("/standin/bin/wpa_cli"), {"-i", "wlan0", command});
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    };
    // Turns half a second apart, so that each read is one push.
    const int turn = Timing::serviceTurnMs;
    Timing::serviceTurnMs = 500;
    // Waits up to 20 s for the first bytes, then 100 ms for the rest of the same push. That is
    // well below the 500 ms turn, so the next push is not mixed in. An empty result means none
    // came.
    auto nextPush = [&]() -> QByteArray {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.isEmpty() && t.elapsed() < 20000) {
            QTest::qWait(20);
            got += client->readAll();
        }
        QTest::qWait(100);
        return got + client->readAll();
    };

    const QByteArray first = nextPush();
    // A push is the three outputs in this order, joined by commas and otherwise unchanged.
    QCOMPARE(first, run("scan_result") + ',' + run("status") + ',' + run("list_network"));
    QVERIFY(first.contains("wpa_state=COMPLETED"));
    // The new association asked for one lease. The count is checked again at the end, because
    // later turns with the same access point and name must not ask again.
    QCOMPARE(m_wifi->dhcpCalls(), QList<QStringList>({{"-i", "wlan0", "-q"}}));

    // A name with "|" in the scan results cuts the push there.
    QJsonArray scan = state.value("scan").toArray();
    scan.append(WifiStandin::ap("02:1a:11:f0:00:03", -70, "[ESS]", "a|b"));
    state.insert("scan", scan);
    m_wifi->setState(state);
    const QByteArray full = run("scan_result");
    QByteArray second = nextPush();
    // A turn under way when the state changed still pushes the old state.
    if (second == first)
        second = nextPush();
    // Put back before the comparisons, since a failing QCOMPARE leaves the function at once.
    Timing::serviceTurnMs = turn;
    // The push ends after the "a" of "a|b": the rest of that scan line, the status and the network
    // list are all missing from it.
    QCOMPARE(second, full.left(full.indexOf('|')));
    QCOMPARE(m_wifi->dhcpCalls().size(), 1);
}

void TestWifiService::clientOfAnotherUserRefused_data()
{
    QTest::addColumn<bool>("openPermissions");
    QTest::addColumn<QByteArray>("outcome");
    QTest::newRow("socket as created: connection refused") << false << QByteArray("refused");
    // With the file modes out of the way, the connection succeeds and only the service's check of
    // the peer's user is left to stop it.
    QTest::newRow("socket opened to everyone: peer check closes it") << true << QByteArray("closed");
}

void TestWifiService::clientOfAnotherUserRefused()
{
    QFETCH(bool, openPermissions);
    QFETCH(QByteArray, outcome);
    if (geteuid() != 0)
        QSKIP("running a client as another user needs root");
    startService();

    const QString path = WifiObject::socketPath(QStringLiteral("ConnectServer"));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // No permission bits for group or others, which is what makes the first row's connect fail.
    QCOMPARE(int(st.st_mode & 077), 0);
    if (openPermissions) {
        ::chmod(QFile::encodeName(m_root->root()).constData(), 0711);
        ::chmod(QFile::encodeName(m_root->path("/tmp")).constData(), 0711);
        ::chmod(QFile::encodeName(path).constData(), 0777);
    }

    QProcess other;
    // Groups and group id are given up before the user id, because afterwards the process may no
    // longer change them. The script prints "refused" when connect fails, "closed" when the
    // service hangs up, and "open" when nothing happens for 5 s. It sends a reboot request, so
    // being served would leave a recorded action.
    other.start(QStringLiteral("/usr/bin/python3"),
                {"-c",
                 "import os,socket,sys\n"
                 "os.setgroups([]); os.setgid(65534); os.setuid(65534)\n"
                 "s=socket.socket(socket.AF_UNIX,socket.SOCK_STREAM)\n"
                 "try:\n s.connect(sys.argv[1])\n"
                 "except OSError:\n print('refused'); sys.exit(0)\n"
                 "s.settimeout(5)\n"
                 "try:\n s.sendall(b'P|reboot|x\\n'); d=s.recv(64); print('closed' if d==b'' else 'data')\n"
                 "except socket.timeout:\n print('open')\n"
                 "except OSError:\n print('closed')\n",
                 path});
    QVERIFY(other.waitForStarted(5000));
    // Waits with the event loop running, so that the service can accept and close the connection
    // in the meantime.
    QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 10000);
    QCOMPARE(other.readAllStandardOutput().trimmed(), outcome);
    QTest::qWait(300);
    QVERIFY(m_root->recordedActions().isEmpty());

    // The same user is still served.
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);
    client->write("P|reboot|x\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_root->recordedActions(), QStringList{"reboot"}, 5000);
}

void TestWifiService::overlongLineDropsTheConnection_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    // Longer than the service accepts for one line.
    const QByteArray longLine(5000, 'A');
    QTest::newRow("long line, then a request in the same write")
        << QList<QByteArray>{longLine + "\nP|reboot|x\n"};
    // After an overlong start the rest must not be taken as a fresh request, even though it looks
    // like a valid one.
    QTest::newRow("long line without its end, then its tail is a request")
        << QList<QByteArray>{longLine, "P|reboot|x\n"};
    // The beginning is a complete reboot request, but the length counts for the whole line, so
    // nothing is carried out.
    QTest::newRow("request field beyond the limit") << QList<QByteArray>{"P|reboot|" + longLine + "\n"};
}

void TestWifiService::overlongLineDropsTheConnection()
{
    QFETCH(QList<QByteArray>, writes);
    startService();
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);
    for (const QByteArray& w : writes) {
        // The service may have hung up after the first write; there is then nothing left to send
        // to.
        if (client->state() != QLocalSocket::ConnectedState)
            break;
        client->write(w);
        // The result is left unchecked because the service may close the connection in the middle
        // of the write.
        client->waitForBytesWritten(2000);
        QTest::qWait(100);
    }
    QTRY_VERIFY_WITH_TIMEOUT(client->state() == QLocalSocket::UnconnectedState, 5000);
    QTest::qWait(200);
    QCOMPARE(m_root->recordedActions(), QStringList());

    // A new connection is served as before.
    auto again = connectTo(QStringLiteral("ConnectServer"));
    // Only the offending connection is dropped; the server goes on listening.
    QVERIFY(again);
    again->write("P|poweroff|x\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_root->recordedActions(), QStringList{"poweroff"}, 5000);
}

void TestWifiService::requestThreadsCapped()
{
    // Every lookup waits for the gate, so that requests pile up.
    const QString gate = m_root->path("/standin/gate");
    // The fault holds each list_network call until the gate file exists, which the test creates
    // later on.
    m_wifi->setState(QJsonObject{{"networks", QJsonArray{WifiStandin::net(0, "Ward")}},
                                 {"faults", QJsonArray{QJsonObject{{"args", array({"list_network"})}, {"until", gate}}}}});
    startService();
    auto client = connectTo(QStringLiteral("ConnectServer"));
    QVERIFY(client);
    // Twenty more than can run and wait together, so exactly twenty must be dropped.
    const int sent = WifiObject::kMaxRequestThreads + WifiObject::kMaxQueuedRequests + 20;
    const int droppedBefore = logLines().filter("request dropped").size();
    // One request per read: the service reads each before the next is sent.
    for (int i = 0; i < sent; ++i) {
        // The names are unknown, so a request ends after its one lookup. That makes the number of
        // list_network calls equal to the number of requests that ran.
        client->write("D|Nope" + QByteArray::number(i) + "|x");
        QVERIFY(client->waitForBytesWritten(2000));
        QTest::qWait(1);
    }
    // Calls are logged when they start, so the held ones count too: as many as there are threads,
    // and no more.
    QTRY_COMPARE_WITH_TIMEOUT(requestCommands().count(QStringLiteral("list_network")), WifiObject::kMaxRequestThreads,
                              10000);
    QCOMPARE(m_service->runningRequests(), WifiObject::kMaxRequestThreads);
    QTRY_COMPARE(logLines().filter("request dropped").size() - droppedBefore, 20);
    // Creates the gate file; the held lookups finish and the waiting requests get their turn.
    m_root->write("/standin/gate", "open");
    QTRY_COMPARE_WITH_TIMEOUT(m_service->runningRequests(), 0, 30000);
    // Each request that ran looked the name up once.
    QCOMPARE(requestCommands().count(QStringLiteral("list_network")),
             WifiObject::kMaxRequestThreads + WifiObject::kMaxQueuedRequests);
    // After the pile-up a new request must be served again, so the threads in use were given back.
    client->write("P|reboot|x");
    QTRY_COMPARE_WITH_TIMEOUT(m_root->recordedActions(), QStringList{"reboot"}, 5000);
}

void TestWifiService::stalledStatusReaderDropped()
{
    startService();
    // A client that never reads: a plain socket no event loop drains.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(WifiObject::socketPath(QStringLiteral("CurrentServer")));
    // Strictly smaller, so that a zero byte remains after the path; addr was zeroed above and
    // already has it.
    QVERIFY(size_t(path.size()) < sizeof(addr.sun_path));
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Keeps the recv loop below from hanging for good if the service does not close the
    // connection.
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    // connect returns as soon as the connection is queued; the event loop has to run before the
    // service accepts it.
    QTest::qWait(100);

    // Pushes of the largest size the status loop makes, with the event loop
    // running between them as it does between turns.
    const QString push = QStringLiteral("CURRENT|") + QString(5120, QLatin1Char('s'));
    int pushes = 0;
    // Ends when the service logs the drop. The limit of 1000 pushes only stops the loop when that
    // does not happen.
    while (logLines().filter("status client does not read").isEmpty() && pushes < 1000) {
        m_service->receivecurrentstatus(push);
        ++pushes;
        QTest::qWait(1);
    }
    QVERIFY2(pushes < 1000, "dropped for not reading");
    // What it holds is bounded: its kernel buffer and the cap, then the end.
    qint64 held = 0;
    char buffer[65536];
    ssize_t n;
    // Reads what was already delivered, until 0 for the closed connection or -1 for the time
    // limit.
    while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        held += n;
    ::close(fd);
    // Each push carries 5120 bytes once its prefix is off. After 200 pushes, a client given
    // everything would hold 1,024,000 bytes; less shows that some were not delivered.
    QVERIFY2(held < qint64(pushes) * 5120, qPrintable(QString::number(held)));

    // A client that reads gets the next push whole.
    auto reader = connectTo(QStringLiteral("CurrentServer"));
    QVERIFY(reader);
    QTest::qWait(100);
    m_service->receivecurrentstatus(push);
    QByteArray got;
    // The condition is evaluated again on each poll and adds what has arrived since. The 8
    // characters of "CURRENT|" are not sent, so 5120 of the 5128 are expected.
    QTRY_VERIFY_WITH_TIMEOUT((got += reader->readAll()).size() == push.size() - 8, 5000);
}

QTEST_GUILESS_MAIN(TestWifiService)
#include "tst_wifiservice.moc"
