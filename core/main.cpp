#include "core/application.h"
#include "core/deviceroot.h"
#include "core/fonts.h"
#include "core/messagehandler.h"
#include "core/resources.h"
#include "core/startup.h"
#include "mainwindow/maindialog.h"

#include <QTextCodec>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    DeviceRoot::prepare();
    pelorinInitResources();
    pelorinInstallFontAliases();
    Application application(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qInstallMessageHandler(myMessageOutput);

    pelorinStartup(application);

    auto* dialog = new MainDialog(nullptr);
    dialog->show();
    const int code = application.exec();
    // Worker threads never end on their own: leave without running
    // destructors under them, keeping the event loop's result as the status.
    fflush(stdout);
    fflush(stderr);
    _exit(code);
}
