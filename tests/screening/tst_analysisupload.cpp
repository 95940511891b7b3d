/*
 * Checks how GData uploads a pupil video and turns the comma-separated reply into displayed eye
 * results. Formatting and axis rules are tested directly on a GData object. The upload tests start
 * a local HTTP server, write its address into the region settings, put a video under the TestRoot
 * directory and then call uploadAVIFile(). They compare its return value, the raw reply text, the
 * seven result strings and the Wi-Fi refresh flag, or the request as the service recorded it. The
 * settings and Timing::uploadSeconds live outside the GData object, so they must be set before the
 * upload starts.
 */
#include "core/common.h"
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "core/gdata.h"
#include "core/timing.h"
#include "screening/gdata_upload.h"
#include "tests/support/hostileserver.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

// The stand-in analysis service as a separate process on a free port.
class AnalysisService
{
public:
    // Blocks until the child has announced its port, so a test can use base() as soon as the
    // object exists. A failed start or a missing announcement leaves the port at 0, which is why
    // callers check port() > 0 first.
    AnalysisService(const TestRoot& root, const QStringList& args)
        : m_record(root.path(QStringLiteral("/standin/analysis-record.jsonl")))
    {
        m_process.setProgram(DevicePath::toolsDir() + QStringLiteral("/analysis-service"));
        m_process.setArguments(QStringList{QStringLiteral("--record"), m_record} + args);
        m_process.start();
        if (m_process.waitForStarted(5000)) {
            // Output may arrive in pieces, so the wait repeats until a whole line is buffered. It
            // gives up when 10 seconds pass without new output or the process ends.
            while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
            }
            // For example, "PORT 41234" gives 41234 from the sixth character on. A number that
            // does not parse gives 0, the same as no announcement.
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~AnalysisService()
    {
        m_process.kill();
        // kill() only sends the signal, so this waits for the process to be gone before its
        // QProcess is destroyed. Tests declare the TestRoot before the service, so the service
        // ends first and the directory holding its record outlives it.
        m_process.waitForFinished(5000);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }
    // Reads the record file afresh on each call, one JSON object per line in the order written. A
    // file that cannot be opened gives an empty list, the same as no requests.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        QFile f(m_record);
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                // The newline that ends the last record leaves an empty piece after the split,
                // which would otherwise count as an extra, empty request.
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object();
            }
        }
        return out;
    }

private:
    QProcess m_process;
    QString m_record;
    int m_port = 0;
};

// The settings that hold a service address for each region, in the order of the region codes 0 to
// 3 used by uploadRequest_data().
const QStringList kRegionKeys = {QStringLiteral("analysis/us"), QStringLiteral("analysis/india"),
                                 QStringLiteral("analysis/china"), QStringLiteral("analysis/philippines")};

// Makes the upload reach the same server whichever region the GData object has. Call it before
// uploadAVIFile().
void pointAllRegionsAt(const QString& base)
{
    for (const QString& key : kRegionKeys)
        DeviceSettings::setValue(key, base);
}

// Keeps the order of the lists given to storeResultValues(): spheres, cylinders, PD, axes, with OS
// before OD. The expected lists in the tests rely on this order.
QStringList resultsOf(const GData& d)
{
    return {d.m_strOsSph, d.m_strOdSph, d.m_strOsCyl, d.m_strOdCyl, d.m_strPd, d.m_strOsAxis, d.m_strOdAxis};
}

// A video larger than the kernel lets a sender buffer (the receiver keeps
// its own buffer small), so that the upload cannot be all sent before the
// service stops reading.
int moreThanSocketsHold()
{
    // 4 MiB is the floor, used when the kernel setting cannot be read or is smaller.
    qint64 sendBuffer = 4 << 20;
    QFile wmem(QStringLiteral("/proc/sys/net/ipv4/tcp_wmem"));
    if (wmem.open(QIODevice::ReadOnly)) {
        // The setting holds three numbers, the minimum, default and maximum buffer size, so the
        // last one is the limit that matters. Text that is not a number becomes 0 and the floor
        // stays.
        const QList<QByteArray> values = wmem.readAll().simplified().split(' ');
        sendBuffer = qMax(sendBuffer, values.last().toLongLong());
    }
    // Twice the buffer plus 1 MiB, kept between 16 and 512 MiB. A 4 MiB buffer gives 9 MiB and is
    // raised to 16, while a 16 MiB buffer gives 33 MiB. The upper bound also keeps the result
    // within an int.
    return int(qMin<qint64>(qMax<qint64>(16 << 20, 2 * sendBuffer + (1 << 20)), 512 << 20));
}

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot ending in _data,
// whose rows it runs one at a time. Renaming one of a pair means renaming the other.
class TestResults : public QObject
{
    Q_OBJECT
private slots:
    void opticFloat_data();
    void opticFloat();
    void axes_data();
    void axes();
    void replies_data();
    void replies();
    void uploadRequest_data();
    void uploadRequest();
    void hostileService_data();
    void hostileService();
};

void TestResults::opticFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A binary floating-point number holds slightly less than 1.005, so a hundred times it stays
    // below 100.5 and rounds down. 0.125 is held exactly, gives 12.5 and rounds up to 0.13.
    QTest::newRow("1.005 binary product") << "1.005" << "+1.00";
    QTest::newRow("1.255") << "1.255" << "+1.25";
    QTest::newRow("2") << "2" << "+2.00";
    QTest::newRow("-0") << "-0" << "-0.00";
    // Whatever rounds to zero is shown with a minus sign, even from positive input. Text that is
    // not a number counts as zero and looks the same.
    QTest::newRow("0.004") << "0.004" << "-0.00";
    QTest::newRow("-0.0049") << "-0.0049" << "-0.00";
    QTest::newRow("0.005") << "0.005" << "+0.01";
    QTest::newRow("0.125") << "0.125" << "+0.13";
    QTest::newRow("-1.5") << "-1.5" << "-1.50";
    QTest::newRow("-2.125") << "-2.125" << "-2.13";
    QTest::newRow("12.3456") << "12.3456" << "+12.35";
    QTest::newRow("signed text") << "+0.75" << "+0.75";
    QTest::newRow("not a number") << "abc" << "-0.00";
    QTest::newRow("empty") << "" << "-0.00";
}

void TestResults::opticFloat()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    GData data;
    QCOMPARE(data.toOpticFloat(text), shown);
}

void TestResults::axes_data()
{
    QTest::addColumn<QString>("cylinder");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QString>("shownCylinder");
    QTest::addColumn<QString>("shownAxis");
    // The cylinder's size picks the rule, whatever its sign. Up to 0.25 the axis becomes 5 and up
    // to 0.50 it becomes 10, so the received axis has no effect. Above that the axis is rounded
    // and moved by 5: up for 90 and below, down for 91 to 180.
    QTest::newRow("cyl -0.25") << "-0.25" << "90" << "-0.25" << "5";
    QTest::newRow("cyl +0.25") << "0.25" << "170" << "+0.25" << "5";
    QTest::newRow("cyl -0.26") << "-0.26" << "90" << "-0.26" << "10";
    QTest::newRow("cyl -0.5") << "-0.5" << "90" << "-0.50" << "10";
    QTest::newRow("cyl -0.51, axis 90") << "-0.51" << "90" << "-0.51" << "95";
    QTest::newRow("axis 180") << "-1" << "180" << "-1.00" << "175";
    QTest::newRow("axis 91") << "-1" << "91" << "-1.00" << "86";
    QTest::newRow("axis 200 kept") << "-1" << "200" << "-1.00" << "200";
    QTest::newRow("axis 180.4 rounds to 180") << "-1" << "180.4" << "-1.00" << "175";
    // 180.5 rounds to 181, which is past 180, so the text stays as received, without rounding or
    // shifting. 180.4 rounds to 180 and is shifted to 175.
    QTest::newRow("axis 180.5 kept as received") << "-1" << "180.5" << "-1.00" << "180.5";
    QTest::newRow("axis 45.5 half up") << "-2" << "45.5" << "-2.00" << "51";
    // Half up means towards the larger number, also below zero: -3.5 becomes -3, and adding 5
    // gives 2.
    QTest::newRow("axis -3.5 half up") << "-2" << "-3.5" << "-2.00" << "2";
    QTest::newRow("axis not a number") << "-2" << "x" << "-2.00" << "5";
    QTest::newRow("cylinder not a number") << "x" << "120" << "-0.00" << "5";
    // The formatted cylinder decides: 0.255 becomes +0.26, which is over 0.25, so the axis is 10
    // and not 5.
    QTest::newRow("cyl 0.255 reformatted first") << "0.255" << "120" << "+0.26" << "10";
}

void TestResults::axes()
{
    QFETCH(QString, cylinder);
    QFETCH(QString, axis);
    QFETCH(QString, shownCylinder);
    QFETCH(QString, shownAxis);
    // Each eye on its own: the other eye's values must not leak in.
    GData data;
    storeResultValues(data, {QStringLiteral("1"), QStringLiteral("2"), cylinder, QStringLiteral("-3"),
                             QStringLiteral("61.5"), axis, QStringLiteral("30")});
    data.betterData();
    QCOMPARE(resultsOf(data), QStringList({"+1.00", "+2.00", shownCylinder, "-3.00", "61.5", shownAxis, "35"}));
    // betterData() rewrites the stored strings, and a second run on its own output would move the
    // fixed axis from 35 to 40. All seven values are therefore stored again before the eyes swap
    // roles.
    storeResultValues(data, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("-3"), cylinder,
                             QStringLiteral("61.5"), QStringLiteral("30"), axis});
    data.betterData();
    QCOMPARE(resultsOf(data), QStringList({"+1.00", "+2.00", "-3.00", shownCylinder, "61.5", "35", shownAxis}));
}

void TestResults::replies_data()
{
    QTest::addColumn<QStringList>("service");  // arguments of the stand-in service
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("photoResult");
    QTest::addColumn<QStringList>("values");   // OS SPH, OD SPH, OS CYL, OD CYL, PD, OS AXIS, OD AXIS
    QTest::addColumn<bool>("wifiRefresh");

    // Values that no row's reply contains. A refused reply must leave all seven untouched, so a
    // partly stored reply shows up as a mix.
    const QStringList previous = {"+9.00", "+9.00", "+9.00", "+9.00", "99", "99", "99"};
    auto reply = [](const QString& text) { return QStringList{QStringLiteral("--reply"), text}; };
    QTest::newRow("eight parts") << reply("ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90") << 1
                                 << "ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90"
                                 << QStringList({"-1.25", "-1.50", "-0.50", "-0.75", "62.5", "10", "95"}) << false;
    // With seven parts there is no PD, so it becomes "0" and the two axes follow the cylinders
    // directly. The first part is skipped in both layouts.
    QTest::newRow("seven parts") << reply("x,0.004,0.125,0.2,-2,170,45.5") << 1 << "x,0.004,0.125,0.2,-2,170,45.5"
                                 << QStringList({"-0.00", "+0.13", "+0.20", "-2.00", "0", "5", "51"}) << false;
    QTest::newRow("ten parts, spaces trimmed")
        << reply(" ok , +1 ,-1, -0.75 ,-1.00, 60 , 10 , 170 ,extra,more") << 1
        << " ok , +1 ,-1, -0.75 ,-1.00, 60 , 10 , 170 ,extra,more"
        << QStringList({"+1.00", "-1.00", "-0.75", "-1.00", "60", "15", "165"}) << false;
    QTest::newRow("six parts") << reply("ok,1,2,3,4,5") << 0 << "ok,1,2,3,4,5" << previous << false;
    QTest::newRow("one part") << reply("Image quality too low") << 0 << "Image quality too low" << previous << false;
    QTest::newRow("blank sphere") << reply("ok,,-1,-0.5,-0.5,60,90,90") << 0 << "ok,,-1,-0.5,-0.5,60,90,90"
                                  << previous << false;
    // This message splits into exactly eight parts, so the count alone would accept it. It is
    // refused because its parts are not numbers, and the whole text is still kept as the photo
    // result.
    QTest::newRow("message with commas")
        << reply("Error,pupil,not,found,in,the,video,frames") << 0 << "Error,pupil,not,found,in,the,video,frames"
        << previous << false;
    QTest::newRow("nan cylinder") << reply("ok,1,1,nan,0,60,90,90") << 0 << "ok,1,1,nan,0,60,90,90" << previous
                                  << false;
    QTest::newRow("inf sphere") << reply("ok,inf,1,0,0,60,90,90") << 0 << "ok,inf,1,0,0,60,90,90" << previous
                                << false;
    // 1e39 fits a double but exceeds the largest float, about 3.4e38.
    QTest::newRow("sphere beyond a float") << reply("ok,1e39,1,0,0,60,90,90") << 0 << "ok,1e39,1,0,0,60,90,90"
                                           << previous << false;
    QTest::newRow("axis beyond a float") << reply("ok,1,1,-1,-1,60,1e39,-1e39") << 0 << "ok,1,1,-1,-1,60,1e39,-1e39"
                                         << previous << false;
    QTest::newRow("text pd") << reply("ok,1,1,-1,-1,n/a,90,90") << 0 << "ok,1,1,-1,-1,n/a,90,90" << previous << false;
    QTest::newRow("text axis") << reply("ok,1,1,-1,-1,60,90,y") << 0 << "ok,1,1,-1,-1,60,90,y" << previous << false;
    QTest::newRow("seven parts, text axis") << reply("x,1,1,-1,-1,x,90") << 0 << "x,1,1,-1,-1,x,90" << previous
                                            << false;
    QTest::newRow("blank axis") << reply("ok,1,1,-1,-1,60,,90") << 0 << "ok,1,1,-1,-1,60,,90" << previous << false;
    // This PD has 16 characters and is accepted. The axis in the next row has 17 and is refused,
    // although its value is an ordinary angle.
    QTest::newRow("16-character pd taken as received")
        << reply("ok,1,1,-1,-1,60.0000000000001,90,180") << 1 << "ok,1,1,-1,-1,60.0000000000001,90,180"
        << QStringList({"+1.00", "+1.00", "-1.00", "-1.00", "60.0000000000001", "95", "175"}) << false;
    QTest::newRow("17-character axis") << reply("ok,1,1,-1,-1,60,90.00000000000001,90") << 0
                                       << "ok,1,1,-1,-1,60,90.00000000000001,90" << previous << false;
    // Linux limits a single program argument to 128 KiB, so a reply this long goes through a
    // script file instead of --reply.
    const QString longPd = QStringLiteral("ok,1,1,-1,-1,") + QString(1000000, QLatin1Char('x')) + QStringLiteral(",90,90");
    QTest::newRow("pd of a million letters") << QStringList({"--script", "reply:" + longPd}) << 0 << longPd << previous
                                             << false;
    const QString longNumber = QStringLiteral("ok,1,1,-1,-1,0.") + QString(100000, QLatin1Char('0'))
        + QStringLiteral("1,90,90");
    QTest::newRow("pd of 100 000 digits") << QStringList({"--script", "reply:" + longNumber}) << 0 << longNumber
                                          << previous << false;
    // From here on no usable HTTP reply exists, which sets the Wi-Fi refresh flag and the text "No
    // Response". The unusable replies above did arrive, so they keep their text and leave the flag
    // off.
    QTest::newRow("empty body") << reply("") << 0 << "No Response" << previous << true;
    QTest::newRow("error status") << QStringList({"--script", "status:500 ok,1,1,1,1,1,1,1"}) << 0
                                  << "No Response" << previous << true;
    QTest::newRow("connection closed") << QStringList({"--script", "close"}) << 0 << "No Response" << previous
                                       << true;
}

void TestResults::replies()
{
    QFETCH(QStringList, service);
    QFETCH(int, result);
    QFETCH(QString, photoResult);
    QFETCH(QStringList, values);
    QFETCH(bool, wifiRefresh);

    TestRoot root;
    if (service.first() == QLatin1String("--script")) {
        // Rows write a script command as "name:argument", and the file needs a space there. Every
        // colon is replaced, so a reply text in such a row must not contain one. The script's path
        // then takes the place of the text in the arguments.
        QString line = service.at(1);
        line.replace(QLatin1Char(':'), QLatin1Char(' '));
        service[1] = root.write(QStringLiteral("/standin/analysis.script"), line.toUtf8() + '\n');
    }
    AnalysisService analysis(root, service);
    QVERIFY(analysis.port() > 0);
    pointAllRegionsAt(analysis.base());
    root.write(QStringLiteral("/tmp/pupil_video.avi"), "RIFF....AVI ");

    GData data;
    data.m_pCommon = new common;
    // The same values as "previous" in the data rows; the two lists must change together.
    storeResultValues(data, {"+9.00", "+9.00", "+9.00", "+9.00", "99", "99", "99"});
    QCOMPARE(data.uploadAVIFile(), result);
    QCOMPARE(data.m_strPhotoResult, photoResult);
    QCOMPARE(resultsOf(data), values);
    QCOMPARE(bool(data.m_bWifiRefresh), wifiRefresh);
    // The upload reached the service (a closed connection is sent twice by the network layer).
    QVERIFY(!analysis.requests().isEmpty());
}

void TestResults::uploadRequest_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");
    QTest::newRow("US") << 0 << "analysis/us" << "/production/";
    QTest::newRow("India") << 1 << "analysis/india" << "/production/";
    QTest::newRow("China") << 2 << "analysis/china" << "/upload_pupil_images/";
    QTest::newRow("Philippines") << 3 << "analysis/philippines" << "/production/";
    // Codes outside 0 to 3, on either side, fall back to the US address and path.
    QTest::newRow("other code is US") << 9 << "analysis/us" << "/production/";
    QTest::newRow("negative code is US") << -1 << "analysis/us" << "/production/";
}

void TestResults::uploadRequest()
{
    QFETCH(int, region);
    QFETCH(QString, key);
    QFETCH(QString, path);

    TestRoot root;
    AnalysisService analysis(root, {QStringLiteral("--ffprobe")});
    QVERIFY(analysis.port() > 0);
    // Only the region's own service answers; the others point nowhere.
    pointAllRegionsAt(QStringLiteral("http://127.0.0.1:1"));
    // Must follow pointAllRegionsAt(), which would overwrite this key. An upload to a wrong region
    // then finds no service on port 1 and cannot return 1.
    DeviceSettings::setValue(key, analysis.base());

    const QString video = root.path(QStringLiteral("/tmp/pupil_video.avi"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=15",
                                            "-frames:v", "6", "-c:v", "libx264", video});
    // Also fails when ffmpeg cannot be started, so this test needs it installed, with the libx264
    // encoder.
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QFile file(video);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lower-case hex, compared as text with the digest in the service's record. Equal digests show
    // that the video arrived byte for byte.
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();

    GData data;
    data.m_pCommon = new common;
    data.m_nRegion = region;
    QCOMPARE(data.uploadAVIFile(), 1);

    const QList<QJsonObject> requests = analysis.requests();
    // One upload must make exactly one request; a silent repeat would fail here.
    QCOMPARE(requests.size(), 1);
    const QJsonObject r = requests.first();
    QCOMPARE(r.value("path").toString(), path + data.m_pCommon->GetETNetMACAddress());
    const QJsonArray parts = r.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().value("name").toString(), QStringLiteral("student_info"));
    QCOMPARE(r.value("fields").toObject().value("student_info").toString(), QStringLiteral("0__0__0__0"));
    const QJsonObject filePart = parts.at(1).toObject();
    QCOMPARE(filePart.value("name").toString(), QStringLiteral("pupil_video"));
    // The file name sent is the full path of the video, not just its last part.
    QCOMPARE(filePart.value("filename").toString(), video);
    QCOMPARE(filePart.value("sha256").toString().toLatin1(), digest);
    const QJsonObject probe = filePart.value("ffprobe").toObject();
    QCOMPARE(probe.value("codec_name").toString(), QStringLiteral("h264"));
    // The six frames ffmpeg was told to write must be counted again on the service's side. These
    // fields depend on the --ffprobe argument given above.
    QCOMPARE(probe.value("nb_read_frames").toString(), QStringLiteral("6"));
}

void TestResults::hostileService_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("photoResult");
    QTest::addColumn<int>("limitSeconds");  // the time-out under test; 0: the reply or a cap ends it
    QTest::addColumn<int>("videoBytes");

    const QString result = QStringLiteral("ok,-1.25,-1.5,-0.5,-0.75,62.5,180,90");
    const int video = 300000;
    QTest::newRow("result") << "ok" << 1 << result << 0 << video;
    // Both gzip rows expect the same text as the plain one, so the reply must be unpacked before
    // it is parsed.
    QTest::newRow("result gzip-encoded") << "gzip" << 1 << result << 0 << video;
    QTest::newRow("result in a gzip transfer coding") << "gzip-te" << 1 << result << 0 << video;
    QTest::newRow("unknown transfer coding: no reply") << "unknown-te" << 0 << "No Response" << 0 << video;
    QTest::newRow("302 of a captive portal: no reply") << "redirect" << 0 << "No Response" << 0 << video;
    // Success codes other than 200 do not count, even when the body holds a valid result.
    QTest::newRow("201 with a result: no reply") << "created" << 0 << "No Response" << 0 << video;
    QTest::newRow("1 GB reply") << "huge-unsized" << 0 << "No Response" << 0 << video;
    QTest::newRow("gzip bomb") << "gzip-bomb" << 0 << "No Response" << 0 << video;
    QTest::newRow("header flood") << "header-flood" << 0 << "No Response" << 0 << video;
    QTest::newRow("slow trickle: ends at the time-out") << "trickle" << 0 << "No Response" << 3 << video;
    QTest::newRow("200 after 65 KB of the video: no reply")
        << "early-reply" << 0 << "No Response" << 0 << moreThanSocketsHold();
}

void TestResults::hostileService()
{
    QFETCH(QString, mode);
    QFETCH(int, result);
    QFETCH(QString, photoResult);
    QFETCH(int, limitSeconds);
    QFETCH(int, videoBytes);

    TestRoot root;
    HostileHttpServer server(mode);
    QVERIFY(server.port() > 0);
    pointAllRegionsAt(server.url(QString()));
    root.write(QStringLiteral("/tmp/pupil_video.avi"), QByteArray(videoBytes, 'v'));
    // The time-out is shared by the whole program, so it is put back before the first comparison.
    // A failing QCOMPARE returns at once and would otherwise leave the changed value to later
    // rows.
    const int defaultSeconds = Timing::uploadSeconds;
    // A time-out that a row does not test lies far beyond what the cap takes
    // on a slow machine; one under test ends the upload not before it is due.
    const int farSeconds = 120;
    Timing::uploadSeconds = limitSeconds ? limitSeconds : farSeconds;

    GData data;
    data.m_pCommon = new common;  // the hub frees it
    QElapsedTimer t;
    t.start();
    const int got = data.uploadAVIFile();
    const qint64 ms = t.elapsed();
    Timing::uploadSeconds = defaultSeconds;
    QCOMPARE(got, result);
    QCOMPARE(data.m_strPhotoResult, photoResult);
    // In these rows each failure is a missing reply, so the flag is on exactly when the result is
    // 0.
    QCOMPARE(bool(data.m_bWifiRefresh), result == 0);
    if (limitSeconds)
        QVERIFY2(ms >= limitSeconds * 900 && ms < limitSeconds * 1000 + 30000, qPrintable(QString::number(ms)));
    else
        QVERIFY2(ms < farSeconds * 1000, qPrintable(QString::number(ms)));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestResults)
#include "tst_analysisupload.moc"
