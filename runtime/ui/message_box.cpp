#include "zuk/ui/message_box.h"

#include <mutex>
#include <string>

#include <SDL.h>

#include "zuk/runtime_flags.h"

namespace zuk {
namespace {
std::mutex g_mutex;
MessageBoxRecorder g_recorder;
}  // namespace

void SetMessageBoxRecorder(MessageBoxRecorder recorder) {
    std::lock_guard lock(g_mutex);
    g_recorder = std::move(recorder);
}

void ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message) {
    MessageBoxRecorder recorder;
    {
        std::lock_guard lock(g_mutex);
        recorder = g_recorder;
    }
    if (recorder) {
        recorder(type, message);
        return;
    }
    // Unattended runs (scripts, tests of the built program) must never wait on a dialog.
    if (!flags::show_message_boxes) return;
    uint32_t box_flags = type == SimpleMessageBoxType::kError     ? SDL_MESSAGEBOX_ERROR
                         : type == SimpleMessageBoxType::kWarning ? SDL_MESSAGEBOX_WARNING
                                                                  : SDL_MESSAGEBOX_INFORMATION;
    const std::string text(message);
    SDL_ShowSimpleMessageBox(box_flags, "Error", text.c_str(), nullptr);
}

}  // namespace zuk
