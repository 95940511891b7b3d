#pragma once

class Application;

// Start-up steps before the main window: command runner, hub, scripts, font
// and language. Returns normally; the caller shows the main window and runs
// the event loop.
void pelorinStartup(Application& app);
