#pragma once

#include "core/fonts.h"
#include "core/gdata.h"
#include "core/resources.h"
#include "network/cmdutil.h"
#include "tests/support/testroot.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <memory>

// The hub and command runner the main window needs, on a temporary device
// root; made once per test program, like start-up does.
struct MainWindowHub
{
    std::unique_ptr<TestRoot> root;

    void start()
    {
        root = std::make_unique<TestRoot>();
        pelorinInitResources();
        pelorinInstallFontAliases();
        g_pCmdUtil = new CmdUtil(nullptr);
        g_pData = new GData(nullptr);
        g_pData->Init(qApp);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(28);
        QApplication::setFont(font);
    }
};

// The shown button of window with this text, or null.
inline QPushButton* visibleButton(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// Collects the log lines written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(collect);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous;
};

// Runs act on the next modal window of class T once it is open (polled from
// the nested event loop that runs it); gives up after timeoutMs.
template <class T>
void onModal(std::function<void(T*)> act, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act, timeoutMs]() {
        *waited += 10;
        if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            act(window);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete waited;
        }
    });
    timer->start(10);
}
