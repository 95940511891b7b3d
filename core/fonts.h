#pragma once

#include <QByteArray>

// The program's font aliases (":/files/fonts.conf") make families that the
// screens name but the system lacks resolve to an installed font of fitting
// widths. They must be in fontconfig before the first text is laid out.

// The aliases as fontconfig text; empty when the resource is missing. Reads
// a resource, so it runs on Qt's main thread.
QByteArray pelorinFontAliases();

// Loads aliases given as fontconfig text into fontconfig; false when they
// could not be loaded. Calls fontconfig only, no Qt, so it may run on a
// thread of its own before the application object exists.
bool pelorinLoadFontAliases(const QByteArray& conf);

// Both of the above in the calling thread.
bool pelorinInstallFontAliases();
