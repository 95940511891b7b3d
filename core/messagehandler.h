#pragma once

#include <QtGlobal>
#include <QString>

// Process-wide message handler: debug and info as "%s\n", critical as
// "Critical: %s\n", warnings dropped, fatal printed and aborted.
void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& msg);
