/*
 * Writes Qt's log messages to stderr by severity, dropping warnings and ending the process on a
 * fatal one.
 */
#include "core/messagehandler.h"

#include <cstdio>
#include <cstdlib>

void myMessageOutput(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Held in a variable so that constData() stays valid during the fprintf calls.
    const QByteArray text = msg.toUtf8();
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        fprintf(stderr, "%s\n", text.constData());
        break;
    case QtWarningMsg:
        break;
    case QtCriticalMsg:
        fprintf(stderr, "Critical: %s\n", text.constData());
        break;
    case QtFatalMsg:
        fprintf(stderr, "Fatal: %s\n", text.constData());
        abort();
    }
}
