/*
 * Checks which labels and buttons the message box shows for a given set of texts and what number
 * it reports for the tapped button. Init() takes title, message and three button texts, and picks
 * a layout by which of them are empty; it can be called again on the same box. The tests read the
 * layout through a helper that lists the shown widgets, then tap the buttons and read the result,
 * which is -1 until a choice is made. Further tests cover texts with markup and taps outside the
 * box.
 */
#include "dialogs/msgdialog.h"
#include "tests/dialogs/dialogtest.h"

#include <QLabel>
#include <QPushButton>

namespace {
// The three layouts use separate widgets, so several buttons exist for one role. The order here is
// the order of the "expected" and "results" columns below.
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
};

// Shown widgets as "name=text" (sorted by kWidgets order), and the result of
// tapping each shown button.
static QStringList shown(MsgDialog& dlg)
{
    QStringList out;
    for (const QString& name : kWidgets) {
        QWidget* w = dlg.findChild<QWidget*>(name);
        // Asks whether the widget would be seen if the box were shown, so this works before show()
        // as well.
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
    QTest::addColumn<QStringList>("texts");  // title, message, left, middle, right
    QTest::addColumn<QStringList>("expected");
    // Left gives 0, middle 1 and right 2, also for the wide buttons with "1" in their names.
    QTest::addColumn<QList<int>>("results");  // per shown button, in kWidgets order

    // Without a message the title goes into labelTitleMsg; with one, title and message have a
    // label each.
    QTest::newRow("notice: title only, one wide button")
        << QStringList{"Saved", "", "", "OK", ""}
        << QStringList{"labelTitleMsg=Saved", "buttonMiddle1=OK"} << QList<int>{1};
    QTest::newRow("confirmation with message")
        << QStringList{"Delete?", "All records", "Yes", "", "No"}
        << QStringList{"labelTitle=Delete?", "labelMsg=All records", "buttonLeft1=Yes", "buttonRight1=No"}
        << QList<int>{0, 2};
    // A left text without a middle one selects the two-button layout; the right text isn't
    // consulted, so its button appears even when empty.
    QTest::newRow("left only: empty right button still shown")
        << QStringList{"T", "", "Go", "", ""}
        << QStringList{"labelTitleMsg=T", "buttonLeft1=Go", "buttonRight1="} << QList<int>{0, 2};
    // An empty left text selects the single wide button, which takes the middle text, here empty.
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
    // Texts aren't trimmed: one blank is enough to select the layout with a message and the one
    // with two buttons.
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
    QCOMPARE(dlg.m_nResult, -1);

    int i = 0;
    for (const QString& entry : expected) {
        // The part before the first "=": "buttonRight1=" gives "buttonRight1", and label entries
        // are skipped below.
        const QString name = entry.section('=', 0, 0);
        if (!name.startsWith("button"))
            continue;
        // A click closes the box and sets its result, so each button gets a fresh one.
        MsgDialog box(nullptr);
        box.Init(texts[0], texts[1], texts[2], texts[3], texts[4]);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.findChild<QPushButton*>(name), Qt::LeftButton);
        // value() gives 0 past the end of the list, which is also the left button's result; the
        // comparison of i with the size after the loop catches a list of the wrong length.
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
    dlg.Init("Done", "", "", "OK", "");
    // The parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(shown(dlg), (QStringList{"labelTitleMsg=Done", "buttonMiddle1=OK"}));
    // From one wide button to two: the wide one has to go as well, not just the first layout's
    // three.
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
    // With the same font, a difference in width can come only from the text.
    empty.setFont(msg->font());
    QVERIFY(msg->sizeHint().width() > empty.sizeHint().width() + 50);

    // With no message the title moves to the third label, whose format needs its own check.
    dlg.Init(reply, "", "", "OK", "");
    QCOMPARE(dlg.findChild<QLabel*>("labelTitleMsg")->textFormat(), Qt::PlainText);
}

void TestMsgDialog::tapOutsideKeepsItOpen()
{
    Backdrop backdrop;
    MsgDialog dlg(nullptr);
    dlg.Init("Error", "No Response", "", "OK", "");
    bool stillOpen = false;
    // Starts at 0, not -1, so the comparison below fails if the steps never ran.
    int resultBeforeTap = 0;
    QVERIFY(execWith(dlg, [&] {
        tapWindow(&backdrop, QPoint(5, 5));
        // Lets a delayed close or press happen before the state is read.
        QTest::qWait(50);
        stillOpen = dlg.isVisible();
        resultBeforeTap = dlg.m_nResult;
        tapWidget(dlg.findChild<QPushButton*>("buttonMiddle1"));
    }));
    QVERIFY(stillOpen);
    QCOMPARE(resultBeforeTap, -1);
    QCOMPARE(dlg.m_nResult, 1);
    QCOMPARE(backdrop.presses, 0);
}

QTEST_MAIN(TestMsgDialog)
#include "tst_msgdialog.moc"
