#pragma once

#include "tests/support/testroot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The hub of a capture test: a temporary device root and g_pData, built once.
void initCaptureHub(TestRoot* root);

// Debug lines logged since the last call.
QStringList takeLog();
void installLogCollector();

struct AviIndexEntry
{
    QByteArray tag;
    quint32 flags;
    quint32 offset;
    quint32 length;
};

// The idx1 entries of a closed file (empty when there is none).
QVector<AviIndexEntry> readAviIndex(const QByteArray& file);
quint32 le32(const QByteArray& data, int at);

// ffprobe -of json for the first video stream (count_frames) and its packets.
QJsonObject probeVideo(const QString& path, QString* error = nullptr);
// Packet flags as ffprobe reports them ("K_", "__", ...).
QStringList probePacketFlags(const QString& path);
// ffmpeg -v error decode to null; its error output (empty: decoded cleanly).
QString decodeErrors(const QString& path, int* exitCode);
