#include "core/application.h"
#include "core/deviceroot.h"
#include "core/messagehandler.h"
#include "core/resources.h"
#include "core/startup.h"
#include "mainwindow/maindialog.h"

#include <QTextCodec>

int main(int argc, char* argv[])
{
    DeviceRoot::prepare();
    Application application(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qInstallMessageHandler(myMessageOutput);
    pelorinInitResources();

    pelorinStartup(application);

    auto* dialog = new MainDialog(nullptr);
    dialog->show();
    return application.exec();
}
