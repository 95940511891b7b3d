/*
 * Prints cloud tickets through GData to a loopback HTTP server and checks the form that arrives as
 * well as the result that comes back. For each test, init builds a new PrintHub and shortens the
 * time-out, configure points the stored settings at the server, and cleanup undoes the shared
 * timing. Received bodies are decoded by a Python script, so an encoding mistake cannot cancel
 * itself out in Qt code. The layout and markup tests also compare the ticket text directly,
 * without sending it.
 */
#include "core/camcfg.h"
#include "core/common.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "report/gdata_print.h"
#include "tests/printing/sampleresult.h"
#include "tests/support/httpserver.h"
#include "tests/support/testroot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QString kMember = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kKey = QStringLiteral("S3cr+t&=");

// Decodes a form body with Python's own parser and checks its signature.
const char kDecoder[] = R"(
import hashlib, json, sys, urllib.parse
body = sys.stdin.buffer.read().decode("utf-8")
pairs = urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)
multi = urllib.parse.parse_qs(body, keep_blank_values=True)
f = dict(pairs)
want = hashlib.md5((f["memberCode"] + f["deviceID"] + f["msgNo"] + f["reqTime"] + sys.argv[1]).encode("utf-8")).hexdigest()
print(json.dumps({"names": [n for n, _ in pairs], "fields": f, "signatureOk": want == f["securityCode"],
                  "repeated": any(len(v) > 1 for v in multi.values())}))
)";

// The key travels as the script's first argument and the body on its standard input. A pair
// without an equals sign or a missing signed field raises an exception in Python, which gives a
// non-zero exit code and an empty object here; the callers then fail on their first look at a
// field.
QJsonObject decodeForm(const QByteArray& body)
{
    int exitCode = -1;
    const QByteArray out = runPython(QString::fromLatin1(kDecoder), {kKey}, body, &exitCode);
    if (exitCode != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(out).object();
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the collected
// texts have to live at namespace level.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

} // namespace

class TestCloudPrint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formReachesTheServiceIntact();
    void replies_data();
    void replies();
    void notConfigured_data();
    void notConfigured();
    void ticketLayouts();
    void markupInFieldValues_data();
    void markupInFieldValues();

private:
    void configure(const LoopbackHttpServer& server);

    // Owns the objects the three pointers below refer to. They are valid from init until cleanup
    // resets the hub, so nothing may use them outside a test.
    std::unique_ptr<PrintHub> m_hub;
    TestRoot* m_root = nullptr;
    GData* m_data = nullptr;
    CamCfg* m_cfg = nullptr;
};

void TestCloudPrint::init()
{
    m_hub = std::make_unique<PrintHub>();
    m_root = &m_hub->root;
    m_data = &m_hub->data;
    m_cfg = &m_hub->cfg;
    // The blank and the plus are easily confused in form encoding: a plus sent unescaped would be
    // decoded as a blank.
    m_cfg->m_strNetPrinterID = QStringLiteral("P 01+x");
    // A silent service costs one second, not thirty.
    PrintTicket::Timing t;
    t.cloudTimeoutS = 1;
    // This replaces the timing for the whole process, not just for this object, which is why
    // cleanup has to set a default Timing again.
    PrintTicket::setTiming(t);
}

void TestCloudPrint::cleanup()
{
    m_hub.reset();
    PrintTicket::setTiming(PrintTicket::Timing());
}

// The base address is stored without a path, so the path the server sees is the one the print code
// appends. All three settings are filled in; tests that need one missing or different overwrite it
// afterwards.
void TestCloudPrint::configure(const LoopbackHttpServer& server)
{
    DeviceSettings::setValue(QStringLiteral("cloudprint/base"), server.url(QString()));
    DeviceSettings::setValue(QStringLiteral("cloudprint/member_code"), kMember);
    DeviceSettings::setValue(QStringLiteral("cloudprint/key"), kKey);
}

// Also serves notConfigured, where a request sent by mistake would be accepted and turn the
// expected Error into OK.
LoopbackHttpServer::Reply okReply(const LoopbackHttpServer::Request&)
{
    LoopbackHttpServer::Reply r;
    r.body = "{\"code\":0,\"msg\":\"ok\"}";
    return r;
}

void TestCloudPrint::formReachesTheServiceIntact()
{
    LoopbackHttpServer server(okReply);
    configure(server);
    // Each part breaks a different encoding slip: & and = would split the field, + would become a
    // blank, %41 would turn into A, and the bytes after it are one three-byte UTF-8 character. The
    // piece &msgNo=9 would add a second msgNo if it were not escaped.
    QString msg = QString::fromUtf8("Name: a&b=c+d %41 \xe5\xbc\xa0<gpCut/>&msgNo=9<gpCut/>");
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    const QString result = m_data->httpPrintString(msg);
    // Put back before the first comparison, since a failing one leaves the function and the
    // handler would stay installed for later tests.
    qInstallMessageHandler(previous);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(result, QStringLiteral("OK"));

    QCOMPARE(server.requests().size(), 1);
    const LoopbackHttpServer::Request req = server.requests().at(0);
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QByteArray("/apisc/sendMsg"));
    QCOMPARE(req.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(!req.body.contains(kKey.toUtf8()));
    // The key contains +, & and =, so its encoded spelling differs from the plain one and both
    // have to be looked for.
    QVERIFY(!req.body.contains(QUrl::toPercentEncoding(kKey)));
    for (const QString& line : qAsConst(g_log))
        QVERIFY2(!line.contains(kKey), qPrintable(line));

    const QJsonObject form = decodeForm(req.body);
    // The list keeps the order in which the fields were sent, so this pins the order too. Empty
    // fields such as token and msgNo are listed because the script keeps blank values.
    QCOMPARE(form.value("names").toArray().toVariantList(),
             (QVariantList{"charset", "reqTime", "memberCode", "deviceID", "token", "securityCode", "msgDetail",
                           "msgNo", "reprint", "mode"}));
    QCOMPARE(form.value("repeated").toBool(), false);
    // The script hashes the decoded values, so the signature has to be made from the plain device
    // ID with its blank and plus, not from its percent-encoded form.
    QVERIFY(form.value("signatureOk").toBool());
    const QJsonObject f = form.value("fields").toObject();
    QCOMPARE(f.value("charset").toString(), QStringLiteral("1"));
    const qint64 reqTime = f.value("reqTime").toString().toLongLong();
    QVERIFY(reqTime >= before && reqTime <= after);
    QCOMPARE(f.value("memberCode").toString(), kMember);
    QCOMPARE(f.value("deviceID").toString(), QStringLiteral("P 01+x"));
    QCOMPARE(f.value("token").toString(), QString());
    QCOMPARE(f.value("msgDetail").toString(), msg);
    QCOMPARE(f.value("msgNo").toString(), QString());
    QCOMPARE(f.value("reprint").toString(), QStringLiteral("0"));
    QCOMPARE(f.value("mode").toString(), QStringLiteral("2"));
}

void TestCloudPrint::replies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("result");
    QTest::newRow("code 0") << 200 << QByteArray(R"({"code":0,"msg":"ok"})") << false << "OK";
    // This row and the one with a blank show that success depends on the exact text "code":0 and
    // not on parsed JSON: 0123 begins with the mark and passes, while a blank before the 0 is
    // refused.
    QTest::newRow("code 0 starting a longer number") << 200 << QByteArray(R"({"code":0123})") << false << "OK";
    QTest::newRow("other code") << 200 << QByteArray(R"({"code":1001,"msg":"sign error"})") << false << "Error";
    QTest::newRow("code with a blank") << 200 << QByteArray(R"({"code": 0})") << false << "Error";
    QTest::newRow("HTTP 500 with the success mark") << 500 << QByteArray(R"({"code":0})") << false << "Error";
    QTest::newRow("silence until the time-out") << 200 << QByteArray() << true << "Error";
}

void TestCloudPrint::replies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, hang);
    QFETCH(QString, result);
    // The handler reads status and body by reference; both are declared earlier than the server
    // and so outlive it.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.status = status;
        r.body = body;
        return r;
    });
    configure(server);
    // A service that takes the request and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    if (hang)
        DeviceSettings::setValue(QStringLiteral("cloudprint/base"), QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    QString msg = QStringLiteral("x");
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_data->httpPrintString(msg), result);
    QCOMPARE(server.requests().size(), hang ? 0 : 1);
    // Nothing takes connections off this listener's queue, so a waiting one proves that the
    // request went there, and none in the other rows proves that it did not.
    QCOMPARE(silent.hasPendingConnections(), hang);
    // The lower bound leaves 100 ms of slack below the 1 s set in init.
    if (hang)  // the set time-out, not the device's 30 s
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 25000, qPrintable(QString::number(clock.elapsed())));
}

void TestCloudPrint::notConfigured_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("no signing key") << "cloudprint/key";
    QTest::newRow("no base address") << "cloudprint/base";
}

void TestCloudPrint::notConfigured()
{
    QFETCH(QString, missing);
    LoopbackHttpServer server(okReply);
    configure(server);
    DeviceSettings::setValue(missing, QStringLiteral(" "));
    if (missing.endsWith(QLatin1String("key")))
        DeviceSettings::setValue(missing, QString());
    QTest::ignoreMessage(QtWarningMsg, "cloud print is not configured");
    QString msg = QStringLiteral("x");
    QCOMPARE(m_data->httpPrintString(msg), QStringLiteral("Error"));
    // Keeps the event loop running for a moment, so that a request sent late would still reach the
    // server and be counted.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 0);
}

void TestCloudPrint::ticketLayouts()
{
    fillSampleResult(*m_data);
    // With the result emptied, its line must still be printed with the label alone.
    m_data->m_strScreeningResult.clear();
    const QString rule(32, QLatin1Char('-'));
    QCOMPARE(PrintTicket::cloudResult(*m_data, kPrintTime),
             QString::fromUtf8("Name: \xe5\xbc\xa0\xe4\xb8\x89 Lee<gpCut/>Sex: Male<gpCut/>Birthday: 2019-03-07<gpCut/>"
                               "ID: <gpCut/>Test Time: 2026-12-18 09:05<gpCut/><gpCut/>REF.DATA<gpCut/>"
                               "VD: 12.00<gpCut/>")
                 + rule + QStringLiteral("<gpCut/><OD><gpCut/>SPH        CYL       AXIS<gpCut/>"
                                         "-1.25     -0.50     90<gpCut/>")
                 + rule + QStringLiteral("<gpCut/>") + rule
                 + QStringLiteral("<gpCut/><OS><gpCut/>SPH        CYL       AXIS<gpCut/>+0.75     -1.00     180<gpCut/>")
                 + rule
                 + QStringLiteral("<gpCut/><gpCut/>PD: 58<gpCut/>Screening result: <gpCut/><gpCut/>Note: <gpCut/>"
                                  "<gpCut/>           2026-12-18 17:05:42<gpCut/><gpCut/><gpCut/><gpCut/><gpCut/>"
                                  "<gpCut/>"));

    // The page shows local time (zone offset); reqTime stays the plain clock.
    LoopbackHttpServer server(okReply);
    configure(server);
    m_data->m_strTimeZone = QStringLiteral("5");
    QCOMPARE(m_data->httpPrintTestpage(), QStringLiteral("OK"));
    QCOMPARE(server.requests().size(), 1);
    const QJsonObject f = decodeForm(server.requests().at(0).body).value("fields").toObject();
    const QString page = f.value("msgDetail").toString();
    // After the text come two line ends, eleven blanks, the time and exactly six line ends; the
    // anchors allow nothing before or after.
    const QRegularExpression layout(QStringLiteral("^This is a test page\\.\\.\\.<gpCut/><gpCut/> {11}"
                                                   "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)(<gpCut/>){6}$"));
    const QRegularExpressionMatch m = layout.match(page);
    QVERIFY2(m.hasMatch(), qPrintable(page));
    const QDateTime shown = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const qint64 reqTime = f.value("reqTime").toString().toLongLong();
    QDateTime shownUtc = shown;
    // Keeps the digits and reads them as UTC, which makes the zone offset visible as a plain
    // difference. For example, 12:00:00 UTC is shown as 17:00:00 in zone 5, and that read as UTC
    // lies 18000 s later. Two seconds are allowed because the page time and reqTime may be read at
    // different moments.
    shownUtc.setTimeSpec(Qt::UTC);
    QVERIFY2(qAbs(shownUtc.toSecsSinceEpoch() - (reqTime + 5 * 3600)) <= 2, qPrintable(page));
}

void TestCloudPrint::markupInFieldValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("nameLine");
    QTest::addColumn<QString>("resultLine");
    QTest::newRow("line break and cut in the name")
        << "Amy<BR>Lee<CUT>" << "Pass" << QString::fromUtf8("Name: Amy＜BR＞Lee＜CUT＞") << "Screening result: Pass";
    // Left as it is, this name would be split in two and give the ticket one line too many.
    QTest::newRow("the ticket's own line end in the name")
        << "A<gpCut/>B" << "Pass" << QString::fromUtf8("Name: A＜gpCut/＞B") << "Screening result: Pass";
    QTest::newRow("markup in the result") << "Amy" << "<B>Refer</B>" << "Name: Amy"
                                          << QString::fromUtf8("Screening result: ＜B＞Refer＜/B＞");
}

// A stored value can never add printer markup to the cloud ticket: the
// ticket keeps its 30 lines and only its own markup.
void TestCloudPrint::markupInFieldValues()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    QFETCH(QString, nameLine);
    QFETCH(QString, resultLine);
    fillSampleResult(*m_data);
    // The same ticket with harmless values serves as the reference for the number of angle
    // brackets.
    const QString clean = PrintTicket::cloudResult(*m_data, kPrintTime);
    m_data->m_strName = name;
    m_data->m_strScreeningResult = result;
    const QString ticket = PrintTicket::cloudResult(*m_data, kPrintTime);
    const QStringList lines = ticket.split(QStringLiteral("<gpCut/>"));
    // Each of the 30 lines ends with the separator, so splitting gives 31 parts, the last one
    // empty. The result is the 21st line, hence index 20 below.
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(0), nameLine);
    QCOMPARE(lines.at(20), resultLine);
    // The 30 line ends plus <OD> and <OS> make 32 brackets of each kind. A bracket from a field
    // that stayed ASCII would raise the count, wherever it landed.
    QCOMPARE(ticket.count(QLatin1Char('<')), clean.count(QLatin1Char('<')));
    QCOMPARE(ticket.count(QLatin1Char('>')), clean.count(QLatin1Char('>')));
    // Bluetooth tickets carry no markup: the name stays as typed there.
    QVERIFY(PrintTicket::bluetoothResult(*m_data, kPrintTime).contains(QStringLiteral("\nName: ") + name + "\n"));
}

QTEST_GUILESS_MAIN(TestCloudPrint)
#include "tst_cloudprint.moc"
