/*
 * Runs one long operation from a table while showing a waiting text and a progress display.
 * m_nType must be set before the dialog is shown; showing and activating the window both queue
 * runOperation, which runs the matching entry once, stores its outcome and closes. Which result
 * field holds the outcome depends on the type. The percentage comes from a one-second timer and
 * not from the operation, so it only shows that time passes.
 */
#include "dialogs/uploaddlg.h"

#include "dialogs/dialogwindow.h"
#include "dialogs/uploadoperations.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace {

// The operations by number: waiting text, call and where its result goes.
struct Operation
{
    int type;
    const char* waitingText;
    void (*run)(UploadDlg& dlg, UploadOperations& ops);
};

// Entries are found by their type value and not by index, because the numbers have gaps. Upload
// and download count as successful only when the call returns 1; checkVersion keeps its raw number
// and the others keep their text. QT_TRANSLATE_NOOP only marks the texts for translation; tr looks
// them up when the operation starts.
const Operation kOperations[] = {
    {UploadDlg::TypeUploadVideo, QT_TRANSLATE_NOOP("UploadDlg", "Data is processing, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_bResult = ops.uploadVideo() == 1; }},
    {UploadDlg::TypeDownloadVersion, QT_TRANSLATE_NOOP("UploadDlg", "File is downloading, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_bResult = ops.downloadVersion() == 1; }},
    {UploadDlg::TypePrintTestpage, QT_TRANSLATE_NOOP("UploadDlg", "It is printing, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_strResult = ops.printTestpage(); }},
    {UploadDlg::TypePrintResult, QT_TRANSLATE_NOOP("UploadDlg", "It is printing, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_strResult = ops.printResult(); }},
    {UploadDlg::TypeCheckVersion, QT_TRANSLATE_NOOP("UploadDlg", "Version checking, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_nCheckResult = ops.checkVersion(); }},
    {UploadDlg::TypeSendReport, QT_TRANSLATE_NOOP("UploadDlg", "Sending Result, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_strResult = ops.sendReport(); }},
    {UploadDlg::TypeSendVideoReport, QT_TRANSLATE_NOOP("UploadDlg", "Mail is Sending, Please wait..."),
     [](UploadDlg& dlg, UploadOperations& ops) { dlg.m_strResult = ops.sendVideoReport(QString()); }},
};

}  // namespace

UploadDlg::UploadDlg(QWidget* parent)
    : QDialog(parent)
    , m_pWidgets(new UploadDlgWidgets)
{
    setObjectName(QStringLiteral("UploadDlg"));
    resize(500, 250);
    setWindowTitle(tr("Dialog"));
    setStyleSheet(QStringLiteral("background-color: rgb(96, 94, 105);\n"));

    UploadDlgWidgets& w = *m_pWidgets;
    w.frame = new QFrame(this);
    w.frame->setObjectName(QStringLiteral("frame"));
    w.frame->setGeometry(0, 0, 500, 250);
    w.frame->setStyleSheet(QStringLiteral("background-color: rgb(48,48,48);\n"
                                          "border-top-left-radius:16px;\n"
                                          "border-top-right-radius:16px;\n"
                                          "border-bottom-left-radius:16px;\n"
                                          "border-bottom-right-radius:16px;"));
    w.frame->setFrameShape(QFrame::StyledPanel);
    w.frame->setFrameShadow(QFrame::Raised);

    auto centredLabel = [&w](const char* name, int y, int pointSize, const QString& text) {
        QLabel* label = new QLabel(w.frame);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(0, y, 500, 50);
        label->setStyleSheet(QStringLiteral("color: rgb(136, 138, 133);\nfont: %1pt;").arg(pointSize));
        label->setAlignment(Qt::AlignCenter);
        label->setText(text);
        return label;
    };
    w.label = centredLabel("label", 75, 28, tr("Title"));

    w.progressBar = new QProgressBar(w.frame);
    w.progressBar->setObjectName(QStringLiteral("progressBar"));
    w.progressBar->setGeometry(50, 138, 400, 38);
    w.progressBar->setRange(0, 100);
    w.progressBar->setValue(0);
    w.progressBar->setTextVisible(false);

    w.labelTimer = centredLabel("labelTimer", 175, 24, tr("0%"));

    DialogWindow::setup(this, DialogWindow::Plain);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &UploadDlg::on_timer);
    m_pTimer->start(1000);
}

UploadDlg::~UploadDlg()
{
    // Frees only the struct of pointers: the widgets belong to the dialog through their Qt parents
    // and are deleted by the base class destructor afterwards.
    delete m_pWidgets;
}

bool UploadDlg::eventFilter(QObject* obj, QEvent* event)
{
    // Queued, so that the operation and its close() run inside exec()'s loop.
    if (obj == this && event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &UploadDlg::runOperation, Qt::QueuedConnection);
    // The event is only observed, so activation proceeds as usual.
    return false;
}

void UploadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activation may come late or not at all; start once the show is done.
    QMetaObject::invokeMethod(this, &UploadDlg::runOperation, Qt::QueuedConnection);
}

// A queued call that arrives after the dialog was hidden does nothing. The started flag is not
// cleared again, so one dialog object serves one operation.
void UploadDlg::runOperation()
{
    // Once per dialog, however often it is activated while the operation runs.
    if (m_bStarted || !isVisible())
        return;
    // Set before the operation runs, because an operation with its own event loop can deliver the
    // second queued call while the first is still in progress.
    m_bStarted = true;

    for (const Operation& op : kOperations) {
        if (op.type != m_nType)
            continue;
        m_pWidgets->label->setText(tr(op.waitingText));
        // Some operations block the event loop: show the text before they start.
        repaint();
        op.run(*this, uploadOperations());
        break;
    }
    // Also reached when no entry matches, as with the initial type -1: the dialog then closes with
    // its result fields unchanged.
    close();
}

void UploadDlg::on_timer()
{
    // Stops at 90, reached after 90 ticks, so the display does not show completion while the
    // operation still runs. An operation that blocks the event loop also holds back the timer, and
    // the value stands still meanwhile.
    if (m_nProgress < 90)
        ++m_nProgress;
    m_pWidgets->labelTimer->setText(QString::number(m_nProgress) + QLatin1Char('%'));
    m_pWidgets->progressBar->setValue(m_nProgress);
}
