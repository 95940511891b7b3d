#include "dialogs/uploaddlg.h"

#include "dialogs/dialogwindow.h"
#include "dialogs/uploadoperations.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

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
    delete m_pWidgets;
}

bool UploadDlg::eventFilter(QObject* obj, QEvent* event)
{
    // Queued, so that the operation and its close() run inside exec()'s loop.
    if (obj == this && event->type() == QEvent::WindowActivate)
        QMetaObject::invokeMethod(this, &UploadDlg::runOperation, Qt::QueuedConnection);
    return false;
}

void UploadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activation may come late or not at all; start once the show is done.
    QMetaObject::invokeMethod(this, &UploadDlg::runOperation, Qt::QueuedConnection);
}

void UploadDlg::runOperation()
{
    // Once per dialog, however often it is activated while the operation runs.
    if (m_bStarted || !isVisible())
        return;
    m_bStarted = true;

    QString text;
    switch (m_nType) {
    case TypeUploadVideo: text = tr("Data is processing, Please wait..."); break;
    case TypeDownloadVersion: text = tr("File is downloading, Please wait..."); break;
    case TypePrintTestpage:
    case TypePrintResult: text = tr("It is printing, Please wait..."); break;
    case TypeCheckVersion: text = tr("Version checking, Please wait..."); break;
    case TypeSendReport: text = tr("Sending Result, Please wait..."); break;
    case TypeSendVideoReport: text = tr("Mail is Sending, Please wait..."); break;
    default: break;
    }

    if (!text.isEmpty()) {
        m_pWidgets->label->setText(text);
        // Some operations block the event loop: show the text before they start.
        repaint();

        UploadOperations& ops = uploadOperations();
        switch (m_nType) {
        case TypeUploadVideo: m_bResult = ops.uploadVideo() == 1; break;
        case TypeDownloadVersion: m_bResult = ops.downloadVersion() == 1; break;
        case TypePrintTestpage: m_strResult = ops.printTestpage(); break;
        case TypePrintResult: m_strResult = ops.printResult(); break;
        case TypeCheckVersion: m_nCheckResult = ops.checkVersion(); break;
        case TypeSendReport: m_strResult = ops.sendReport(); break;
        case TypeSendVideoReport: m_strResult = ops.sendVideoReport(QString()); break;
        default: break;
        }
    }
    close();
}

void UploadDlg::on_timer()
{
    if (m_nProgress < 90)
        ++m_nProgress;
    m_pWidgets->labelTimer->setText(QString::number(m_nProgress) + QLatin1Char('%'));
    m_pWidgets->progressBar->setValue(m_nProgress);
}
