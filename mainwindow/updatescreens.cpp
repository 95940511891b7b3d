#include "mainwindow/updatescreens.h"

#include <QCoreApplication>

namespace UpdateScreens {

QString baseUrl(const QString& host, const QString& regionSegment)
{
    return QStringLiteral("https://") + host + QStringLiteral("/v2_q52/") + regionSegment + QLatin1Char('/');
}

Box checkResult(bool hasUpdate, const QString& newVersion)
{
    Box b;
    if (hasUpdate) {
        b.title = QCoreApplication::translate("MainDialog", "System Update");
        b.message = newVersion;
        b.left = QCoreApplication::translate("MainDialog", "Yes");
        b.right = QCoreApplication::translate("MainDialog", "No");
    } else {
        // newVersion is not used here; the message stays empty.
        b.title = QCoreApplication::translate("MainDialog", "No New Version!");
        b.middle = QCoreApplication::translate("MainDialog", "OK");
    }
    return b;
}

Box outcome(bool success)
{
    Box b;
    b.title = success ? QCoreApplication::translate("MainDialog", "System Update Success!")
                      : QCoreApplication::translate("MainDialog", "System Update Failed!");
    b.middle = QCoreApplication::translate("MainDialog", "OK");
    return b;
}

Box error(const QString& message, bool refusedWhileBusy)
{
    Box b;
    b.title = QCoreApplication::translate("MainDialog", "Version Check Failed!");
    b.message = message;
    if (refusedWhileBusy) {
        b.left = QCoreApplication::translate("MainDialog", "Stop Update");
        b.right = QCoreApplication::translate("MainDialog", "OK");
        // Set in this branch alone, so "Yes" on the left of checkResult's box stops nothing.
        b.cancelOnLeft = true;
    } else {
        b.middle = QCoreApplication::translate("MainDialog", "OK");
    }
    return b;
}

bool offersStop(FirmwareUpgrader::State state)
{
    return state == FirmwareUpgrader::StateChecking || state == FirmwareUpgrader::StateDownloading;
}

} // namespace UpdateScreens
