#include "dbase/dbf_notes.h"

#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/messages.h"

namespace tabrix {

namespace {

std::string Subject(const std::string& column, const std::string& field) {
    return "column \"" + column + "\" (field " + field + ")";
}

}  // namespace

void DbfNotes::Value(std::int32_t row, const std::string& column, const std::string& field,
                     const std::string& what) {
    valuesSeen_ = true;
    if (valueLines_.size() >= kMaxValueLines) {
        ++moreValues_;
        return;
    }
    valueLines_.push_back("row " + std::to_string(row + 1) + ", " + Subject(column, field) + ": " +
                          what);
}

void DbfNotes::Field(const std::string& column, const std::string& field, const std::string& what) {
    (valuesSeen_ ? lateLines_ : earlyLines_).push_back(Subject(column, field) + ": " + what);
}

std::vector<std::string> DbfNotes::Lines() const {
    std::vector<std::string> lines = earlyLines_;
    lines.insert(lines.end(), valueLines_.begin(), valueLines_.end());
    if (moreValues_ > 0)
        lines.push_back(std::to_string(moreValues_) + " more value" +
                        (moreValues_ == 1 ? " was" : "s were") +
                        " left blank or marked with '*' as those above (not listed)");
    lines.insert(lines.end(), lateLines_.begin(), lateLines_.end());
    return lines;
}

void DbfNotes::Deliver(const std::string& path) {
    const std::vector<std::string> lines = Lines();
    if (settings.logFile) {
        for (const std::string& line : lines)
            WriteLog(NowStamp() + " " + path + ": " + line + "\r\n");
    } else if (settings.commandLineMode) {
        for (const std::string& line : lines)
            ShowMessage(path + ": " + line);
    } else if (!lines.empty()) {
        // One message box, not one per line.
        std::string text = path + ":";
        for (const std::string& line : lines)
            text += "\n" + line;
        ShowMessage(text);
    }
    *this = DbfNotes();
}

}  // namespace tabrix
