#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// One screening as its history line records it.
struct HistoryEntry
{
    QString name;
    bool male = true;
    QDate birthday;
    QString odSph, odCyl, odAxis;
    QString osSph, osCyl, osAxis;
    QString pd;
    QString result;
};

// The history file, "result.txt" in the given folder: one line per
// screening, appended in test order.
class HistoryFile
{
public:
    explicit HistoryFile(QString folder);

    QString path() const;

    // Appends the entry's line, stamped with clock()'s time, which `stamped`
    // receives once the file is open. False on any failure; no part of a
    // line that could not be written whole stays.
    bool append(const HistoryEntry& entry, const std::function<QDateTime()>& clock, QDateTime& stamped) const;

    // The file's bytes as stored ("" when it cannot be read). Opened for
    // writing too, so a missing file is created (not its folder).
    QByteArray records() const;

    // The records as text: zero bytes and CRs dropped, every record around
    // them kept.
    QString text() const;

    // Replaces the file whole with the bytes (the folder is made first).
    bool rewrite(const QByteArray& bytes) const;

private:
    bool ensureFolder() const;

    QString m_folder;
};
