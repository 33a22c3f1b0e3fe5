// Simple message boxes for failures a player can fix.
#pragma once

#include <functional>
#include <string_view>

namespace zuk {

enum class SimpleMessageBoxType : int { kHelp = 0, kWarning = 1, kError = 2 };

// Shows a modal message box (or hands it to the recorder when one is set) and waits until it is
// closed. SIGINT, SIGTERM and SIGHUP close it too; the signal then takes its usual course.
void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message);
inline void ShowSimpleMessageBox(int type, std::string_view message) {
    ShowSimpleMessageBox(static_cast<SimpleMessageBoxType>(type), message);
}

// Diverts message boxes: tests record them instead of blocking on a dialog. Empty restores.
using MessageBoxRecorder = std::function<void(SimpleMessageBoxType, std::string_view)>;
void SetMessageBoxRecorder(MessageBoxRecorder recorder);

// A program whose entry point hands a start with this first argument to RunMessageBoxHelper
// (arguments: kind, text, the showing program's process id) calls UseMessageBoxHelper: its boxes
// are then shown by the program started again for the purpose, which a signal can end. Other
// programs (the tests) show them in their own process.
inline constexpr const char* kMessageBoxHelperArgument = "--zuk-message-box-helper";
int RunMessageBoxHelper(int argc, char** argv);
void UseMessageBoxHelper();

}  // namespace zuk
