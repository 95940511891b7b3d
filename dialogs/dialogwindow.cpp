/*
 * Gives dialogs a common window shape, position and closing rule. setup applies the flags, centres
 * the dialog and, if asked, installs it as a filter on the application object; the dialog's own
 * eventFilter can then hand events to zOrderClose, with a flag the dialog keeps between calls.
 */
#include "dialogs/dialogwindow.h"

#include "core/gdata.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace DialogWindow {

void setup(QDialog* dialog, Kind kind, Filter filter)
{
    if (kind == Popup) {
        dialog->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // The tap that closes the pop-up is not handed on to the window below.
        dialog->setAttribute(Qt::WA_NoMouseReplay);
    } else {
        dialog->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    centreOnDeviceScreen(dialog);
    if (filter == AppFilter)
        eventSource()->installEventFilter(dialog);
}

void centreOnDeviceScreen(QWidget* dialog)
{
    const QSize screen(1024, 600);
    QPoint origin;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        origin = primary->geometry().topLeft();
    // Uses the dialog's present size, so resize it first: 480 x 300 lands at (272, 150) from the
    // screen's corner.
    dialog->move(origin + QPoint((screen.width() - dialog->width()) / 2, (screen.height() - dialog->height()) / 2));
}

QObject* eventSource()
{
    // Falls back to Qt's own instance while the hub or its application pointer is not set.
    if (g_pData && g_pData->m_pApplication)
        return g_pData->m_pApplication;
    return QCoreApplication::instance();
}

void zOrderClose(QDialog* dialog, QObject* obj, QEvent* event, bool& seen)
{
    if (obj != dialog || event->type() != QEvent::ZOrderChange)
        return;
    if (!seen)
        seen = true;
    else
        dialog->close();
}

}  // namespace DialogWindow
