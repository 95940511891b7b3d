#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;
class QWidget;

// Answers the dialogs a flow opens, in the order they are expected: each is
// named by its class and a text it must show, and gets the taps of its act
// once it runs modally (a dialog without act is only seen: the wait dialog
// closes itself). A dialog nobody expects fails the flow and is closed; one
// that never came fails it in finish(). Every wait has a deadline.
class ModalDriver : public QObject
{
    Q_OBJECT
public:
    using Act = std::function<void(QDialog*)>;

    ModalDriver();
    ~ModalDriver() override;

    void expect(const QString& className, const QString& text, Act act = Act());
    // Waits until every expected dialog came and was answered.
    bool finish(int timeoutMs = 20000);
    bool idle() const { return m_expected.isEmpty() && m_waiting.isNull(); }
    QStringList errors() const { return m_errors; }
    QString report() const { return m_errors.join(QStringLiteral("; ")); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    struct Expected
    {
        QString className;
        QString text;
        Act act;
    };
    void shown(QDialog* dialog);
    void poll();

    QList<Expected> m_expected;
    QPointer<QDialog> m_waiting;  // matched, its act runs once it is modal
    Act m_waitingAct;
    int m_waitedMs = 0;
    QStringList m_errors;
    QTimer m_timer;
};

// Waits for the video worker's own first recording pass of a new window to
// end (the camera opened); false when it did not within the time.
bool waitForFirstPass(int timeoutMs = 30000);

// Texts of the visible labels and buttons of a window, joined by "|".
QString visibleTexts(QWidget* window);
// Clicks the button of that object name below root; false when there is none.
bool tap(QWidget* root, const QString& objectName);
// Types text on the text keyboard's letter keys (Shift for capitals), then closes it.
void typeOnKeypad(QDialog* keypad, const QString& text);
// Types digits on the digit pad, then Enter.
void typeOnDigitPad(QDialog* pad, const QString& digits);
// Taps the visible button of a message box with that text.
void answerBox(QDialog* box, const QString& button);
// An act that taps a message box's button.
ModalDriver::Act tapping(const QString& button);
// Saves a picture of the window to the build folder's screening-flow/.
void savePicture(QWidget* window, const QString& name);
