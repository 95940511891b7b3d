/*
 * Checks the letter keyboard and the digit pad, both of which edit the text of a widget they are
 * pointed at instead of keeping text of their own. Most tests click the buttons directly on a
 * dialog that is never shown, which is enough for key maps, modes and editing rules. The two
 * pop-up tests run the dialogs in exec() and send real taps through windows, to see which taps
 * close them and that the closing tap does not reach the window behind. The target must be set
 * before the first key, and for the digit pad the mask length too.
 */
#include "dialogs/keypaddlg.h"
#include "dialogs/numkeypaddlg.h"
#include "tests/dialogs/dialogtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The order ties the tests together: character i of a "typed" column in keyMap_data belongs to key
// i here.
const char kLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";

// Ends the whole program on an unknown name, so callers can use the result without checking it.
QPushButton* key(QDialog& dlg, const QString& name)
{
    auto* b = dlg.findChild<QPushButton*>("button" + name);
    if (!b)
        qFatal("no key %s", qPrintable(name));
    return b;
}

// Clicks keys named in a comma list ("Number,Shift").
void press(QDialog& dlg, const QString& keys)
{
    // Skipping empty parts lets "" press nothing and ",F,Q" press just F and Q.
    for (const QString& k : keys.split(',', Qt::SkipEmptyParts))
        key(dlg, k)->click();
}
}  // namespace

class TestKeypads : public QObject
{
    Q_OBJECT
private slots:
    void keyMap_data();
    void keyMap();
    void modeSwitching_data();
    void modeSwitching();
    void editsTextProperty();
    void deleteAndSpace();
    void keyboardPopup();

    void digitPad_data();
    void digitPad();
    void digitPadPopup();
};

void TestKeypads::keyMap_data()
{
    QTest::addColumn<QString>("modeKeys");
    QTest::addColumn<QString>("typed");   // Q W E ... M in that mode
    QTest::addColumn<QString>("number");  // label of the mode key
    QTest::newRow("0 lower case") << "" << "qwertyuiopasdfghjklzxcvbnm" << ".?123";
    QTest::newRow("1 upper case") << "Shift" << "QWERTYUIOPASDFGHJKLZXCVBNM" << ".?123";
    // Read by index: Q is 0 and types "1", F is 13 and types ";", M is 25 and types ".".
    QTest::newRow("2 digits and punctuation") << "Number" << "1234567890~/:;()@\"'-_#?!,." << "abc";
    QTest::newRow("3 digits and symbols") << "Number,Shift" << "1234567890%$^&*<>+={}[]|,." << "abc";
}

void TestKeypads::keyMap()
{
    QFETCH(QString, modeKeys);
    QFETCH(QString, typed);
    QFETCH(QString, number);

    QLineEdit edit;
    KeypadDlg dlg(nullptr);
    dlg.m_pLineEdit = &edit;
    press(dlg, modeKeys);
    // The mode key is labelled with where it leads: ".?123" while letters are shown, "abc" while
    // digits are.
    QCOMPARE(key(dlg, "Number")->text(), number);
    for (int i = 0; i < 26; ++i) {
        const QString ch = typed.mid(i, 1);
        QPushButton* b = key(dlg, QString(QLatin1Char(kLetters[i])));
        // Labels show the typed character; "&" needs "&&" on a button.
        const QString label = ch == "&" ? "&&" : (modeKeys.isEmpty() ? ch.toLower() : ch);
        // Read before this key's click but after those of the keys before it, so a mode that fell
        // back after one letter would show up here. On F in the symbols mode the label is "&&",
        // while the key types a single "&".
        QCOMPARE(b->text(), label);
        b->click();
    }
    QCOMPARE(edit.text(), typed);
    // The icon and wide keys keep their texts.
    QCOMPARE(key(dlg, "Space")->text(), QString("Space"));
    QCOMPARE(key(dlg, "Enter")->text(), QString("Enter"));
    QCOMPARE(key(dlg, "Shift")->text(), QString());
}

void TestKeypads::modeSwitching_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");  // what F, then Q, type afterwards
    QTest::newRow("start") << "" << "fq";
    QTest::newRow("Shift twice") << "Shift,Shift" << "fq";
    // F is pressed once by the row and once by the test, hence two of them before Q.
    QTest::newRow("upper case stays after a letter") << "Shift,F" << "FFQ";
    QTest::newRow("Number from upper case") << "Shift,Number" << ";1";
    QTest::newRow("Number then Shift") << "Number,Shift" << "&1";
    QTest::newRow("symbols, Shift back to punctuation") << "Number,Shift,Shift" << ";1";
    QTest::newRow("symbols, Number back to lower case") << "Number,Shift,Number" << "fq";
    // Leaving the digits leads to lower case, whatever case was active before them.
    QTest::newRow("upper case, Number twice is lower case") << "Shift,Number,Number" << "fq";
}

void TestKeypads::modeSwitching()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QLineEdit edit;
    KeypadDlg dlg(nullptr);
    dlg.m_pLineEdit = &edit;
    // F tells the four modes apart (f, F, ; and &); Q shows that the mode lasts beyond one key.
    press(dlg, keys + ",F,Q");
    QCOMPARE(edit.text(), typed);
}

void TestKeypads::editsTextProperty()
{
    // The mail address label of the settings page.
    QLabel label("a@b");
    QLineEdit unused("keep");
    KeypadDlg dlg(nullptr);
    dlg.m_pObject = &label;
    // "a@b" gains "c", then M types "." in the Number mode, giving "a@bc.". The mode stays on for
    // the presses below; Del and Space work the same in it.
    press(dlg, "C,Number,M");
    QCOMPARE(label.text(), QString("a@bc."));
    press(dlg, "Del");
    QCOMPARE(label.text(), QString("a@bc"));

    dlg.m_pLineEdit = &unused;  // the object wins
    press(dlg, "Space");
    QCOMPARE(label.text(), QString("a@bc "));
    QCOMPARE(unused.text(), QString("keep"));

    label.clear();
    // Deleting from an empty text must leave it empty.
    press(dlg, "Del");
    QCOMPARE(label.text(), QString());
}

void TestKeypads::deleteAndSpace()
{
    QLineEdit edit;
    KeypadDlg dlg(nullptr);
    dlg.m_pLineEdit = &edit;
    press(dlg, "Del");
    QCOMPARE(edit.text(), QString());
    edit.setText("ab");
    edit.setCursorPosition(0);  // text always goes to the end
    // "ab" grows to "ab q", four characters; four Dels empty it and the fifth finds nothing to
    // remove.
    press(dlg, "Space,Q,Del,Del,Del,Del,Del");
    QCOMPARE(edit.text(), QString());
    // Enter adds no character, so just the two blanks remain.
    press(dlg, "Space,Space,Enter");
    QCOMPARE(edit.text(), QString("  "));
}

void TestKeypads::keyboardPopup()
{
    Backdrop backdrop;
    QLineEdit edit("x");
    KeypadDlg dlg(nullptr);
    // At the bottom of the 600 high backdrop, which leaves the area above free for the outside tap
    // at y = 100.
    dlg.move(0, 350);
    dlg.m_pLineEdit = &edit;
    bool openAfterEnter = false;
    QVERIFY(execWith(dlg, [&] {
        tapWidget(key(dlg, "Q"));
        tapWidget(key(dlg, "Shift"));
        tapWidget(key(dlg, "W"));
        tapWidget(key(dlg, "Enter"));
        // Enter must not close the keyboard; noted here because the next tap does close it.
        openAfterEnter = dlg.isVisible();
        // A tap on the screen above the keyboard.
        tapWindow(&backdrop, QPoint(400, 100));
    }));
    QVERIFY(openAfterEnter);
    QCOMPARE(edit.text(), QString("xqW"));
    QVERIFY(!dlg.isVisible());
    // Gives a press that was passed on late the time to arrive before the count is read.
    QTest::qWait(50);
    QCOMPARE(backdrop.presses, 0);

    // The close key.
    KeypadDlg again(nullptr);
    again.m_pLineEdit = &edit;
    again.move(0, 350);
    // execWith returns true only when the dialog closed before the watchdog fired, so this proves
    // that the key closes it.
    QVERIFY(execWith(again, [&] { tapWidget(key(again, "CloseKeypad")); }));
    QCOMPARE(edit.text(), QString("xqW"));
}

void TestKeypads::digitPad_data()
{
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");  // digits, D for Del
    QTest::addColumn<QString>("expected");

    // Digits replace the "_" places from left to right and step over the dashes.
    QTest::newRow("fill the mask") << 10 << "____-__-__" << "20210509" << "2021-05-09";
    QTest::newRow("extra digit ignored") << 10 << "____-__-__" << "202105091" << "2021-05-09";
    QTest::newRow("Del once") << 10 << "2021-05-09" << "D" << "2021-05-0_";
    // The three presses blank 9, 0 and 5; the dash between 0 and 5 stays and costs no press.
    QTest::newRow("Del skips the separator") << 10 << "2021-05-09" << "DDD" << "2021-0_-__";
    QTest::newRow("Del on the bare mask") << 10 << "____-__-__" << "DD" << "____-__-__";
    // DD leaves "2021-05-__", and 7 goes into the first free place, not the last one.
    QTest::newRow("Del then digit") << 10 << "2021-05-09" << "DD7" << "2021-05-7_";
    // 3 and 4 fill the two places among the first four characters; 5 is dropped although places
    // remain after the dash.
    QTest::newRow("only the first maxLen characters") << 4 << "12__-__" << "345" << "1234-__";
    QTest::newRow("Del within maxLen only") << 4 << "1234-56" << "D" << "123_-56";
    // Without a "_" there is no place to fill, so a full date must be cleared with Del first.
    QTest::newRow("preset date: digits change nothing") << 10 << "2020-12-31" << "55" << "2020-12-31";
    QTest::newRow("preset date: Del first") << 10 << "2020-12-31" << "D" << "2020-12-3_";
    QTest::newRow("short text: digit fills inside the text") << 10 << "1_" << "34" << "13";
    // Del blanks the last of the 10 mask places, index 9, although the text is shorter: 2 digits,
    // 7 blanks and "_" make 10.
    QTest::newRow("short text: Del lengthens with blanks") << 10 << "12" << "D" << "12       _";
    QTest::newRow("no mask length") << 0 << "____" << "1D" << "____";
}

void TestKeypads::digitPad()
{
    QFETCH(int, maxLen);
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    QLineEdit edit(text);
    NumKeypadDlg dlg(nullptr);
    dlg.m_pLineEdit = &edit;
    dlg.m_nMaxLen = maxLen;
    // Each character becomes a button name: "7" is button7 and "D" is buttonDel.
    for (QChar c : keys)
        key(dlg, c == 'D' ? QString("Del") : QString(c))->click();
    QCOMPARE(edit.text(), expected);
}

void TestKeypads::digitPadPopup()
{
    Backdrop backdrop;
    QLineEdit edit("____-__-__");
    NumKeypadDlg dlg(nullptr);
    dlg.move(240, 440);
    dlg.m_pLineEdit = &edit;
    dlg.m_nMaxLen = 10;
    QVERIFY(execWith(dlg, [&] {
        tapWidget(key(dlg, "1"));
        tapWidget(key(dlg, "9"));
        tapWindow(&backdrop, QPoint(100, 100));
    }));
    QCOMPARE(edit.text(), QString("19__-__-__"));
    QTest::qWait(50);
    QCOMPARE(backdrop.presses, 0);

    NumKeypadDlg enter(nullptr);
    enter.move(240, 440);
    enter.m_pLineEdit = &edit;
    enter.m_nMaxLen = 10;
    // On this pad Enter closes the pop-up, unlike on the letter keyboard, and leaves the text
    // alone.
    QVERIFY(execWith(enter, [&] { tapWidget(key(enter, "Enter")); }));
    QCOMPARE(edit.text(), QString("19__-__-__"));
}

QTEST_MAIN(TestKeypads)
#include "tst_keypads.moc"
