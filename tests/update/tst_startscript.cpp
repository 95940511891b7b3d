/*
 * Runs the start script under two shells on a temporary device root and checks what it installs,
 * leaves behind and starts. The first test covers single scenarios such as a missing marker or a
 * failed copy. The second kills the script after each of its file-changing calls in turn, starts
 * it again and compares the whole tree with the old and the new one. CutRig does this by putting
 * counting wrappers ahead of the real tools in PATH; its calls go in the order layOut, start,
 * finish, and a cut is followed by another start and finish on the same root.
 */
#include "tests/support/testroot.h"
#include "tests/update/updateserver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Starts the script in a process group of its own, so that a kill of that
// group takes the script and every child with it, as a power cut would.
class GroupProcess : public QProcess
{
protected:
    // Runs in the child between fork and exec. The new session gives the script a process group of
    // its own; without it, the wrapper's kill of the group would also hit this test.
    void setupChildProcess() override { ::setsid(); }
};

// Programs of the start script that change files; the rig counts their calls
// and kills the script's group right after the k-th one.
const char* const kWrapped[] = {"mv", "cp", "ln", "rm", "mkdir", "rmdir", "sync", "chmod"};

// A device root with an old tree and a staged update or a downloaded program,
// and the start script run under dash or busybox sh with its tools counted.
class CutRig
{
public:
    // The tools are made once and serve the rig for its whole life, while layOut may replace the
    // device root many times.
    CutRig(const QString& shell, const QString& kind)
        : m_shell(shell)
        , m_kind(kind)
    {
        const QString wrap = m_tools.filePath(QStringLiteral("wrap"));
        const QString applets = m_tools.filePath(QStringLiteral("applets"));
        QDir().mkpath(wrap);
        QDir().mkpath(applets);
        const bool bb = shell == QLatin1String("busybox");
        if (bb) {
            // Busybox's own tools only: nothing falls back to the host's.
            QByteArray list;
            // The list has one name per line. Busybox picks its tool from the name it is called
            // by, so a link for each name is enough.
            runTool(QStringLiteral("busybox"), {QStringLiteral("--list")}, &list);
            for (const QByteArray& name : list.split('\n'))
                if (!name.isEmpty())
                    QFile::link(QStringLiteral("/usr/bin/busybox"), applets + QLatin1Char('/') + QString::fromUtf8(name));
        }
        for (const char* name : kWrapped) {
            // The wrapper calls the real tool by its full path; a bare name would find the wrapper
            // again through PATH and never end.
            const QByteArray real = bb ? QByteArray("/usr/bin/busybox ") + name : QByteArray("/usr/bin/") + name;
            // The wrapper raises the count, runs the tool, and only then compares the count with
            // CUT_AT, so the cut falls after the k-th call has taken effect. kill -9 0 signals the
            // whole process group of the caller. Counts start at 1, so a CUT_AT of 0 never
            // matches. The tool's own status is passed on, so the script sees the same result as
            // without the wrapper.
            write(wrap + QLatin1Char('/') + QLatin1String(name),
                  "#!/bin/sh\n"
                  "read n < \"$CUT_COUNT\"\n"
                  "n=$((n + 1))\n"
                  "echo \"$n\" > \"$CUT_COUNT\"\n"
                  + real + " \"$@\"\n"
                  "rc=$?\n"
                  "[ \"$n\" -ne \"$CUT_AT\" ] || kill -9 0\n"
                  "exit $rc\n",
                  true);
        }
        // The wrappers come first so that they are found before the tools of the same name.
        m_path = wrap + QLatin1Char(':') + (bb ? applets : QStringLiteral("/usr/bin:/bin"));
    }

    QString root() const { return m_root->path(); }
    QString path(const QString& p) const { return m_root->path() + p; }

    // A fresh root holding the old tree and what is to be installed.
    void layOut()
    {
        // Replacing the pointer deletes the previous folder, so a rig can be used again without
        // remains of its last cut.
        m_root = std::make_unique<QTemporaryDir>();
        write(path("/root/start_pelorin.sh"), readResource(), true);
        write(path("/root/pelorin"), program("old"), true);
        write(path("/root/app.conf"), "old conf\n");
        write(path("/usr/lib/lib.txt"), "old library\n");
        write(path("/usr/share/keep.txt"), "same\n");
        write(path("/etc/other.txt"), "not in the package\n");
        // A downloaded program comes alone, with neither a staged tree nor a marker.
        if (m_kind == QLatin1String("program")) {
            write(path("/root/pelorin.new"), program("new"), true);
            return;
        }
        // The package holds changed files, an unchanged one and a file in folders that do not
        // exist yet. Together with /etc/other.txt, which it lacks, this shows both what must
        // change and what must stay.
        const QString ota = path("/root/update/tree/ota");
        write(ota + "/root/pelorin", program("new"), true);
        write(ota + "/root/app.conf", "new conf\n");
        write(ota + "/usr/lib/lib.txt", "new library\n");
        write(ota + "/usr/share/keep.txt", "same\n");
        write(ota + "/usr/share/pelorin/fonts/f.txt", "new font\n");
        write(path("/root/update/tree/upgrade.sh"), "#!/bin/sh\n");
        write(path("/root/update/staged"), "staged\n");
    }

    // Starts the start script; cutAt 0 lets it run whole.
    void start(int cutAt)
    {
        // A note from an earlier start would otherwise be taken for the work of this one.
        QFile::remove(path("/root/started"));
        write(counter(), "0\n");
        // Replacing the object ends a process that is still running, so finish has to come before
        // the next start.
        m_process = std::make_unique<GroupProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // The environment starts out empty, so the script sees these four variables and nothing of
        // the host's settings.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), m_path);
        env.insert(QStringLiteral("PELORIN_ROOT"), root());
        env.insert(QStringLiteral("CUT_COUNT"), counter());
        env.insert(QStringLiteral("CUT_AT"), QString::number(cutAt));
        m_process->setProcessEnvironment(env);
        const QString script = path("/root/start_pelorin.sh");
        if (m_shell == QLatin1String("busybox"))
            m_process->start(QStringLiteral("/usr/bin/busybox"), {QStringLiteral("sh"), script});
        else
            m_process->start(m_shell, {script});
    }

    // Waits for the script: its exit status, -1 when it was killed; *count
    // receives the counted calls.
    int finish(int* count = nullptr, QByteArray* output = nullptr)
    {
        // waitForFinished also returns false for a process that has already ended, so the state is
        // asked first. A script that cannot be started or takes more than 30 s gives -2, which
        // keeps it apart from a killed one.
        QProcess& p = *m_process;
        // It may have ended already while other lanes were waited for.
        if ((p.state() != QProcess::NotRunning && !p.waitForFinished(30000)) || p.error() == QProcess::FailedToStart) {
            p.kill();
            p.waitForFinished(2000);
            return -2;
        }
        if (count) {
            QFile f(counter());
            f.open(QIODevice::ReadOnly);
            *count = f.readAll().trimmed().toInt();
        }
        if (output)
            *output = p.readAll();
        // Death by a signal is reported as a crash exit, and that is how a cut shows up as -1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int run(int cutAt, int* count = nullptr, QByteArray* output = nullptr)
    {
        start(cutAt);
        return finish(count, output);
    }

    // Every file, folder and link below the root, less the staging, the
    // journal's folder and the started program's note.
    QMap<QString, QByteArray> tree() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cutting off the root leaves names like /root/pelorin, so trees from different
            // temporary folders can be compared.
            const QString p = it.next().mid(root().size());
            if (p == "/root/started" || p.startsWith("/root/update/") || p == "/root/update"
                || p.startsWith("/root/update-journal"))
                continue;
            const QFileInfo info(it.filePath());
            // Links are tested first because isDir follows them; a link to a folder would
            // otherwise be recorded as a folder.
            if (info.isSymLink()) {
                out.insert(p, "link " + QFile::encodeName(info.symLinkTarget()));
            } else if (info.isDir()) {
                out.insert(p, "folder");
            } else {
                QFile f(it.filePath());
                f.open(QIODevice::ReadOnly);
                out.insert(p, f.readAll());
            }
        }
        return out;
    }

    // Empty while the note does not exist, so a caller can poll until the program has run.
    QByteArray started() const
    {
        QFile f(path("/root/started"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList journalLeft() const
    {
        return QDir(path("/root/update-journal")).entryList(QDir::Files | QDir::Hidden);
    }

    // For "new" the script prints new and its arguments into a file called started. The name is
    // relative, so the note appears in the folder the program is started in, which must be /root
    // for started() to find it.
    static QByteArray program(const char* version)
    {
        // Builtins only: the started program is not counted.
        return QByteArray("#!/bin/sh\necho \"") + version + " $*\" > started\n";
    }

    // Makes missing parent folders and replaces old content, so the callers need not prepare
    // anything.
    static void write(const QString& p, const QByteArray& content, bool executable = false)
    {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    // The script is read from the resources built into the test, not from a path on the host.
    static QByteArray readResource()
    {
        QFile f(QStringLiteral(":/files/start_pelorin.sh"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QString m_shell;
    QString m_kind;
    QTemporaryDir m_tools;
    std::unique_ptr<QTemporaryDir> m_root;
    // The counter lies with the tools, outside the device root, so it never shows up in tree().
    QString counter() const { return m_tools.filePath(QStringLiteral("count")); }

    QString m_path;
    // Declared last and so destroyed first: the script is gone before the folders it works in are
    // removed.
    std::unique_ptr<GroupProcess> m_process;
};

// Tells from the program in a tree what its note must say: program("new") contains a quote
// followed by new, and -qws is the argument passed by the start script.
QByteArray startedBy(const QMap<QString, QByteArray>& tree)
{
    return tree.value("/root/pelorin").contains("\"new ") ? "new -qws\n" : "old -qws\n";
}

} // namespace

// The start script under dash and busybox sh with a temporary device root and
// a stand-in program.
class TestStartScript : public QObject
{
    Q_OBJECT
private slots:
    void install_data();
    void install();
    void cutAtEveryStep_data();
    void cutAtEveryStep();
};

void TestStartScript::install_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("installed");  // not checked for a failed copy
    QTest::addColumn<bool>("markerLeft");
    QTest::addColumn<bool>("started");
    for (const char* shell : {"/bin/dash", "busybox"}) {
        const QString s = QString::fromLatin1(shell);
        QTest::newRow(qPrintable(s + ": no marker, nothing installed")) << s << "unmarked" << 0 << false << false << true;
        QTest::newRow(qPrintable(s + ": marker, tree installed")) << s << "marked" << 0 << true << false << true;
        QTest::newRow(qPrintable(s + ": second sync changes nothing")) << s << "twice" << 0 << true << false << true;
        QTest::newRow(qPrintable(s + ": failed copy, nothing installed, program not started"))
            << s << "blocked" << 1 << false << true << false;
        QTest::newRow(qPrintable(s + ": pelorin.new replaces the program, the old one kept"))
            << s << "program" << 0 << false << false << true;
        QTest::newRow(qPrintable(s + ": a folder named pelorin.new is left alone"))
            << s << "program folder" << 0 << false << false << true;
    }
}

void TestStartScript::install()
{
    QFETCH(QString, shell);
    QFETCH(QString, scenario);
    QFETCH(int, status);
    QFETCH(bool, installed);
    QFETCH(bool, markerLeft);
    QFETCH(bool, started);

    TestRoot root;
    root.write("/root/update/tree/ota/root/app.txt", "new program\n");
    root.write("/root/update/tree/ota/usr/lib/lib.txt", "new library\n");
    root.write("/usr/lib/lib.txt", "old library\n");
    if (scenario == "marked" || scenario == "twice" || scenario == "blocked")
        root.write("/root/update/staged", "staged\n");
    // A file in place of /usr makes the copy into /usr/lib fail even for root, whom missing write
    // permission would not stop.
    if (scenario == "blocked") {
        QDir(root.path("/usr")).removeRecursively();
        root.write("/usr", "a file where a folder must be\n");
    }
    // This program finds its own folder through $0, so its note lands beside it whatever the
    // working folder is.
    if (scenario == "program")
        root.write("/root/pelorin.new", "#!/bin/sh\necho \"new $*\" > \"$(dirname \"$0\")/started\"\n");
    if (scenario == "program folder")
        root.write("/root/pelorin.new/keep", "x");

    QByteArray out;
    QCOMPARE(runStartScript(shell, root.root(), &out), status);
    if (scenario == "twice") {
        // The program may write its note after the script has returned. Removing the note too
        // early would let the first start's note pass for the second's.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.path("/root/started")), 10000);
        QFile::remove(root.path("/root/started"));
        root.write("/root/update/staged", "staged\n");
        QCOMPARE(runStartScript(shell, root.root(), &out), 0);
        // app.txt and lib.txt are already the same as in the package, so both are skipped and none
        // is copied.
        QVERIFY2(out.contains("Sync completed: 0 updated, 2 skipped, 0 failed (total: 2)"), out.constData());
    }
    if (scenario != "blocked") {
        // A missing file and one with other content both count as not installed.
        QCOMPARE(root.read("/root/app.txt") == "new program\n", installed);
        QCOMPARE(root.read("/usr/lib/lib.txt"), QByteArray(installed ? "new library\n" : "old library\n"));
    } else {
        QVERIFY2(out.contains("FAILED: ") && out.contains("Application update process failed"), out.constData());
        // Nothing blocks the copy of app.txt itself, so its absence shows that one failed file
        // keeps the rest of the tree out too.
        QVERIFY(!QFile::exists(root.path("/root/app.txt")));
    }
    QCOMPARE(QFile::exists(root.path("/root/update/staged")), markerLeft);
    if (scenario == "program") {
        QVERIFY(!QFile::exists(root.path("/root/pelorin.new")));
        QVERIFY(root.read("/root/pelorin").contains("new"));
        // The text started.new belongs to the program that was in the root before, so finding it
        // here shows that the old program was kept.
        QVERIFY(root.read("/root/pelorin.old").contains("started.new"));
        QTRY_COMPARE_WITH_TIMEOUT(root.read("/root/started"), QByteArray("new -qws\n"), 10000);
    } else if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(root.read("/root/started"), QByteArray("-qws\n"), 10000);
    } else {
        // An absence cannot be polled for, so a program started by mistake gets 300 ms to write
        // its note.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(root.path("/root/started")));
    }
    if (scenario == "program folder")
        QVERIFY(QFile::exists(root.path("/root/pelorin.new/keep")));
    // No temporary copies are left behind.
    QByteArray tmp;
    runTool("find", {root.root(), "-name", "*.tmp*", "-o", "-name", "*.pelorin-new", "-o", "-name", "*.part"}, &tmp);
    QCOMPARE(tmp, QByteArray());
    QCOMPARE(QDir(root.path("/root/update-journal")).entryList(QDir::Files), QStringList());
}

// The program kind has no staged tree, so there is no row in which its staging gets lost.
void TestStartScript::cutAtEveryStep_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stagingLost");
    for (const char* shell : {"/bin/dash", "busybox"}) {
        const QString s = QString::fromLatin1(shell);
        QTest::newRow(qPrintable(s + ": staged tree, staging kept")) << s << "tree" << false;
        QTest::newRow(qPrintable(s + ": staged tree, staging lost")) << s << "tree" << true;
        QTest::newRow(qPrintable(s + ": pelorin.new")) << s << "program" << false;
    }
}

// The start script is killed right after its k-th file-changing call, for
// every k; the staging may then be lost too. The next start leaves exactly
// the old or exactly the new tree (the new one whenever the staging is
// kept), nothing of its own, and starts the program of that tree.
void TestStartScript::cutAtEveryStep()
{
    QFETCH(QString, shell);
    QFETCH(QString, kind);
    QFETCH(bool, stagingLost);

    CutRig rig(shell, kind);
    rig.layOut();
    const QMap<QString, QByteArray> oldTree = rig.tree();
    int steps = 0;
    QByteArray out;
    // This uncut run supplies both the number of calls to cut at and the tree that later counts as
    // new.
    QCOMPARE(rig.run(0, &steps, &out), 0);
    QVERIFY2(out.contains("Application update process completed"), out.constData());
    const QMap<QString, QByteArray> newTree = rig.tree();
    QVERIFY(newTree != oldTree);
    QVERIFY(newTree.value("/root/pelorin").contains("new"));
    // If the wrappers were not picked up, the count would stay near 0 and the loop below would
    // test next to nothing.
    QVERIFY2(steps > 5, qPrintable(QString::number(steps)));
    qDebug("%d file-changing calls", steps);

    // Several roots at a time, each cut at its own step.
    std::vector<std::unique_ptr<CutRig>> lanes;
    for (int i = 0; i < 4; ++i)
        lanes.push_back(std::make_unique<CutRig>(shell, kind));
    int endedOld = 0, endedNew = 0;
    // With 10 calls and four lanes the rounds begin at 1, 5 and 9, and the last one uses two
    // lanes.
    for (int first = 1; first <= steps; first += int(lanes.size())) {
        const int n = qMin(int(lanes.size()), steps - first + 1);
        // All lanes are started before any is waited for, so that they run side by side.
        for (int i = 0; i < n; ++i) {
            lanes[i]->layOut();
            lanes[i]->start(first + i);
        }
        for (int i = 0; i < n; ++i) {
            // Anything but -1 means that the script never reached that call, so the number of
            // calls must be the same in each run on the same layout.
            QVERIFY2(lanes[i]->finish() == -1, qPrintable(QStringLiteral("call %1: not killed").arg(first + i)));
            // The loss has to fall between the cut and the next start, while no script is using
            // the folder.
            if (stagingLost)
                QVERIFY(QDir(lanes[i]->path("/root/update")).removeRecursively());
            lanes[i]->start(0);
        }
        for (int i = 0; i < n; ++i) {
            CutRig& lane = *lanes[i];
            const QString at = QStringLiteral("cut after call %1 of %2").arg(first + i).arg(steps);
            QCOMPARE(lane.finish(nullptr, &out), 0);
            const QMap<QString, QByteArray> now = lane.tree();
            if (now == newTree) {
                ++endedNew;
            } else {
                // With the staging still there the next start can finish the update, so an old
                // tree is accepted only when the staging was removed.
                QVERIFY2(stagingLost, qPrintable(at + ": staging kept, tree not new\n" + out));
                QVERIFY2(now == oldTree, qPrintable(at + ": tree neither old nor new\n" + out));
                ++endedOld;
            }
            QVERIFY2(lane.journalLeft().isEmpty(), qPrintable(at + ": " + lane.journalLeft().join(' ')));
            QVERIFY2(!QFile::exists(lane.path("/root/update/staged")), qPrintable(at + ": marker left"));
            // What must run is decided by the tree that was actually found, so a mix of old files
            // and new program would show here.
            QTRY_COMPARE_WITH_TIMEOUT(lane.started(), startedBy(now), 10000);
        }
    }
    // With the staging lost, cuts before the commit point end old, after it new.
    QVERIFY(endedNew > 0);
    // With the staging kept, the check in the loop already rules out an old ending. With it lost,
    // at least one early cut must end old, or the rows would not have covered the time before the
    // commit point.
    QCOMPARE(endedOld > 0, stagingLost);
}

QTEST_MAIN(TestStartScript)
#include "tst_startscript.moc"
