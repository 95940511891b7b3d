#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once, in the turn of the event loop after a window
// first painted: what the first page does not need waits until it shows. A
// window not shown at the first turn (one a test drives unseen) runs it then;
// one that has not painted within a second runs it anyway.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();
    void runLater();

    QWidget* m_window;
    std::function<void()> m_work;
    bool m_queued = false;
};
