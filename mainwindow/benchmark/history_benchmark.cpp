// History benchmark: a history file of 100 000 tests of 20 000 children in a
// temporary device root, and the real window's history page timed on it:
// reading the file, searching with an empty text and filling the person list;
// the select-all toggle on that list; a search for a birthday fragment;
// opening one child's tests. Each must fit in one tick of the main timer
// (200 ms). Then 1 000 000 tests of 200 000 children, read, searched and
// listed within 500 ms, and a few tests beside one whose name is 5 MB, the
// history tile opened within 200 ms; both with at most twice the file's size
// of memory on top of what the process held before.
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
#include <cstring>
#include <malloc.h>
#include <vector>

namespace {

const int kChildren = 20000;
const int kTestsEach = 5;
const int kRuns = 5;
const double kTargetMs = 200.0;
const int kManyChildren = 200000;
const double kManyTargetMs = 500.0;
const int kLongName = 5 * 1000 * 1000;
const double kMemoryTarget = 2.0;  // peak memory added, in file sizes

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Tests in time order: every child once per round, five rounds.
QByteArray historyText(int children)
{
    QByteArray text;
    text.reserve(children * kTestsEach * 90);
    for (int round = 0; round < kTestsEach; ++round) {
        for (int child = 0; child < children; ++child) {
            const int year = 2012 + child % 10, month = 1 + child % 12, day = 1 + child % 28;
            char line[160];
            std::snprintf(line, sizeof line,
                          "Child%06d,%s,%04d-%02d-%02d|2024-%02d-%02d 10:%02d,-0.50,+0.25,90,-0.75,-0.00,5,62,%s\n",
                          child, child % 2 ? "Male" : "Female", year, month, day, 1 + round, 1 + child % 28,
                          child % 60, (child + round) % 7 ? "Pass" : "Refer");
            text += line;
        }
    }
    return text;
}

bool writeHistory(const QString& root, const QByteArray& text)
{
    QDir().mkpath(root + "/root/CAMCFG");
    QFile file(root + "/root/CAMCFG/result.txt");
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The process's resident memory now and at its peak since the last reset, in bytes.
qint64 statusBytes(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Lets the peak figure start again from the memory held now.
bool resetPeak()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Figure
{
    double medianMs = 0;
    double worstMs = 0;
    double bestMs = 0;
    qint64 addedBytes = -1;  // worst peak memory on top of the memory before the action
};

// Runs the action kRuns times, each followed by the repaint it causes.
template <class F>
Figure timed(F action)
{
    std::vector<double> ms;
    qint64 added = -1;
    for (int i = 0; i < kRuns; ++i) {
        // Freed memory goes back first, so the peak counts what the action takes.
        malloc_trim(0);
        const bool peak = resetPeak();
        const qint64 before = statusBytes("VmRSS:");
        QElapsedTimer t;
        t.start();
        action();
        QApplication::processEvents();
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (peak && before >= 0)
            added = std::max(added, statusBytes("VmHWM:") - before);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), ms.front(), added};
}

bool memoryMet(const Figure& f, qint64 fileBytes)
{
    return f.addedBytes >= 0 && f.addedBytes <= kMemoryTarget * fileBytes;
}

void printMemory(const Figure& f, qint64 fileBytes)
{
    if (f.addedBytes < 0)
        std::printf("    memory: not measured (no /proc/self/clear_refs)\n");
    else
        std::printf("    memory: %.1f MB at most on top (%.2f x the file; target <= %.1f x)\n", f.addedBytes / 1e6,
                    double(f.addedBytes) / fileBytes, kMemoryTarget);
}

double loadAverage()
{
    QFile load("/proc/loadavg");
    return load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').value(0).toDouble() : -1;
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

    const QByteArray text = historyText(kChildren);
    if (!writeHistory(root.path(), text)) {
        std::fprintf(stderr, "history file not written\n");
        return 2;
    }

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

    // A million tests: read, searched with an empty text, listed.
    qint64 manyBytes = 0;
    {
        const QByteArray many = historyText(kManyChildren);
        manyBytes = many.size();
        if (!writeHistory(root.path(), many)) {
            std::fprintf(stderr, "history file not written\n");
            return 2;
        }
    }
    ui->editSearch->clear();
    const Figure million = timed([&] { ui->buttonSearch->click(); });
    const int manyPersons = ui->tableViewSearchResult->model()->rowCount();

    // A few tests beside one whose name is 5 MB: the tile opened from the menu.
    QByteArray withLong = historyText(4);
    withLong += QByteArray(kLongName, 'N')
                + ",Female,2019-05-04|2024-03-01 10:15,-0.50,+0.25,90,-0.75,-0.00,5,62,Pass\n";
    if (!writeHistory(root.path(), withLong)) {
        std::fprintf(stderr, "history file not written\n");
        return 2;
    }
    const Figure longField = timed([&] {
        ui->stackedWidgetMain->setCurrentIndex(MainPages::MainWithMenu);
        ui->buttonHistory->click();
    });
    const int longPersons = ui->tableViewSearchResult->model()->rowCount();

    const bool ok = persons == kChildren && tests == kTestsEach && all.worstMs <= kTargetMs
                    && fragment.worstMs <= kTargetMs && detail.worstMs <= kTargetMs && selectAll.worstMs <= kTargetMs
                    && manyPersons == kManyChildren && million.worstMs <= kManyTargetMs
                    && memoryMet(million, manyBytes) && longPersons == 5 && longField.worstMs <= kTargetMs
                    && memoryMet(longField, withLong.size());
    std::printf("load average:                 %.2f\n", loadAverage());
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
    std::printf("history file:                 %d tests of %d children, %.1f MB\n", kManyChildren * kTestsEach,
                kManyChildren, manyBytes / 1e6);
    std::printf("read + empty search + list:   %.1f ms median (%.1f to %.1f) of %d (%d persons; target <= %.0f ms)\n",
                million.medianMs, million.bestMs, million.worstMs, kRuns, manyPersons, kManyTargetMs);
    printMemory(million, manyBytes);
    std::printf("history file:                 20 tests and one with a %d MB name, %.1f MB\n", kLongName / 1000000,
                withLong.size() / 1e6);
    std::printf("history tile opened:          %.1f ms median (%.1f to %.1f) of %d (%d persons; target <= %.0f ms)\n",
                longField.medianMs, longField.bestMs, longField.worstMs, kRuns, longPersons, kTargetMs);
    printMemory(longField, withLong.size());
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    // A window that is destroyed ends its worker threads first.
    delete dialog;
    return ok ? 0 : 1;
}
