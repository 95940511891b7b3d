// Handlers and set-up of the screens that are still to be built. Each one is
// replaced by its screen's own code; until then it only names itself.
#include "mainwindow/maindialog.h"

#include <QDebug>

namespace {

void notBuiltYet(const char* handler)
{
    qDebug("screen handler not built yet: %s", handler);
}

} // namespace

#define PENDING_HANDLER(signature) \
    void MainDialog::signature { notBuiltYet(#signature); }

// Page steps of the tick and page set-up.
PENDING_HANDLER(timerPageCamera())
PENDING_HANDLER(pageSearchInit())
PENDING_HANDLER(pageUserDetailInit())
PENDING_HANDLER(pageMainInfoInputInit())

// Thread signals.
PENDING_HANDLER(camera_thread_slot(int))
PENDING_HANDLER(video_thread_slot(int))
PENDING_HANDLER(onSendVideoReportTimeout())

// Screening.
PENDING_HANDLER(on_buttonMale_clicked())
PENDING_HANDLER(on_buttonFemale_clicked())
PENDING_HANDLER(on_buttonCamera_clicked())
PENDING_HANDLER(on_buttonFlash_clicked())
PENDING_HANDLER(on_buttonPhoto_clicked())
PENDING_HANDLER(on_buttonFocusAuto_clicked())
PENDING_HANDLER(on_buttonCameraReturn_clicked())
PENDING_HANDLER(on_buttonMailResult_clicked())
PENDING_HANDLER(on_buttonPrintResult_clicked())
PENDING_HANDLER(on_buttonPrintTestpage_clicked())

// History.
PENDING_HANDLER(on_buttonHistory_clicked())
PENDING_HANDLER(on_buttonSearch_clicked())
PENDING_HANDLER(on_tableViewSearchResult_clicked(const QModelIndex&))
PENDING_HANDLER(on_buttonUserDetailReturn_clicked())
PENDING_HANDLER(on_buttonSelectAll_clicked())
PENDING_HANDLER(on_buttonHistoryDelete_clicked())
PENDING_HANDLER(on_buttonHistoryPhoto_clicked())
PENDING_HANDLER(on_buttonHistoryExport_clicked())

