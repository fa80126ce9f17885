#include "cli/program_entry.h"

#include <cstdio>

#include "cli/build_config.h"
#include "cli/command_file.h"
#include "cli/command_line_batch.h"
#include "cli/exit_status.h"
#include "cli/usage.h"
#include "foundation/conversion_settings.h"
#include "foundation/process_buffers.h"
#include "foundation/text_functions.h"
#include "platform/codepage.h"
#include "platform/data_files.h"
#include "platform/locale_dates.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "registry/registry_settings.h"

namespace tabrix {

namespace {

constexpr std::string_view kClearHistory = "/clearhistory";
constexpr std::string_view kHistoryTo = "/historyto:";
constexpr std::string_view kHistoryToAdd = "/historytoadd:";

WizardEntry wizardEntry = nullptr;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The history commands, in their order: the clear, then the export. Returns 0 when an export
// could not be written.
int RunHistoryCommands(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (EqualsNoCase(argument, kClearHistory)) {
            ClearHistory();
            break;
        }
    }
    for (const std::string& argument : arguments) {
        const bool add = StartsWithNoCase(argument, kHistoryToAdd);
        if (!add && !StartsWithNoCase(argument, kHistoryTo))
            continue;
        const std::string path = argument.substr(add ? kHistoryToAdd.size() : kHistoryTo.size());
        if (!ExportHistory(path, add)) {
            std::string reason;
            ShowSystemError(&reason);
            ShowMessage("cannot write the history to " + path + ": " + reason);
            return 0;
        }
        break;
    }
    return 1;
}

bool OnlyHistoryCommands(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (!IsHistoryCommand(argument))
            return false;
    return !arguments.empty();
}

int RunWizard() {
    if (wizardEntry)
        return wizardEntry();
#if TABRIX_GUI_BUILT
    ShowMessage("the wizard is not part of this build yet; see tbrx --help");
#else
    ShowMessage("this build has no wizard; see tbrx --help");
#endif
    std::fputs(UsageText().c_str(), stderr);
    return kExitNothingDone;
}

}  // namespace

bool IsHistoryCommand(const std::string& argument) {
    return EqualsNoCase(argument, kClearHistory) || StartsWithNoCase(argument, kHistoryTo) ||
           StartsWithNoCase(argument, kHistoryToAdd);
}

void SetWizardEntry(WizardEntry entry) {
    wizardEntry = entry;
}

int ProgramEntry(const std::vector<std::string>& arguments) {
    AllocateScratchBuffer();

    // Exact and alone: no settings are read or written.
    if (arguments.size() == 1 && arguments[0] == "/uninstall") {
        // Without a configured address: the removal section of the help page installed with
        // this very program, wherever it was installed.
        const std::string page = TABRIX_UNINSTALL_URL[0] ? std::string(TABRIX_UNINSTALL_URL)
                                                         : HelpPageAddress("removing");
        if (page.empty()) {
            ShowMessage("cannot open the page on removing the program: the help page is not "
                        "installed");
            return kExitNothingDone;
        }
        if (ShellOpen(page))
            return kExitConverted;
        ShowMessage("cannot open " + page);
        return kExitNothingDone;
    }
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitConverted;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::printf("%s\n", BannerText().c_str());
        return kExitConverted;
    }
    // A code page that iconv lacks, or one of several bytes per character, would garble every
    // output: refused before anything is read or written.
    if (std::string error; !CheckCodePageSettings(&error)) {
        ShowMessage(error);
        return kExitNothingDone;
    }

    settings.htmlTextColorRgb = 0;
    settings.htmlBackgroundRgb = 0xFFFFFF;
    settings.htmlTextColor.clear();
    settings.htmlBackground.clear();
    settings.sourcePath.clear();
    settings.exportPath.clear();
    settings.lastSource.clear();
    settings.lastExport.clear();

    LoadRegistrySettings();

    int status = kExitConverted;
    if (!arguments.empty() && !RunHistoryCommands(arguments))
        status = kExitPartlyFailed;

    const LocaleDateFormat dates = CurrentLocaleDateFormat();
    settings.dateOrder = dates.order;
    settings.dateSeparator = dates.separator;

    if (arguments.empty()) {
        status = RunWizard();
    } else if (OnlyHistoryCommands(arguments)) {
        // Nothing to convert: the history commands were the whole job.
    } else if (arguments.size() == 1 && !arguments[0].empty() && arguments[0][0] == '@') {
        std::vector<std::string> line;
        std::string error;
        if (!ReadCommandFile(arguments[0].substr(1), &line, &error)) {
            ShowMessage(error);
            status = kExitNothingDone;
        } else {
            status = CommandLineBatch(line);
        }
    } else {
        status = CommandLineBatch(arguments);
    }
    if (status == kExitSourceFailed)
        return status;  // the batch ended at once: nothing saved

    SaveRegistrySettings();
    return status;
}

}  // namespace tabrix
