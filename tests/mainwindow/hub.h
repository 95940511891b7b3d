#pragma once

#include "core/gdata.h"
#include "core/resources.h"
#include "network/cmdutil.h"
#include "tests/support/testroot.h"

#include <QApplication>
#include <QFont>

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
        g_pCmdUtil = new CmdUtil(nullptr);
        g_pData = new GData(nullptr);
        g_pData->Init(qApp);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(28);
        QApplication::setFont(font);
    }
};
