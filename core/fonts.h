#pragma once

// Loads the program's font aliases (":/files/fonts.conf") into fontconfig,
// so that families the screens name but the system lacks resolve to an
// installed font of fitting widths. Call before the first text is laid out;
// false when the aliases could not be loaded.
bool pelorinInstallFontAliases();
