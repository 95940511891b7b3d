// The settings pages: time-outs, time zone, region and language, parameters
// and calibration, referral criterion, factory reset.
#include "mainwindow/maindialog.h"

#include "core/application.h"
#include "core/camcfg.h"
#include "core/gdata.h"
#include "dialogs/timedlg.h"
#include "dialogs/zonedlg.h"
#include "mainwindow/mainpages.h"
#include "mainwindow/settingsrules.h"
#include "ui_maindialog.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPoint>

using namespace MainPages;

namespace {

// Runs the settings pages and carries each change through to the saved configuration. A setting
// can live in two places, as a working value in g_pData and as text in m_pCamCfg, and the handlers
// update what applies before calling saveSettings. SettingsRules supplies the texts, pictures and
// mappings, while the page set-up methods copy stored values into the widgets before a page is
// shown. Pickers and message boxes run modally, and a cancelled one leaves the settings as they
// were.
void setCheckBox(QPushButton* box, bool on)
{
    box->setIcon(QIcon(SettingsRules::checkBoxImage(on)));
}

// Runs the time-out picker at pos; true (with the minutes) when a time was chosen.
bool pickTimeout(const QPoint& pos, int* minutes)
{
    TimeDlg picker(nullptr);
    picker.move(pos);
    picker.exec();
    *minutes = picker.m_nMinutes;
    // The minutes are written in both cases, so a caller must ignore them when this returns false.
    return !picker.m_strSelected.isEmpty();
}

void switchLanguage(const QString& locale)
{
    // The cast gives null for a null pointer or another type of object, and then the language
    // stays as it is.
    if (auto* app = qobject_cast<Application*>(g_pData->m_pApplication))
        app->switchLanguage(locale);
}

} // namespace

// ---- Menu tiles and return buttons

void MainDialog::on_buttonSleepTime_clicked()
{
    labelTimeoutSettingShow();
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuSleepTime);
}

void MainDialog::on_buttonZone_clicked()
{
    pageTimeZoneInit();
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuTimeZone);
}

void MainDialog::on_buttonCountry_clicked()
{
    pageCountryInit();
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuCountry);
}

void MainDialog::on_buttonParam_clicked()
{
    pageParameterInit();
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuParam);
}

void MainDialog::on_buttonReferral_clicked()
{
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuReferral);
    // The referral page has sub-pages, and the stored criterion decides which one is shown first.
    m_pUi->stackedWidgetReferral->setCurrentIndex(SettingsRules::criterion(g_pData->m_nReferral).subPage);
}

// The other return buttons come here too. Nothing is saved on leaving, because the handlers save a
// change when it is made.
void MainDialog::on_buttonParamReturn_clicked()
{
    m_pUi->stackedWidgetNoMenu->setCurrentIndex(NoMenuSetup);
}

void MainDialog::on_buttonCountryReturn_clicked() { on_buttonParamReturn_clicked(); }
void MainDialog::on_buttonMachineIDReturn_clicked() { on_buttonParamReturn_clicked(); }
void MainDialog::on_buttonSleepTimeReturn_clicked() { on_buttonParamReturn_clicked(); }
void MainDialog::on_buttonTimeZoneReturn_clicked() { on_buttonParamReturn_clicked(); }
void MainDialog::on_buttonReferralReturn_clicked() { on_buttonParamReturn_clicked(); }
// No widget of these names exists: never connected.
void MainDialog::on_buttonLanguageReturn_clicked() { on_buttonParamReturn_clicked(); }
// Has no work to do; the empty body just gives the declared slot a definition.
void MainDialog::on_buttonChinese_clicked() {}

// ---- Time-outs

void MainDialog::labelTimeoutSettingShow()
{
    m_pUi->labelClockScreenValue->setText(SettingsRules::timeoutText(g_pData->m_nClockScreen));
    m_pUi->labelClockShutdownValue->setText(SettingsRules::timeoutText(g_pData->m_nClockShutdown));
}

void MainDialog::on_buttonClockScreen_clicked()
{
    int minutes = 0;
    if (!pickTimeout(QPoint(175, 344), &minutes))
        return;
    storeSetting(g_pData->m_nClockScreen, minutes, g_pData->m_pCamCfg->m_strClockScreen);
    labelTimeoutSettingShow();
}

void MainDialog::on_buttonClockShutdown_clicked()
{
    int minutes = 0;
    if (!pickTimeout(QPoint(175, 419), &minutes))
        return;
    storeSetting(g_pData->m_nClockShutdown, minutes, g_pData->m_pCamCfg->m_strClockShutdown);
    labelTimeoutSettingShow();
}

// ---- Time zone

void MainDialog::pageTimeZoneInit()
{
    m_pUi->labelTimeZoneZoneValue->setText(SettingsRules::zoneText(g_pData->m_strTimeZone));
}

void MainDialog::on_buttonTimeZone_clicked()
{
    ZoneDlg picker(nullptr);
    picker.move(20, 10);
    picker.exec();
    if (picker.m_strZone.isEmpty())
        return;
    storeSetting(g_pData->m_strTimeZone, picker.m_strZone, g_pData->m_pCamCfg->m_strTimeZone, picker.m_strZone);
    pageTimeZoneInit();
}

// ---- Region and language

void MainDialog::pageCountryInit()
{
    // A region that matches none of the three codes leaves all three boxes unticked.
    const int region = SettingsRules::regionBox(g_pData->m_nRegion);
    setCheckBox(m_pUi->buttonSelectUS, region == RegionUS);
    setCheckBox(m_pUi->buttonSelectIndia, region == RegionIndia);
    setCheckBox(m_pUi->buttonSelectChina, region == RegionChina);
    const int language = SettingsRules::languageBox(g_pData->m_pCamCfg->m_strLanguage);
    // A negative number stands for a language setting without a box, and the ticks are then left
    // alone.
    if (language >= 0) {
        setCheckBox(m_pUi->buttonSelectEnglish2, language == SettingsRules::English);
        setCheckBox(m_pUi->buttonSelectChinese2, language == SettingsRules::Chinese);
        setCheckBox(m_pUi->buttonSelectSpanish2, language == SettingsRules::Spanish);
    }
}

void MainDialog::selectRegion(int code)
{
    if (g_pData->m_nRegion == code)
        return;
    setCheckBox(m_pUi->buttonSelectUS, code == RegionUS);
    setCheckBox(m_pUi->buttonSelectIndia, code == RegionIndia);
    setCheckBox(m_pUi->buttonSelectChina, code == RegionChina);
    storeSetting(g_pData->m_nRegion, code, g_pData->m_pCamCfg->m_strRegion);
}

void MainDialog::on_buttonSelectUS_clicked() { selectRegion(RegionUS); }
void MainDialog::on_buttonSelectIndia_clicked() { selectRegion(RegionIndia); }
void MainDialog::on_buttonSelectChina_clicked() { selectRegion(RegionChina); }

// Unlike selectRegion this has no early return, so choosing the current language again repeats all
// the steps.
void MainDialog::selectLanguage(int language)
{
    // The cast does not check the range; the three callers pass enumerators of this type.
    const auto chosen = SettingsRules::Language(language);
    setCheckBox(m_pUi->buttonSelectEnglish2, chosen == SettingsRules::English);
    setCheckBox(m_pUi->buttonSelectChinese2, chosen == SettingsRules::Chinese);
    setCheckBox(m_pUi->buttonSelectSpanish2, chosen == SettingsRules::Spanish);
    g_pData->m_pCamCfg->m_strLanguage = SettingsRules::languageSetting(chosen);
    // The language must be switched before retranslateUi, which would otherwise fetch the texts in
    // the old one.
    switchLanguage(SettingsRules::languageLocale(chosen));
    saveSettings();
    m_pUi->retranslateUi(this);
    // retranslateUi puts the form's own texts back, so the label of the chosen criterion has to be
    // set again afterwards.
    labelReferralInit();
}

void MainDialog::on_buttonSelectEnglish_clicked() { selectLanguage(SettingsRules::English); }
void MainDialog::on_buttonSelectChinese_clicked() { selectLanguage(SettingsRules::Chinese); }
void MainDialog::on_buttonSelectSpanish_clicked() { selectLanguage(SettingsRules::Spanish); }

// ---- Parameters and calibration

void MainDialog::pageParameterInit()
{
    const CamCfg* cfg = g_pData->m_pCamCfg;
    m_pUi->labelParamEmailAddressValue->setText(SettingsRules::shownMailAddress(cfg->m_strEmailAddress));
    setCheckBox(m_pUi->buttonParamEmailReporting, cfg->m_strEmailReporting == QLatin1String("1"));
    m_pUi->valueParamPitch->setText(cfg->m_strPitchOffset);
    m_pUi->valueParamDistance->setText(cfg->m_strDistanceOffset);
}

void MainDialog::on_buttonParamEmailReporting_clicked()
{
    CamCfg* cfg = g_pData->m_pCamCfg;
    cfg->m_strEmailReporting = SettingsRules::toggledReportMail(cfg->m_strEmailReporting);
    setCheckBox(m_pUi->buttonParamEmailReporting, cfg->m_strEmailReporting == QLatin1String("1"));
    saveSettings();
}

void MainDialog::stepCalibration(std::atomic<int>& offset, QString& entry, QLabel* value, int delta,
                                 int (*stepped)(int, int))
{
    storeSetting(offset, stepped(offset, delta), entry);
    g_pData->backupSensorCalibrationData();
    value->setText(entry);
}

void MainDialog::on_buttonParamPitchPlus_clicked()
{
    stepCalibration(g_pData->m_nPitchOffset, g_pData->m_pCamCfg->m_strPitchOffset, m_pUi->valueParamPitch, 1,
                    SettingsRules::steppedPitchOffset);
}

void MainDialog::on_buttonParamPitchSub_clicked()
{
    stepCalibration(g_pData->m_nPitchOffset, g_pData->m_pCamCfg->m_strPitchOffset, m_pUi->valueParamPitch, -1,
                    SettingsRules::steppedPitchOffset);
}

void MainDialog::on_buttonParamDistancePlus_clicked()
{
    stepCalibration(g_pData->m_nDistanceOffset, g_pData->m_pCamCfg->m_strDistanceOffset, m_pUi->valueParamDistance,
                    1, SettingsRules::steppedDistanceOffset);
}

void MainDialog::on_buttonParamDistanceSub_clicked()
{
    stepCalibration(g_pData->m_nDistanceOffset, g_pData->m_pCamCfg->m_strDistanceOffset, m_pUi->valueParamDistance,
                    -1, SettingsRules::steppedDistanceOffset);
}

// ---- Referral criterion

void MainDialog::selectReferral(int code)
{
    const SettingsRules::Criterion c = SettingsRules::criterion(code);
    m_pUi->stackedWidgetReferral->setCurrentIndex(c.subPage);
    m_pUi->labelReferral->setText(c.label);
    m_pUi->labelReferralIndex->setPixmap(QPixmap(c.image));
    storeSetting(g_pData->m_nReferral, code, g_pData->m_pCamCfg->m_strReferral);
}

void MainDialog::labelReferralInit()
{
    const SettingsRules::Criterion c = SettingsRules::criterion(g_pData->m_nReferral);
    // For an unknown code the label and picture keep what they show.
    if (!c.known)
        return;
    m_pUi->labelReferral->setText(c.label);
    m_pUi->labelReferralIndex->setPixmap(QPixmap(c.image));
}

void MainDialog::on_buttonMattaArnold_clicked() { selectReferral(ReferralArnold); }
void MainDialog::on_buttonMattaArthur2_clicked() { selectReferral(ReferralArthur2); }
void MainDialog::on_buttonMattaMatta_clicked() { selectReferral(ReferralMatta); }
// The last part of the button name is the criterion it selects, whichever sub-page it sits on:
// Arthur2Arnold and ArnoldArnold both end in selectReferral(ReferralArnold).
void MainDialog::on_buttonArthur2Arnold_clicked() { on_buttonMattaArnold_clicked(); }
void MainDialog::on_buttonArnoldArnold_clicked() { on_buttonMattaArnold_clicked(); }
void MainDialog::on_buttonArthur2Arthur2_clicked() { on_buttonMattaArthur2_clicked(); }
void MainDialog::on_buttonArnoldArthur2_clicked() { on_buttonMattaArthur2_clicked(); }
void MainDialog::on_buttonArthur2Matta_clicked() { on_buttonMattaMatta_clicked(); }
void MainDialog::on_buttonArnoldMatta_clicked() { on_buttonMattaMatta_clicked(); }

// ---- Factory reset

void MainDialog::on_buttonFactory_clicked()
{
    // Yes is the left button; any other result, such as No, cancels the reset.
    if (runMessageBox(tr("Restore"), QString(), tr("Yes"), QString(), tr("No")) != MessageBoxLeft)
        return;
    g_pData->m_pCamCfg->resetDefaultCFG();
    saveSettings();
    // Runs after the reset, so that what it takes from the configuration is already the default.
    // labelReferralInit reads m_nReferral and therefore comes later.
    g_pData->InitConfigParameter();
    labelReferralInit();
    // The locale is given directly here instead of being looked up from the language setting as in
    // selectLanguage.
    switchLanguage(QStringLiteral("en_US"));
    m_pUi->retranslateUi(this);
}

// ---- Typed settings values

bool MainDialog::acceptTypedValue(const QString& value)
{
    if (CamCfg::isStorable(value))
        return true;
    showNotice(tr("Not Saved"), tr("The text may not contain \"|\" or a line break."));
    return false;
}
