// Label images kept in a form's "formPixmap": those on the page shown first
// at once, the others once their page may show, unless code set its own.
#include "mainwindow/formstyle.h"

#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QWidget>

#include <QtTest>

// Drives FormLooks on bare stacked widgets: the properties "formPixmap" and "formStyleSheet" are
// set by hand, code then changes the widget, and the page is revealed. What code set must win over
// the form's value.
class TestFormLooks : public QObject
{
    Q_OBJECT
private slots:
    void labelImagesOfHiddenPages_data();
    void labelImagesOfHiddenPages();
    void sheetsCodeGivesHiddenWidgets_data();
    void sheetsCodeGivesHiddenWidgets();
};

namespace {

const char kShown[] = ":/pic/1.jpg";
const char kHidden[] = ":/png/history/battery@2x.png";
const char kOwn[] = ":/pic/2.jpg";

bool sameImage(const QPixmap& a, const QString& file)
{
    // Image equality covers the pixels, so the device pixel ratio, which Qt sets to 2 when it
    // reads an @2x file, is compared separately.
    const QPixmap b(file);
    return !a.isNull() && a.toImage() == b.toImage() && a.devicePixelRatio() == b.devicePixelRatio();
}

} // namespace

void TestFormLooks::labelImagesOfHiddenPages_data()
{
    QTest::addColumn<QString>("before");  // what code does to the hidden label first
    QTest::addColumn<QString>("reveal");  // how the hidden page may show
    QTest::addColumn<QString>("image");   // the hidden label's image then ("" none)
    QTest::addColumn<QString>("text");
    // The two ways of revealing are tried because an image may be due on a page change, even in a
    // window never shown, or after the window's first painting with the page still hidden.
    QTest::newRow("untouched, page changed") << "" << "page" << kHidden << "";
    QTest::newRow("untouched, window painted") << "" << "paint" << kHidden << "";
    QTest::newRow("own image kept") << "image" << "page" << kOwn << "";
    QTest::newRow("clearing kept") << "clear" << "page" << "" << "";
    QTest::newRow("own text kept") << "text" << "page" << "" << "run-time text";
    QTest::newRow("own image, window painted") << "image" << "paint" << kOwn << "";
}

void TestFormLooks::labelImagesOfHiddenPages()
{
    QFETCH(QString, before);
    QFETCH(QString, reveal);
    QFETCH(QString, image);
    QFETCH(QString, text);

    QWidget root;
    root.resize(200, 100);
    auto* stack = new QStackedWidget(&root);
    stack->resize(200, 100);
    auto* first = new QWidget;
    auto* second = new QWidget;
    stack->addWidget(first);
    stack->addWidget(second);
    auto* shown = new QLabel(first);
    auto* hidden = new QLabel(second);
    shown->setProperty("formPixmap", kShown);
    hidden->setProperty("formPixmap", kHidden);

    // The properties must be set before this, as the visible page's image is expected straight
    // after construction.
    new FormLooks(&root);
    QVERIFY(sameImage(shown->pixmap(Qt::ReturnByValue), kShown));
    if (before == "image")
        hidden->setPixmap(QPixmap(kOwn));
    else if (before == "clear")
        hidden->clear();
    else if (before == "text")
        hidden->setText("run-time text");

    if (reveal == "page") {
        stack->setCurrentIndex(1);
    } else {
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // In this branch the second page never becomes current. The emptied property is the sign
        // that the waiting image has been dealt with, so the checks below wait for it.
        QTRY_VERIFY(hidden->property("formPixmap").isNull());
    }
    if (image.isEmpty())
        QVERIFY(hidden->pixmap(Qt::ReturnByValue).isNull());
    else
        QVERIFY(sameImage(hidden->pixmap(Qt::ReturnByValue), image));
    // A QLabel holds either a text or a pixmap, so a form image applied too late would wipe the
    // text set at run time; hence both are checked.
    QCOMPARE(hidden->text(), text);
    QVERIFY(sameImage(shown->pixmap(Qt::ReturnByValue), kShown));
}

void TestFormLooks::sheetsCodeGivesHiddenWidgets_data()
{
    QTest::addColumn<bool>("onHiddenPage");
    QTest::addColumn<QString>("direct");  // a sheet set straight on the widget first
    QTest::addColumn<QString>("waiting"); // its sheet until the page may show
    QTest::addColumn<QString>("after");
    // The form's own sheet is green, and no row expects it at the end: a sheet given by code
    // replaces it even when both were waiting.
    QTest::newRow("hidden page: waits, replaces the form's") << true << "" << "" << "color: red;";
    QTest::newRow("hidden page, own sheet already: now") << true << "color: blue;" << "color: red;" << "color: red;";
    QTest::newRow("shown page: now") << false << "" << "color: red;" << "color: red;";
}

void TestFormLooks::sheetsCodeGivesHiddenWidgets()
{
    QFETCH(bool, onHiddenPage);
    QFETCH(QString, direct);
    QFETCH(QString, waiting);
    QFETCH(QString, after);

    QWidget root;
    auto* stack = new QStackedWidget(&root);
    stack->addWidget(new QWidget);
    stack->addWidget(new QWidget);
    // The stack starts on page 0, so a label on page 1 is hidden.
    auto* widget = new QLabel(stack->widget(onHiddenPage ? 1 : 0));
    widget->setProperty("formStyleSheet", "color: green;");
    new FormLooks(&root);
    if (!direct.isEmpty())
        widget->setStyleSheet(direct);

    FormLooks::setSheet(widget, "color: red;");
    QCOMPARE(widget->styleSheet(), waiting);
    // Flips between pages 0 and 1. For the hidden label this is the reveal; for the shown one it
    // hides the page, and the sheet must stay as it was.
    stack->setCurrentIndex(1 - stack->currentIndex());
    QCOMPARE(widget->styleSheet(), after);
    // Given later, straight away.
    FormLooks::setSheet(widget, "color: black;");
    QCOMPARE(widget->styleSheet(), QStringLiteral("color: black;"));
}

QTEST_MAIN(TestFormLooks)
#include "tst_formlooks.moc"
