// Icons from image files read their files only when drawn, and draw what
// Qt's own engine would.
#include "core/resources.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { pelorinInitResources(); }
    void drawsTheFile_data();
    void drawsTheFile();
    void picturesRiseWithWhatTheyShow_data();
    void picturesRiseWithWhatTheyShow();
};

namespace {

// Pixels drawn in a colour (not grey, white or black): the lit parts.
int litPixels(const QString& file)
{
    const QImage image = QImage(file).convertToFormat(QImage::Format_ARGB32);
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() > 128 && c.hsvSaturation() > 128 && c.value() > 96)
                ++lit;
        }
    return lit;
}

} // namespace

void TestIcons::drawsTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("null");
    QTest::newRow("jpeg") << ":/pic/checkoff.jpg" << false;
    QTest::newRow("png at twice its size") << ":/png/history/return@2x.png" << false;
    QTest::newRow("missing file") << ":/pic/no-such-icon.png" << true;
}

void TestIcons::drawsTheFile()
{
    QFETCH(QString, file);
    QFETCH(bool, null);
    QIcon icon;
    icon.addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    QCOMPARE(icon.isNull(), null);
    if (null) {
        QVERIFY(icon.pixmap(40, 40).isNull());
        return;
    }
    const QPixmap direct(file);
    QVERIFY(!direct.isNull());
    QCOMPARE(icon.actualSize(QSize(1000, 1000)), direct.size());
    QCOMPARE(icon.availableSizes(), QList<QSize>{direct.size()});
    // The full size is the file's picture; a smaller one is scaled from it.
    // (An icon's pixmap has the screen's pixel ratio, 1 here, whatever the
    // file's "@2x" says.)
    QImage expected = direct.toImage().convertToFormat(QImage::Format_ARGB32);
    expected.setDevicePixelRatio(1);
    QCOMPARE(icon.pixmap(direct.size()).toImage().convertToFormat(QImage::Format_ARGB32), expected);
    const QSize half = direct.size() / 2;
    QCOMPARE(icon.pixmap(half).size(), half);
    // A copy draws the same.
    const QIcon copy = icon;
    QCOMPARE(copy.pixmap(half).toImage(), icon.pixmap(half).toImage());
}

void TestIcons::picturesRiseWithWhatTheyShow_data()
{
    QTest::addColumn<QStringList>("files");
    const QString h = QStringLiteral(":/png/history/");
    QTest::newRow("status-row signal, weakest to strongest")
        << QStringList{h + "wifi4@2x.png", h + "wifi3@2x.png", h + "wifi2@2x.png", h + "wifi@2x.png"};
    QTest::newRow("Wi-Fi list signal, weakest to strongest")
        << QStringList{":/pic/wifi_sig0.jpg", ":/pic/wifi_sig1.jpg", ":/pic/wifi_sig2.jpg", ":/pic/wifi_sig3.jpg"};
    QTest::newRow("battery, empty to full")
        << QStringList{h + "battery0@2x.png", h + "battery2@2x.png", h + "battery4@2x.png",
                       h + "battery6@2x.png", h + "battery8@2x.png", h + "battery@2x.png"};
    QTest::newRow("flash, off to on") << QStringList{":/png/flashon_off@2x.png", ":/png/flashon@2x.png"};
    QTest::newRow("check box, off to on") << QStringList{":/pic/checkoff.jpg", ":/pic/checkon.jpg"};
    QTest::newRow("male, not chosen to chosen")
        << QStringList{":/png/mainpage/male1@2x.png", ":/png/mainpage/male@2x.png"};
    QTest::newRow("female, not chosen to chosen")
        << QStringList{":/png/mainpage/female1@2x.png", ":/png/mainpage/female@2x.png"};
}

// Each picture of a set lights more than the one before: a strong signal,
// a fuller battery or an "on" state is never drawn as less.
void TestIcons::picturesRiseWithWhatTheyShow()
{
    QFETCH(QStringList, files);
    QList<int> lit;
    for (const QString& file : files) {
        QVERIFY2(!QImage(file).isNull(), qPrintable(file));
        lit << litPixels(file);
    }
    for (int i = 1; i < lit.size(); ++i)
        QVERIFY2(lit[i] > lit[i - 1], qPrintable(QStringLiteral("%1: %2 lit, %3: %4 lit")
                                                      .arg(files[i - 1]).arg(lit[i - 1]).arg(files[i]).arg(lit[i])));
    // The weakest signal still shows the link: only no association shows nothing.
    if (files.first().contains(QLatin1String("wifi")))
        QVERIFY(lit.first() > 0);
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
