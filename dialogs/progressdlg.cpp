/*
 * Builds the progress window in code and keeps its bar and percentage label in step. Both sources
 * of progress, onProcessUpdate from outside and the timer's onTimeout, set progressValue and then
 * call showValue, which draws it. startProgress resets and shows the window; stopProgress only
 * hides it, so one object can serve several runs.
 */
#include "dialogs/progressdlg.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

ProgressDlg::ProgressDlg(QWidget* parent, QString title)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressDlg"));
    resize(500, 250);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Lets whatever is behind show through at the corners that the frame's 16 px radius leaves
    // free.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(tr("Dialog"));

    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(0, 0, 500, 250);
    frame->setStyleSheet(QStringLiteral(
        "background-color: rgb(48,48,48);\nborder-top-left-radius:16px;\nborder-top-right-radius:16px;\n"
        "border-bottom-left-radius:16px;\nborder-bottom-right-radius:16px;"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);

    labelTitle = new QLabel(frame);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    labelTitle->setGeometry(0, 75, 500, 50);
    labelTitle->setStyleSheet(QStringLiteral("color: rgb(136, 138, 133);\nfont: 28px;"));
    labelTitle->setAlignment(Qt::AlignCenter);
    labelTitle->setText(tr("Title"));

    labelValue = new QLabel(frame);
    labelValue->setObjectName(QStringLiteral("labelValue"));
    labelValue->setGeometry(0, 175, 500, 50);
    labelValue->setStyleSheet(QStringLiteral("color: rgb(136, 138, 133);\nfont: 24px;"));
    labelValue->setAlignment(Qt::AlignCenter);
    labelValue->setText(tr("0%"));

    progressBar = new QProgressBar(frame);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(50, 138, 400, 38);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    // Replaces the placeholder set above; startProgress may replace it again.
    labelTitle->setText(title);

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ProgressDlg::onTimeout);
    QMetaObject::connectSlotsByName(this);
}

void ProgressDlg::startProgress(QString title)
{
    // An empty title keeps the one already shown.
    if (!title.isEmpty())
        labelTitle->setText(title);
    // Reset before the window appears, or a second run would open with the last percentage of the
    // first.
    progressValue = 0;
    progressBar->setValue(0);
    labelValue->setText(QStringLiteral("0%"));
    // Only with autoStep does the value rise by itself, one percent a second; otherwise it moves
    // through onProcessUpdate alone.
    if (autoStep)
        timer->start(1000);
    show();
}

void ProgressDlg::stopProgress()
{
    if (timer->isActive())
        timer->stop();
    hide();
}

void ProgressDlg::onProcessUpdate(int process)
{
    // An absolute percentage, not a step: 42 puts the bar at 42 and the text at "42%". It is not
    // clamped here, so callers keep to the bar's range of 0 to 100.
    progressValue = process;
    showValue();
}

void ProgressDlg::onTimeout()
{
    ++progressValue;
    showValue();
}

void ProgressDlg::showValue()
{
    progressBar->setValue(progressValue);
    labelValue->setText(QStringLiteral("%1%").arg(progressValue));
}
