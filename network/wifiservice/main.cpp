// The local-socket Wi-Fi service as a program of its own.
#include "core/deviceroot.h"
#include "network/wifiservice/wifiobject.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    DeviceRoot::prepare();
    QCoreApplication app(argc, argv);
    WifiObject service;
    return app.exec();
}
