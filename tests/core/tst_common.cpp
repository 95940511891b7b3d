/*
 * Runs the HTTP client calls of `common` against servers on the local machine and checks three
 * things: the returned text, the request the server received and the lines traced on the way. The
 * trace is observed through a Qt message handler that fills one shared list, emptied before each
 * test row. Data functions supply the rows, and the test function of the same name fetches them,
 * starts a server that plays the row's part, then makes one call. A failed check returns from the
 * function at once, so later lines can rely on earlier checks. The last tests need no network:
 * they check the text decoders of `GData` and the hardware address test.
 */
#include "core/common.h"
#include "core/gdata.h"
#include "core/devicesettings.h"
#include "tests/support/hostileserver.h"
#include "tests/support/httpserver.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QtTest>

namespace {

// Shared by the handler and all tests. Counts taken from it, such as exactly one matching line,
// hold only because it starts empty for each row.
QStringList g_messages;

void captureMessages(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_messages << msg;
}

} // namespace

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not just once per test function, so traces of one
    // row can't satisfy the next.
    void init() { g_messages.clear(); qInstallMessageHandler(captureMessages); }
    // A null handler restores Qt's default one, so messages between rows are no longer collected.
    void cleanup() { qInstallMessageHandler(nullptr); }
    void post_data();
    void post();
    void postRefused();
    void hostilePeers_data();
    void hostilePeers();
    void longReplyTracedShort();
    void tlsPeerVerified_data();
    void tlsPeerVerified();
    void multipartBodyReadByIndependentParser();
    void multipartMissingFileSendsNothing();
    void decode_data();
    void decode();
    void hardwareAddresses_data();
    void hardwareAddresses();
};

void TestCommon::post_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("trace");
    // The trace column is a substring to look for, not the whole line. A 200 with a body traces
    // that body; the empty and failing rows trace a status or a bare mark instead.
    QTest::newRow("reply") << 200 << QByteArray("{\"code\":0}") << false << "{\"code\":0}" << "[R] P [{\"code\":0}]";
    QTest::newRow("empty body") << 200 << QByteArray() << false << "" << "[R] C [200] R [0]";
    QTest::newRow("404") << 404 << QByteArray("missing") << false << "" << "[R] C [404] R [203]";
    // Unlike the 404 row, the body is handed back here although the status isn't 200.
    QTest::newRow("302 not followed") << 302 << QByteArray("moved") << false << "moved" << "[R] C [302] R [0]";
    QTest::newRow("time-out") << 200 << QByteArray() << true << "" << "[R] F";
}

void TestCommon::post()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, hang);
    QFETCH(QString, expected);
    QFETCH(QString, trace);
    TestRoot root;
    // The lambda captures the row's values by reference. They are declared before the server and
    // so outlive it.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.status = status;
        r.body = body;
        r.hang = hang;
        // Gives the client a target it could follow. Following it on this server would record a
        // second request and break the count of 1 below.
        if (status == 302)
            r.headers << qMakePair(QByteArray("Location"), QByteArray("/elsewhere"));
        return r;
    });
    common c;
    // The last argument is the time-out in seconds; 1 keeps the hanging row short.
    QCOMPARE(c.httpPostRequest(server.url("/apisc/sendMsg"), "a=1&key=secret", 1), expected);
    QCOMPARE(server.requests().size(), 1);
    const auto req = server.requests().first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QByteArray("/apisc/sendMsg"));
    QCOMPARE(req.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(req.body, QByteArray("a=1&key=secret"));
    QVERIFY2(g_messages.filter(trace).size() == 1, qPrintable(g_messages.join('\n')));
    // The word stands only in the request body, so finding it in a trace would mean the body was
    // written there.
    QVERIFY2(g_messages.filter("secret").isEmpty(), "the body is never traced");
}

void TestCommon::postRefused()
{
    // Listening on port 0 lets the system pick a free port. Closing the probe leaves that port
    // without a listener, so the connection is refused rather than left waiting.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    common c;
    QCOMPARE(c.httpPostRequest(QStringLiteral("http://127.0.0.1:%1/").arg(port), "x", 5), QString());
    QVERIFY(!g_messages.filter("httpPostRequest --").isEmpty());
}

void TestCommon::hostilePeers_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<int>("limitSeconds");  // the time-out under test; 0: a cap must end it

    // The same text is expected from plain, chunked and compressed replies, so a row passes only
    // if the decoding restores it exactly.
    const QString result = QStringLiteral("ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90");
    QTest::newRow("plain reply") << "ok" << result << "[R] C [200] R [0]" << 0;
    QTest::newRow("gzip, in chunks") << "gzip" << result << "[R] C [200] R [0]" << 0;
    QTest::newRow("raw deflate") << "deflate" << result << "[R] C [200] R [0]" << 0;
    QTest::newRow("302 handed back as it came") << "redirect" << result << "[R] C [302] R [0]" << 0;
    QTest::newRow("201 handed back as it came") << "created" << result << "[R] C [201] R [0]" << 0;
    // In the rows cut at a cap the expected text is empty: the part received before the cut must
    // not reach the caller.
    QTest::newRow("1 GB announced: refused at the header") << "huge" << "" << "[R] C [0] R [5]" << 0;
    QTest::newRow("1 GB without a length: cut at the cap") << "huge-unsized" << "" << "[R] C [0] R [5]" << 0;
    QTest::newRow("endless chunks: cut at the cap") << "endless" << "" << "[R] C [0] R [5]" << 0;
    QTest::newRow("gzip bomb: cut at the decoded cap") << "gzip-bomb" << "" << "[R] C [0] R [5]" << 0;
    QTest::newRow("200 000 header lines") << "header-flood" << "" << "[R] C [0] R [399]" << 0;
    // This row and the next enclose the limit: 100 lines pass, 101 fail with a trace naming the
    // line count.
    QTest::newRow("100 short header lines") << "100-headers" << result << "[R] C [200] R [0]" << 0;
    QTest::newRow("101 short header lines: over the line cap, under the size cap")
        << "101-headers" << "" << "[R] E [too many header lines]" << 0;
    QTest::newRow("gzip transfer coding, in chunks") << "gzip-te" << result << "[R] C [200] R [0]" << 0;
    QTest::newRow("unknown transfer coding: refused")
        << "unknown-te" << "" << "[R] E [unknown transfer coding]" << 0;
    QTest::newRow("gzip transfer coding over gzip content: refused")
        << "gzip-te-gzip" << "" << "[R] E [more than one compression]" << 0;
    QTest::newRow("body trickling in: the time-out ends it") << "trickle" << "" << "[R] F" << 3;
    QTest::newRow("headers trickling in: the time-out ends it") << "trickle-headers" << "" << "[R] F" << 3;
}

void TestCommon::hostilePeers()
{
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    QFETCH(QString, trace);
    QFETCH(int, limitSeconds);
    HostileHttpServer server(mode);
    QVERIFY(server.port() > 0);
    common c;
    QElapsedTimer t;
    // Started once the server is up, so its start-up doesn't count towards the measured time.
    t.start();
    // A time-out that a row does not test lies far beyond what the cap takes
    // on a slow machine; one under test ends the exchange not before it is due.
    const int farSeconds = 120;
    QCOMPARE(c.httpPostRequest(server.url("/apisc/sendMsg"), "a=1", limitSeconds ? limitSeconds : farSeconds),
             expected);
    const qint64 ms = t.elapsed();
    // With a limit of 3 the call must take at least 2700 ms and less than 33000 ms. Rows with 0
    // must end before 120000 ms, which shows that something other than the time-out ended them.
    if (limitSeconds)
        QVERIFY2(ms >= limitSeconds * 900 && ms < limitSeconds * 1000 + 30000, qPrintable(QString::number(ms)));
    else
        QVERIFY2(ms < farSeconds * 1000, qPrintable(QString::number(ms)));
    QVERIFY2(g_messages.filter(trace).size() == 1, qPrintable(g_messages.join('\n')));
    for (const QString& line : qAsConst(g_messages))
        QVERIFY2(line.size() < 600, "a trace line shows a short prefix only");
}

void TestCommon::longReplyTracedShort()
{
    // 6 characters of prefix and 100000 of filler make the 100006 that the trace must report. The
    // reply itself must come back whole; only its trace is shortened.
    const QByteArray body = QByteArray("start,") + QByteArray(100000, 'x');
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.body = body;
        return r;
    });
    common c;
    QCOMPARE(c.httpPostRequest(server.url(), "x", 5), QString::fromLatin1(body));
    const QStringList shown = g_messages.filter("[R] P [start,");
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().size() < 400, qPrintable(shown.first().left(400)));
    QVERIFY(shown.first().endsWith("... (100006 characters)]"));
}

void TestCommon::tlsPeerVerified_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("certificate of the configured bundle") << true << "ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90";
    QTest::newRow("unknown certificate: refused") << false << "";
}

void TestCommon::tlsPeerVerified()
{
    QFETCH(bool, trusted);
    QFETCH(QString, expected);
    TestRoot root;
    const QString key = root.path("/cert/key.pem");
    const QString cert = root.path("/cert/cert.pem");
    QDir().mkpath(root.path("/cert"));
    QProcess openssl;
    // The certificate is self-signed, so it can serve as its own bundle. Its alternative name
    // holds the IP address because the client checks the host it connects to, and `-nodes` leaves
    // the key without a passphrase.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    // The setting takes a device path, so the test root's prefix is cut off, leaving
    // `/cert/cert.pem`. It must be stored before the request; the other row leaves it unset.
    if (trusted)
        QVERIFY(DeviceSettings::setValue("tls/ca_bundle", cert.mid(root.root().size())));
    HostileHttpServer server("ok", cert, key);
    QVERIFY(server.port() > 0);
    common c;
    QCOMPARE(c.httpPostRequest(server.url(), "x", 5), expected);
    // An empty reply alone could have other causes, so the refusal must also show in the trace.
    if (!trusted)
        QVERIFY2(!g_messages.filter("[R] C [0] R [6]").isEmpty(), qPrintable(g_messages.join("\n")));
}

void TestCommon::multipartBodyReadByIndependentParser()
{
    TestRoot root;
    QByteArray video(200000, '\0');
    // Within each block of 256 bytes every byte value occurs once, line breaks and zero included.
    // The shift moves each block on by one (byte 0 is 0, byte 256 is 1), so lost or swapped blocks
    // change the checksum.
    for (int i = 0; i < video.size(); ++i)
        video[i] = char(i * 7 + (i >> 8));
    const QString file = root.write("/tmp/pupil_video.avi", video);
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.body = "-1.25,0.50,90,-0.75,-0.25,180,60.2,x";
        return r;
    });
    // `QMap` iterates by key, so `a_first` is sent before `student_info` although it is inserted
    // later; the expected lines rely on that.
    QMap<QString, QString> fields;
    fields.insert("student_info", QStringLiteral("Jörg,Male"));
    fields.insert("a_first", "1");
    common c;
    QCOMPARE(c.httpPostRequestWithFile(server.url("/upload/AA:BB"), 10, fields, "pupil_video", file),
             QStringLiteral("-1.25,0.50,90,-0.75,-0.25,180,60.2,x"));
    QCOMPARE(server.requests().size(), 1);
    const auto req = server.requests().first();

    // The boundary stands only in the request's header, so the script puts that header before the
    // body to form a message Python can parse. It prints one line per part, with an MD5 in place
    // of the content for files. A failed assert gives a non-zero exit code.
    const char* script = R"(
import sys, email, email.policy, hashlib
ct = sys.argv[1].encode()
msg = email.message_from_bytes(b"Content-Type: " + ct + b"\r\n\r\n" + sys.stdin.buffer.read(),
                               policy=email.policy.HTTP)
assert msg.is_multipart(), "not multipart"
assert not msg.defects, msg.defects
for part in msg.iter_parts():
    name = part.get_param("name", header="content-disposition")
    fn = part.get_param("filename", header="content-disposition")
    data = part.get_payload(decode=True)
    print(name, fn, part.get_content_type(), hashlib.md5(data).hexdigest() if fn else data.decode())
)";
    // Starts at a failing value, so a run that never sets it can't pass.
    int rc = -1;
    const QByteArray out = runPython(script, {QString::fromLatin1(req.headers.value("content-type"))}, req.body, &rc);
    QCOMPARE(rc, 0);
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(video, QCryptographicHash::Md5).toHex());
    // `None` is how Python prints a missing file name. The file part comes last and carries its
    // full path as the name.
    const QStringList expected{
        "a_first None application/x-www-form-urlencoded 1",
        QStringLiteral("student_info None application/x-www-form-urlencoded Jörg,Male"),
        "pupil_video " + file + " video/mpeg " + md5,
    };
    QCOMPARE(lines, expected);
}

void TestCommon::multipartMissingFileSendsNothing()
{
    TestRoot root;
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Reply{}; });
    QMap<QString, QString> fields;
    common c;
    QCOMPARE(c.httpPostRequestWithFile(server.url(), 5, fields, "pupil_video", root.path("/tmp/none.avi")),
             QString());
    // Keeps events running for a moment, so a request sent late would still be recorded before the
    // count.
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 0);
}

void TestCommon::decode_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ssid");
    QTest::addColumn<QString>("expected");
    // Backslashes are doubled for C++: the input is the nine characters `My\x20Net`, and turning
    // the escape into a blank is the decoder's work.
    QTest::newRow("ssid blank escape") << "My\\x20Net" << true << "My Net";
    // The three bytes must be joined before they are read as UTF-8: E4 B8 AD gives the single
    // character U+4E2D, not three characters.
    QTest::newRow("ssid UTF-8 bytes") << "\\xe4\\xb8\\xad" << true << QString(QChar(0x4E2D));
    QTest::newRow("ssid percent left alone") << "a%41" << true << "a%41";
    QTest::newRow("ssid 100%") << "100%" << true << "100%";
    QTest::newRow("ssid backslash and quote") << "a\\\\b\\\"c" << true << "a\\b\"c";
    QTest::newRow("ssid control escapes") << "t\\tn\\nr\\re\\e" << true << "t\tn\nr\re\x1b";
    QTest::newRow("ssid bad hex kept") << "\\xZZ" << true << "\\xZZ";
    // The same input as in the SSID row above, but here 41 is read as hex and gives `A`. A percent
    // sign without two hex digits after it is copied as it stands.
    QTest::newRow("url escape") << "a%41" << false << "aA";
    QTest::newRow("url NUL ends") << "ab%00cd" << false << "ab";
    QTest::newRow("url invalid escape copied") << "a%zzb" << false << "a%zzb";
    QTest::newRow("url trailing percent") << "50%" << false << "50%";
    QTest::newRow("url one char after percent") << "5%4" << false << "5%4";
}

void TestCommon::decode()
{
    QFETCH(QString, input);
    QFETCH(bool, ssid);
    QFETCH(QString, expected);
    GData hub;
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // during the call.
    const QString out = ssid ? hub.SSIDDecode(input) : hub.urldecode(input.toUtf8().constData());
    QCOMPARE(out, expected);
}

void TestCommon::hardwareAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usable");
    QTest::newRow("real") << "02:42:AC:11:00:02" << true;
    QTest::newRow("empty") << "" << false;
    // Well formed, yet it must be rejected: the form alone doesn't make an address usable.
    QTest::newRow("all zero") << "00:00:00:00:00:00" << false;
}

void TestCommon::hardwareAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, usable);
    QCOMPARE(common::usableHardwareAddress(address), usable);
}

// Runs the tests with a core application, which gives the network code an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
