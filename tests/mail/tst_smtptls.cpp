/*
 * Checks SMTP over TLS: whole deliveries, refusal of servers that fail verification or offer no
 * TLS, and the login exchange. SmtpTestServer covers the cases that need a working mail server and
 * reports the mails, envelopes and AUTH commands it got, while ScriptedPeer plays back exact
 * replies where their bytes matter. Certificates come from one test PKI, whose CA is installed in
 * the device settings before the first test, so the client accepts the "good" certificate. The
 * tests then look at what reached the other side as well as at the client's return values.
 */
#include "core/devicesettings.h"
#include "report/emailaddress.h"
#include "report/mimeattachment.h"
#include "report/mimehtml.h"
#include "report/mimemessage.h"
#include "report/mimemultipart.h"
#include "report/smtpclient.h"
#include "tests/mail/mailfixture.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {
// Serves as the login name and as the sender address, so both the AUTH and the envelope checks
// refer to it.
const char kUser[] = "device@mail.test";
const char kPassword[] = "pa55:word";
} // namespace

class TestSmtpTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void delivers_data();
    void delivers();
    void refusesUntrustedPeers_data();
    void refusesUntrustedPeers();
    void dataInjectedAfterStartTls();
    void loginWithBareCodes_data();
    void loginWithBareCodes();
    void wrongPasswordFailsLogin();

private:
    TestRoot m_root;
    TestPki m_pki;
};

// Qt Test calls this once before the other slots, and a failure here skips them. The CA file is
// copied into the test root, and the setting then names it by file name only, without the
// directory.
void TestSmtpTls::initTestCase()
{
    QVERIFY(m_pki.ok());
    QFile ca(m_pki.caFile());
    QVERIFY(ca.open(QIODevice::ReadOnly));
    m_root.write(QStringLiteral("/root/CAMCFG/test-ca.pem"), ca.readAll());
    QVERIFY(DeviceSettings::setValue(QStringLiteral("tls/ca_bundle"), QStringLiteral("test-ca.pem")));
}

void TestSmtpTls::delivers_data()
{
    // The server's mode and the client's connection type are separate columns; here they agree,
    // while the refusal table also pairs ones that do not.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("connection");
    QTest::addColumn<int>("auth");
    QTest::addColumn<QString>("host");
    QTest::newRow("implicit TLS, PLAIN") << "ssl" << int(SmtpClient::SslConnection) << int(SmtpClient::AuthPlain)
                                         << "127.0.0.1";
    // Connects by name where the other rows use the address, so the "good" certificate has to be
    // valid for both localhost and 127.0.0.1.
    QTest::newRow("implicit TLS, LOGIN, by name")
        << "ssl" << int(SmtpClient::SslConnection) << int(SmtpClient::AuthLogin) << "localhost";
    QTest::newRow("STARTTLS, PLAIN") << "starttls" << int(SmtpClient::StartTlsConnection)
                                     << int(SmtpClient::AuthPlain) << "127.0.0.1";
    QTest::newRow("STARTTLS, LOGIN") << "starttls" << int(SmtpClient::StartTlsConnection)
                                     << int(SmtpClient::AuthLogin) << "127.0.0.1";
}

void TestSmtpTls::delivers()
{
    QFETCH(QString, mode);
    QFETCH(int, connection);
    QFETCH(int, auth);
    QFETCH(QString, host);

    SmtpTestServer server(mode, m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    QVERIFY(server.port() > 0);

    // The array starts uninitialized, so the loop must write every byte. The pattern is the same
    // on each run: the product wraps at 32 bits because the factor is unsigned, and the low 8 bits
    // after the shift are kept, which gives 0x00 for i = 0 and 0xBB for i = 1.
    QByteArray video(200000, Qt::Uninitialized);
    for (int i = 0; i < video.size(); ++i)
        video[i] = char((i * 2654435761u) >> 13);
    // The Chinese name makes the text depend on the right charset and transfer encoding; it is
    // compared after parsing.
    const QString html = QString::fromUtf8("<table border=\"1\"><tr><td>李明</td><td>.dot</td></tr></table>");

    SmtpClient client(host, server.port(), SmtpClient::ConnectionType(connection));
    client.setUser(kUser);
    client.setPassword(kPassword);
    client.setAuthMethod(SmtpClient::AuthMethod(auth));
    MimeMessage message(true);
    message.setSender(new EmailAddress(kUser, kUser));
    message.addRecipient(new EmailAddress(QStringLiteral("doctor@clinic.test"), QStringLiteral("doctor@clinic.test")));
    // A Bcc recipient must appear in the envelope but nowhere in the mail itself; both are checked
    // below.
    message.addRecipient(new EmailAddress(QStringLiteral("nurse@clinic.test")), MimeMessage::RecipientBcc);
    message.setSubject(QStringLiteral("Eye Test Report"));
    MimeHtml htmlPart;
    htmlPart.setHtml(html);
    MimeMultiPart mixed(MimeMultiPart::MultiPartMixed);
    MimeAttachment attachment(video, QStringLiteral("LiMing_Male_2020-01-31_202403011015.avi"));
    attachment.setContentType(QStringLiteral("video/x-msvideo"));
    // The order of these two calls fixes the part indexes used below: HTML at 2, attachment at 3.
    mixed.addPart(&htmlPart);
    mixed.addPart(&attachment);
    message.addPart(&mixed);

    QVERIFY(client.connectToHost());
    QVERIFY(client.login());
    QVERIFY(client.sendMail(message));
    client.quit();

    QCOMPARE(server.mails().size(), 1);
    const QJsonObject env = server.envelope(0);
    QCOMPARE(env.value("from").toString(), QString::fromLatin1(kUser));
    // Both recipients get the mail, the Bcc one through its own RCPT command.
    QCOMPARE(env.value("to").toArray(), (QJsonArray{"doctor@clinic.test", "nurse@clinic.test"}));
    QVERIFY(env.value("authenticated").toBool());
    QCOMPARE(server.authCommands().size(), 1);

    const QJsonObject mail = parseMail(server.mails().at(0));
    QCOMPARE(mail.value("defects").toArray().size(), 0);
    QCOMPARE(mail.value("from_display").toArray().at(0).toString(), QString::fromLatin1(kUser));
    QCOMPARE(mail.value("subject").toString(), QStringLiteral("Eye Test Report"));
    // Searches the raw file, not the parsed headers, so the address would be found in any header
    // or plain text part.
    QVERIFY(!QFile(server.mails().at(0)).readAll().contains("nurse@"));
    const QJsonArray parts = mail.value("parts").toArray();
    // The list is flat and includes the containers, each ahead of its contents, so index 0 is the
    // outer multipart.
    QCOMPARE(parts.size(), 4);  // related > mixed > html, attachment
    QCOMPARE(parts.at(1).toObject().value("type").toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(parts.at(2).toObject().value("text").toString(), html);
    const QJsonObject file = parts.at(3).toObject();
    QCOMPARE(file.value("type").toString(), QStringLiteral("video/x-msvideo"));
    QCOMPARE(file.value("disposition").toString(), QStringLiteral("attachment"));
    QCOMPARE(file.value("filename").toString(), QStringLiteral("LiMing_Male_2020-01-31_202403011015.avi"));
    // Comparing hashes shows that all 200000 bytes survived encoding and decoding, without
    // printing them on a failure.
    QCOMPARE(file.value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(video, QCryptographicHash::Sha256).toHex()));
}

void TestSmtpTls::refusesUntrustedPeers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("cert");
    QTest::addColumn<int>("connection");
    QTest::newRow("untrusted CA, implicit TLS") << "ssl" << "untrusted" << int(SmtpClient::SslConnection);
    QTest::newRow("untrusted CA, STARTTLS") << "starttls" << "untrusted" << int(SmtpClient::StartTlsConnection);
    QTest::newRow("wrong host name, implicit TLS") << "ssl" << "wronghost" << int(SmtpClient::SslConnection);
    QTest::newRow("wrong host name, STARTTLS") << "starttls" << "wronghost" << int(SmtpClient::StartTlsConnection);
    // The client asked for STARTTLS and must give up when it is not available, not carry on in the
    // clear.
    QTest::newRow("STARTTLS refused by the server") << "notls" << "good" << int(SmtpClient::StartTlsConnection);
    QTest::newRow("plain server, implicit TLS expected") << "notls" << "good" << int(SmtpClient::SslConnection);
}

// Each fails before any credentials leave the device.
void TestSmtpTls::refusesUntrustedPeers()
{
    QFETCH(QString, mode);
    QFETCH(QString, cert);
    QFETCH(int, connection);
    SmtpTestServer server(mode, m_pki.cert(cert), m_pki.key(cert), kUser, kPassword);
    QVERIFY(server.port() > 0);

    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::ConnectionType(connection));
    client.setUser(kUser);
    client.setPassword(kPassword);
    const bool connected = client.connectToHost();
    // Called even though connecting has failed, since a caller may ignore that result; login must
    // then fail by itself. Both results are stored first, so the login attempt is made before any
    // check can end the test.
    const bool loggedIn = client.login();
    QVERIFY(!connected);
    QVERIFY(!loggedIn);
    // An empty list shows that no AUTH command arrived, so the failure came before the login and
    // not from a rejected password.
    QCOMPARE(server.authCommands(), QStringList());
    QCOMPARE(server.mails().size(), 0);
}

// A reply smuggled in the clear behind STARTTLS's 220 would otherwise be read
// as the first reply under TLS.
void TestSmtpTls::dataInjectedAfterStartTls()
{
    // The object sends two replies in one piece and then switches the peer to TLS, so "250
    // injected" arrives before the handshake. The last two entries would let a client that carried
    // on connect and log in, which makes a wrong success visible.
    ScriptedPeer peer(QJsonArray{"220 hi\r\n", "250-mail.test\r\n250 STARTTLS\r\n",
                                 QJsonObject{{"send", "220 go ahead\r\n250 injected\r\n"}, {"tls", true}},
                                 "250-mail.test\r\n250 AUTH PLAIN\r\n", "235 ok\r\n"},
                      m_pki.cert("good"), m_pki.key("good"));
    bool connected = true;
    bool loggedIn = true;
    {
        SmtpClient client(QStringLiteral("127.0.0.1"), peer.port(), SmtpClient::StartTlsConnection);
        client.setUser(kUser);
        client.setPassword(kPassword);
        connected = client.connectToHost();
        loggedIn = client.login();
    }
    QVERIFY(!connected);
    QVERIFY(!loggedIn);
    // The conversation ends at STARTTLS: there is no second EHLO, and so no login either.
    QCOMPARE(peer.received(), (QStringList{"EHLO localhost\r\n", "STARTTLS\r\n"}));
}

void TestSmtpTls::loginWithBareCodes_data()
{
    const QByteArray user(kUser);
    const QByteArray pw(kPassword);
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QStringList>("authLines");
    // PLAIN sends everything in the AUTH line and needs one reply: the base64 of NUL, user, NUL,
    // password. The NULs are built as one-byte arrays because a string literal would end at the
    // first of them.
    QTest::newRow("PLAIN") << int(SmtpClient::AuthPlain) << QStringList{"235\r\n"}
                           << QStringList{"AUTH PLAIN " + (QByteArray(1, '\0') + user + QByteArray(1, '\0') + pw).toBase64()};
    // LOGIN takes three turns: the command, then the user and the password, each in base64 after a
    // 334.
    QTest::newRow("LOGIN") << int(SmtpClient::AuthLogin) << QStringList{"334\r\n", "334\r\n", "235\r\n"}
                           << QStringList{"AUTH LOGIN", user.toBase64(), pw.toBase64()};
}

// Reply text is optional: a bare code ends its reply.
void TestSmtpTls::loginWithBareCodes()
{
    QFETCH(int, method);
    QFETCH(QStringList, replies);
    QFETCH(QStringList, authLines);
    // Greeting, EHLO, STARTTLS and the EHLO repeated under TLS; the login replies of the row
    // follow. The second EHLO is answered by a bare 250 that lists no AUTH methods, so the client
    // has to use the method it was given.
    QJsonArray script{"220\r\n", "250-mail.test\r\n250 STARTTLS\r\n",
                      QJsonObject{{"send", "220\r\n"}, {"tls", true}}, "250\r\n"};
    for (const QString& r : replies)
        script.append(r);
    ScriptedPeer peer(script, m_pki.cert("good"), m_pki.key("good"));
    bool loggedIn = false;
    {
        SmtpClient client(QStringLiteral("localhost"), peer.port(), SmtpClient::StartTlsConnection);
        client.setAuthMethod(SmtpClient::AuthMethod(method));
        client.setUser(kUser);
        client.setPassword(kPassword);
        QVERIFY(client.connectToHost());
        loggedIn = client.login();
    }
    QVERIFY(loggedIn);
    QStringList lines = peer.received();
    for (QString& l : lines)
        l.remove(QStringLiteral("\r\n"));
    // EHLO appears twice because what the server said before TLS no longer counts once the
    // connection is encrypted.
    QCOMPARE(lines, QStringList({"EHLO localhost", "STARTTLS", "EHLO localhost"}) + authLines);
}

void TestSmtpTls::wrongPasswordFailsLogin()
{
    SmtpTestServer server(QStringLiteral("ssl"), m_pki.cert("good"), m_pki.key("good"), kUser, kPassword);
    SmtpClient client(QStringLiteral("127.0.0.1"), server.port(), SmtpClient::SslConnection);
    QList<int> errors;
    // Connected before connectToHost, so the comparison at the end also shows that connecting
    // raised no error.
    connect(&client, &SmtpClient::smtpError, this, [&](SmtpClient::SmtpError e) { errors << int(e); });
    QVERIFY(client.connectToHost());
    // Passes the credentials and the method directly instead of through the setters.
    QVERIFY(!client.login(kUser, QStringLiteral("wrong"), SmtpClient::AuthLogin));
    QCOMPARE(client.getResponseCode(), 535);
    // The order matters: the 535 reply is first reported as a permanent error, then the login as a
    // whole as failed.
    QCOMPARE(errors, (QList<int>{SmtpClient::PermanentReplyError, SmtpClient::AuthenticationFailedError}));
}

QTEST_GUILESS_MAIN(TestSmtpTls)
#include "tst_smtptls.moc"
