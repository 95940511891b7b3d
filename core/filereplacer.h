#pragma once

#include <QString>

class FileReplacer
{
public:
    // Copies source over target when the target is missing or differs; true
    // only when the target was written. The new file is written beside the
    // target and renamed over it, so a power loss leaves old or new, never half.
    static bool replaceIfDifferent(const QString& source, const QString& target, bool executable);
};
