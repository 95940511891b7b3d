// Data entry: a new child, the sex buttons and the Camera button's checks.
#include "mainwindow/maindialog.h"

#include "core/gdata.h"
#include "mainwindow/entrycheck.h"
#include "mainwindow/formstyle.h"
#include "mainwindow/mainpages.h"
#include "ui_maindialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace MainPages;

namespace {

// Resets the entry form for a new child and decides whether the camera page may open. The form
// starts with hint texts as real field contents, so the Camera button's check is given the name
// hint to tell it from a typed name. The sex buttons write to g_pData at once, while name and
// birthday are taken over when Camera is pressed.
const char kPlaceholderLook[] = "color:rgb(48, 48, 48); font-size: 28pt";

void showSex(Ui_MainDialog* ui, bool male)
{
    ui->buttonMale->setIcon(QIcon(male ? QStringLiteral(":/png/mainpage/male@2x.png")
                                       : QStringLiteral(":/png/mainpage/male1@2x.png")));
    ui->buttonFemale->setIcon(QIcon(male ? QStringLiteral(":/png/mainpage/female1@2x.png")
                                         : QStringLiteral(":/png/mainpage/female@2x.png")));
}

} // namespace

void MainDialog::pageMainInfoInputInit()
{
    g_pData->m_strName.clear();
    g_pData->m_bMale = true;
    // This date stays in force if the later check reads no birthday.
    g_pData->m_dateBirthday = QDate(2020, 12, 31);

    Ui_MainDialog* ui = m_pUi;
    const QString look = QString::fromLatin1(kPlaceholderLook);
    const std::pair<QLineEdit*, QString> fields[] = {
        {ui->editName, tr("Please enter your name")},
        {ui->editDate, tr("Year-Month-Date")},
        {ui->editYear, tr("Year")},
        {ui->editMonth, tr("Month")},
        {ui->editDay, tr("Day")},
    };
    for (const auto& field : fields) {
        field.first->setText(field.second);
        FormLooks::setSheet(field.first, look);
    }
    showSex(ui, true);
}

void MainDialog::on_buttonMale_clicked()
{
    g_pData->m_bMale = true;
    showSex(m_pUi, true);
}

void MainDialog::on_buttonFemale_clicked()
{
    g_pData->m_bMale = false;
    showSex(m_pUi, false);
}

void MainDialog::on_buttonCamera_clicked()
{
    // From the result page the same child is screened again, unchecked.
    if (m_pUi->stackedWidgetWithMenu->currentIndex() == WithMenuInfoInput) {
        const QStringList placeholders = {QStringLiteral("Please enter your name"), tr("Please enter your name")};
        const EntryCheck::Result check = EntryCheck::check(m_pUi->editName->text(), placeholders,
                                                           g_pData->m_bTimeSynced, m_pUi->editDate->text(),
                                                           g_pData->getLocalTime().date());
        g_pData->m_strName = check.name;
        if (check.birthdayRead)
            g_pData->m_dateBirthday = check.birthday;
        QString message;
        switch (check.failure) {
        case EntryCheck::Passed: break;
        case EntryCheck::EmptyName: message = tr("User Name cannot be empry!"); break;
        case EntryCheck::SeparatorInName: message = tr("User Name cannot contain \",\" or \"|\"!"); break;
        case EntryCheck::ClockNotSynced: message = tr("Network is not ready!"); break;
        case EntryCheck::InvalidBirthday: message = tr("Date is not valid!"); break;
        }
        if (!message.isEmpty()) {
            showNotice(tr("Error"), message);
            return;
        }
    }
    openCameraPage();
}

void MainDialog::openCameraPage()
{
    if (g_pData->V4l2DeviceOpen() == 1) {
        m_pUi->stackedWidgetBase->setCurrentIndex(BaseCamera);
        pageCameraInit();
        return;
    }
    g_pData->V4l2DeviceClose();
    showNotice(tr("Error"), tr("Camera Open Failed!"));
}
