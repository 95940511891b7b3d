/*
 * Drives GData's mail calls against loopback SMTP servers and checks the text handed back, the
 * mails that arrived and the files left in the test root. One root, certificate set, settings
 * object and hub serve the whole run: initTestCase() fills them, and init() puts back what single
 * tests change. A test typically starts its servers, names their ports with usePorts(), calls the
 * hub and reads the servers' records. The first attempt goes to the port with TLS from the first
 * byte, the second to the STARTTLS port, so one server's count tells which attempt delivered. Log
 * messages gather from the start, for the check in the last test.
 */
#include "core/camcfg.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "report/mailsend.h"
#include "tests/mail/mailfixture.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

namespace {

// Both the login name and the sender address expected in the envelope and the From header.
const char kUser[] = "device@mail.test";
const char kPassword[] = "Pw-7f3:q9";
const char kTo[] = "doctor@clinic.test";
// Opens the table and holds its head row; a test adds row() results and "</table>". For the
// history export it is mere input, but the video report builds this text itself, so it must match
// character for character.
const char kHeader[] =
    "<table border=\"1\"><tr><td>Name</td><td>Sex</td><td>Birthday</td><td>Time</td><td>OD SPH</td><td>OD CYL</td>"
    "<td>OD AXIS</td><td>OS SPH</td><td>OS CYL</td><td>OS AXIS</td><td>PD</td><td>Screening results</td></tr>";

QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Passes each message on, so the test's normal output stays intact. The handler is active before
// qInstallMessageHandler() has returned the previous one, hence the null check.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    g_messages << msg;
    if (g_previous)
        g_previous(type, context, msg);
}

// Cells go in as they are: row({"a", "b"}) gives "<tr><td>a</td><td>b</td></tr>". An expected cell
// with markup must therefore be written already escaped.
QString row(const QStringList& cells)
{
    QString r = QStringLiteral("<tr>");
    for (const QString& c : cells)
        r += QStringLiteral("<td>") + c + QStringLiteral("</td>");
    return r + QStringLiteral("</tr>");
}

// Lower-case hex, the form compared with the "sha256" field of parseMail().
QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

// The destructor's body runs before the members are destroyed, so the hub no longer points at the
// settings when its own destructor runs.
class TestReportMail : public QObject
{
    Q_OBJECT
public:
    // The settings object is only lent to the hub.
    ~TestReportMail() override { m_data.m_pCamCfg = nullptr; }

private slots:
    void initTestCase();
    void init();
    void historyExport_data();
    void historyExport();
    void slowServer_data();
    void slowServer();
    void dataStepReplies_data();
    void dataStepReplies();
    void attachmentThroughClient_data();
    void attachmentThroughClient();
    void unusableRecipients_data();
    void unusableRecipients();
    void videoReport_data();
    void videoReport();
    void videoReportAttempts_data();
    void videoReportAttempts();
    void videoReportWithoutHistory_data();
    void videoReportWithoutHistory();
    void videoReportToConfiguredAddress();
    void senderContract_data();
    void senderContract();
    // Qt Test runs the slots in the order of declaration. A new test belongs above this one, or
    // its messages escape the check.
    void noSecretInAnyLog();

private:
    void usePorts(int ssl, int startTls);
    QStringList rootFiles() const;
    QByteArray writeVideo();

    TestRoot m_root;
    TestPki m_pki;
    CamCfg m_cfg;
    GData m_data;
};

// Runs once, before the first test. What it sets stays for the run; only the ports differ from
// test to test.
void TestReportMail::initTestCase()
{
    // Installed before anything else, so that messages of the set-up are collected too.
    g_previous = qInstallMessageHandler(capture);
    QVERIFY(m_pki.ok());
    QFile ca(m_pki.caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    m_root.write(QStringLiteral("/root/CAMCFG/test-ca.pem"), ca.readAll());
    QVERIFY(DeviceSettings::setValue(QStringLiteral("tls/ca_bundle"), QStringLiteral("test-ca.pem")));
    QVERIFY(DeviceSettings::setValue(QStringLiteral("mail/host"), QStringLiteral("127.0.0.1")));
    QVERIFY(DeviceSettings::setValue(QStringLiteral("mail/account"), kUser));
    QVERIFY(DeviceSettings::setValue(QStringLiteral("mail/password"), kPassword));
    // The video report starts this program from the test root. Checking it here gives one clear
    // failure instead of many wrong results later.
    QVERIFY(QFileInfo(m_root.path("/root/smtpSend")).isExecutable());
    m_cfg.resetDefaultCFG();
    m_data.m_pCamCfg = &m_cfg;
}

// Runs before each test and each data row, so no row depends on the one before.
void TestReportMail::init()
{
    // Default values again, after the short limits that slowServer() sets.
    MailSend::setTimeouts(MailSend::Timeouts());
    // This placeholder counts as no address, as a row of unusableRecipients() shows. It also
    // undoes the address of videoReportToConfiguredAddress().
    m_cfg.m_strEmailAddress = QStringLiteral("Please Input Email");
    // The "no history file" row relies on this removal, and the file listings start without
    // leftovers.
    QFile::remove(m_root.path("/root/CAMCFG/result.txt"));
    QFile::remove(m_root.path("/tmp/pupil_video.avi"));
}

// A test that wants an attempt refused passes closedPort() for it. A QVERIFY failing in here marks
// the test as failed but returns only from this helper.
void TestReportMail::usePorts(int ssl, int startTls)
{
    QVERIFY(DeviceSettings::setValue(QStringLiteral("mail/ssl_port"), QString::number(ssl)));
    QVERIFY(DeviceSettings::setValue(QStringLiteral("mail/starttls_port"), QString::number(startTls)));
}

// Paths are relative to the root and keep their leading slash, as in "/tmp/pupil_video.avi". The
// iterator promises no order, so the list is sorted to make two snapshots comparable. Directories
// are not listed.
QStringList TestReportMail::rootFiles() const
{
    QStringList files;
    QDirIterator it(m_root.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(m_root.root().size());
    files.sort();
    return files;
}

QByteArray TestReportMail::writeVideo()
{
    // The loop below writes each byte, so nothing uninitialized remains and the content is the
    // same on each call.
    QByteArray video(150000, Qt::Uninitialized);
    // Gives varied binary data: for i = 4, 162012 >> 7 is 1265, whose low byte is 241. The
    // unsigned factor matters, as the product passes 32 bits from i = 106041 on and must wrap
    // instead of overflowing a signed int.
    for (int i = 0; i < video.size(); ++i)
        video[i] = char((i * 40503u) >> 7);
    // Four bytes replace four, so the size stays 150000.
    video.replace(0, 4, "RIFF");
    m_root.write(QStringLiteral("/tmp/pupil_video.avi"), video);
    return video;
}

void TestReportMail::historyExport_data()
{
    // An attempt marked as not up gets a closed port. The two mail counts say which server must
    // have taken the message.
    QTest::addColumn<bool>("sslUp");
    QTest::addColumn<bool>("startTlsUp");
    QTest::addColumn<QString>("serverPassword");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("sslMails");
    QTest::addColumn<int>("startTlsMails");
    QTest::addColumn<int>("records");
    const QString pw = QString::fromLatin1(kPassword);
    QTest::newRow("first attempt, TLS from the first byte") << true << true << pw << "OK" << 1 << 0 << 1;
    QTest::newRow("second attempt, STARTTLS") << false << true << pw << "OK" << 0 << 1 << 1;
    // Both attempts fail alike here, and the text handed back is the plain failure of the
    // connection.
    QTest::newRow("both refused: second message") << false << false << pw << "Failed to connect to host!" << 0 << 0
                                                   << 1;
    // Only the servers' password differs; the device keeps its own. Both servers are up, so both
    // refuse the login.
    QTest::newRow("login refused twice") << true << true << "other" << "Failed to login!" << 0 << 0 << 1;
    // The tags alone take 12 * 9 + 9 = 117 characters a record, so 20 records give over 2340 in
    // one line, far above the limit checked at the end of the test.
    QTest::newRow("20 records: one long table line") << true << true << pw << "OK" << 1 << 0 << 20;
    QTest::newRow("20 records over STARTTLS") << false << true << pw << "OK" << 0 << 1 << 20;
}

void TestReportMail::historyExport()
{
    QFETCH(bool, sslUp);
    QFETCH(bool, startTlsUp);
    QFETCH(QString, serverPassword);
    QFETCH(QString, result);
    QFETCH(int, sslMails);
    QFETCH(int, startTlsMails);
    QFETCH(int, records);

    // Both servers run in each row, even when the device is given a closed port instead, so that
    // their mail counts can be compared either way.
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, serverPassword);
    SmtpTestServer startTls(QStringLiteral("starttls"), m_pki.cert("good"), m_pki.key("good"), kUser,
                            serverPassword);
    usePorts(sslUp ? ssl.port() : closedPort(), startTlsUp ? startTls.port() : closedPort());

    // The export's table as the history page builds it: no line breaks at all.
    QString html = QString::fromLatin1(kHeader);
    // The names hold non-ASCII letters, to show that the text survives the transfer. The day is
    // padded to two digits: i = 0 gives 2024-03-01 and i = 19 gives 2024-03-20.
    for (int i = 0; i < records; ++i)
        html += row({QString::fromUtf8("Zoë 李%1").arg(i), i % 2 ? "Male" : "Female", "2019-05-04",
                     QStringLiteral("2024-03-%1 10:15").arg(i + 1, 2, 10, QLatin1Char('0')), "-0.50", "+0.25", "90",
                     "-0.75", "-0.00", "5", "62", i % 3 ? "Pass" : "Refer"});
    html += QStringLiteral("</table>");
    // smtpSendReport() takes no arguments; recipient and table reach it through these two fields,
    // which must be set first.
    m_data.m_strReportEmail = QString::fromLatin1(kTo);
    m_data.m_strReportHtml = html;
    QCOMPARE(m_data.smtpSendReport(), result);
    QCOMPARE(ssl.mails().size(), sslMails);
    QCOMPARE(startTls.mails().size(), startTlsMails);

    // A row expects one mail at most, so the joined list has a single entry whichever server took
    // it. Rows that expect a failure end here.
    const QStringList mails = ssl.mails() + startTls.mails();
    if (mails.isEmpty())
        return;
    const QJsonObject env = (sslMails ? ssl : startTls).envelope(0);
    QCOMPARE(env.value("from").toString(), QString::fromLatin1(kUser));
    QCOMPARE(env.value("to").toArray(), QJsonArray{kTo});
    const QJsonObject mail = parseMail(mails.at(0));
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    QCOMPARE(mail.value("from_display").toArray().at(0).toString(), QString::fromLatin1(kUser));
    QCOMPARE(mail.value("subject").toString(), QStringLiteral("Report"));
    QCOMPARE(mail.value("content_type").toString(), QStringLiteral("multipart/related"));
    // Index 1 is the HTML part in this mail; in the video report, which has an attachment, it is
    // index 2. The text must equal the input although it was encoded for the transfer.
    QCOMPARE(mail.value("parts").toArray().at(1).toObject().value("text").toString(), html);

    QFile raw(mails.at(0));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // A mail line may hold 998 characters besides its line end. The table has no breaks of its
    // own, so it must have been encoded or folded. Splitting at the line feed leaves a carriage
    // return in the count, if the file has one.
    int longest = 0;
    for (const QByteArray& line : raw.readAll().split('\n'))
        longest = qMax(longest, line.size());
    QVERIFY2(longest <= 998, qPrintable(QString::number(longest)));
}

void TestReportMail::slowServer_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    // Limits the whole sending, unlike the 500 ms reply time-out that the test sets for each row.
    QTest::addColumn<int>("overallMs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("sslMails");
    // The confirmation takes three times the reply time-out and must still be waited for, so the
    // answer to the message data is not held to the 500 ms.
    QTest::newRow("confirmed after 1.5 s with a 500 ms reply time-out")
        << QStringList{"--confirm-delay", "1.5"} << 60000 << "OK" << 1;
    // The server has stored the mail, hence the count of 1, while the device reports a failure. A
    // second attempt would deliver it twice.
    QTest::newRow("not confirmed within the overall bound")
        << QStringList{"--confirm-delay", "120"} << 2500 << "Failed to send mail!" << 1;
    QTest::newRow("refused after the data") << QStringList{"--refuse-data"} << 60000 << "Failed to send mail!" << 0;
}

// Once the message went out it is never sent again on the other port.
void TestReportMail::slowServer()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(int, overallMs);
    QFETCH(QString, result);
    QFETCH(int, sslMails);
    MailSend::Timeouts t;
    // Only these two limits change; the others keep the defaults of the struct. init() restores
    // both.
    t.responseMs = 500;
    t.overallMs = overallMs;
    MailSend::setTimeouts(t);
    // Only the first server is slow or refusing. The second is healthy, so a wrong second attempt
    // would succeed and show.
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword, serverOptions);
    SmtpTestServer startTls(QStringLiteral("starttls"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(ssl.port(), startTls.port());
    m_data.m_strReportEmail = QString::fromLatin1(kTo);
    m_data.m_strReportHtml = QStringLiteral("<table><tr><td>x</td></tr></table>");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_data.smtpSendReport(), result);
    // Ended by the overall bound (never by the confirmation, two minutes on),
    // as late as a loaded machine may be.
    QVERIFY2(clock.elapsed() < overallMs + 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ssl.mails().size(), sslMails);
    QCOMPARE(startTls.mails().size(), 0);
    // Stronger than the empty mail list: the second server did not even see a login.
    QCOMPARE(startTls.authCommands(), QStringList());
}

void TestReportMail::dataStepReplies_data()
{
    QTest::addColumn<bool>("video");         // the video report, else the history export
    QTest::addColumn<QString>("dataReply");  // what the server sends after DATA
    QTest::addColumn<QString>("afterData");  // and after the end of the data
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("blocks");         // message data that reached the first server
    QTest::addColumn<int>("startTlsMails");  // mails taken by the server of the second attempt

    // Three scripts for the answer to DATA: the go-ahead alone, the go-ahead with a final reply
    // already behind it, and the go-ahead twice. The last two put a reply in the stream before the
    // data it would belong to.
    const QString go = QStringLiteral("354 go\r\n");
    const QString early = go + QStringLiteral("250 ok\r\n");
    const QString twice = go + go;
    const QString queued = QStringLiteral("250 queued\r\n");
    const QString refused = QStringLiteral("554 refused\r\n");
    // The same four scripts run for both callers, eight rows in all. Only the refusal after the
    // data has different results for the two.
    for (const bool video : {false, true}) {
        const char* const op = video ? "video report" : "history export";
        QTest::addRow("%s: replies in order", op) << video << go << queued << "OK" << 1 << 0;
        // Refused after the data: the export does not send it again, the mail
        // sender's second attempt does.
        QTest::addRow("%s: 554 after the data", op)
            << video << go << refused << (video ? "OK" : "Failed to send mail!") << 1 << (video ? 1 : 0);
        // No data has gone out when the early reply is noticed, so a second attempt cannot
        // duplicate the message. Both callers therefore make it and succeed.
        QTest::addRow("%s: 250 before the data, 554 after it", op) << video << early << refused << "OK" << 0 << 1;
        QTest::addRow("%s: 354 twice, then 250", op) << video << twice << queued << "OK" << 0 << 1;
    }
}

// A reply that comes before the data it would answer ends the attempt before
// any data goes out: the verdict is never an answer taken out of order, and
// no message reaches a server twice.
void TestReportMail::dataStepReplies()
{
    QFETCH(bool, video);
    QFETCH(QString, dataReply);
    QFETCH(QString, afterData);
    QFETCH(QString, result);
    QFETCH(int, blocks);
    QFETCH(int, startTlsMails);

    const QString ok = QStringLiteral("250 ok\r\n");
    // The replies follow the dialogue: greeting inside TLS, the capabilities as one two-line
    // reply, login accepted, sender, recipient, DATA, and the end of the data. A step more or less
    // in the client would shift each later reply.
    ScriptedPeer first(QJsonArray{QJsonObject{{"send", "220 mail.test\r\n"}, {"tls", "first"}},
                                  "250-mail.test\r\n250 AUTH PLAIN\r\n", "235 ok\r\n", ok, ok, dataReply, afterData},
                       m_pki.cert("good"), m_pki.key("good"));
    QVERIFY(first.port() > 0);
    SmtpTestServer startTls(QStringLiteral("starttls"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(first.port(), startTls.port());
    // Record, video, address and table are prepared for both callers, though each uses only its
    // own, so the call below is the only difference.
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                 "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
    writeVideo();
    m_data.m_strReportEmail = QString::fromLatin1(kTo);
    m_data.m_strReportHtml = QStringLiteral("<table><tr><td>x</td></tr></table>");

    QCOMPARE(video ? m_data.smtpSendVideoReport(QString::fromLatin1(kTo)) : m_data.smtpSendReport(), result);
    // Must come after the sending call, as it waits until the peer has ended.
    const QStringList received = first.received();
    // A data block ends with a line holding a single dot, while a command ends with just one line
    // break. This tells message data from commands.
    const auto isData = [](const QString& item) { return item.endsWith(QLatin1String("\r\n.\r\n")); };
    QCOMPARE(int(std::count_if(received.begin(), received.end(), isData)), blocks);
    QCOMPARE(startTls.mails().size(), startTlsMails);
}

void TestReportMail::attachmentThroughClient_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("video attached") << "/tmp/pupil_video.avi" << "OK";
    // The attachment is opened before any connection is made, so the test expects no login at the
    // server.
    QTest::newRow("missing file: no connection") << "/tmp/missing.avi" << "Failed to open attachment file";
}

void TestReportMail::attachmentThroughClient()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    // The STARTTLS port is closed, so success also shows that the final argument true of
    // smtpSendAttach() selects the other port.
    usePorts(ssl.port(), closedPort());
    const QByteArray video = writeVideo();
    QCOMPARE(m_data.smtpSendAttach(QString::fromLatin1(kTo), QStringLiteral("S"), QStringLiteral("<p>x</p>"), path,
                                   true),
             result);
    if (result != QLatin1String("OK")) {
        QCOMPARE(ssl.authCommands(), QStringList());
        QCOMPARE(ssl.mails().size(), 0);
        return;
    }
    QCOMPARE(ssl.mails().size(), 1);
    const QJsonObject mail = parseMail(ssl.mails().at(0));
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    const QJsonObject file = mail.value("parts").toArray().at(3).toObject();
    // This call labels the .avi file video/mp4, whereas the video report sends video/x-msvideo.
    // The expectations of the two tests must not be merged.
    QCOMPARE(file.value("type").toString(), QStringLiteral("video/mp4"));
    QCOMPARE(file.value("filename").toString(), QStringLiteral("pupil_video.avi"));
    QCOMPARE(file.value("sha256").toString(), sha256(video));
}

void TestReportMail::unusableRecipients_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("empty") << "";
    QTest::newRow("placeholder") << "Please Input Email";
    QTest::newRow("blank") << "   ";
    // A line break inside an address would end the RCPT command and start another one of the
    // address's making.
    QTest::newRow("line break") << "a@b.test\r\nRCPT TO:<x@evil.test>";
    QTest::newRow("line feed at the end") << "op@x.org\n";
    // An address with a leading dash can be taken for an option where it is passed as a program
    // argument.
    QTest::newRow("option-like") << "-oQ/tmp/x@evil.test";
    QTest::newRow("no @") << "doctor";
    // The next three rows need more than a look for "@": the first two contain it beside non-ASCII
    // letters, and the last has a different character that merely looks like it.
    QTest::newRow("non-ASCII local part") << QString::fromUtf8("zoë@clinic.test");
    QTest::newRow("non-ASCII domain") << QString::fromUtf8("doctor@klinik-müller.test");
    QTest::newRow("full-width at sign") << QString::fromUtf8("doctor＠clinic.test");
}

// Nothing is sent, nothing is copied, and the callers get their failure text.
void TestReportMail::unusableRecipients()
{
    QFETCH(QString, to);
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    SmtpTestServer startTls(QStringLiteral("starttls"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    // Both servers would accept a mail, and history and video below are valid, so the recipient is
    // the only reason for a failure.
    usePorts(ssl.port(), startTls.port());
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                 "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
    writeVideo();
    // Taken after the inputs are written, so a later difference can only come from the three
    // calls.
    const QStringList before = rootFiles();

    m_data.m_strReportEmail = to;
    m_data.m_strReportHtml = QStringLiteral("<table></table>");
    // Each caller has its own way to report the failure: a sentence, "Fail", and an empty string.
    // For a blank address that falls back to the configured one, init() has left the placeholder
    // there.
    QCOMPARE(m_data.smtpSendReport(), QStringLiteral("Failed to send mail!"));
    QCOMPARE(m_data.smtpSendVideoReport(to), QStringLiteral("Fail"));
    QCOMPARE(m_data.smtpSendAttachExt(to, "s", "h", "/tmp/pupil_video.avi", true), QString());

    QCOMPARE(rootFiles(), before);
    QCOMPARE(ssl.authCommands(), QStringList());
    QCOMPARE(startTls.authCommands(), QStringList());
    QCOMPARE(ssl.mails().size() + startTls.mails().size(), 0);
}

void TestReportMail::videoReport_data()
{
    // A history line is "name,sex,birthday|time,values". Subject, table row and file name are each
    // derived from it, by different rules.
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("recordRow");
    QTest::addColumn<QString>("fileName");

    // Put before the record that counts, to show that the last line of the file is used.
    const QByteArray older = "Old,Male,2018-01-01|2023-01-01 08:00,+1.00,-0.25,10,+1.25,-0.50,20,60,Refer\n";
    // The time counts as one of the nine values. The name loses its space in subject and file name
    // ("LiMing") but not in the table, and the time shrinks to its digits: "2024-03-01 10:15"
    // becomes "202403011015".
    QTest::newRow("nine values")
        << older + "Li Ming,Male,2020-01-31|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n"
        << "Eye Test Report of LiMing/Male/2020-01-31"
        << row({"Li Ming", "Male", "2020-01-31", "2024-03-01 10:15", "-0.50", "+0.25", "90", "-0.75", "-0.00", "5",
                "62", "Pass"})
        << "LiMing_Male_2020-01-31_202403011015.avi";
    QTest::newRow("eight values: result N/A")
        << QByteArray("Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62\n")
        << "Eye Test Report of Amy/Female/2019-05-04"
        << row({"Amy", "Female", "2019-05-04", "2024-03-01 10:15", "-0.50", "+0.25", "90", "-0.75", "-0.00", "5",
                "62", "N/A"})
        << "Amy_Female_2019-05-04_202403011015.avi";
    // With six values the two axes are not in the record, so "N/A" takes their places and the
    // numbers after them move to the right columns.
    QTest::newRow("six values: axes and result N/A")
        << QByteArray("Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,-0.75,-0.00,62\n")
        << "Eye Test Report of Amy/Female/2019-05-04"
        << row({"Amy", "Female", "2019-05-04", "2024-03-01 10:15", "-0.50", "+0.25", "N/A", "-0.75", "-0.00", "N/A",
                "62", "N/A"})
        << "Amy_Female_2019-05-04_202403011015.avi";
    // Only counts of six, eight and nine give a row in this table. Seven cannot be assigned to
    // columns, so the table stays empty, but the mail still goes out with its subject and the
    // video.
    QTest::newRow("seven values: no row")
        << QByteArray("Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,-0.75,-0.00,62,x\n")
        << "Eye Test Report of Amy/Female/2019-05-04" << "" << "Amy_Female_2019-05-04_202403011015.avi";
    // The extra comma makes four patient fields, of which the first three are used: "Li", " Ming"
    // and "Male". The subject keeps the space of the second field, as only the name is cleaned
    // there; the file name drops it.
    QTest::newRow("comma in the name: no row, first three fields")
        << QByteArray("Li, Ming,Male,2020-01-31|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n")
        << "Eye Test Report of Li/ Ming/Male" << "" << "Li_Ming_Male_202403011015.avi";
    // Cleaning removes the Chinese letters, so the subject has nothing before the first slash and
    // the file name starts with "_". The table shows the name unchanged.
    QTest::newRow("Chinese name: empty cleaned name")
        << QByteArray("李明,Female,2019-06-01|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Refer\n")
        << "Eye Test Report of /Female/2019-06-01"
        << row({QString::fromUtf8("李明"), "Female", "2019-06-01", "2024-03-01 10:15", "-0.50", "+0.25", "90",
                "-0.75", "-0.00", "5", "62", "Refer"})
        << "_Female_2019-06-01_202403011015.avi";
    // The table escapes markup, whereas subject and file name drop the characters: "<b>Amy</b>&"
    // becomes "bAmyb".
    QTest::newRow("markup in a cell is escaped")
        << QByteArray("<b>Amy</b>&,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,<i>Pass\n")
        << "Eye Test Report of bAmyb/Female/2019-05-04"
        << row({"&lt;b&gt;Amy&lt;/b&gt;&amp;", "Female", "2019-05-04", "2024-03-01 10:15", "-0.50", "+0.25", "90",
                "-0.75", "-0.00", "5", "62", "&lt;i&gt;Pass"})
        << "bAmyb_Female_2019-05-04_202403011015.avi";
    // Slashes and dots are removed from each part of the file name, so "../../root/CAMCFG" becomes
    // "rootCAMCFG" and the copy cannot leave its directory. The subject is no path and keeps the
    // second and third fields as they are.
    QTest::newRow("hostile record stays in /tmp")
        << QByteArray("x,../../root/CAMCFG,../../../etc/passwd|../../../root/x y,1,2,3,4,5\n")
        << "Eye Test Report of x/../../root/CAMCFG/../../../etc/passwd"
        << row({"x", "../../root/CAMCFG", "../../../etc/passwd", "../../../root/x y", "1", "2", "N/A", "3", "4", "N/A",
                "5", "N/A"})
        << "x_rootCAMCFG_etcpasswd_rootxy.avi";
    // Without the separator there is no patient to name, so no renamed copy is made and the
    // generic subject is used.
    QTest::newRow("last line without |: the video itself")
        << older + "broken line\n" << "Eye Test Report" << "" << "pupil_video.avi";
}

void TestReportMail::videoReport()
{
    QFETCH(QByteArray, history);
    QFETCH(QString, subject);
    QFETCH(QString, recordRow);
    QFETCH(QString, fileName);

    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(ssl.port(), closedPort());
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"), history);
    const QByteArray video = writeVideo();
    // Listed after history and video are in place, so what the call is allowed to change can be
    // stated exactly.
    QStringList expectedFiles = rootFiles();
    // The file that was sent is removed afterwards. Normally that is the renamed copy; in this row
    // it is the video itself.
    if (fileName == QLatin1String("pupil_video.avi"))
        expectedFiles.removeAll(QStringLiteral("/tmp/pupil_video.avi"));

    QCOMPARE(m_data.smtpSendVideoReport(QString::fromLatin1(kTo)), QStringLiteral("OK"));
    QCOMPARE(rootFiles(), expectedFiles);  // the copy is gone, nothing written elsewhere

    QCOMPARE(ssl.mails().size(), 1);
    QCOMPARE(ssl.envelope(0).value("to").toArray(), QJsonArray{kTo});
    const QJsonObject mail = parseMail(ssl.mails().at(0));
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    QCOMPARE(mail.value("subject").toString(), subject);
    QCOMPARE(mail.value("from_addr").toArray().at(0).toString(), QString::fromLatin1(kUser));
    const QJsonArray parts = mail.value("parts").toArray();
    QCOMPARE(parts.size(), 4);
    // An empty recordRow leaves the head row and the closing tag, so the table is present even
    // when the record could not be read.
    QCOMPARE(parts.at(2).toObject().value("text").toString(),
             QString::fromLatin1(kHeader) + recordRow + QStringLiteral("</table>"));
    const QJsonObject file = parts.at(3).toObject();
    QCOMPARE(file.value("type").toString(), QStringLiteral("video/x-msvideo"));
    QCOMPARE(file.value("filename").toString(), fileName);
    // The file may travel under another name, but its bytes must be those of the original video.
    QCOMPARE(file.value("sha256").toString(), sha256(video));
}

void TestReportMail::videoReportAttempts_data()
{
    QTest::addColumn<bool>("sslUp");
    QTest::addColumn<bool>("startTlsUp");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("sslMails");
    QTest::addColumn<int>("startTlsMails");
    QTest::newRow("first attempt OK: no second") << true << true << "OK" << 1 << 0;
    QTest::newRow("first fails, second OK") << false << true << "OK" << 0 << 1;
    // The result is what the sender printed on its second run, as senderContract() checks with two
    // different texts.
    QTest::newRow("both fail: second output") << false << false << "Failed to connect to host!" << 0 << 0;
}

void TestReportMail::videoReportAttempts()
{
    QFETCH(bool, sslUp);
    QFETCH(bool, startTlsUp);
    QFETCH(QString, result);
    QFETCH(int, sslMails);
    QFETCH(int, startTlsMails);
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    SmtpTestServer startTls(QStringLiteral("starttls"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(sslUp ? ssl.port() : closedPort(), startTlsUp ? startTls.port() : closedPort());
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                 "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
    const QByteArray video = writeVideo();

    QCOMPARE(m_data.smtpSendVideoReport(QString::fromLatin1(kTo)), result);
    QCOMPARE(ssl.mails().size(), sslMails);
    QCOMPARE(startTls.mails().size(), startTlsMails);
    // The copy, named after the record, must be gone after a failure as well as after a success,
    // while the original video stays for another try.
    QVERIFY(!QFile::exists(m_root.path("/tmp/Amy_Female_2019-05-04_202403011015.avi")));
    QCOMPARE(m_root.read("/tmp/pupil_video.avi"), video);
    // The second attempt must carry the whole attachment again, and over an encrypted connection,
    // as the server's envelope record tells.
    if (startTlsMails) {
        QVERIFY(startTls.envelope(0).value("tls").toBool());
        const QJsonObject mail = parseMail(startTls.mails().at(0));
        QCOMPARE(mail.value("parts").toArray().at(3).toObject().value("sha256").toString(), sha256(video));
    }
}

void TestReportMail::videoReportWithoutHistory_data()
{
    // An empty file and an absent one must behave alike. For the latter init() has already removed
    // the file.
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("empty history file") << true;
    QTest::newRow("no history file") << false;
}

void TestReportMail::videoReportWithoutHistory()
{
    QFETCH(bool, fileExists);
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(ssl.port(), closedPort());
    if (fileExists)
        m_root.write(QStringLiteral("/root/CAMCFG/result.txt"), QByteArray());
    const QByteArray video = writeVideo();
    // Unlike a last line that cannot be split, which still sends the video, no history at all
    // sends nothing. The video is kept.
    QCOMPARE(m_data.smtpSendVideoReport(QString::fromLatin1(kTo)), QStringLiteral("Fail"));
    QCOMPARE(ssl.mails().size(), 0);
    QCOMPARE(m_root.read("/tmp/pupil_video.avi"), video);
}

// A null address makes the report go to the address of the settings object, which the hub reaches
// through m_pCamCfg.
void TestReportMail::videoReportToConfiguredAddress()
{
    SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    usePorts(ssl.port(), closedPort());
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                 "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
    writeVideo();
    m_cfg.m_strEmailAddress = QStringLiteral("school@nurse.test");
    QCOMPARE(m_data.smtpSendVideoReport(QString()), QStringLiteral("OK"));
    QCOMPARE(ssl.mails().size(), 1);
    QCOMPARE(ssl.envelope(0).value("to").toArray(), QJsonArray{"school@nurse.test"});
}

void TestReportMail::senderContract_data()
{
    QTest::addColumn<QStringList>("outputs");  // null: the sender cannot be started
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("runs");
    QTest::newRow("OK at once: one run") << QStringList{"OK"} << "OK" << 1;
    QTest::newRow("FAIL, then OK") << QStringList{"FAIL", "OK"} << "OK" << 2;
    // The output is compared exactly, so "OK" with a line end counts as a failure and causes a
    // second run. It is then handed on unchanged, line end included.
    QTest::newRow("OK with a line end is a failure") << QStringList{"OK\n", "OK\n"} << "OK\n" << 2;
    QTest::newRow("second output handed on") << QStringList{"no route", "refused"} << "refused" << 2;
    QTest::newRow("sender missing: empty output") << QStringList() << "" << 0;
}

// The hub's side of the sender's interface, with a recording sender in its place.
void TestReportMail::senderContract()
{
    QFETCH(QStringList, outputs);
    QFETCH(QString, result);
    QFETCH(int, runs);
    const QString sender = m_root.path("/root/smtpSend");
    const QString aside = sender + QStringLiteral(".real");
    // The sender is moved aside and must be back before any result is compared: a failing
    // comparison ends the test, and init() does not restore the program.
    QVERIFY(QFile::rename(sender, aside));
    const QString dir = m_root.path("/root");
    if (!outputs.isEmpty()) {
        // Each run appends its arguments to a log, with a note whether the attachment existed at
        // that moment, and prints the output for its number. With {"FAIL", "OK"} run 1 prints
        // "FAIL" and run 2 "OK"; further runs would repeat the last entry. The attachment path is
        // relative to the root, so the script puts PELORIN_ROOT before it. Nothing is added to the
        // output, as the hub compares it exactly.
        m_root.write(QStringLiteral("/root/smtpSend"), R"(#!/usr/bin/python3
import json, os, sys
d = os.path.dirname(os.path.abspath(__file__))
log = os.path.join(d, "sender-runs.json")
runs = json.load(open(log)) if os.path.exists(log) else []
outs = json.load(open(os.path.join(d, "sender-outputs.json")))
runs.append({"args": sys.argv[1:], "attachment": os.path.exists(os.environ["PELORIN_ROOT"] + sys.argv[4])})
json.dump(runs, open(log, "w"))
sys.stdout.write(outs[min(len(runs), len(outs)) - 1])
)");
        // The script must be executable for the hub to start it by its path.
        QFile::setPermissions(sender, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_root.write(QStringLiteral("/root/sender-outputs.json"),
                     QJsonDocument(QJsonArray::fromStringList(outputs)).toJson());
    }
    m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                 "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
    writeVideo();

    const QString r = m_data.smtpSendVideoReport(QString::fromLatin1(kTo));
    // Removed first, to free the name for the real sender; for the row without a sender there is
    // nothing to remove.
    QFile::remove(sender);
    QVERIFY(QFile::rename(aside, sender));
    QFile log(dir + QStringLiteral("/sender-runs.json"));
    // With no sender there is no log either, and the empty array stands for zero runs. Log and
    // outputs are deleted before the comparisons, so the next row starts counting at zero.
    const QJsonArray recorded = log.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(log.readAll()).array() : QJsonArray();
    log.remove();
    QFile::remove(dir + QStringLiteral("/sender-outputs.json"));

    QCOMPARE(r, result);
    QCOMPARE(recorded.size(), runs);
    const QString html = QString::fromLatin1(kHeader)
        + row({"Amy", "Female", "2019-05-04", "2024-03-01 10:15", "-0.50", "+0.25", "90", "-0.75", "-0.00", "5", "62",
               "Pass"})
        + QStringLiteral("</table>");
    for (int i = 0; i < recorded.size(); ++i) {
        const QJsonObject run = recorded.at(i).toObject();
        // The arguments are recipient, subject, table, attachment path and a flag: "1" on the
        // first run for TLS from the first byte, "0" on the second for STARTTLS. The path has no
        // root in front.
        QCOMPARE(run.value("args").toArray(),
                 (QJsonArray{kTo, "Eye Test Report of Amy/Female/2019-05-04", html,
                             "/tmp/Amy_Female_2019-05-04_202403011015.avi", i == 0 ? "1" : "0"}));
        // Holds for the second run too, so the copy must not be deleted between the attempts, only
        // after the last one.
        QVERIFY(run.value("attachment").toBool());
    }
    QVERIFY(!QFile::exists(m_root.path("/tmp/Amy_Female_2019-05-04_202403011015.avi")));
}

// Runs last: every message logged by the tests above, and those of a login
// refused and a mail sent here, so that it holds when run alone too.
void TestReportMail::noSecretInAnyLog()
{
    {
        SmtpTestServer refusing(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, "other");
        SmtpTestServer ssl(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
        usePorts(refusing.port(), closedPort());
        m_data.m_strReportEmail = QString::fromLatin1(kTo);
        m_data.m_strReportHtml = QStringLiteral("<table></table>");
        // The first attempt is refused at the login, but the second meets a closed port, and its
        // message is the one handed back.
        QCOMPARE(m_data.smtpSendReport(), QStringLiteral("Failed to connect to host!"));
        usePorts(ssl.port(), closedPort());
        m_root.write(QStringLiteral("/root/CAMCFG/result.txt"),
                     "Amy,Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n");
        writeVideo();
        QCOMPARE(m_data.smtpSendVideoReport(QString::fromLatin1(kTo)), QStringLiteral("OK"));
        QCOMPARE(ssl.mails().size(), 1);
    }
    const QByteArray pw(kPassword);
    // The forms in which the password could appear: plain, Base64 alone as in AUTH LOGIN, and
    // Base64 of "\0user\0password" as in AUTH PLAIN. The zero bytes are built separately because a
    // C string would end at them. The word AUTH catches a logged command in any form.
    const QStringList secrets{
        QString::fromLatin1(pw),
        QString::fromLatin1(pw.toBase64()),
        QString::fromLatin1((QByteArray(1, '\0') + kUser + QByteArray(1, '\0') + pw).toBase64()),
        QStringLiteral("AUTH"),
    };
    // Without messages the loop below would pass while checking nothing, for example if the
    // handler were not installed.
    QVERIFY(!g_messages.isEmpty());
    for (const QString& m : qAsConst(g_messages)) {
        // On a failure the whole message is printed, which shows the place that logged it.
        for (const QString& s : secrets)
            QVERIFY2(!m.contains(s), qPrintable(m));
    }
}

QTEST_GUILESS_MAIN(TestReportMail)
#include "tst_reportmail.moc"
