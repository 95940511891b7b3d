/*
 * Runs the real modal dialogs behind versiondlg's message and download steps. Each is created on
 * the stack, and its result is read after exec returns.
 */
#include "dialogs/versiondlg.h"

#include "dialogs/msgdialog.h"
#include "dialogs/uploaddlg.h"

int versiondlg::showMessageBox(const QString& title, const QString& left, const QString& middle, const QString& right)
{
    MsgDialog box(nullptr);
    // The empty message selects the box's title-only layout.
    box.Init(title, QString(), left, middle, right);
    box.exec();
    return box.m_nResult;
}

bool versiondlg::runDownloadDialog()
{
    UploadDlg wait(nullptr);
    // Set before exec, since the wait dialog starts its operation once shown.
    wait.m_nType = UploadDlg::TypeDownloadVersion;
    wait.exec();
    return wait.m_bResult;
}
