// The wizard as the program runs it: an empty command line opens it as a window of its own.
#pragma once

class QTranslator;

namespace tabrix {

// Opens the wizard and returns when it closes: 0, or 3 when a conversion it started failed.
// Without a display it says so on standard error and returns 2. Before the window opens, the
// last conversion's source/output pair enters the history, and with a language set the
// translation is loaded (the built-in texts when there is none).
int RunWizardWindow();

// With a language chosen (settings.language, the registry value LANG, not 0): loads the
// wizard's German texts into `wizard` from tabrix_de.qm beside the program, in
// ../share/tabrix/translations or in the installed translations folder, and Qt's own German
// texts into `qt` where they are installed, and installs them in the application. Returns
// whether the wizard's texts were found; without them the built-in English texts stay.
// REQUIRES: a QCoreApplication exists; the translators outlive their use.
bool InstallWizardTranslation(QTranslator& wizard, QTranslator& qt);

// Whether the platform the wizard would use has a display: QT_QPA_PLATFORM names one that
// needs none (offscreen, minimal, ...), or DISPLAY / WAYLAND_DISPLAY is set for xcb / wayland.
bool WizardHasDisplay();

}  // namespace tabrix
