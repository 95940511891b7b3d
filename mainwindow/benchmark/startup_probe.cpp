// A generic input plugin startup_benchmark loads into the program and the
// bare window alike (QT_QPA_GENERIC_PLUGINS=pelorin-startupprobe). It does
// nothing in the bare window. In the program it waits, without a timer of
// its own, for the main window's data-entry page to be painted, taps the
// name field through the window system's input path as the touch screen
// does, and prints one line to standard error:
//   "data-entry page: ready <ms> switched <ms> shown <ms> keyboard"
// ("nothing" for "keyboard" when the tap opened none) with the monotonic
// clock's times, in ms, of the tap, of the page switch that brought the page
// up and of the main window's show event.
#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestmouse.h>

#include <cstdio>
#include <ctime>

namespace {

double monotonicMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool keyboardShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("KeypadDlg") && w->isVisible())
            return true;
    return false;
}

class StartupProbe : public QObject
{
public:
    StartupProbe() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (m_tapped)
            return false;
        if (event->type() == QEvent::Show && !m_window && obj->inherits("MainDialog")) {
            m_window = static_cast<QWidget*>(obj);
            m_shownMs = monotonicMs();
            m_name = m_window->findChild<QLineEdit*>(QStringLiteral("editName"));
            if (auto* base = m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidgetBase")))
                connect(base, &QStackedWidget::currentChanged, this, [this] { m_switchedMs = monotonicMs(); });
        } else if (event->type() == QEvent::Paint && obj == m_name && m_name && !m_tapScheduled) {
            // The tap comes once this paint has reached the screen.
            m_tapScheduled = true;
            QTimer::singleShot(0, this, [this] { tap(); });
        }
        return false;
    }

private:
    void tap()
    {
        if (!m_window || !m_name || !m_window->windowHandle() || !m_window->windowHandle()->isExposed()
            || !m_name->isVisible()) {
            m_tapScheduled = false;
            return;
        }
        m_tapped = true;
        m_readyMs = monotonicMs();
        // The keyboard runs its own event loop inside the tap: looked for there.
        auto* look = new QTimer(this);
        connect(look, &QTimer::timeout, this, [this] {
            if (keyboardShown())
                report("keyboard");
        });
        look->start(5);
        const QPoint at = m_name->mapTo(m_window, m_name->rect().center());
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        report(keyboardShown() ? "keyboard" : "nothing");
    }

    void report(const char* what)
    {
        if (m_reported)
            return;
        m_reported = true;
        std::fprintf(stderr, "data-entry page: ready %.3f switched %.3f shown %.3f %s\n", m_readyMs, m_switchedMs,
                     m_shownMs, what);
        std::fflush(stderr);
    }

    QPointer<QWidget> m_window;
    QPointer<QLineEdit> m_name;
    double m_switchedMs = 0;
    double m_shownMs = 0;
    double m_readyMs = 0;
    bool m_tapScheduled = false;
    bool m_tapped = false;
    bool m_reported = false;
};

class StartupProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("pelorin-startupprobe"), Qt::CaseInsensitive) == 0 ? new StartupProbe
                                                                                            : nullptr;
    }
};

} // namespace

#include "startup_probe.moc"
