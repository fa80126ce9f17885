// The wizard as the program runs it: an empty command line opens it as a window of its own.
#pragma once

namespace tabrix {

// Opens the wizard and returns when it closes: 0, or 3 when a conversion it started failed.
// Without a display it says so on standard error and returns 2. Before the window opens, the
// last conversion's source/output pair enters the history, and with a language set the
// translation is loaded (the built-in texts when there is none).
int RunWizardWindow();

// Whether the platform the wizard would use has a display: QT_QPA_PLATFORM names one that
// needs none (offscreen, minimal, ...), or DISPLAY / WAYLAND_DISPLAY is set for xcb / wayland.
bool WizardHasDisplay();

}  // namespace tabrix
