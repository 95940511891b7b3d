#pragma once

class Application;

// Start-up steps before the main window: command runner, hub, scripts, font
// and language. Returns normally; the caller shows the main window and runs
// the event loop.
void pelorinStartup(Application& app);

// Removes what writes cut short by a power loss or a kill left behind: the
// temporary files of the durable writes, "<target>.XXXXXX" beside each file
// the program writes that way. (The start script's install keeps a journal
// and completes or undoes itself at the next start.) Returns how many files
// were removed.
int removeInterruptedWrites();
