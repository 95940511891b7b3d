/*
 * Calls PrintTicket::cloudPrint with a lambda in place of the network and checks both what the
 * lambda was handed and what comes back. Each row of post_data supplies a signing key, a poster or
 * none, and a reply; post stores the settings, makes one call and takes the recorded form apart.
 * The signature is recomputed from the received fields.
 */
#include "core/devicesettings.h"
#include "report/printticket.h"
#include "tests/support/testroot.h"

#include <QCryptographicHash>
#include <QtTest>

// The cloud-print request without the hub: the form goes to the poster it is
// given, and the reply decides the result.
class TestCloudPost : public QObject
{
    Q_OBJECT
private slots:
    void post_data();
    void post();
};

void TestCloudPost::post_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withPoster");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("posts");
    QTest::newRow("accepted") << "k3y" << true << R"({"code":0,"msg":"ok"})" << "OK" << 1;
    QTest::newRow("refused") << "k3y" << true << R"({"code":1001})" << "Error" << 1;
    // The reply would count as a success, so Error here can only come from the missing poster.
    QTest::newRow("no poster") << "k3y" << false << R"({"code":0})" << "Error" << 0;
    QTest::newRow("no signing key: nothing posted") << "" << true << R"({"code":0})" << "Error" << 0;
}

void TestCloudPost::post()
{
    QFETCH(QString, key);
    QFETCH(bool, withPoster);
    QFETCH(QString, reply);
    QFETCH(QString, result);
    QFETCH(int, posts);
    TestRoot root;
    // The blanks at both ends and the two trailing slashes must go: the address expected below has
    // a single slash before apisc.
    DeviceSettings::setValue(QStringLiteral("cloudprint/base"), QStringLiteral(" https://print.test/base// "));
    DeviceSettings::setValue(QStringLiteral("cloudprint/member_code"), QStringLiteral("M1"));
    DeviceSettings::setValue(QStringLiteral("cloudprint/key"), key);
    PrintTicket::Timing timing;
    timing.cloudTimeoutS = 7;
    PrintTicket::setTiming(timing);

    QStringList urls;
    QList<QByteArray> bodies;
    QList<int> seconds;
    PrintTicket::Post poster;
    if (withPoster)
        poster = [&](const QString& url, const QByteArray& body, int s) {
            urls << url;
            bodies << body;
            seconds << s;
            return reply;
        };
    if (key.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "cloud print is not configured");
    const QString got = PrintTicket::cloudPrint(QStringLiteral("a&b<gpCut/>"), QStringLiteral("P 01"), poster);
    // The timing is shared by the whole process and a failing QCOMPARE returns at once, so it is
    // put back before the first comparison.
    PrintTicket::setTiming(PrintTicket::Timing());
    QCOMPARE(got, result);
    QCOMPARE(urls.size(), posts);
    if (!posts)
        return;
    QCOMPARE(urls.at(0), QStringLiteral("https://print.test/base/apisc/sendMsg"));
    QCOMPARE(seconds.at(0), 7);
    QHash<QString, QString> fields;
    // Splitting at a raw & works only because the one inside a&b arrives as %26; left plain, it
    // would cut msgDetail short.
    for (const QByteArray& pair : bodies.at(0).split('&')) {
        const int eq = pair.indexOf('=');
        fields.insert(QString::fromUtf8(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    QCOMPARE(fields.value("deviceID"), QStringLiteral("P 01"));
    QCOMPARE(fields.value("memberCode"), QStringLiteral("M1"));
    QCOMPARE(fields.value("msgDetail"), QStringLiteral("a&b<gpCut/>"));
    // reqTime is chosen inside cloudPrint, so it is read back from the form before hashing.
    const QByteArray signedText = "M1" "P 01" + fields.value("reqTime").toUtf8() + key.toUtf8();
    QCOMPARE(fields.value("securityCode"),
             QString::fromLatin1(QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex()));
}

QTEST_GUILESS_MAIN(TestCloudPost)
#include "tst_cloudpost.moc"
