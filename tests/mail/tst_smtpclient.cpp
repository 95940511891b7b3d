#include "report/emailaddress.h"
#include "report/mimemessage.h"
#include "report/mimetext.h"
#include "report/smtpclient.h"
#include "tests/mail/mailfixture.h"
#include "tests/support/testroot.h"

#include <QtTest>

using Errors = QList<int>;
Q_DECLARE_METATYPE(Errors)

namespace {

const int kPermanent = SmtpClient::PermanentReplyError;
const int kTransient = SmtpClient::TransientReplyError;
const int kResponseTimeout = SmtpClient::ResponseTimeoutError;

QJsonArray script(const QStringList& replies)
{
    QJsonArray a;
    for (const QString& r : replies)
        a.append(r == QLatin1String("<silent>") ? QJsonValue() : QJsonValue(r));
    return a;
}

// Commands as lines without their CR LF; a data block becomes "<data>".
QStringList commandLines(const QStringList& received)
{
    QStringList out;
    for (const QString& r : received)
        out << (r.endsWith(QLatin1String("\r\n.\r\n")) ? QStringLiteral("<data>") : QString(r).remove(QStringLiteral("\r\n")));
    return out;
}

} // namespace

class TestSmtpClient : public QObject
{
    Q_OBJECT
private slots:
    void dialogue_data();
    void dialogue();
    void dataIsDotStuffedWithCrLf();
    void loginRefusedWithoutTls();
    void refusedConnection();

private:
    TestRoot m_root;
};

void TestSmtpClient::dialogue_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("recipients");  // empty: connect only
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Errors>("errors");
    QTest::addColumn<int>("code");

    const QString hi = QStringLiteral("220 mail.test ready\r\n");
    const QString ok = QStringLiteral("250 ok\r\n");
    const QString ehlo = QStringLiteral("EHLO localhost");
    const QStringList noMail;

    QTest::newRow("multi-line EHLO is one reply")
        << QStringList{hi, "250-mail.test\r\n250-SIZE 1000\r\n250 HELP\r\n"} << noMail << true << QStringList{ehlo}
        << Errors{} << 250;
    QTest::newRow("inner 5xx line is reported")
        << QStringList{hi, "250-mail.test\r\n550-odd\r\n250 HELP\r\n"} << noMail << true << QStringList{ehlo}
        << Errors{kPermanent} << 250;
    QTest::newRow("greeting 554 refused")
        << QStringList{"554 go away\r\n"} << noMail << false << QStringList{} << Errors{kPermanent, kTransient}
        << 554;
    QTest::newRow("bare codes end their replies")
        << QStringList{"220\r\n", "250-mail.test\r\n250\r\n"} << noMail << true << QStringList{ehlo} << Errors{}
        << 250;
    QTest::newRow("EHLO 421") << QStringList{hi, "421 busy\r\n"} << noMail << false << QStringList{ehlo}
                              << Errors{kTransient, kTransient} << 421;
    QTest::newRow("EHLO never answered") << QStringList{hi, "<silent>"} << noMail << false << QStringList{ehlo}
                                         << Errors{kResponseTimeout} << 220;
    QTest::newRow("second of three recipients refused")
        << QStringList{hi, ok, ok, ok, "550 no such user\r\n"}
        << QStringList{"a@x.test", "b@x.test", "c@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "RCPT TO:<b@x.test>"}
        << Errors{kPermanent} << 550;
    QTest::newRow("all accepted") << QStringList{hi, ok, ok, ok, ok, "354 go\r\n", "250 queued\r\n"}
                                  << QStringList{"a@x.test", "b@x.test"} << true
                                  << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>",
                                                 "RCPT TO:<b@x.test>", "DATA", "<data>"}
                                  << Errors{} << 250;
    QTest::newRow("DATA refused") << QStringList{hi, ok, ok, ok, "554 no\r\n"} << QStringList{"a@x.test"} << false
                                  << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA"}
                                  << Errors{kPermanent} << 554;
    QTest::newRow("end of data refused")
        << QStringList{hi, ok, ok, ok, "354 go\r\n", "452 full\r\n"} << QStringList{"a@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA", "<data>"} << Errors{kTransient}
        << 452;
    QTest::newRow("recipient with a line break: nothing sent")
        << QStringList{hi, ok, ok, ok} << QStringList{"a@x.test>\r\nRCPT TO:<evil@x.test"} << false
        << QStringList{ehlo} << Errors{} << 250;
}

void TestSmtpClient::dialogue()
{
    QFETCH(QStringList, replies);
    QFETCH(QStringList, recipients);
    QFETCH(bool, result);
    QFETCH(QStringList, commands);
    QFETCH(Errors, errors);
    QFETCH(int, code);

    ScriptedPeer peer(script(replies));
    QVERIFY(peer.port() > 0);
    Errors seen;
    bool done = false;
    int lastCode = 0;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), SmtpClient::PlainConnection);
        // Short only where the silence is the point.
        client.setResponseTimeout(replies.contains(QStringLiteral("<silent>")) ? 700 : 10000);
        connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { seen << int(e); });
        if (recipients.isEmpty()) {
            done = client.connectToHost();
        } else {
            QVERIFY(client.connectToHost());
            MimeMessage message(true);
            message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
            for (const QString& r : recipients)
                message.addRecipient(new EmailAddress(r));
            MimeText text(QStringLiteral("hello"));
            message.addPart(&text);
            done = client.sendMail(message);
        }
        lastCode = client.getResponseCode();
    }
    QCOMPARE(done, result);
    QCOMPARE(commandLines(peer.received()), commands);
    QCOMPARE(seen, errors);
    QCOMPARE(lastCode, code);
}

void TestSmtpClient::dataIsDotStuffedWithCrLf()
{
    const QString ok = QStringLiteral("250 ok\r\n");
    ScriptedPeer peer(script({"220 hi\r\n", ok, ok, "354 go\r\n", "250 queued\r\n"}));
    bool sent = false;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port());
        QVERIFY(client.connectToHost());
        MimeMessage message(true);
        message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
        MimeText text(QStringLiteral(".first\n.\nmid\r\n..two\rend"));
        message.addPart(&text);
        sent = client.sendMail(message);
    }
    QVERIFY(sent);
    const QStringList received = peer.received();
    // No recipients: MAIL FROM goes straight to DATA.
    QCOMPARE(commandLines(received), (QStringList{"EHLO localhost", "MAIL FROM:<s@x.test>", "DATA", "<data>"}));
    const QString data = received.at(3);
    QVERIFY2(data.contains(QLatin1String("\r\n\r\n..first\r\n..\r\nmid\r\n...two\r\nend\r\n")), qPrintable(data));
    QVERIFY(data.endsWith(QLatin1String("\r\n\r\n.\r\n")));
    QCOMPARE(data.count(QLatin1Char('\n')), data.count(QLatin1String("\r\n")));
    QCOMPARE(data.count(QLatin1Char('\r')), data.count(QLatin1String("\r\n")));
}

void TestSmtpClient::loginRefusedWithoutTls()
{
    ScriptedPeer peer(script({"220 hi\r\n", "250-mail.test\r\n250 AUTH PLAIN LOGIN\r\n", "235 ok\r\n"}));
    Errors seen;
    bool loggedIn = true;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), SmtpClient::PlainConnection);
        client.setUser(QStringLiteral("device@mail.test"));
        client.setPassword(QStringLiteral("s3cret"));
        QVERIFY(client.connectToHost());
        connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { seen << int(e); });
        loggedIn = client.login();
    }
    QVERIFY(!loggedIn);
    QCOMPARE(seen, Errors{SmtpClient::AuthenticationFailedError});
    QCOMPARE(commandLines(peer.received()), QStringList{"EHLO localhost"});
}

void TestSmtpClient::refusedConnection()
{
    Errors seen;
    SmtpClient client(QStringLiteral("127.0.0.1"), closedPort(), SmtpClient::SslConnection);
    connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { seen << int(e); });
    QVERIFY(!client.connectToHost());
    QCOMPARE(seen, Errors{SmtpClient::ConnectionTimeoutError});
}

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
