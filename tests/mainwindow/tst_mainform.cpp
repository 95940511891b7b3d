/*
 * Checks MainDialog against the page indices, widget names, stacking order, texts, translations
 * and images that the screens rely on. The hub is started and one dialog built in initTestCase,
 * with its timer stopped; the later tests share that dialog, so pages, texts and settings changed
 * by one are what the next one finds. The check of start-up values therefore builds a fresh
 * dialog. The twin-button test goes through tapOutcome, which puts the shared state back to a
 * known start, clicks one button and folds what followed into a single string for comparison.
 */
#include "core/camcfg.h"
#include "hub.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "ui_maindialog.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTranslator>
#include <QThread>
#include <QRegularExpression>

#include <atomic>
#include <QtTest>

using namespace MainPages;

class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase first and then the remaining slots in the order declared here. A
    // slot ending in _data is not a test: it supplies the rows for the slot of the same name.
    void initTestCase();
    void stackIndicesAndPageNames_data();
    void stackIndicesAndPageNames();
    void everyStackStartsAtIndexZero();
    void hiddenWidgetsExistWithZeroSize();
    void stackingOrderOfOverlaps();
    void onlyTheTwoUnusedSlotsStayUnconnected();
    void twinWidgetsReachTheSameAction_data();
    void twinWidgetsReachTheSameAction();
    void retranslateRestoresRunTimeTexts();
    void englishTranslatorWrapsOnlyTheAimingMessages();
    void languageNamesKeepTheirScript();
    void everyNamedImageLoads();

private:
    // Declared before the dialog because members are destroyed in reverse order, so the hub
    // outlives the dialog that was built while it was running.
    MainWindowHub m_hub;
    std::unique_ptr<MainDialog> m_dialog;
    // Messages logged while the dialog was being constructed, kept here because they can't be
    // produced again later without building another dialog.
    QStringList m_constructionWarnings;
    QStringList m_connectWarnings;
    // Dereferences m_dialog, so it can be used only once initTestCase has built the dialog.
    Ui_MainDialog* ui() { return m_dialog->ui(); }
};

void TestMainForm::initTestCase()
{
    m_hub.start();
    {
        // The capture covers just the constructor. Its lines are copied into the members before
        // the scope ends, so messages from later tests can't get into these lists.
        MessageCapture capture;
        m_dialog = std::make_unique<MainDialog>(nullptr);
        m_constructionWarnings = MessageCapture::lines().filter(QStringLiteral("connectSlotsByName"));
        m_connectWarnings = MessageCapture::lines().filter(QStringLiteral("QObject::connect"));
    }
    // Called without a name, findChild returns the first timer it comes to. It is stopped so that
    // no periodic tick changes pages or texts between the steps of a test.
    m_dialog->findChild<QTimer*>()->stop();
}

void TestMainForm::stackIndicesAndPageNames_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    // Each row ties an enumerator from MainPages to the object name of the page in the form, so
    // moving a page in the form without changing the enumerator fails the row. For example, index
    // BaseMain of stackedWidgetBase has to be pageMain.
    const struct
    {
        const char* stack;
        int index;
        const char* page;
    } rows[] = {
        {"stackedWidgetBase", BaseStart, "pageStart"},
        {"stackedWidgetBase", BaseMain, "pageMain"},
        {"stackedWidgetBase", BaseWifi, "pageWIFI"},
        {"stackedWidgetBase", BaseCamera, "pageCamera"},
        {"stackedWidgetMain", MainWithMenu, "pageWithMenu"},
        {"stackedWidgetMain", MainNoMenu, "pageNoMenu"},
        {"stackedWidgetWithMenu", WithMenuInfoInput, "pageInfoInput"},
        {"stackedWidgetWithMenu", WithMenuResult, "pageResult"},
        {"stackedWidgetNoMenu", NoMenuSetup, "pageSetup"},
        {"stackedWidgetNoMenu", NoMenuHistory, "pageHistory"},
        {"stackedWidgetNoMenu", NoMenuParam, "pageParam"},
        {"stackedWidgetNoMenu", NoMenuReferral, "pageReferral"},
        {"stackedWidgetNoMenu", NoMenuUserDetail, "pageUserDetail"},
        {"stackedWidgetNoMenu", NoMenuTimeZone, "pageTimeZone"},
        {"stackedWidgetNoMenu", NoMenuSleepTime, "pageSleepTime"},
        {"stackedWidgetNoMenu", NoMenuMachineID, "pageMachineID"},
        {"stackedWidgetNoMenu", NoMenuCountry, "pageCountry"},
        {"stackedWidgetReferral", ReferralPageMatta, "pageMatta"},
        {"stackedWidgetReferral", ReferralPageArthur2, "pageArthur2"},
        {"stackedWidgetReferral", ReferralPageArnold, "pageArnold"},
    };
    // Rows are named after the page, so a failure report names the page concerned. QTestData
    // stores the const char* values as QString, which is the type declared for those columns.
    for (const auto& r : rows)
        QTest::newRow(r.page) << r.stack << r.index << r.page;
}

void TestMainForm::stackIndicesAndPageNames()
{
    QFETCH(QString, stack);
    QFETCH(int, index);
    QFETCH(QString, page);
    auto* widget = m_dialog->findChild<QStackedWidget*>(stack);
    QVERIFY(widget);
    // QStackedWidget::widget returns null for an index out of range. A bad index thus fails here
    // instead of crashing the name comparison that follows.
    QVERIFY(widget->widget(index));
    QCOMPARE(widget->widget(index)->objectName(), page);
    // The counts add up to 4 + 2 + 2 + 9 + 3 = 20, the number of rows in the data function, so a
    // page added to the form without a row is noticed. A stack name not listed here gives 0 and
    // fails the comparison.
    const QMap<QString, int> counts{{"stackedWidgetBase", 4}, {"stackedWidgetMain", 2}, {"stackedWidgetWithMenu", 2},
                                    {"stackedWidgetNoMenu", 9}, {"stackedWidgetReferral", 3}};
    QCOMPARE(widget->count(), counts.value(stack));
}

void TestMainForm::everyStackStartsAtIndexZero()
{
    // A new dialog is needed because the shared one may already have been switched to other pages.
    // Its timer is left alone: no events are processed between here and the end of the function.
    MainDialog fresh(nullptr);
    const auto stacks = fresh.findChildren<QStackedWidget*>();
    QCOMPARE(stacks.size(), 5);
    for (QStackedWidget* stack : stacks)
        QVERIFY2(stack->currentIndex() == 0, qPrintable(stack->objectName()));
    QCOMPARE(fresh.objectName(), QStringLiteral("MainDialog"));
    QCOMPARE(fresh.size(), QSize(1024, 600));
    QVERIFY(fresh.windowFlags() & Qt::FramelessWindowHint);
    // The label has to show the version held in g_pData. The form's own text for it is the
    // "v0.0.4" expected in retranslateRestoresRunTimeTexts, which also returns after a
    // retranslation.
    QCOMPARE(fresh.ui()->labelVersion->text(), g_pData->m_strVersion);
}

void TestMainForm::hiddenWidgetsExistWithZeroSize()
{
    // These widgets have to exist under their names, yet take up no height; their width is left
    // open. The pointer is tested first, so an absent widget is reported by name and not
    // dereferenced.
    const QStringList zeroHeight{"editYear", "editMonth", "editDay", "labelYM", "labelMD"};
    for (const QString& name : zeroHeight) {
        auto* w = m_dialog->findChild<QWidget*>(name);
        QVERIFY2(w && w->height() == 0, qPrintable(name));
    }
    // Here both dimensions have to be zero, which is stricter than the height check above.
    const QStringList zeroSize{"labelSharpness", "labelSharpnessValue", "frameLanguage"};
    for (const QString& name : zeroSize) {
        auto* w = m_dialog->findChild<QWidget*>(name);
        QVERIFY2(w && w->size() == QSize(0, 0), qPrintable(name));
    }
    // The Language tile's buttons lie inside its empty frame.
    QCOMPARE(ui()->buttonLanguage->parentWidget(), ui()->frameLanguage);
    QCOMPARE(ui()->buttonLanguage_2->parentWidget(), ui()->frameLanguage);
}

void TestMainForm::stackingOrderOfOverlaps()
{
    // Sibling widgets are painted in the order of the parent's child list, later ones over earlier
    // ones, so a higher index means nearer to the viewer. Both arguments must have the same
    // parent: for a widget from elsewhere indexOf gives -1, and the comparison would say nothing
    // about stacking.
    auto above = [](QWidget* upper, QWidget* lower) {
        const auto siblings = upper->parentWidget()->children();
        return siblings.indexOf(upper) > siblings.indexOf(lower);
    };
    QVERIFY(above(ui()->labelResultRefer, ui()->labelResultPass));
    QVERIFY(above(ui()->labelPitchRed, ui()->labelPitch));
    QVERIFY(above(ui()->labelPitchValueRed, ui()->labelPitchValue));
    QVERIFY(above(ui()->labelDistanceRed, ui()->labelDistance));
    QVERIFY(above(ui()->labelDistanceValueRed, ui()->labelDistanceValue));
    QVERIFY(above(ui()->labelBrightnessRed, ui()->labelBrightness));
    QVERIFY(above(ui()->labelBrightnessValueRed, ui()->labelBrightnessValue));
    QVERIFY(above(ui()->labelLineC2_2, ui()->labelLineDOF));
    QVERIFY(above(ui()->labelLineRT2_2, ui()->labelLineRT2));
    QVERIFY(above(ui()->labelLineDOF, ui()->labelPhoto));
    QVERIFY(above(ui()->labelNameCameraClock, ui()->labelLineRT1_2));
    // The Factory tile's icon button covers its revert picture.
    QVERIFY(above(ui()->buttonFactory_2, ui()->labelFactory));
    // What is on top at a point is what a finger hits.
    QWidget* frame = ui()->frameCamera;
    // The position is in frameCamera's own coordinates. The cast is there because QCOMPARE needs
    // the same type on both sides, and childAt returns a QWidget pointer.
    QCOMPARE(frame->childAt(440, 200), static_cast<QWidget*>(ui()->labelNameCameraClock));
}

void TestMainForm::onlyTheTwoUnusedSlotsStayUnconnected()
{
    // Every connection the constructor makes by signature text exists.
    QCOMPARE(m_connectWarnings, QStringList());
    // QMetaObject::connectSlotsByName warns about a slot named on_object_signal for which it finds
    // no matching child. Exactly two are expected, so renaming a button whose slot is connected by
    // name raises the count and fails here.
    QCOMPARE(m_constructionWarnings.size(), 2);
    QVERIFY(m_constructionWarnings.filter("on_buttonChinese_clicked()").size() == 1);
    QVERIFY(m_constructionWarnings.filter("on_buttonLanguageReturn_clicked()").size() == 1);
}

void TestMainForm::twinWidgetsReachTheSameAction_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("twin");
    // The twin of a tile has the suffix "_2": "WIFI" gives the pair buttonWIFI and buttonWIFI_2.
    const char* tiles[] = {"WIFI", "Factory", "SleepTime", "Referral", "Zone", "Update", "MachineID", "Country", "Param"};
    for (const char* t : tiles) {
        const QString plain = QStringLiteral("button") + t;
        QTest::newRow(t) << plain << plain + "_2";
    }
    // The select-all caption flips a toggle: its twin test is in tst_historyscreens.
    const char* options[] = {"SelectUS", "SelectIndia", "SelectChina", "SelectEnglish", "SelectChinese",
                             "SelectSpanish"};
    // The option buttons use another suffix, a bare "2": "SelectUS" gives buttonSelectUS and
    // buttonSelectUS2.
    for (const char* o : options) {
        const QString plain = QStringLiteral("button") + o;
        QTest::newRow(o) << plain << plain + "2";
    }
}

// Lines logged by the GUI thread during a tap, without the time-stamped
// settings line and the printer scan's own lines, which depend on timing.
static std::atomic<QStringList*> g_tapLines{nullptr};

// A message handler is called on whichever thread logs, hence the atomic pointer. The thread is
// compared before anything is appended, so the list is touched by the GUI thread alone and needs
// no lock. With a null pointer the line is dropped.
static void collectTapLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The ^ applies to the whole group, so only the beginning of a line counts: a line starting
    // "12:34:56 Config " or "3 : \"" is left out, while the same text further along is kept. Being
    // static, the pattern is built once and not for each message.
    static const QRegularExpression timing(
        QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d Config |\\[LOG\\] |Scan result count|\\d+ : \"|\\[SCAN\\])"));
    QStringList* lines = g_tapLines.load();
    if (lines && QThread::currentThread() == qApp->thread() && !timing.match(text).hasMatch())
        lines->append(text);
}

// What a tap leaves behind: every stack's page, the boxes it opened (closed
// unanswered), the settings line and the log lines it wrote. The region and
// language start outside the options, so that each option changes them.
static QString tapOutcome(MainDialog* dialog, const QString& button)
{
    // Both taps of a pair have to start from the same pages. Otherwise a page left open by the
    // first tap would turn up in the outcome of the second.
    for (QStackedWidget* stack : dialog->findChildren<QStackedWidget*>())
        stack->setCurrentIndex(0);
    g_pData->m_nRegion = RegionPhilippines;
    g_pData->m_pCamCfg->m_strLanguage = QStringLiteral("none");
    QStringList outcome;
    // The click below can block in the nested event loop of a modal box. This timer keeps firing
    // in that loop and closes the box, which lets click() return. It is declared after the list
    // its lambda writes to, so it is destroyed before it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&outcome]() {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            QString texts;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible())
                    texts += label->text() + "|";
            // A box of class X showing the labels A and B is recorded as "box X A|B|". The
            // two-argument form of arg() fills both places in one pass, so a % sign in a label's
            // text isn't taken for a place marker.
            outcome << QStringLiteral("box %1 %2").arg(box->metaObject()->className(), texts);
            box->reject();
        }
    });
    closer.start(10);
    QStringList lines;
    // The list is set before the handler is installed, and below the handler is taken out before
    // the pointer is cleared. collectTapLine replaces the previous handler for that time and does
    // not pass lines on to it.
    g_tapLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(collectTapLine);
    // An empty name means no click; the result is then the outcome of an untouched dialog, which
    // the caller uses as its baseline.
    if (!button.isEmpty())
        dialog->findChild<QPushButton*>(button)->click();
    // Boxes that open once the tap has returned.
    QTest::qWait(100);
    qInstallMessageHandler(previous);
    g_tapLines = nullptr;
    // The order is fixed: boxes first, then log lines, stack pages, region and settings line. The
    // caller compares plain strings, so both taps have to list their parts in the same order.
    outcome << lines;
    for (QStackedWidget* stack : dialog->findChildren<QStackedWidget*>())
        outcome << stack->objectName() + "=" + QString::number(stack->currentIndex());
    outcome << QStringLiteral("region=%1").arg(g_pData->m_nRegion) << g_pData->m_pCamCfg->dogenCurrentCFG();
    return outcome.join('\n');
}

void TestMainForm::twinWidgetsReachTheSameAction()
{
    QFETCH(QString, plain);
    QFETCH(QString, twin);
    const QString byPlain = tapOutcome(m_dialog.get(), plain);
    const QString byTwin = tapOutcome(m_dialog.get(), twin);
    // Two buttons that do nothing would also give equal outcomes. The pair counts as tested only
    // if the plain button's outcome differs from that of no tap.
    QVERIFY(byPlain != tapOutcome(m_dialog.get(), QString()));
    QCOMPARE(byTwin, byPlain);
}

void TestMainForm::retranslateRestoresRunTimeTexts()
{
    struct Value
    {
        const char* name;
        const char* formText;
    };
    // The texts stored in the form. The retranslateUi call puts them back over whatever was set at
    // run time, so code that retranslates the dialog has to fill in its run-time values again
    // afterwards.
    const Value values[] = {
        {"labelVersion", "v0.0.4"}, {"labelReferral", "Arnold"}, {"labelTime", ""},
        {"editName", "Please enter your name"}, {"editDate", "Year-Month-Date"}, {"labelSPHL", "SPHL"},
        {"labelSPHR", "SPHR"}, {"labelCYLL", "CYLL"}, {"labelCYLR", "CYLR"}, {"labelAxisL", "AXISL"},
        {"labelAxisR", "AXISR"}, {"labelIPD", "IPD"}, {"labelUserName", "Name"}, {"labelDistanceValue", "0"},
        {"labelNameValue", "Name"}, {"buttonFocusAuto", "AUTO OFF"}, {"labelNameCameraClock", "3"},
        {"labelParamEmailAddressValue", ""}, {"valueParamPitch", "0"}, {"valueParamDistance", "0"},
        {"labelTimeZoneTimeValue", "Time"}, {"labelTimeZoneZoneValue", "Zone"},
        {"labelClockScreenValue", "1 Minute"}, {"labelClockShutdownValue", "1 Minute"},
        {"editPrinterID", "Please enter printer ID"}, {"buttonPrintPrompt", "BT Printer"},
        {"labelMachineIDSWVersion", "V1.0.0"}, {"labelUserDetailName", "Name"},
    };
    // Reads through the "text" property, so one helper serves labels, line edits and buttons
    // alike. An unknown name yields a marker that shows up in the failed comparison.
    auto textOf = [this](const char* name) {
        QObject* w = m_dialog->findChild<QObject*>(name);
        return w ? w->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    };
    for (const Value& v : values)
        m_dialog->findChild<QObject*>(v.name)->setProperty("text", "run-time value");
    // The search text and the barcode picture have to survive the retranslation, unlike the texts
    // in the table.
    ui()->editSearch->setText("kept");
    ui()->labelMachineIDBarcode->setPixmap(QPixmap(":/pic/printid.jpg"));

    ui()->retranslateUi(m_dialog.get());

    for (const Value& v : values)
        QCOMPARE(textOf(v.name), QString::fromUtf8(v.formText));
    QCOMPARE(ui()->editSearch->text(), QStringLiteral("kept"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Dialog"));
    // Images on labels stay.
    QVERIFY(!ui()->labelMachineIDBarcode->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!ui()->labelBattery->pixmap(Qt::ReturnByValue).isNull());
}

void TestMainForm::englishTranslatorWrapsOnlyTheAimingMessages()
{
    // The translator is queried directly and never installed, so this test leaves the texts of the
    // shared dialog alone.
    QTranslator english;
    QVERIFY(english.load(":/i18n/app_en_US.qm"));
    QCOMPARE(english.translate("MainDialog", "Please lower the ambient brightness to below 20"),
             QStringLiteral("Please lower the ambient \nbrightness to below 20"));
    QCOMPARE(english.translate("MainDialog", "Please move the cross sign to the center"),
             QStringLiteral("Please move the cross \nsign to the center"));
    // An empty result means that the catalogue has no entry. QCoreApplication::translate then
    // falls back to the source text, so an English catalogue needs entries just for the texts it
    // changes.
    QCOMPARE(english.translate("MainDialog", "Yes"), QString());
    QCOMPARE(english.translate("MainDialog", "Select Wi-Fi"), QString());

    QTranslator chinese;
    QVERIFY(chinese.load(":/i18n/app_zh_CN.qm"));
    QCOMPARE(chinese.translate("MainDialog", "AUTO OFF"), QString::fromUtf8("手动"));
    QCOMPARE(chinese.translate("MainDialog", "Screening\nresults"), QString::fromUtf8("筛查结果"));
    // The translation is a single space, which leaves the label blank. That differs from having no
    // entry, as with "Please wait" on the next line, where the English source text would stay.
    QCOMPARE(chinese.translate("MainDialog", "false referrals."), QStringLiteral(" "));
    QCOMPARE(chinese.translate("MainDialog", "Please wait"), QString());
    // The context is part of the key: this entry is looked up under GData, not under MainDialog.
    QCOMPARE(chinese.translate("GData", "Fail").isEmpty(), false);

    QTranslator spanish;
    QVERIFY(spanish.load(":/i18n/app_es_ES.qm"));
    QCOMPARE(spanish.translate("MainDialog", "Yes"), QString::fromUtf8("Sí"));
    QCOMPARE(spanish.translate("MainDialog", "Screening\nresults"), QString::fromUtf8("Resultados\nde cribado"));
    QCOMPARE(spanish.translate("MainDialog", "N/A"), QStringLiteral("N/D"));
    QCOMPARE(spanish.translate("MainDialog", "AUTO OFF"), QString());
}

void TestMainForm::languageNamesKeepTheirScript()
{
    QTranslator chinese;
    QVERIFY(chinese.load(":/i18n/app_zh_CN.qm"));
    QCoreApplication::installTranslator(&chinese);
    // The texts set by the form change when retranslateUi is called with the translator installed.
    // The three language names must stay in their own script, while buttonFocusAuto, checked after
    // them, proves that the translator was really in effect.
    ui()->retranslateUi(m_dialog.get());
    QCOMPARE(ui()->buttonSelectEnglish->text(), QStringLiteral("English"));
    QCOMPARE(ui()->buttonSelectChinese->text(), QString::fromUtf8("中文"));
    QCOMPARE(ui()->buttonSelectSpanish->text(), QString::fromUtf8("Español"));
    QCOMPARE(ui()->buttonFocusAuto->text(), QString::fromUtf8("手动"));
    // The shared dialog is put back to its source texts, since later tests use it too. The
    // translator has to be removed before the second retranslateUi, or that call would fetch the
    // Chinese texts again.
    QCoreApplication::removeTranslator(&chinese);
    ui()->retranslateUi(m_dialog.get());
    QCOMPARE(ui()->buttonFocusAuto->text(), QStringLiteral("AUTO OFF"));
}

void TestMainForm::everyNamedImageLoads()
{
    // The form's own images and the ones screens and dialogs set at run time.
    QStringList paths;
    // The walk begins at the resource root, where Qt libraries may add images of their own. The
    // counts below are therefore taken per folder and not over the whole list.
    QDirIterator it(":/", {"*.png", "*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The loop can't notice an image that has dropped out of the resources, because it visits just
    // what is there. These two counts do.
    QCOMPARE(paths.filter(":/pic/").size(), 28);
    QCOMPARE(paths.filter(":/png/").size(), 42);
    for (const QString& path : paths) {
        const QPixmap pixmap(path);
        QVERIFY2(!pixmap.isNull(), qPrintable(path));
        // Qt gives a pixmap loaded from a file with @2x in its name a device pixel ratio of 2.
        QCOMPARE(pixmap.devicePixelRatio(), path.contains("@2x") ? 2.0 : 1.0);
    }
    // Shown sizes fit their holders.
    QCOMPARE(QPixmap(":/pic/start.jpg").size(), QSize(1024, 600));
    // QPixmap::size is in device pixels, so an @2x picture is halved to get its size on screen: 80
    // x 100 pixels become 40 x 50.
    QCOMPARE(QPixmap(":/png/history/battery@2x.png").size() / 2, QSize(40, 50));
    QCOMPARE(QPixmap(":/png/mainpage/setup@2x.png").size() / 2, QSize(100, 100));
    QCOMPARE(QPixmap(":/pic/keypad_back.jpg").size(), QSize(71, 44));
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
