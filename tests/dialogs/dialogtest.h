#pragma once

// Helpers for driving modal dialogs from inside their own exec() loop, with
// taps sent to windows (as the touch screen does), so that modality and
// pop-up handling take part.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

// A full-screen window behind the dialogs; counts the presses it receives.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setGeometry(0, 0, 800, 600);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            qWarning("backdrop not exposed");
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Tap at a point of a window, in window coordinates.
inline void tapWindow(QWidget* window, QPoint pos)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Tap at the centre of a widget, through its window.
inline void tapWidget(QWidget* widget)
{
    QWidget* window = widget->window();
    tapWindow(window, widget->mapTo(window, widget->rect().center()));
}

// Runs steps once the dialog is on screen, inside its exec(). Returns false
// when the dialog had not closed after timeoutMs (it is then closed).
inline bool execWith(QDialog& dialog, std::function<void()> steps, int timeoutMs = 10000)
{
    bool timedOut = false;
    QPointer<QDialog> guard(&dialog);
    QTimer::singleShot(0, &dialog, [guard, steps] {
        if (guard && QTest::qWaitForWindowExposed(guard.data()) && steps)
            steps();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] {
        timedOut = true;
        // Close whatever pop-ups are open on top, then the dialog.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        dialog.close();
    });
    watchdog.start(timeoutMs);
    dialog.exec();
    return !timedOut;
}

// Runs steps when the next modal loop (a dialog opened by a tap) is running.
inline void whenOpened(std::function<void()> steps)
{
    QTimer::singleShot(0, steps);
}
