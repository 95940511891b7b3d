// A generic input plugin for the tests that start the real program. Qt loads
// it while the application object is made (QT_QPA_GENERIC_PLUGINS=
// pelorin-firsttap, QT_PLUGIN_PATH naming the folder above "generic"). Once
// the main window shows, it brings up the data-entry page and taps the name
// field through the window system's input path, as the touch screen does,
// then prints one line to standard error: "first tap: keyboard" when a
// keyboard opened on that tap, "first tap: nothing" when the tap returned
// without one. Then the program is asked to end.
#include <QApplication>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestmouse.h>

#include <cstdio>

namespace {

QWidget* shownTopLevel(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible())
            return w;
    return nullptr;
}

class FirstTap : public QObject
{
public:
    FirstTap()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(50);
    }

private:
    void report(const char* what)
    {
        if (m_reported)
            return;
        m_reported = true;
        m_poll.stop();
        std::fprintf(stderr, "first tap: %s\n", what);
        std::fflush(stderr);
        QCoreApplication::exit(0);
    }

    void poll()
    {
        if (m_tapped) {
            // Runs inside the keyboard's own event loop, entered by the tap.
            if (shownTopLevel("KeypadDlg"))
                report("keyboard");
            return;
        }
        QWidget* window = shownTopLevel("MainDialog");
        if (!window || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("editName"));
        if (!name)
            return;
        if (!name->isVisible()) {
            // Main page, data entry: the page the return arrow of the Wi-Fi
            // page leads to.
            const std::pair<const char*, int> pages[] = {
                {"stackedWidgetBase", 1}, {"stackedWidgetMain", 0}, {"stackedWidgetWithMenu", 0}};
            for (const auto& page : pages)
                if (auto* stack = window->findChild<QStackedWidget*>(QLatin1String(page.first)))
                    stack->setCurrentIndex(page.second);
            return;  // tapped at the next turn, once laid out
        }
        m_tapped = true;
        // Not from this slot: a timer is not run again while its slot is
        // busy, and the keyboard's event loop runs inside the tap.
        QTimer::singleShot(0, this, [this, window, name] {
            const QPoint at = name->mapTo(window, name->rect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            if (!shownTopLevel("KeypadDlg"))
                report("nothing");
        });
    }

    QTimer m_poll;
    bool m_tapped = false;
    bool m_reported = false;
};

class FirstTapPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "firsttap.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("pelorin-firsttap"), Qt::CaseInsensitive) == 0 ? new FirstTap : nullptr;
    }
};

} // namespace

#include "firsttap.moc"
