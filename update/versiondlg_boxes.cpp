#include "update/versiondlg.h"

#include "core/gdata.h"

// Until the message box and the wait dialog are part of the build: no box
// can confirm the switch, so nothing is downloaded or rebooted.
int versiondlg::showMessageBox(const QString& title, const QString&, const QString&, const QString&)
{
    qDebug("versiondlg: %s", title.toUtf8().constData());
    return -1;
}

bool versiondlg::runDownloadDialog()
{
    return g_pData->versionDownlod() == 1;
}
