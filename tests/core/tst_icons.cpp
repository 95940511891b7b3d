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
};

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

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
