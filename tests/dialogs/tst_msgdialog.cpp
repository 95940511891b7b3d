/*
 * Checks which labels and buttons MsgDialog::Init() shows for given texts, the code a tapped
 * button leaves in m_nResult, and how long texts are wrapped or cut. The tests reach the widgets
 * by object name, so the names used here must match those in the dialog. shown() and misfit()
 * reduce a dialog to strings that the tests can compare or print. Tests that measure or tap first
 * show the dialog and wait until it is exposed, or run inside its exec() loop.
 */
#include "dialogs/msgdialog.h"
#include "tests/dialogs/dialogtest.h"

#include <QLabel>
#include <QPushButton>

namespace {
// This order is also the order of shown()'s output, so the expected texts and results in
// layout_data() have to follow it.
const QStringList kWidgets = {"labelTitle", "labelMsg", "labelTitleMsg", "buttonLeft", "buttonMiddle",
                              "buttonRight", "buttonLeft1", "buttonRight1", "buttonMiddle1"};
}

class TestMsgDialog : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void secondInitHidesFirstLayout();
    void outsideTextsArePlain();
    void tapOutsideKeepsItOpen();
    void longTextsWrapWithinTheBox_data();
    void longTextsWrapWithinTheBox();
    void fittingTextsLookAsBefore_data();
    void fittingTextsLookAsBefore();
};

namespace {

// The label's text as it lays it out fits its contents, and the start of the
// text shown is the start of the text given.
QString misfit(QLabel* label)
{
    // Polishing applies the style to the label, so that font() below is the font it draws with.
    label->ensurePolished();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect area = label->contentsRect();
    // The result is not clipped to the area: a text that needs 300 pixels in an area 280 wide
    // comes back 300 wide, and that is how an overflow is seen.
    const QRect laid = QFontMetrics(label->font()).boundingRect(area, flags, label->text());
    if (laid.width() > area.width() || laid.height() > area.height())
        return QStringLiteral("%1: %2x%3 laid out in %4x%5")
            .arg(label->objectName())
            .arg(laid.width())
            .arg(laid.height())
            .arg(area.width())
            .arg(area.height());
    // Empty means the text fits; otherwise the string is the failure message that callers print.
    return QString();
}

}  // namespace

// Shown widgets as "name=text" (sorted by kWidgets order), and the result of
// tapping each shown button.
static QStringList shown(MsgDialog& dlg)
{
    QStringList out;
    for (const QString& name : kWidgets) {
        QWidget* w = dlg.findChild<QWidget*>(name);
        // isVisibleTo() asks whether the widget would show if the dialog did, so this works before
        // show() as well.
        if (!w->isVisibleTo(&dlg))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            out << name + "=" + label->text();
        else
            out << name + "=" + qobject_cast<QPushButton*>(w)->text();
    }
    return out;
}

void TestMsgDialog::layout_data()
{
    // In these rows an empty message moves the title to labelTitleMsg. An empty left text gives
    // the one wide button, a left text without a middle one gives the pair, and both together give
    // three buttons.
    QTest::addColumn<QStringList>("texts");  // title, message, left, middle, right
    QTest::addColumn<QStringList>("expected");
    // 0 is left, 1 middle and 2 right, whichever of the layouts the button belongs to.
    QTest::addColumn<QList<int>>("results");  // per shown button, in kWidgets order

    QTest::newRow("notice: title only, one wide button")
        << QStringList{"Saved", "", "", "OK", ""}
        << QStringList{"labelTitleMsg=Saved", "buttonMiddle1=OK"} << QList<int>{1};
    QTest::newRow("confirmation with message")
        << QStringList{"Delete?", "All records", "Yes", "", "No"}
        << QStringList{"labelTitle=Delete?", "labelMsg=All records", "buttonLeft1=Yes", "buttonRight1=No"}
        << QList<int>{0, 2};
    // The pair depends on the left text alone, so the right button appears with no text and still
    // answers 2.
    QTest::newRow("left only: empty right button still shown")
        << QStringList{"T", "", "Go", "", ""}
        << QStringList{"labelTitleMsg=T", "buttonLeft1=Go", "buttonRight1="} << QList<int>{0, 2};
    QTest::newRow("right without left: one wide empty button, right text nowhere")
        << QStringList{"T", "M", "", "", "Right text"}
        << QStringList{"labelTitle=T", "labelMsg=M", "buttonMiddle1="} << QList<int>{1};
    QTest::newRow("three-way choice")
        << QStringList{"Print", "Which?", "A", "B", "C"}
        << QStringList{"labelTitle=Print", "labelMsg=Which?", "buttonLeft=A", "buttonMiddle=B", "buttonRight=C"}
        << QList<int>{0, 1, 2};
    QTest::newRow("three buttons with empty right text")
        << QStringList{"T", "M", "A", "B", ""}
        << QStringList{"labelTitle=T", "labelMsg=M", "buttonLeft=A", "buttonMiddle=B", "buttonRight="}
        << QList<int>{0, 1, 2};
    // A single space is not empty: the message keeps its own label and the left button brings up
    // the pair.
    QTest::newRow("blank texts count as texts")
        << QStringList{"T", " ", " ", "", ""}
        << QStringList{"labelTitle=T", "labelMsg= ", "buttonLeft1= ", "buttonRight1="} << QList<int>{0, 2};
}

void TestMsgDialog::layout()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, results);

    MsgDialog dlg(nullptr);
    dlg.Init(texts[0], texts[1], texts[2], texts[3], texts[4]);
    QCOMPARE(shown(dlg), expected);
    // -1 means that no button has been tapped yet.
    QCOMPARE(dlg.m_nResult, -1);

    int i = 0;
    for (const QString& entry : expected) {
        const QString name = entry.section('=', 0, 0);
        if (!name.startsWith("button"))
            continue;
        // A tap closes the box and sets its result, so each button gets a new one.
        MsgDialog box(nullptr);
        box.Init(texts[0], texts[1], texts[2], texts[3], texts[4]);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.findChild<QPushButton*>(name), Qt::LeftButton);
        // value() gives 0 past the end of the list, which is also the left button's code; the
        // count check after the loop catches a list of the wrong length.
        QCOMPARE(box.m_nResult, results.value(i++));
        QVERIFY(!box.isVisible());
    }
    QCOMPARE(i, results.size());
}

void TestMsgDialog::secondInitHidesFirstLayout()
{
    // A waiting box shown modeless, then turned into the result message.
    MsgDialog dlg(nullptr);
    dlg.Init("Print", "Which?", "A", "B", "C");
    dlg.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // From three buttons to one, then from one to two: each Init() must also hide what the call
    // before it showed, or shown() would list the leftovers.
    dlg.Init("Done", "", "", "OK", "");
    QCOMPARE(shown(dlg), (QStringList{"labelTitleMsg=Done", "buttonMiddle1=OK"}));
    dlg.Init("Sure?", "", "Yes", "", "No");
    QCOMPARE(shown(dlg), (QStringList{"labelTitleMsg=Sure?", "buttonLeft1=Yes", "buttonRight1=No"}));
}

void TestMsgDialog::outsideTextsArePlain()
{
    // A service reply or program output with markup is shown as it is.
    const QString reply = "<b></b><img src=x>";
    MsgDialog dlg(nullptr);
    dlg.Init(reply, reply, "", "OK", "");
    auto* msg = dlg.findChild<QLabel*>("labelMsg");
    auto* title = dlg.findChild<QLabel*>("labelTitle");
    QCOMPARE(msg->text(), reply);
    QCOMPARE(msg->textFormat(), Qt::PlainText);
    QCOMPARE(title->textFormat(), Qt::PlainText);
    // Rich text would render nothing here; the plain text takes room.
    QLabel empty;
    // With the same font on both labels, the difference in width comes from the text.
    empty.setFont(msg->font());
    QVERIFY(msg->sizeHint().width() > empty.sizeHint().width() + 50);

    // Without a message the title goes to a third label, which needs its own check.
    dlg.Init(reply, "", "", "OK", "");
    QCOMPARE(dlg.findChild<QLabel*>("labelTitleMsg")->textFormat(), Qt::PlainText);
}

void TestMsgDialog::tapOutsideKeepsItOpen()
{
    Backdrop backdrop;
    MsgDialog dlg(nullptr);
    dlg.Init("Error", "No Response", "", "OK", "");
    // Both start at values that fail the checks below, so steps that never ran cannot pass.
    bool stillOpen = false;
    int resultBeforeTap = 0;
    QVERIFY(execWith(dlg, [&] {
        // Sent to the window behind while exec() runs; modality has to block it, so the backdrop
        // counts no press and the dialog stays open.
        tapWindow(&backdrop, QPoint(5, 5));
        QTest::qWait(50);
        stillOpen = dlg.isVisible();
        resultBeforeTap = dlg.m_nResult;
        // This tap has to end exec(); otherwise execWith() closes the dialog after its timeout and
        // returns false.
        tapWidget(dlg.findChild<QPushButton*>("buttonMiddle1"));
    }));
    QVERIFY(stillOpen);
    QCOMPARE(resultBeforeTap, -1);
    QCOMPARE(dlg.m_nResult, 1);
    QCOMPARE(backdrop.presses, 0);
}

void TestMsgDialog::longTextsWrapWithinTheBox_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("whole");  // shown whole, else its end elided
    QTest::newRow("upload failure with the peer's reason") << "Error"
                                                           << "Data processing failed: Failed to connect to host!" << true;
    QTest::newRow("service's own instructions")
        << "Error"
        << "Pupils not found. Please keep the device level, at about one metre from the child, and record again."
        << true;
    QTest::newRow("long title alone") << "Please connect the charger before the battery runs empty and the device stops"
                                      << "" << true;
    QTest::newRow("long title over a message")
        << "Firmware upgrade error: the package could not be checked" << "No Response" << true;
    // 15 characters 60 times make 900, more than the box holds even when wrapped.
    QTest::newRow("reply far too long for the box") << "Error" << QString("too many words ").repeated(60) << false;
    // 200 characters without a space leave word wrap no place to break, so this text has to be cut
    // as well.
    QTest::newRow("one unbroken word") << "Error" << QString("x").repeated(200) << false;
}

void TestMsgDialog::longTextsWrapWithinTheBox()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, whole);
    MsgDialog dlg(nullptr);
    dlg.Init(title, message, "", "OK", "");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList names = message.isEmpty() ? QStringList{"labelTitleMsg"} : QStringList{"labelTitle", "labelMsg"};
    const QStringList given = message.isEmpty() ? QStringList{title} : QStringList{title, message};
    for (int i = 0; i < names.size(); ++i) {
        auto* label = dlg.findChild<QLabel*>(names[i]);
        const QString fault = misfit(label);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Within the panel: the label keeps its place above the buttons.
        QVERIFY(label->geometry().bottom() < 154);
        // The title is expected in full in every row; only a message may lose its end.
        if (whole || i == 0) {
            QCOMPARE(label->text(), given[i]);
        } else {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            // Without the ellipsis, what remains must be an unchanged beginning of the given text.
            QVERIFY(given[i].startsWith(label->text().chopped(1)));
            // Guards against cutting far more than needed: a lone ellipsis would pass the two
            // checks above.
            QVERIFY(label->text().size() > 40);
        }
    }
}

void TestMsgDialog::fittingTextsLookAsBefore_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("notice") << "Error" << "No Response";
    QTest::newRow("title alone") << "System Update Success!" << "";
    QTest::newRow("low battery") << "Low Battery" << "20% battery remaining";
}

void TestMsgDialog::fittingTextsLookAsBefore()
{
    QFETCH(QString, title);
    QFETCH(QString, message);
    MsgDialog dlg(nullptr);
    dlg.Init(title, message, "", "OK", "");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Grabbed before word wrap is turned off below, so that the two pictures differ in nothing but
    // the wrapping.
    const QImage now = dlg.grab().toImage();
    // The same box with its labels on one line, as the form lays them out.
    for (QLabel* label : dlg.findChildren<QLabel*>())
        label->setWordWrap(false);
    QCOMPARE(dlg.grab().toImage(), now);
    // With wrapping off, misfit() measures each text on one line. This confirms that the rows hold
    // texts that need no wrapping, without which the equal pictures would prove little.
    for (QLabel* label : dlg.findChildren<QLabel*>())
        QVERIFY2(misfit(label).isEmpty(), qPrintable(misfit(label)));
}

QTEST_MAIN(TestMsgDialog)
#include "tst_msgdialog.moc"
