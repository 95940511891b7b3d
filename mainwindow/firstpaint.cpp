/*
 * Holds back a piece of work until a window has painted, with two timers as fallbacks; every path
 * ends in runLater, whose flag lets run be queued just once.
 */
#include "mainwindow/firstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterFirstPaint::AfterFirstPaint(QWidget* window, std::function<void()> work)
    : QObject(window)
    , m_window(window)
    , m_work(std::move(work))
{
    window->installEventFilter(this);
    QTimer::singleShot(0, this, [this] {
        if (!m_window->isVisible())
            runLater();
    });
    QTimer::singleShot(1000, this, [this] { runLater(); });
}

void AfterFirstPaint::runLater()
{
    if (m_queued)
        return;
    m_queued = true;
    m_window->removeEventFilter(this);
    // Queued because the filter sees the paint event before the window handles it: working here
    // would delay that very paint.
    QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
}

void AfterFirstPaint::run()
{
    std::function<void()> work;
    work.swap(m_work);
    if (work)
        work();
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Paint)
        runLater();
    return QObject::eventFilter(watched, event);
}
