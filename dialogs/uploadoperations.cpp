/*
 * Builds a table of callbacks that forward to g_pData and keeps one shared, changeable instance,
 * created on first use. g_pData is read when an operation is called, not when the table is built,
 * so it must be set by then.
 */
#include "dialogs/uploadoperations.h"

#include "core/gdata.h"

UploadOperations UploadOperations::hub()
{
    UploadOperations ops;
    ops.uploadVideo = [] { return g_pData->uploadAVIFile(); };
    ops.downloadVersion = [] { return g_pData->versionDownlod(); };
    ops.printTestpage = [] { return g_pData->printTestpage(); };
    ops.printResult = [] { return g_pData->printResult(); };
    ops.checkVersion = [] { return g_pData->versionCheck(); };
    ops.sendReport = [] { return g_pData->smtpSendReport(); };
    ops.sendVideoReport = [](QString to) { return g_pData->smtpSendVideoReport(to); };
    return ops;
}

UploadOperations& uploadOperations()
{
    static UploadOperations ops = UploadOperations::hub();
    return ops;
}
