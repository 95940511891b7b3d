/*
 * Drives the mail and Wi-Fi password dialogs by taps, with the on-screen keyboard opening from
 * their text fields, and checks what they hand back. The steps run inside the dialog's exec()
 * loop, and the keyboard's own loop is nested in that, so each step list is queued before the tap
 * that opens the next loop. A message handler copies log lines into a shared list, emptied before
 * each test; it serves to count opened keyboards and to make sure that typed text is not logged.
 * Results seen inside the loops are kept in locals and compared after exec() returns.
 */
#include "dialogs/keypaddlg.h"
#include "dialogs/maildlg.h"
#include "dialogs/wifipwddlg.h"
#include "tests/dialogs/dialogtest.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Stores the text, then hands the message on to the handler that was active before, so the normal
// test output is kept.
void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_log << text;
    if (g_previous)
        g_previous(type, context, text);
}

// Counts the presses on one object that reach a filter installed on the
// application before the dialog (as the main window's is).
class PressCounter : public QObject
{
public:
    // Qt calls the filters of one object newest first. A filter installed after this one therefore
    // sees a press earlier and can stop it by returning true, in which case it isn't counted here.
    explicit PressCounter(QObject* target) : m_target(target) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (obj == m_target && event->type() == QEvent::MouseButtonPress)
            ++presses;
        // False lets the event go on to its receiver; the counter only watches.
        return false;
    }
    // Compared by address at each event, so it may be set after construction. While it is null
    // nothing is counted.
    QObject* m_target;
    int presses = 0;
};

// Gives null when no pop-up is open or when the active one is of another class.
KeypadDlg* openKeyboard()
{
    return qobject_cast<KeypadDlg*>(QApplication::activePopupWidget());
}

// "Space,A" taps buttonSpace, then buttonA. Every name must belong to an existing button, since
// tapWidget uses the pointer unchecked.
void tapKeys(QDialog* keypad, const QString& keys)
{
    for (const QString& k : keys.split(','))
        tapWidget(keypad->findChild<QPushButton*>("button" + k));
}

// Counts log lines equal to this text, not lines containing it, since the last init().
int keyboardsOpened()
{
    return g_log.count("KeypadDlg Init");
}
}  // namespace

class TestEntryDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void mailTypedOnKeyboard();
    void mailSendEmptyAndCancel();
    void wifiPassphrase();
    void wifiShowHide();

private:
    // Taps the field, types keys on the keyboard that opens, then taps the
    // field again (outside the keyboard), which only closes the keyboard.
    void typeIntoField(QLineEdit* edit, const QString& keys);
    QPoint m_keyboardPos;
};

void TestEntryDialogs::initTestCase()
{
    g_previous = qInstallMessageHandler(captureMessage);
}

void TestEntryDialogs::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
}

void TestEntryDialogs::init()
{
    g_log.clear();
}

// The steps are queued first because the tap on the field returns only when the keyboard's loop
// has ended; queued afterwards, they would find no keyboard. A failed QVERIFY in the lambda leaves
// just the lambda, not the test function.
void TestEntryDialogs::typeIntoField(QLineEdit* edit, const QString& keys)
{
    whenOpened([=] {
        KeypadDlg* keypad = openKeyboard();
        QVERIFY(keypad);
        QVERIFY(QTest::qWaitForWindowExposed(keypad));
        // Read while the keyboard is open, as it may be gone once the tap returns.
        m_keyboardPos = keypad->pos();
        tapKeys(keypad, keys);
        tapWidget(edit);
    });
    tapWidget(edit);
    QVERIFY(!openKeyboard());
}

void TestEntryDialogs::mailTypedOnKeyboard()
{
    Backdrop backdrop;
    PressCounter mainFilter(nullptr);  // older than the dialog's filter
    MailDlg dlg(nullptr);
    auto* edit = dlg.findChild<QLineEdit*>("editEmail");
    mainFilter.m_target = edit;
    // Filled in during exec() and compared after it, where a failed comparison ends the test
    // itself.
    QString textAfterKeyboard;
    bool openAfterOutsideTap = false;
    QVERIFY(execWith(dlg, [&] {
        typeIntoField(edit, "Space,A,Number,J,Number,B,Number,M,Number,C,Space");
        textAfterKeyboard = edit->text();
        // A second keyboard for the same field goes on typing.
        typeIntoField(edit, "Shift,X");
        tapWindow(&backdrop, QPoint(5, 5));
        openAfterOutsideTap = dlg.isVisible();
        tapWidget(dlg.findChild<QPushButton*>("buttonSend"));
    }));
    QCOMPARE(textAfterKeyboard, QString(" a@b.c "));
    QCOMPARE(keyboardsOpened(), 2);  // the tap that closed each opened no other
    // The keyboard is 250 high, so y = 350 puts it at the bottom of the 600 high backdrop.
    QCOMPARE(m_keyboardPos, QPoint(0, 350));
    QVERIFY(openAfterOutsideTap);
    QVERIFY(dlg.m_bSend);
    QCOMPARE(dlg.m_strEmail, QString(" a@b.c X"));  // as typed, blanks kept
    // The presses that opened the keyboard went no further.
    QCOMPARE(mainFilter.presses, 0);
    for (const QString& line : g_log)
        QVERIFY2(!line.contains("a@b"), qPrintable(line));
}

void TestEntryDialogs::mailSendEmptyAndCancel()
{
    MailDlg empty(nullptr);
    QVERIFY(execWith(empty, [&] { tapWidget(empty.findChild<QPushButton*>("buttonSend")); }));
    QVERIFY(empty.m_bSend);
    // Sending with an empty field is accepted: the flag is set and the address stays empty.
    // QString() equals any empty string.
    QCOMPARE(empty.m_strEmail, QString());

    MailDlg cancel(nullptr);
    auto* edit = cancel.findChild<QLineEdit*>("editEmail");
    QVERIFY(execWith(cancel, [&] {
        typeIntoField(edit, "Q");
        tapWidget(cancel.findChild<QPushButton*>("buttonCancel"));
    }));
    QVERIFY(!cancel.m_bSend);
    // Cancel leaves the result empty even though the field still holds the typed "q".
    QCOMPARE(cancel.m_strEmail, QString());
    QCOMPARE(edit->text(), QString("q"));
}

void TestEntryDialogs::wifiPassphrase()
{
    Backdrop backdrop;
    WifiPwdDlg dlg(nullptr);
    auto* edit = dlg.findChild<QLineEdit*>("editPassword");
    bool openAfterOutsideTap = false;
    QVERIFY(execWith(dlg, [&] {
        // Q types "1" after Number, which makes "secret1".
        typeIntoField(edit, "S,E,C,R,E,T,Number,Q");
        tapWindow(&backdrop, QPoint(5, 5));
        openAfterOutsideTap = dlg.isVisible();
        tapWidget(dlg.findChild<QPushButton*>("buttonConnect"));
    }));
    QVERIFY(openAfterOutsideTap);
    QVERIFY(dlg.m_bConnect);
    QCOMPARE(dlg.m_strPassword, QString("secret1"));
    // Checked before the second dialog is made, so it covers just the first.
    QCOMPARE(keyboardsOpened(), 1);
    for (const QString& line : g_log)
        QVERIFY2(!line.contains("secret"), qPrintable(line));

    WifiPwdDlg cancel(nullptr);
    QVERIFY(execWith(cancel, [&] { tapWidget(cancel.findChild<QPushButton*>("buttonCancel")); }));
    QVERIFY(!cancel.m_bConnect);
    QCOMPARE(cancel.m_strPassword, QString());
}

void TestEntryDialogs::wifiShowHide()
{
    WifiPwdDlg dlg(nullptr);
    auto* edit = dlg.findChild<QLineEdit*>("editPassword");
    auto* hide = dlg.findChild<QPushButton*>("buttonHide");
    // The passphrase starts hidden. Three clicks show that the button flips both ways and not just
    // once.
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    hide->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    hide->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    hide->click();
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
}

QTEST_MAIN(TestEntryDialogs)
#include "tst_entrydialogs.moc"
