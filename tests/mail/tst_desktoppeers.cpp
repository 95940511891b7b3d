// The desktop run's stand-in peers (standin/tools/mail-server and
// standin/tools/cloud-print) as the program meets them: the result mail over
// both kinds of TLS, and the cloud test page, configured in device.ini as
// scripts/run-desktop.sh does.
#include "core/devicesettings.h"
#include "report/mailsend.h"
#include "tests/mail/mailfixture.h"
#include "tests/printing/sampleresult.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace {

// Run with the path of one stored mail. It prints recipient, subject and a list of (type, file
// name, size) for the parts that are not containers. Sizes are taken after decode=True, so the
// transfer encoding does not change them. The default policy is needed because it gives the To
// header its parsed addresses.
const char kParser[] = R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
parts = [(p.get_content_type(), p.get_filename(), len(p.get_payload(decode=True) or b"")) for p in m.walk()
         if not p.is_multipart()]
print(m["To"].addresses[0].addr_spec, "|", m["Subject"], "|", parts)
)";

// A stand-in laid into the root, started with arguments; its first line
// (the ports it listens on), or empty.
QByteArray startTool(QProcess& p, const TestRoot& root, const QString& tool, const QStringList& args)
{
    // waitForReadyRead() drives the process here, as no event loop is running. The loop ends at
    // the first newline, after 20 s, or when the tool exits. Without a newline indexOf() gives -1
    // and left(-1) is empty, so a half-written line is dropped and the caller's check fails.
    p.start(root.path("/standin/bin/" + tool), args);
    QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(500);
        out += p.readAllStandardOutput();
    }
    return out.left(out.indexOf('\n'));
}

void stopTool(QProcess& p)
{
    // The process has ended on return, so the files it wrote can be read. The kill is for a tool
    // that ignores the polite request for 5 s.
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
}

} // namespace

// Qt Test runs each _data slot first, then the slot of the same name once per row.
class TestDesktopPeers : public QObject
{
    Q_OBJECT
private slots:
    void resultMail_data();
    void resultMail();
    void cloudTestPage_data();
    void cloudTestPage();
};

void TestDesktopPeers::resultMail_data()
{
    QTest::addColumn<bool>("ssl");
    // The password set on the device. The server's own is "s3cret" in each row, so the third row
    // differs on the client's side only.
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::newRow("TLS from the first byte") << true << "s3cret" << int(MailSend::Sent);
    QTest::newRow("STARTTLS") << false << "s3cret" << int(MailSend::Sent);
    QTest::newRow("wrong password: login refused") << true << "other" << int(MailSend::LoginFailed);
}

void TestDesktopPeers::resultMail()
{
    QFETCH(bool, ssl);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    TestPki pki;
    QVERIFY(pki.ok());
    TestRoot root;
    // The file ends in a line feed that the rows' passwords lack, and the logins are still
    // expected to match.
    const QString passwordFile = root.write("/standin/mail-server/password", "s3cret\n");
    QProcess server;
    const QList<QByteArray> ports = startTool(server, root, "mail-server",
                                              {"--cert", pki.cert("good"), "--key", pki.key("good"), "--account",
                                               "screener@pelorin.test", "--password-file", passwordFile,
                                               "--maildir", root.path("/standin/mail")})
                                        .split(' ');
    // value() gives an empty entry when the line is short or empty, so a tool that did not start
    // fails this comparison instead of indexing out of range.
    QCOMPARE(ports.value(0), QByteArray("PORTS"));
    // The server's certificate is signed by the test CA, which the client knows only through this
    // copy. The setting tls/ca_bundle names it without a directory.
    QFile::copy(pki.caFile(), root.path("/root/CAMCFG/test-ca.pem"));
    for (const auto& kv : QList<QPair<QString, QString>>{{"mail/host", "127.0.0.1"},
                                                         {"mail/account", "screener@pelorin.test"},
                                                         {"mail/password", password},
                                                         {"mail/ssl_port", ports.value(1)},
                                                         {"mail/starttls_port", ports.value(2)},
                                                         {"tls/ca_bundle", "test-ca.pem"}})
        QVERIFY(DeviceSettings::setValue(kv.first, kv.second));
    // The attachment takes its name from this path: "ada.avi" in the parsed mail.
    const QString video = root.write("/tmp/ada.avi", QByteArray(100000, 'v'));

    const MailSend::Outcome got = MailSend::deliver("doc@clinic.test", "Eye Test Report of ada", "<b>Pass</b>",
                                                    video, "video/x-msvideo", ssl, QDeadlineTimer(60000));
    // Stopped before the comparisons, because a failing one returns from the test at once.
    stopTool(server);
    QCOMPARE(int(got), outcome);
    const QStringList mails = QDir(root.path("/standin/mail")).entryList({"mail*.eml"});
    if (outcome != MailSend::Sent) {
        QVERIFY(mails.isEmpty());
        return;
    }
    QCOMPARE(mails, QStringList{"mail001.eml"});
    const QByteArray parsed = runPython(QString::fromLatin1(kParser), {root.path("/standin/mail/mail001.eml")});
    // 11 is the length of "<b>Pass</b>" (3 + 4 + 4), and 100000 that of the video written above.
    QCOMPARE(parsed.trimmed(), QByteArray("doc@clinic.test | Eye Test Report of ada | "
                                          "[('text/html', None, 11), ('video/x-msvideo', 'ada.avi', 100000)]"));
}

void TestDesktopPeers::cloudTestPage_data()
{
    // The key the device signs with. The service reads "k3y" from its key file in both rows.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("signed with the service's key") << "k3y" << "OK";
    QTest::newRow("another key: refused") << "other" << "Error";
}

void TestDesktopPeers::cloudTestPage()
{
    QFETCH(QString, key);
    QFETCH(QString, result);
    PrintHub hub;
    hub.cfg.m_strNetPrinterID = QStringLiteral("P-01");
    const QString keyFile = hub.root.write("/standin/cloud-print/key", "k3y\n");
    const QString record = hub.root.path("/standin/cloudprint.jsonl");
    QProcess service;
    const QByteArray port = startTool(service, hub.root, "cloud-print", {"--key-file", keyFile, "--record", record});
    // The line reads like "PORT 40123". The prefix is five characters long, so mid(5) below leaves
    // the number for the base URL.
    QVERIFY2(port.startsWith("PORT "), port.constData());
    QVERIFY(DeviceSettings::setValue("cloudprint/base", "http://127.0.0.1:" + QString::fromLatin1(port.mid(5))));
    QVERIFY(DeviceSettings::setValue("cloudprint/member_code", "0123456789abcdef"));
    QVERIFY(DeviceSettings::setValue("cloudprint/key", key));

    const QString got = hub.data.httpPrintTestpage();
    stopTool(service);
    QCOMPARE(got, result);
    // The ticket is recorded for a refused signature too. fromJson() takes a single document, so a
    // second recorded line would give an empty object and fail the device check.
    const QJsonObject ticket = QJsonDocument::fromJson(hub.root.read("/standin/cloudprint.jsonl")).object();
    QCOMPARE(ticket.value("deviceID").toString(), QStringLiteral("P-01"));
    QCOMPARE(ticket.value("signatureOk").toBool(), result == QLatin1String("OK"));
    QVERIFY(ticket.value("msgDetail").toString().startsWith("This is a test page"));
}

QTEST_GUILESS_MAIN(TestDesktopPeers)
#include "tst_desktoppeers.moc"
