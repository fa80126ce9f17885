// The one way the program tells its user something outside of a log: on the command line a
// line on standard error ("Tabrix: " and the text); the wizard installs its message box.
#pragma once

#include <functional>
#include <string>

namespace tabrix {

using MessageHandler = std::function<void(const std::string& text)>;

// Shows a message (caption "Tabrix", information icon in the wizard).
void ShowMessage(const std::string& text);
// Replaces the handler; an empty handler restores the standard-error line. Returns the old one.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace tabrix
