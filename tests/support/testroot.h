#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary device root for one test: PELORIN_ROOT points at it while the
// object lives, and the stand-in tools and files are laid into it.
class TestRoot
{
public:
    TestRoot();
    ~TestRoot();

    QString root() const { return m_dir.path(); }
    // root + device path
    QString path(const QString& devicePath) const;
    // Writes a file below the root (folders created); returns its full path.
    QString write(const QString& devicePath, const QByteArray& content);
    QByteArray read(const QString& devicePath) const;
    // Lines recorded by the stand-in system control (reboot, poweroff, ...).
    QStringList recordedActions() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRoot;
    bool m_hadRoot;
};

// Runs /usr/bin/python3 with a script and arguments; returns standard output.
// exitCode receives the exit status (-1 when it did not run).
QByteArray runPython(const QString& script, const QStringList& args = {}, const QByteArray& input = {},
                     int* exitCode = nullptr, int timeoutMs = 30000);
