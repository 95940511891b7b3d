// The parts of the main window that come from the other subsystems: worker
// threads, printer manager, firmware updater, progress overlay, message box
// and keyboards.
#include "mainwindow/maindialog.h"

#include "capture/camerathread.h"
#include "capture/devicethread.h"
#include "capture/hwthread.h"
#include "capture/videothread.h"
#include "dialogs/keypaddlg.h"
#include "dialogs/msgdialog.h"
#include "dialogs/numkeypaddlg.h"
#include "dialogs/progressdlg.h"
#include "report/btprintermanager.h"

#include <QLineEdit>

// Creates the window's helpers and worker threads, wires their signals to its slots and ends them
// again in destroyOwnedParts. Each thread function stores its thread in a member, through which
// the teardown later finds it. The message box and keypad helpers open modal dialogs and return
// only when these are closed.
void MainDialog::createProgressAndUpdater()
{
    m_pProgressDlg = new ProgressDlg(this, tr("Please wait"));
    m_pProgressDlg->stopProgress();

    // These connections are matched as text at run time: a signature that differs from the
    // declaration still compiles, but the slot is never called.
    connect(&m_firmwareUpgrader, SIGNAL(updateCheckCompleted(bool, QString, FirmwareVersion)), this,
            SLOT(on_updateCheckCompleted(bool, QString, FirmwareVersion)));
    connect(&m_firmwareUpgrader, SIGNAL(downloadProgress(qint64, qint64, int)), this,
            SLOT(on_downloadProgress(qint64, qint64, int)));
    connect(&m_firmwareUpgrader, SIGNAL(upgradeCompleted(bool)), this, SLOT(on_upgradeCompleted(bool)));
    connect(&m_firmwareUpgrader, SIGNAL(errorOccurred(FirmwareUpgrader::ErrorCode, QString)), this,
            SLOT(on_upgradeErrorOccurred(FirmwareUpgrader::ErrorCode, QString)));
}

// Has to run before startPrinterScan, which uses the pointer directly. Results come in by one
// signal and binding requests go out by another.
void MainDialog::createPrinterManager()
{
    m_pBtPrinterManager = new BtPrinterManager(this);
    connect(m_pBtPrinterManager, SIGNAL(scanResultReady(QList<BtDevice>)), this,
            SLOT(onBtScanResult(QList<BtDevice>)));
    connect(this, SIGNAL(bindBtPrinterRequest(const QString&, int)), m_pBtPrinterManager,
            SLOT(bindDevice(const QString&, int)));
}

void MainDialog::startPrinterScan(int milliseconds)
{
    m_pBtPrinterManager->startScan(milliseconds);
}

void MainDialog::destroyOwnedParts()
{
    // The manager also has this window as its parent. Deleting it here removes it from the
    // parent's children, so it is not deleted twice.
    delete m_pBtPrinterManager;
    m_pBtPrinterManager = nullptr;
    // The window lives as long as the process on the device; a window that is
    // destroyed (tests) ends its workers first, so none outlives the hub.
    QThread* threads[] = {m_pCameraThread, m_pVideoThread, m_pDeviceThread, m_pHWThread};
    // All threads are asked to stop before any is waited for, so they can wind down at the same
    // time. A null entry is a thread that was never created.
    for (QThread* thread : threads)
        if (thread)
            thread->requestInterruption();
    for (QThread* thread : threads) {
        if (thread) {
            // Needed before the delete: destroying a QThread that still runs ends the program.
            thread->wait();
            delete thread;
        }
    }
}

// Blocks in a nested event loop, so timers and queued slots of the window go on running while the
// box is open. The result is read before the box goes out of scope.
int MainDialog::runMessageBox(const QString& title, const QString& message, const QString& left, const QString& middle,
                              const QString& right)
{
    MsgDialog box(nullptr);
    box.Init(title, message, left, middle, right);
    box.exec();
    return box.m_nResult;
}

// Passes empty captions for left and right, leaving "OK" in the middle; the result is of no
// interest.
void MainDialog::showNotice(const QString& title, const QString& message)
{
    runMessageBox(title, message, QString(), tr("OK"), QString());
}

// The keypad gets a plain pointer to the field, which must exist until the dialog closes.
void MainDialog::runTextKeypad(QLineEdit* edit, QObject* object)
{
    KeypadDlg keypad(nullptr);
    keypad.move(0, 350);
    keypad.m_pLineEdit = edit;
    keypad.m_pObject = object;
    keypad.exec();
}

void MainDialog::runDigitPad(QLineEdit* edit, int maxLength)
{
    NumKeypadDlg pad(nullptr);
    pad.move(240, 440);
    pad.m_pLineEdit = edit;
    pad.m_nMaxLen = maxLength;
    pad.exec();
}

// The signal is connected before the thread starts, so no early frame is missed. The thread has no
// parent; destroyOwnedParts deletes it.
void MainDialog::cameraThreadInit()
{
    m_pCameraThread = new CameraThread();
    connect(m_pCameraThread, SIGNAL(camera_thread_signal(int)), this, SLOT(camera_thread_slot(int)));
    m_pCameraThread->start(QThread::InheritPriority);
}

void MainDialog::videoThreadInit()
{
    m_pVideoThread = new VideoThread();
    connect(m_pVideoThread, SIGNAL(video_thread_signal(int)), this, SLOT(video_thread_slot(int)));
    m_pVideoThread->start(QThread::InheritPriority);
}

// Starts two workers. Only the device thread reports to the window; the other one has no signal
// connected here, yet is stopped in the same teardown.
void MainDialog::deviceThreadInit()
{
    m_pDeviceThread = new DeviceThread();
    connect(m_pDeviceThread, SIGNAL(device_thread_signal(QString)), this, SLOT(device_thread_slot(QString)));
    m_pDeviceThread->start(QThread::InheritPriority);
    m_pHWThread = new HWThread();
    m_pHWThread->start(QThread::InheritPriority);
}
