/*
 * Runs an SmtpClient against a ScriptedPeer that plays back fixed replies, then checks what the
 * client returned, which errors it signalled and what it sent. A script starts with the greeting,
 * followed by one entry for each command expected, so its order must match the order of the
 * dialogue. The table-driven tests take their rows from the matching _data function. Nearly all
 * tests keep the client in an inner block, so it is destroyed before the peer's record is read and
 * anything sent on closing would be in that record.
 */
#include "report/emailaddress.h"
#include "report/mimemessage.h"
#include "report/mimetext.h"
#include "report/smtpclient.h"
#include "tests/mail/mailfixture.h"
#include "tests/support/testroot.h"

#include <QElapsedTimer>
#include <QtTest>

using Errors = QList<int>;
// Test columns carry their values through QVariant, so the list needs a meta-type before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(Errors)

namespace {

// Plain ints, so that expected codes go into an Errors list and compare directly with what the
// signal handlers collect.
const int kPermanent = SmtpClient::PermanentReplyError;
const int kTransient = SmtpClient::TransientReplyError;
const int kResponseTimeout = SmtpClient::ResponseTimeoutError;

// Turns "<silent>" into a JSON null, the entry used where the peer is to give no answer. Other
// strings pass through unchanged, CR LF included.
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
    // A data block is recognised by its closing CR LF, dot, CR LF. In other entries each CR LF is
    // removed, wherever it stands, so these comparisons don't check line ends.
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
    void hostileReplies_data();
    void hostileReplies();
    void dataConfirmation_data();
    void dataConfirmation();

private:
    // Built with the test object, so it exists before the first test function runs and outlives
    // the last one.
    TestRoot m_root;
};

void TestSmtpClient::dialogue_data()
{
    // The values streamed into each row must follow this order and these types, and QFETCH looks
    // the columns up by these names.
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

    // "250-" continues a reply and "250 " ends it, so the three lines answer one EHLO and leave
    // code 250.
    QTest::newRow("multi-line EHLO is one reply")
        << QStringList{hi, "250-mail.test\r\n250-SIZE 1000\r\n250 HELP\r\n"} << noMail << true << QStringList{ehlo}
        << Errors{} << 250;
    // The 550 in the middle raises an error, yet the connection succeeds because the last line,
    // 250, decides the result and the code.
    QTest::newRow("inner 5xx line is reported")
        << QStringList{hi, "250-mail.test\r\n550-odd\r\n250 HELP\r\n"} << noMail << true << QStringList{ehlo}
        << Errors{kPermanent} << 250;
    // Two errors are expected in this order for the one refusal, and no EHLO may follow it.
    QTest::newRow("greeting 554 refused")
        << QStringList{"554 go away\r\n"} << noMail << false << QStringList{} << Errors{kPermanent, kTransient}
        << 554;
    QTest::newRow("bare codes end their replies")
        << QStringList{"220\r\n", "250-mail.test\r\n250\r\n"} << noMail << true << QStringList{ehlo} << Errors{}
        << 250;
    QTest::newRow("EHLO 421") << QStringList{hi, "421 busy\r\n"} << noMail << false << QStringList{ehlo}
                              << Errors{kTransient, kTransient} << 421;
    // No reply replaces the greeting's code, so the last code stays 220.
    QTest::newRow("EHLO never answered") << QStringList{hi, "<silent>"} << noMail << false << QStringList{ehlo}
                                         << Errors{kResponseTimeout} << 220;
    // The 550 answers the second RCPT TO. The third recipient must not be tried, and neither DATA
    // nor the message may go out.
    QTest::newRow("second of three recipients refused")
        << QStringList{hi, ok, ok, ok, "550 no such user\r\n"}
        << QStringList{"a@x.test", "b@x.test", "c@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "RCPT TO:<b@x.test>"}
        << Errors{kPermanent} << 550;
    // Seven replies for six commands: the greeting comes unasked, and the last 250 answers the
    // data block.
    QTest::newRow("all accepted") << QStringList{hi, ok, ok, ok, ok, "354 go\r\n", "250 queued\r\n"}
                                  << QStringList{"a@x.test", "b@x.test"} << true
                                  << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>",
                                                 "RCPT TO:<b@x.test>", "DATA", "<data>"}
                                  << Errors{} << 250;
    QTest::newRow("DATA refused") << QStringList{hi, ok, ok, ok, "554 no\r\n"} << QStringList{"a@x.test"} << false
                                  << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA"}
                                  << Errors{kPermanent} << 554;
    // Here the data block does go out. The 452 that follows still makes sendMail fail, with a
    // transient error.
    QTest::newRow("end of data refused")
        << QStringList{hi, ok, ok, ok, "354 go\r\n", "452 full\r\n"} << QStringList{"a@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA", "<data>"} << Errors{kTransient}
        << 452;
    // A reply waiting before the data went out answers nothing sent yet.
    QTest::newRow("250 before the data: no data sent")
        << QStringList{hi, ok, ok, ok, "354 go\r\n250 ok\r\n", "554 refused\r\n"} << QStringList{"a@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA"} << Errors{} << 354;
    QTest::newRow("354 twice: no data sent")
        << QStringList{hi, ok, ok, ok, "354 go\r\n354 go\r\n", "250 queued\r\n"} << QStringList{"a@x.test"} << false
        << QStringList{ehlo, "MAIL FROM:<s@x.test>", "RCPT TO:<a@x.test>", "DATA"} << Errors{} << 354;
    // Even MAIL FROM is missing from the expected commands, so the address has to be rejected
    // before the first command of the mail. The code is still the 250 from EHLO.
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
        // Connected before connectToHost so that errors from the greeting and EHLO are collected
        // too.
        connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { seen << int(e); });
        if (recipients.isEmpty()) {
            done = client.connectToHost();
        } else {
            QVERIFY(client.connectToHost());
            MimeMessage message(true);
            message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
            for (const QString& r : recipients)
                message.addRecipient(new EmailAddress(r));
            // Lives on the stack, so it must stay in scope until sendMail has returned.
            MimeText text(QStringLiteral("hello"));
            message.addPart(&text);
            done = client.sendMail(message);
        }
        // Has to be read before the block ends and the client is gone.
        lastCode = client.getResponseCode();
    }
    QCOMPARE(done, result);
    QCOMPARE(commandLines(peer.received()), commands);
    QCOMPARE(seen, errors);
    QCOMPARE(lastCode, code);
}

void TestSmtpClient::dataIsDotStuffedWithCrLf()
{
    // Five replies: greeting, EHLO, MAIL FROM, DATA and end of data.
    const QString ok = QStringLiteral("250 ok\r\n");
    ScriptedPeer peer(script({"220 hi\r\n", ok, ok, "354 go\r\n", "250 queued\r\n"}));
    bool sent = false;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port());
        QVERIFY(client.connectToHost());
        MimeMessage message(true);
        message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
        // Mixes LF, CR LF and a lone CR, and has lines that begin with one dot, two dots or are
        // just a dot. Sent as it is, the lone dot would end the message early.
        MimeText text(QStringLiteral(".first\n.\nmid\r\n..two\rend"));
        message.addPart(&text);
        sent = client.sendMail(message);
    }
    QVERIFY(sent);
    const QStringList received = peer.received();
    // No recipients: MAIL FROM goes straight to DATA.
    QCOMPARE(commandLines(received), (QStringList{"EHLO localhost", "MAIL FROM:<s@x.test>", "DATA", "<data>"}));
    // The comparison above returns on failure, so index 3 exists here and is the data block.
    const QString data = received.at(3);
    // Each line that starts with a dot gains one: "." becomes ".." and "..two" becomes "...two".
    // All three kinds of line end come out as CR LF.
    QVERIFY2(data.contains(QLatin1String("\r\n\r\n..first\r\n..\r\nmid\r\n...two\r\nend\r\n")), qPrintable(data));
    QVERIFY(data.endsWith(QLatin1String("\r\n\r\n.\r\n")));
    // Equal counts here and below mean that each LF and each CR belongs to a CR LF pair; one bare
    // LF would make the left side larger.
    QCOMPARE(data.count(QLatin1Char('\n')), data.count(QLatin1String("\r\n")));
    QCOMPARE(data.count(QLatin1Char('\r')), data.count(QLatin1String("\r\n")));
}

void TestSmtpClient::loginRefusedWithoutTls()
{
    // The server offers AUTH and would answer 235 to the next command, so a refusal can only come
    // from the client.
    ScriptedPeer peer(script({"220 hi\r\n", "250-mail.test\r\n250 AUTH PLAIN LOGIN\r\n", "235 ok\r\n"}));
    Errors seen;
    // Starts as the opposite of the expected value, so the check can't pass unless login() has set
    // it.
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
    // Nothing after EHLO: neither an AUTH command nor the credentials went out over the plain
    // connection.
    QCOMPARE(commandLines(peer.received()), QStringList{"EHLO localhost"});
}

void TestSmtpClient::refusedConnection()
{
    Errors seen;
    SmtpClient client(QStringLiteral("127.0.0.1"), closedPort(), SmtpClient::SslConnection);
    connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { seen << int(e); });
    QVERIFY(!client.connectToHost());
    // A refused port is expected to give one error, ConnectionTimeoutError, even though nothing
    // had to time out.
    QCOMPARE(seen, Errors{SmtpClient::ConnectionTimeoutError});
}

void TestSmtpClient::hostileReplies_data()
{
    QTest::addColumn<QJsonArray>("replies");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("flood");  // the peer reports how much it got out

    const QString ehloOk = QStringLiteral("250 ok\r\n");
    // Fifteen continuation lines and a final one make the 16 pieces of the first row. At 0.3 s
    // apart they take over 4 s, against a time-out of 1 s.
    QString continued;
    for (int i = 0; i < 15; ++i)
        continued += QStringLiteral("220-still here\r\n");
    continued += QStringLiteral("220 ready\r\n");
    const QString greeting = QStringLiteral("220 mail.test ready\r\n");
    QTest::newRow("continuation line every 300 ms")
        << QJsonArray{QJsonObject{{"trickle", continued}, {"pieces", 16}, {"every", 0.3}}, ehloOk} << false << false;
    // Each gap is shorter than the time-out, so a timer restarted at every read would never
    // expire; only a deadline for the whole reply ends this.
    QTest::newRow("one byte every 300 ms")
        << QJsonArray{QJsonObject{{"trickle", greeting}, {"pieces", greeting.size()}, {"every", 0.3}}, ehloOk}
        << false << false;
    // No line ever completes, so the limit has to act on an unfinished line. The peer would go on
    // to 256 MiB.
    QTest::newRow("greeting without a line end")
        << QJsonArray{QJsonObject{{"flood", "2"}, {"limit", 256 << 20}}} << false << true;
    // Each line is short and valid, so a limit on line length alone would not stop this; the reply
    // as a whole must be bounded.
    QTest::newRow("endless continuation lines")
        << QJsonArray{QJsonObject{{"flood", "220-flooding\r\n"}, {"limit", 256 << 20}}} << false << true;
    QTest::newRow("EHLO answer floods")
        << QJsonArray{greeting, QJsonObject{{"flood", "250-x\r\n"}, {"limit", 256 << 20}}} << false << true;
    // 4 + 4090 + 2 = 4096 bytes: the limit counts the code, the space and the CR LF. The next row
    // has one byte more.
    QTest::newRow("line of 4096 bytes is read")
        << QJsonArray{QStringLiteral("220 ") + QString(4090, QLatin1Char('x')) + QStringLiteral("\r\n"), ehloOk}
        << true << false;
    QTest::newRow("line of 4097 bytes is refused")
        << QJsonArray{QStringLiteral("220 ") + QString(4091, QLatin1Char('x')) + QStringLiteral("\r\n"), ehloOk}
        << false << false;
}

// Each reply has one deadline and a size cap: a trickling or flooding server
// fails the step within the response time-out, and the client stops reading.
void TestSmtpClient::hostileReplies()
{
    QFETCH(QJsonArray, replies);
    QFETCH(bool, connected);
    QFETCH(bool, flood);
    ScriptedPeer peer(replies);
    QVERIFY(peer.port() > 0);
    // The time-out is under test where the peer trickles; elsewhere a cap or
    // the reply must end the step, however slowly a loaded peer answers.
    bool trickle = false;
    // toObject() gives an empty object for a plain string reply, so only trickle entries match.
    for (const QJsonValue& r : replies)
        trickle = trickle || r.toObject().contains(QLatin1String("trickle"));
    const int timeoutMs = trickle ? 1000 : 60000;
    bool result = !connected;
    qint64 elapsed = 0;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), SmtpClient::PlainConnection);
        client.setResponseTimeout(timeoutMs);
        QElapsedTimer clock;
        // Started before connecting, so the measured time covers the connection, the greeting and
        // EHLO together.
        clock.start();
        result = client.connectToHost();
        elapsed = clock.elapsed();
    }
    QCOMPARE(result, connected);
    // With a 1000 ms time-out a trickling peer must take at least 900 ms, which shows that the
    // deadline ended the step; the 30 s on top allow for a slow machine. The other rows must
    // finish before their 60 s, so that the time-out can't be what ended them.
    if (trickle)
        QVERIFY2(elapsed >= timeoutMs * 9 / 10 && elapsed < timeoutMs + 30000, qPrintable(QString::number(elapsed)));
    else
        QVERIFY2(elapsed < timeoutMs, qPrintable(QString::number(elapsed)));
    const QStringList received = peer.received();
    if (flood) {
        QVERIFY(!received.isEmpty());
        const QString last = received.last();
        // The peer's last entry has the form "<flooded N>". Dropping the first 9 characters and
        // the last one leaves N, which must stay below 64 MiB, a quarter of the limit.
        QVERIFY2(last.startsWith(QLatin1String("<flooded ")), qPrintable(last));
        // What got out is what the kernel buffers hold, far below the limit.
        QVERIFY2(last.mid(9).chopped(1).toLongLong() < (64 << 20), qPrintable(last));
    }
}

void TestSmtpClient::dataConfirmation_data()
{
    // A QJsonValue column holds both a plain string reply and an object with a delay.
    QTest::addColumn<QJsonValue>("lastReply");
    QTest::addColumn<int>("dataTimeout");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("messageSent");
    QTest::newRow("confirmed after 1.5 s: the reply time-out does not apply")
        << QJsonValue(QJsonObject{{"send", "250 queued\r\n"}, {"delay", 1.5}}) << 600000 << true << true;
    // The answer comes after 1500 ms, past the 500 ms allowed. The mail counts as not confirmed,
    // but messageSent() is still true, so a caller can tell this from a mail that never left.
    QTest::newRow("confirmed too late for the data time-out")
        << QJsonValue(QJsonObject{{"send", "250 queued\r\n"}, {"delay", 1.5}}) << 500 << false << true;
    QTest::newRow("refused after the data") << QJsonValue("554 no\r\n") << 600000 << false << true;
}

// The answer to the end of the data has its own, long time-out; whether it
// came or not, the client tells that the message went out.
void TestSmtpClient::dataConfirmation()
{
    QFETCH(QJsonValue, lastReply);
    QFETCH(int, dataTimeout);
    QFETCH(bool, sent);
    QFETCH(bool, messageSent);
    const QString ok = QStringLiteral("250 ok\r\n");
    ScriptedPeer peer(QJsonArray{"220 hi\r\n", ok, ok, ok, "354 go\r\n", lastReply});
    bool result = !sent;
    bool wentOut = !messageSent;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port());
        // Shorter than the 1.5 s delay of the final answer, so the first row passes only if that
        // wait uses the data time-out instead.
        client.setResponseTimeout(500);
        client.setDataTimeout(dataTimeout);
        QVERIFY(client.connectToHost());
        // A connection alone must not count as a message sent.
        QVERIFY(!client.messageSent());
        MimeMessage message(true);
        message.setSender(new EmailAddress(QStringLiteral("s@x.test")));
        message.addRecipient(new EmailAddress(QStringLiteral("a@x.test")));
        MimeText text(QStringLiteral("hello"));
        message.addPart(&text);
        result = client.sendMail(message);
        wentOut = client.messageSent();
    }
    QCOMPARE(result, sent);
    QCOMPARE(wentOut, messageSent);
    // EHLO, MAIL FROM, RCPT TO, DATA and one data block: an unconfirmed or refused message is not
    // sent again.
    QCOMPARE(commandLines(peer.received()).size(), 5);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
