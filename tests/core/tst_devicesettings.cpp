/*
 * Checks how paths, program names and settings resolve when the device's file tree sits under
 * another root folder. The path test sets PELORIN_ROOT itself from its data rows, while the other
 * tests set up a TestRoot first and work inside it. Settings are written with setValue and read
 * back through the DeviceSettings getters in the same process. Order matters: defaults are checked
 * before the first write, and the test certificate must be absent before the settings name it.
 */
#include "core/devicepath.h"
#include "core/devicesettings.h"
#include "tests/support/testroot.h"

#include <QProcess>
#include <QSslCertificate>
#include <QtTest>

#include <sys/stat.h>

class TestDeviceSettings : public QObject
{
    Q_OBJECT
private slots:
    void paths_data();
    void paths();
    void programLookup();
    void valuesAndDefaults();
    void caBundleTrusted();
};

void TestDeviceSettings::paths_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no root") << "" << "/dev/video0" << "/dev/video0";
    QTest::newRow("root") << "/x/r" << "/dev/video0" << "/x/r/dev/video0";
    QTest::newRow("trailing slash") << "/x/r/" << "/tmp/pupil_video.avi" << "/x/r/tmp/pupil_video.avi";
    // "appdir" is a marker, not a path: it makes paths() call appDir() instead of path().
    QTest::newRow("app dir") << "/x/r" << "appdir" << "/x/r/root";
}

void TestDeviceSettings::paths()
{
    QFETCH(QString, root);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    const QByteArray old = qgetenv("PELORIN_ROOT");
    if (root.isEmpty())
        qunsetenv("PELORIN_ROOT");
    else
        qputenv("PELORIN_ROOT", root.toUtf8());
    const QString got = device == QLatin1String("appdir") ? DevicePath::appDir() : DevicePath::path(device);
    // Restored before the comparison, because a failing QCOMPARE returns from the function at
    // once.
    qputenv("PELORIN_ROOT", old);
    QCOMPARE(got, expected);
}

void TestDeviceSettings::programLookup()
{
    TestRoot root;
    QCOMPARE(DevicePath::program("tar"), QStringLiteral("tar"));
    const QString tool = root.write("/standin/bin/tar", "#!/bin/sh\n");
    QCOMPARE(DevicePath::program("tar"), QStringLiteral("tar"));  // not executable yet
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(DevicePath::program("tar"), tool);
    // An absolute program name comes back as it is, without the root in front.
    QCOMPARE(DevicePath::program("/bin/sh"), QStringLiteral("/bin/sh"));
}

void TestDeviceSettings::valuesAndDefaults()
{
    TestRoot root;
    QCOMPARE(DeviceSettings::mailHost(), QString());
    QCOMPARE(DeviceSettings::mailSslPort(), 465);
    QCOMPARE(DeviceSettings::mailStartTlsPort(), 587);
    QCOMPARE(DeviceSettings::timePort(), 123);
    // Comma, equals sign, space, semicolon and hash can all be syntax in a settings file, so this
    // value shows that they survive the round trip.
    QVERIFY(DeviceSettings::setValue("mail/password", "p,a=s s;w#rd"));
    QVERIFY(DeviceSettings::setValue("analysis/india", "https://in.example:8443/api"));
    QVERIFY(DeviceSettings::setValue("time/port", "1123"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(DeviceSettings::filePath()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode. The file holds the mail password, so group
    // and others get no access.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(DeviceSettings::mailPassword(), QStringLiteral("p,a=s s;w#rd"));
    QCOMPARE(DeviceSettings::analysisBase(1), QStringLiteral("https://in.example:8443/api"));
    QCOMPARE(DeviceSettings::analysisBase(7), QString());  // falls to "us", unset
    QCOMPARE(DeviceSettings::timePort(), 1123);
}

void TestDeviceSettings::caBundleTrusted()
{
    TestRoot root;
    const QString dir = root.path("/root/CAMCFG");
    QProcess openssl;
    // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=Test Bundle CA", "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem"});
    QVERIFY(openssl.waitForFinished(30000));
    QCOMPARE(openssl.exitCode(), 0);
    // Fetches the certificate list afresh on every call, so a changed setting shows up in the next
    // check.
    auto hasTestCa = [] {
        for (const QSslCertificate& c : DeviceSettings::trustedCertificates())
            if (c.subjectInfo(QSslCertificate::CommonName).contains("Test Bundle CA"))
                return true;
        return false;
    };
    QVERIFY(!hasTestCa());
    // A plain file name is looked up in the CAMCFG folder; the absolute device path further down
    // must lead to the same file under the root.
    QVERIFY(DeviceSettings::setValue("tls/ca_bundle", "ca.pem"));
    QVERIFY(hasTestCa());
    QVERIFY(DeviceSettings::setValue("tls/ca_bundle", "/root/CAMCFG/ca.pem"));
    QVERIFY(hasTestCa());
    QCOMPARE(DeviceSettings::sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
}

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_devicesettings.moc"
