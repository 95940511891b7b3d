#include "app/startup.h"
#include "core/application.h"
#include "core/deviceroot.h"
#include "core/fonts.h"
#include "core/hardwarecores.h"
#include "core/messagehandler.h"
#include "core/resources.h"
#include "mainwindow/maindialog.h"

#include <QTextCodec>

#include <cstdio>
#include <future>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // Before any thread starts: they all inherit the program's processors.
    HardwareCores::keepProgramOff();
    // Qt takes the first thread that makes a Qt object for its main thread,
    // and runs the application's event filters only there: this thread makes
    // the first one (reading the aliases) before any other thread starts.
    pelorinInitResources();
    const QByteArray fontAliases = pelorinFontAliases();
    // Fontconfig reads some fifty files of its own before the aliases load;
    // nothing resolves a font before the application stands, so that runs
    // beside the platform's connection, on a thread that calls no Qt.
    std::future<bool> fonts
        = std::async(std::launch::async, [fontAliases] { return pelorinLoadFontAliases(fontAliases); });
    DeviceRoot::prepare();
    // The window paints in software only: no OpenGL library is loaded for
    // its native window.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    Application application(argc, argv);
    fonts.wait();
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
