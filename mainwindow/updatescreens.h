#pragma once

#include "update/firmwareupgrader.h"

#include <QList>
#include <QString>

// The boxes of the system update and the address it checks.
namespace UpdateScreens {

// "https://" + host + "/v2_q52/" + region segment + "/".
QString baseUrl(const QString& host, const QString& regionSegment);

// A message box by its texts (MsgDialog::Init); cancelOnLeft: the left button
// stops the upgrader's running operation.
struct Box
{
    QString title;
    QString message;
    QString left;
    QString middle;
    QString right;
    bool cancelOnLeft = false;
};

// The answer of a check: consent to the new version, or none available.
Box checkResult(bool hasUpdate, const QString& newVersion);
// The end of an upgrade.
Box outcome(bool success);
// An upgrader error. refusedWhileBusy: the tap found the upgrader checking or
// downloading, which the box then offers to stop.
Box error(const QString& message, bool refusedWhileBusy);
// A tap in this state may stop the upgrader: only a check or a download; an
// unpacked package's script always runs to its end.
bool offersStop(FirmwareUpgrader::State state);

// Boxes shown one after the other once the upgrader's handler has returned,
// so that a box never holds a request the upgrader is about to drop.
class BoxQueue
{
public:
    void push(const Box& box) { m_boxes.append(box); }
    bool isEmpty() const { return m_boxes.isEmpty(); }
    Box take() { return m_boxes.takeFirst(); }
    // True while one of the boxes is open.
    bool showing = false;

private:
    QList<Box> m_boxes;
};

} // namespace UpdateScreens
