// The result page: values, Pass or Refer, the history line, the result mail
// and printing.
#include "mainwindow/maindialog.h"

#include "core/camcfg.h"
#include "core/gdata.h"
#include "dialogs/msgdialog.h"
#include "dialogs/uploaddlg.h"
#include "mainwindow/fittext.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/resultrules.h"
#include "ui_maindialog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>

using namespace MainPages;

namespace {

// Longest time the window spends catching up on events around a mail.
const int kCatchUpMs = 500;

// Handles pending events, at most 50 ms at a time and kCatchUpMs in all.
void catchUpOnEvents()
{
    QElapsedTimer spent;
    spent.start();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (spent.elapsed() < kCatchUpMs) {
        if (dispatcher) {
            // False means that no event was handled, which ends the loop early. The clock is read
            // between passes, so one slow handler can run past kCatchUpMs.
            if (!dispatcher->processEvents(QEventLoop::AllEvents))
                break;
        } else {
            // The static call returns nothing, so there is no sign of when the queue is empty; one
            // pass has to do.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            break;
        }
    }
}

QStringList mailPlaceholders()
{
    // Both the source text and its current translation count as no address. The context must be
    // "MainDialog" to match what tr() yields inside the class.
    return {QStringLiteral("Please Input Email"), QCoreApplication::translate("MainDialog", "Please Input Email")};
}

} // namespace

void MainDialog::pageResultShow()
{
    Ui_MainDialog* ui = m_pUi;
    ui->stackedWidgetBase->setCurrentIndex(BaseMain);
    ui->stackedWidgetMain->setCurrentIndex(MainWithMenu);
    ui->stackedWidgetWithMenu->setCurrentIndex(WithMenuResult);

    GData* d = g_pData;
    FitText::setElided(ui->labelUserName, d->m_strName);
    // The right eye (OD) on the left of the screen.
    ui->labelSPHL->setText(d->m_strOdSph);
    ui->labelCYLL->setText(d->m_strOdCyl);
    ui->labelAxisL->setText(d->m_strOdAxis);
    ui->labelSPHR->setText(d->m_strOsSph);
    ui->labelCYLR->setText(d->m_strOsCyl);
    ui->labelAxisR->setText(d->m_strOsAxis);
    ui->labelIPD->setText(d->m_strPd);

    const ResultRules::Outcome outcome = ResultRules::fromReferral(d->calculateReferral());
    ui->labelResultPass->setVisible(outcome.banner == ResultRules::PassBanner);
    ui->labelResultRefer->setVisible(outcome.banner == ResultRules::ReferBanner);
    d->m_strScreeningResult = outcome.screeningResult;

    d->saveTestResult();
}

void MainDialog::onSendVideoReportTimeout()
{
    sendResultMail(true);
}

void MainDialog::on_buttonMailResult_clicked()
{
    sendResultMail(false);
}

void MainDialog::sendResultMail(bool automatic)
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    const QString address = cfg->m_strEmailAddress;
    if (automatic) {
        if (!ResultRules::mailsAutomatically(cfg->m_strEmailReporting, address, mailPlaceholders()))
            return;
    } else if (!ResultRules::hasMailAddress(address, mailPlaceholders())) {
        showNotice(tr("Email Address not set!"));
        return;
    }

    MsgDialog box(nullptr);
    box.Init(tr("Message"), tr("Data is processing,please wait..."), QString(), tr("Waiting..."), QString());
    box.setVisible(true);
    m_pUi->pageWithMenu->setEnabled(false);
    QCoreApplication::processEvents();

    const QString r = g_pData->smtpSendVideoReport(address);
    catchUpOnEvents();

    if (r == QLatin1String("OK"))
        box.Init(tr("Message"), tr("The pupil image has been sent to your email."), QString(), tr("OK"), QString());
    else
        box.Init(tr("Message"), tr("Data processing failed: %1").arg(r), QString(), tr("OK"), QString());
    // Shown again as a modal box (exec does not make a visible box modal).
    box.hide();
    box.exec();
    m_pUi->pageWithMenu->setEnabled(true);
}

void MainDialog::on_buttonPrintResult_clicked()
{
    printWith(UploadDlg::TypePrintResult);
}

void MainDialog::on_buttonPrintTestpage_clicked()
{
    printWith(UploadDlg::TypePrintTestpage);
}

void MainDialog::printWith(int operation)
{
    const CamCfg* cfg = g_pData->m_pCamCfg;
    if (ResultRules::printerId(cfg->m_strPrinterType, cfg->m_strBtPrinterID, cfg->m_strNetPrinterID).isEmpty()) {
        showNotice(tr("No Printer ID Config!"));
        return;
    }
    UploadDlg print(nullptr);
    print.m_nType = operation;
    print.exec();
    if (print.m_strResult != QLatin1String("OK"))
        showNotice(tr("Connect to Printer Failed!"));
}
