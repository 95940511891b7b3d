#pragma once

#include "core/fonts.h"
#include "core/gdata.h"
#include "core/resources.h"
#include "network/cmdutil.h"
#include "tests/support/testroot.h"

#include <QApplication>
#include <QFont>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <memory>

// QtTest's message handler reads the running test's name and row: a worker
// thread logging while the main thread moves on to the next row would race
// with it, so the workers' lines go straight to standard error.
inline QtMessageHandler& mainThreadMessageHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void workerSafeMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread() && mainThreadMessageHandler()) {
        mainThreadMessageHandler()(type, context, text);
        return;
    }
    std::fputs((text.toUtf8() + '\n').constData(), stderr);
    if (type == QtFatalMsg)
        std::abort();
}

// The hub and command runner the main window needs, on a temporary device
// root; made once per test program, like start-up does.
struct MainWindowHub
{
    std::unique_ptr<TestRoot> root;

    void start()
    {
        mainThreadMessageHandler() = qInstallMessageHandler(workerSafeMessage);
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

// Collects the log lines written while it lives, by any thread.
class MessageCapture
{
public:
    MessageCapture()
    {
        {
            QMutexLocker lock(&mutex());
            captured().clear();
        }
        m_previous = qInstallMessageHandler(collect);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return captured();
    }

private:
    static QStringList& captured()
    {
        static QStringList all;
        return all;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        QMutexLocker lock(&mutex());
        captured() << text;
    }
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
