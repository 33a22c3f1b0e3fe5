// Simple message boxes for failures a player can fix.
#pragma once

#include <functional>
#include <string_view>

namespace zuk {

enum class SimpleMessageBoxType : int { kHelp = 0, kWarning = 1, kError = 2 };

// Shows a modal message box (or hands it to the recorder when one is set).
void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message);
inline void ShowSimpleMessageBox(int type, std::string_view message) {
    ShowSimpleMessageBox(static_cast<SimpleMessageBoxType>(type), message);
}

// Diverts message boxes: tests record them instead of blocking on a dialog. Empty restores.
using MessageBoxRecorder = std::function<void(SimpleMessageBoxType, std::string_view)>;
void SetMessageBoxRecorder(MessageBoxRecorder recorder);

}  // namespace zuk
