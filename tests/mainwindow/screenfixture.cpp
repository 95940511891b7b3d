/*
 * Lets a test go on while dialogs block it in nested event loops, and supplies the typing, tapping
 * and waiting helpers such flows need. An application-wide event filter compares a dialog's Show
 * event with the head of a queue of expectations; a 5 ms timer then runs the matched act once that
 * dialog is the active modal widget. Expectations must be queued before the tap that opens the
 * dialog, and finish() afterwards turns leftovers into errors.
 */
#include "screenfixture.h"

#include "core/gdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

ModalDriver::ModalDriver()
{
    qApp->installEventFilter(this);
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    qApp->removeEventFilter(this);
}

void ModalDriver::expect(const QString& className, const QString& text, Act act)
{
    m_expected.append({className, text, act});
}

bool ModalDriver::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(obj);
        // The main window is itself a QDialog and would otherwise be reported as unexpected;
        // isWindow() leaves out dialogs embedded in another widget.
        if (dialog && dialog->isWindow() && qstrcmp(dialog->metaObject()->className(), "MainDialog") != 0)
            shown(dialog);
    }
    return false;
}

void ModalDriver::shown(QDialog* dialog)
{
    const QString cls = QString::fromLatin1(dialog->metaObject()->className());
    const QString texts = visibleTexts(dialog);
    // Only the head of the queue can match, and not while an earlier match still waits for its
    // act. An empty expected text matches any dialog of the class, since contains() is true for
    // it.
    if (m_expected.isEmpty() || !m_waiting.isNull() || m_expected.first().className != cls
        || !texts.contains(m_expected.first().text)) {
        const QString wanted = m_expected.isEmpty() ? QStringLiteral("nothing")
                                                     : m_expected.first().className + " \"" + m_expected.first().text
                                                           + "\"";
        m_errors << QStringLiteral("unexpected %1 [%2] while expecting %3").arg(cls, texts, wanted);
        // Closing is put off until the Show event has been delivered; with the dialog as context,
        // the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog, &QDialog::close);
        return;
    }
    const Expected e = m_expected.takeFirst();
    if (e.act) {
        m_waiting = dialog;
        m_waitingAct = e.act;
        m_waitedMs = 0;
    }
}

void ModalDriver::poll()
{
    if (m_waiting.isNull())
        return;
    if (QApplication::activeModalWidget() == m_waiting.data()) {
        QDialog* dialog = m_waiting.data();
        const Act act = m_waitingAct;
        // Cleared before the act runs, because its tap may open the next dialog: a match still
        // pending would make that one unexpected.
        m_waiting.clear();
        m_waitingAct = Act();
        act(dialog);
        return;
    }
    // Counts nominal ticks of 5 ms, so the limit is passed at tick 2001; late ticks make the real
    // wait longer.
    m_waitedMs += m_timer.interval();
    if (m_waitedMs > 10000) {
        m_errors << QStringLiteral("%1 never ran modally").arg(m_waiting->metaObject()->className());
        m_waiting->close();
        m_waiting.clear();
    }
}

bool ModalDriver::finish(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // qWait() keeps the event loop turning, without which neither the filter nor the timer could
    // make progress.
    while (!idle() && waited.elapsed() < timeoutMs)
        QTest::qWait(10);
    for (const Expected& e : m_expected)
        m_errors << QStringLiteral("expected %1 \"%2\" never came").arg(e.className, e.text);
    m_expected.clear();
    return m_errors.isEmpty();
}

bool waitForFirstPass(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // The pass stamps its start time; it ends with the capture state idle.
    while (!(g_pData->m_nRecordStartTime != 0 && g_pData->m_nCaptureState == CaptureIdle)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QString visibleTexts(QWidget* window)
{
    QStringList texts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
    }
    texts.removeAll(QString());
    return texts.join(QLatin1Char('|'));
}

bool tap(QWidget* root, const QString& objectName)
{
    auto* button = root->findChild<QAbstractButton*>(objectName);
    if (!button)
        return false;
    button->click();
    return true;
}

void typeOnKeypad(QDialog* keypad, const QString& text)
{
    bool capitals = false;
    for (const QChar c : text) {
        const bool upper = c.isUpper();
        // Shift is tapped only where the case changes: "Al" gives Shift, A, Shift, L. The key's
        // object name has the capital letter in both cases.
        if (upper != capitals) {
            tap(keypad, QStringLiteral("buttonShift"));
            capitals = upper;
        }
        tap(keypad, c == QLatin1Char(' ') ? QStringLiteral("buttonSpace") : QStringLiteral("button") + c.toUpper());
    }
    tap(keypad, QStringLiteral("buttonCloseKeypad"));
}

void typeOnDigitPad(QDialog* pad, const QString& digits)
{
    for (const QChar c : digits)
        tap(pad, QStringLiteral("button") + c);
    tap(pad, QStringLiteral("buttonEnter"));
}

void answerBox(QDialog* box, const QString& button)
{
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->isVisibleTo(box) && b->text() == button) {
            b->click();
            return;
        }
    }
    // Without such a button the box is closed, so that its nested loop ends and the test can
    // report a failure instead of hanging.
    box->close();
}

ModalDriver::Act tapping(const QString& button)
{
    return [button](QDialog* box) { answerBox(box, button); };
}

void savePicture(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PELORIN_BINARY_DIR", QStringLiteral(".")) + "/screening-flow";
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
