#include "core/devicepath.h"
#include "core/gdata.h"
#include "network/cmdutil.h"
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"
#include "dialogs/versiondlg.h"
#include "update/versionfiles.h"
#include "dialogs/msgdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The hub's older update path and the system-switch dialog against the
// stand-in HTTPS update server.
class TestVersionFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void regionInUrl_data();
    void regionInUrl();
    void listFailureKeepsList();
    void wholeListRead();
    void refusedRequests_data();
    void refusedRequests();
    void descriptor_data();
    void descriptor();
    void runningDescriptor();
    void backgroundThrottle();
    void download_data();
    void download();
    void dialogList();
    void versionSwitch_data();
    void versionSwitch();
    void switchThroughTheDialogs();

private:
    int count(const QString& needle) const;
    bool serve(const QStringList& buildArgs = {});

    std::unique_ptr<TestRoot> root;
    std::unique_ptr<UpdateServer> server;
};

void TestVersionFiles::initTestCase()
{
    g_pCmdUtil = new CmdUtil(nullptr);
}

void TestVersionFiles::init()
{
    root = std::make_unique<TestRoot>();
    server = std::make_unique<UpdateServer>();
    delete g_pData;
    g_pData = new GData(nullptr);
    VersionFiles::resetThrottle();
    VersionFiles::setClock({});
    versiondlg::setBoxes({});
}

void TestVersionFiles::cleanup()
{
    server.reset();
    root.reset();
}

bool TestVersionFiles::serve(const QStringList& buildArgs)
{
    if (!server->build(QStringLiteral("2.8.0"), buildArgs) || !server->start())
        return false;
    server->trust();
    return true;
}

int TestVersionFiles::count(const QString& needle) const
{
    int n = 0;
    for (const QString& r : server->requests())
        n += r.contains(needle) ? 1 : 0;
    return n;
}

void TestVersionFiles::regionInUrl_data()
{
    QTest::addColumn<int>("region");
    QTest::addColumn<QString>("segment");
    QTest::newRow("US") << 0 << "us";
    QTest::newRow("India") << 1 << "india";
    QTest::newRow("China") << 2 << "china";
    QTest::newRow("Philippines uses the US files") << 3 << "us";
    QTest::newRow("unknown code") << 42 << "us";
}

void TestVersionFiles::regionInUrl()
{
    QFETCH(int, region);
    QFETCH(QString, segment);
    QCOMPARE(g_pData->getRegionString(region), segment);
    QVERIFY(serve({"--region", segment}));
    g_pData->m_nRegion = region;
    QCOMPARE(g_pData->versionListGet(), 1);
    QCOMPARE(server->requests(), QStringList{"GET /v2_q52/" + segment + "/versionList.txt"});
    QCOMPARE(g_pData->m_strVersionList, QStringLiteral("desc-2.8.0.txt\t2.8.0\n"));
}

void TestVersionFiles::listFailureKeepsList()
{
    QVERIFY(serve({"--region", "india"}));
    g_pData->m_strVersionList = QStringLiteral("kept");
    QCOMPARE(g_pData->versionListGet(), -1);  // nothing for region "us"
    QCOMPARE(g_pData->m_strVersionList, QStringLiteral("kept"));
}

// A NUL, invalid UTF-8 and a missing final line break hide nothing of the list.
void TestVersionFiles::wholeListRead()
{
    QVERIFY(serve());
    server->writeFile("versionList.txt", QByteArray("a.txt\tOne\0 \xff\nb.txt\tTwo\nc.txt\tThree", 34));
    QCOMPARE(g_pData->versionListGet(), 1);
    versiondlg dlg;
    auto* combo = dlg.findChild<QComboBox*>("comboVersion");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("One") + QChar(0) + QStringLiteral(" ") + QChar(0xfffd), "Two", "Three"}));
}

void TestVersionFiles::refusedRequests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("http address") << "http";
    QTest::newRow("untrusted certificate") << "untrusted";
    QTest::newRow("redirect not followed") << "redirect";
    QTest::newRow("no answer within the time-out") << "hang";
    QTest::newRow("body over its bound") << "oversized";
}

void TestVersionFiles::refusedRequests()
{
    QFETCH(QString, kind);
    QVERIFY(server->build("2.8.0"));
    if (kind == "oversized")
        server->writeFile("versionList.txt", QByteArray(300 * 1024, 'x'));
    QStringList options;
    if (kind == "redirect")
        options << "--redirect" << "https://127.0.0.1:9/";
    if (kind == "hang")
        options << "--hang";
    QVERIFY(server->start(options));
    if (kind == "untrusted")
        server->setHost();
    else
        server->trust();
    QString url = server->base() + "versionList.txt";
    if (kind == "http")
        url.replace("https://", "http://");
    QByteArray body("untouched");
    QElapsedTimer t;
    t.start();
    QVERIFY(!g_pData->httpGetRequest(url, 1, body));
    QVERIFY2(t.elapsed() < 30000, qPrintable(QString::number(t.elapsed())));  // a hung server: the 1 s bound ends it
    QCOMPARE(body, QByteArray("untouched"));
    if (kind == "http")
        QCOMPARE(server->requests(), QStringList());
}

void TestVersionFiles::descriptor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("stored");  // file|size|md5, or the untouched sentinel
    const QString untouched = "old|7|OLD";
    QTest::newRow("four fields, MD5 trimmed") << "d.txt" << QByteArray("2.8.0;p.bin;29;ABCDEF\r\n") << 1
                                              << "p.bin|29|ABCDEF";
    QTest::newRow("size not a number becomes 0") << "d.txt" << QByteArray("2.8.0;p.bin;big;AB") << 1 << "p.bin|0|AB";
    QTest::newRow("three fields") << "d.txt" << QByteArray("2.8.0;p.bin;29") << -1 << untouched;
    QTest::newRow("five fields") << "d.txt" << QByteArray("2.8.0;p.bin;29;AB;x") << -1 << untouched;
    QTest::newRow("program name climbing out") << "d.txt" << QByteArray("2.8.0;../p.bin;29;AB") << -1 << untouched;
    QTest::newRow("program name with a scheme") << "d.txt" << QByteArray("2.8.0;https://x/p.bin;29;AB") << -1
                                                << untouched;
    QTest::newRow("descriptor name climbing out") << "../d.txt" << QByteArray("2.8.0;p.bin;29;AB") << -1
                                                  << untouched;
    QTest::newRow("descriptor missing") << "missing.txt" << QByteArray() << -1 << untouched;
    QTest::newRow("fields after a NUL count") << "d.txt" << QByteArray("2.8.0;p.bin;29;AB\0;x", 21) << -1
                                              << untouched;
}

void TestVersionFiles::descriptor()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(QString, stored);
    QVERIFY(serve());
    server->writeFile("d.txt", body);
    g_pData->m_strNewVerFile = "old";
    g_pData->m_nNewVerSize = 7;
    g_pData->m_strNewVerMD5 = "OLD";
    QCOMPARE(g_pData->versionCheck(name), result);
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(g_pData->m_strNewVerFile).arg(g_pData->m_nNewVerSize).arg(g_pData->m_strNewVerMD5),
             stored);
    if (name.contains(".."))
        QCOMPARE(server->requests(), QStringList());
}

void TestVersionFiles::runningDescriptor()
{
    QVERIFY(serve());
    server->writeFile("version.txt", "v2.7.5;same.bin;1;AA");
    QCOMPARE(g_pData->versionCheck(), 0);
    QCOMPARE(g_pData->m_strNewVerFile, QString());

    server->writeFile("version.txt", "2.8.0;new.bin;2;BB\n");
    QCOMPARE(g_pData->versionCheck(), 1);
    QCOMPARE(g_pData->m_strNewVerFile, QStringLiteral("new.bin"));

    // Once the switch dialog fetched its descriptor, the background check
    // leaves it alone.
    server->writeFile("d.txt", "2.9.0;chosen.bin;3;CC");
    QCOMPARE(g_pData->versionCheck(QStringLiteral("d.txt")), 1);
    QCOMPARE(g_pData->versionCheck(), 1);
    QCOMPARE(g_pData->m_strNewVerFile, QStringLiteral("chosen.bin"));
    QCOMPARE(g_pData->m_strNewVerMD5, QStringLiteral("CC"));
}

void TestVersionFiles::backgroundThrottle()
{
    QVERIFY(serve());
    QFile::remove(server->file("version.txt"));
    qint64 now = 1000;
    VersionFiles::setClock([&] { return now; });

    g_pData->timerVersionCheck();  // clock not synced yet
    QCOMPARE(count("version.txt"), 0);
    g_pData->m_bTimeSynced = true;
    g_pData->timerVersionCheck();
    QCOMPARE(count("version.txt"), 1);  // no answer: tried again later
    now += 4;
    g_pData->timerVersionCheck();
    QCOMPARE(count("version.txt"), 1);
    now += 1;
    g_pData->timerVersionCheck();
    QCOMPARE(count("version.txt"), 2);
    QVERIFY(!g_pData->m_bVersionChecked);

    server->writeFile("version.txt", "v2.7.5;p.bin;1;AA");
    now += 5;
    g_pData->timerVersionCheck();
    QCOMPARE(count("version.txt"), 3);
    QVERIFY(g_pData->m_bVersionChecked);
    now += 100;
    g_pData->timerVersionCheck();
    QCOMPARE(count("version.txt"), 3);
}

void TestVersionFiles::download_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::newRow("verified download") << "" << 1;
    QTest::newRow("length differs") << "length" << 0;
    QTest::newRow("descriptor size over the bound, nothing fetched") << "huge" << 0;
    QTest::newRow("MD5 given in lower case") << "lowercase" << 0;
    QTest::newRow("MD5 differs") << "md5" << 0;
    QTest::newRow("program missing on the server") << "missing" << 0;
    QTest::newRow("move into place fails") << "blocked" << 0;
}

void TestVersionFiles::download()
{
    QFETCH(QString, fault);
    QFETCH(int, result);
    QVERIFY(serve());
    const QString program = server->file("pelorin-2.8.0.bin");
    QString md5 = md5Of(program).toUpper();
    int size = int(QFileInfo(program).size());
    if (fault == "length")
        ++size;
    if (fault == "huge")
        size = 200 * 1024 * 1024;
    if (fault == "lowercase")
        md5 = md5.toLower();
    if (fault == "md5")
        md5 = QString(32, QLatin1Char('0'));
    if (fault == "missing")
        QFile::remove(program);
    if (fault == "blocked")
        root->write("/root/pelorin.new/keep", "x");
    server->writeFile("d.txt", QStringLiteral("2.8.0;pelorin-2.8.0.bin;%1;%2\n").arg(size).arg(md5).toUtf8());
    QCOMPARE(g_pData->versionCheck(QStringLiteral("d.txt")), 1);

    QCOMPARE(g_pData->versionDownlod(), result);
    if (fault == "huge")
        QCOMPARE(count("pelorin-2.8.0.bin"), 0);
    const QString installed = DevicePath::appDir() + "/pelorin.new";
    QCOMPARE(QFileInfo(installed).isFile(), result == 1);
    if (result == 1) {
        QCOMPARE(md5Of(installed).toUpper(), md5);
        g_pData->versionDelete();
        QVERIFY(!QFile::exists(installed));
    }
}

void TestVersionFiles::dialogList()
{
    QVERIFY(serve());
    g_pData->m_strVersionList =
        QStringLiteral("a.txt\tOne\nonly-one-field\nc\td\te\nb.txt\tTwo\r\nc.txt\tOne\n\tEmpty file\n");
    versiondlg dlg;
    auto* combo = dlg.findChild<QComboBox*>("comboVersion");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"One", "Two\r", "One", "Empty file"}));

    QStringList titles;
    versiondlg::setBoxes({[&](const QString& title, const QString&, const QString&, const QString&) {
                              titles << title;
                              return 2;
                          },
                          {}});
    // The same name twice: always the first line's descriptor.
    combo->setCurrentIndex(2);
    QTest::mouseClick(dlg.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
    QCOMPARE(count("/a.txt"), 1);
    QCOMPARE(count("/c.txt"), 0);
    QCOMPARE(titles, QStringList{"Version Check Failed!"});  // a.txt is not on the server

    // An empty descriptor name does nothing.
    combo->setCurrentIndex(3);
    QTest::mouseClick(dlg.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(server->requests().size(), 1);
}

void TestVersionFiles::versionSwitch_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("switched");
    QTest::newRow("confirmed and verified") << "yes" << QStringList{"Switch to 2.8.0", "System Switch Success!"}
                                            << true;
    QTest::newRow("declined") << "no" << QStringList{"Switch to 2.8.0"} << false;
    QTest::newRow("failed move keeps the settings")
        << "blocked" << QStringList{"Switch to 2.8.0", "System Switch Failed!"} << false;
    QTest::newRow("lower-case MD5 fails the switch")
        << "lowercase" << QStringList{"Switch to 2.8.0", "System Switch Failed!"} << false;
}

void TestVersionFiles::versionSwitch()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, titles);
    QFETCH(bool, switched);
    QVERIFY(serve());
    const QString config = root->write("/root/CAMCFG/config.txt", "225|1|50");
    if (scenario == "blocked")
        root->write("/root/pelorin.new/keep", "x");
    if (scenario == "lowercase") {
        const QString d = server->file("desc-2.8.0.txt");
        QFile f(d);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        const QString md5 = text.section(';', 3).trimmed();
        server->writeFile("desc-2.8.0.txt", text.replace(md5, md5.toLower()).toUtf8());
    }
    QCOMPARE(g_pData->versionListGet(), 1);

    QStringList shown;
    versiondlg::setBoxes({[&](const QString& title, const QString& left, const QString&, const QString&) {
                              shown << title;
                              return left == "Yes" && scenario != "no" ? 0 : 1;
                          },
                          [] { return g_pData->versionDownlod() == 1; }});
    versiondlg dlg;
    QTest::mouseClick(dlg.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
    QCOMPARE(shown, titles);
    QCOMPARE(QFile::exists(config), !switched);
    QCOMPARE(QFileInfo(DevicePath::appDir() + "/pelorin.new").isFile(), switched);
    QCOMPARE(root->recordedActions().filter("reboot").size(), switched ? 1 : 0);
}

// The device's own message boxes and wait dialog: a timer answers each box
// by tapping the button with the wanted text.
void TestVersionFiles::switchThroughTheDialogs()
{
    QVERIFY(serve());
    const QString config = root->write("/root/CAMCFG/config.txt", "225|1|50");
    QCOMPARE(g_pData->versionListGet(), 1);

    QStringList shown;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MsgDialog*>(w);
            if (!box || !box->isVisible())
                continue;
            const QString title = box->findChild<QLabel*>("labelTitleMsg")->text();
            const QString answer = title.startsWith("Switch to") ? "Yes" : "OK";
            for (QPushButton* b : box->findChildren<QPushButton*>()) {
                if (b->isVisible() && b->text() == answer) {
                    shown << title;
                    b->click();
                    return;
                }
            }
        }
    });
    driver.start(50);

    versiondlg dlg;
    QTest::mouseClick(dlg.findChild<QPushButton*>("buttonOK"), Qt::LeftButton);
    driver.stop();
    QCOMPARE(shown, (QStringList{"Switch to 2.8.0", "System Switch Success!"}));
    QVERIFY(!QFile::exists(config));
    QCOMPARE(md5Of(DevicePath::appDir() + "/pelorin.new"), md5Of(server->file("pelorin-2.8.0.bin")));
    QCOMPARE(root->recordedActions().filter("reboot").size(), 1);
}

QTEST_MAIN(TestVersionFiles)
#include "tst_versionfiles.moc"
