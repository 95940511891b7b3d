// History benchmark: a history file of 100 000 tests of 20 000 children in a
// temporary device root, and the real window's history page timed on it:
// reading the file, searching with an empty text and filling the person list;
// the select-all toggle on that list; a search for a birthday fragment;
// opening one child's tests. Each must fit
// in one tick of the main timer (200 ms).
#include "core/deviceroot.h"
#include "core/gdata.h"
#include "core/resources.h"
#include "mainwindow/maindialog.h"
#include "mainwindow/mainpages.h"
#include "network/cmdutil.h"
#include "ui_maindialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kChildren = 20000;
const int kTestsEach = 5;
const int kRuns = 5;
const double kTargetMs = 200.0;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Tests in time order: every child once per round, five rounds.
QByteArray historyText()
{
    QByteArray text;
    text.reserve(kChildren * kTestsEach * 90);
    for (int round = 0; round < kTestsEach; ++round) {
        for (int child = 0; child < kChildren; ++child) {
            const int year = 2012 + child % 10, month = 1 + child % 12, day = 1 + child % 28;
            char line[160];
            std::snprintf(line, sizeof line,
                          "Child%05d,%s,%04d-%02d-%02d|2024-%02d-%02d 10:%02d,-0.50,+0.25,90,-0.75,-0.00,5,62,%s\n",
                          child, child % 2 ? "Male" : "Female", year, month, day, 1 + round, 1 + child % 28,
                          child % 60, (child + round) % 7 ? "Pass" : "Refer");
            text += line;
        }
    }
    return text;
}

struct Figure
{
    double medianMs = 0;
    double worstMs = 0;
};

// Runs the action kRuns times, each followed by the repaint it causes.
template <class F>
Figure timed(F action)
{
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        QApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("PELORIN_ROOT", QFile::encodeName(root.path()));
    DeviceRoot::prepare();
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    pelorinInitResources();

    const QByteArray text = historyText();
    QDir().mkpath(root.path() + "/root/CAMCFG");
    QFile file(root.path() + "/root/CAMCFG/result.txt");
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "history file not written\n");
        return 2;
    }
    file.close();

    g_pCmdUtil = new CmdUtil(nullptr);
    g_pData = new GData(nullptr);
    g_pData->Init(&app);
    auto* dialog = new MainDialog(nullptr);
    Ui_MainDialog* ui = dialog->ui();
    dialog->show();
    ui->stackedWidgetBase->setCurrentIndex(MainPages::BaseMain);
    ui->buttonHistory->click();
    QApplication::processEvents();

    ui->editSearch->clear();
    const Figure all = timed([&] { ui->buttonSearch->click(); });
    const int persons = ui->tableViewSearchResult->model()->rowCount();
    const Figure selectAll = timed([&] { ui->buttonSelectAll->click(); });

    ui->editSearch->setText(QStringLiteral("-05-1"));
    const Figure fragment = timed([&] { ui->buttonSearch->click(); });
    const int found = ui->tableViewSearchResult->model()->rowCount();

    const QModelIndex child = ui->tableViewSearchResult->model()->index(found / 2, 1);
    const Figure detail = timed([&] {
        QMetaObject::invokeMethod(dialog, "on_tableViewSearchResult_clicked", Q_ARG(QModelIndex, child));
    });
    const int tests = ui->tableViewUserDetail->model()->rowCount();

    const bool ok = persons == kChildren && tests == kTestsEach && all.worstMs <= kTargetMs
                    && fragment.worstMs <= kTargetMs && detail.worstMs <= kTargetMs && selectAll.worstMs <= kTargetMs;
    std::printf("history file:                 %d tests of %d children, %.1f MB\n", kChildren * kTestsEach,
                kChildren, text.size() / 1e6);
    std::printf("read + empty search + list:   %.1f ms median, %.1f ms worst of %d (%d persons; target <= %.0f ms)\n",
                all.medianMs, all.worstMs, kRuns, persons, kTargetMs);
    std::printf("select-all toggle:            %.1f ms median, %.1f ms worst of %d (%d marks; target <= %.0f ms)\n",
                selectAll.medianMs, selectAll.worstMs, kRuns, persons, kTargetMs);
    std::printf("birthday fragment \"-05-1\":    %.1f ms median, %.1f ms worst of %d (%d persons; target <= %.0f ms)\n",
                fragment.medianMs, fragment.worstMs, kRuns, found, kTargetMs);
    std::printf("one child's tests:            %.1f ms median, %.1f ms worst of %d (%d tests; target <= %.0f ms)\n",
                detail.medianMs, detail.worstMs, kRuns, tests, kTargetMs);
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    // A window that is destroyed ends its worker threads first.
    delete dialog;
    return ok ? 0 : 1;
}
