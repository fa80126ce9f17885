#include "wizard/wizard_entry.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/usage.h"
#include "foundation/conversion_settings.h"
#include "platform/data_files.h"
#include "registry/registry_settings.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix {

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool InstallWizardTranslation(QTranslator& wizard, QTranslator& qt) {
    if (settings.language == 0)
        return false;
    // Qt's own texts (the file and colour dialogs), where Debian's qt6-translations-l10n put
    // them.
    if (qt.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    const std::string file = TranslationFile("tabrix_de.qm");
    if (file.empty() || !wizard.load(QString::fromStdString(file)))
        return false;
    QCoreApplication::installTranslator(&wizard);
    return true;
}

bool WizardHasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string_view name = platform ? platform : "";
    if (name.starts_with("xcb"))
        return Set("DISPLAY");
    if (name.starts_with("wayland"))
        return Set("WAYLAND_DISPLAY");
    if (!name.empty())
        return true;
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

int RunWizardWindow() {
    if (!WizardHasDisplay()) {
        std::fputs("Tabrix: cannot open the wizard: no display\n", stderr);
        std::fputs(UsageText().c_str(), stderr);
        return kExitNothingDone;
    }
    UpdateHistory();

    static int argc = 1;
    static char name[] = "tbrx";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tabrix"));
    QApplication::setDesktopFileName(QStringLiteral("tbrx"));
    QTranslator translator;
    QTranslator qtTranslator;
    InstallWizardTranslation(translator, qtTranslator);

    QtWizardDialogs dialogs;
    TabrixWizard wizard(dialogs);
    wizard.exec();
    return wizard.ConversionFailed() ? kExitPartlyFailed : kExitConverted;
}

}  // namespace tabrix
