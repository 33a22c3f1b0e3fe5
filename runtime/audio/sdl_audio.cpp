#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "runtime/audio/audio.h"
#include "zuk/log.h"

namespace zuk::audio {

namespace {

struct Output {
    std::mutex deviceMutex;  // guards opening and closing the device
    std::mutex mutex;        // guards clients; held by the device's callback while it mixes
    std::vector<std::shared_ptr<RenderClient>> clients;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    bool reported = false;
};

// Never destroyed: the device's thread may still call in while the process ends.
Output& TheOutput() {
    static Output* output = new Output;
    return *output;
}

void Callback(void*, Uint8* stream, int length) {
    Output& output = TheOutput();
    auto* out = reinterpret_cast<float*>(stream);
    uint32_t frames = static_cast<uint32_t>(length) / (sizeof(float) * kOutputChannels);
    std::fill(out, out + frames * kOutputChannels, 0.0f);
    std::lock_guard lock(output.mutex);
    for (auto& client : output.clients) client->Render(out, frames, kOutputChannels);
}

// With deviceMutex held, not mutex (the callback takes it).
void OpenDevice(Output& output) {
    if (!output.subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (!output.reported) ZUK_LOG_WARN("sound", "No sound output: {}", SDL_GetError());
            output.reported = true;
            return;
        }
        output.subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = 1024;
    want.callback = Callback;
    output.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (output.device == 0) {
        if (!output.reported) ZUK_LOG_WARN("sound", "No sound output: {}", SDL_GetError());
        output.reported = true;
        return;
    }
    SDL_PauseAudioDevice(output.device, 0);
}

void CloseDevice(Output& output) {
    if (output.device != 0) SDL_CloseAudioDevice(output.device);
    output.device = 0;
    if (output.subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.subsystem = false;
}

}  // namespace

void AddRenderClient(std::shared_ptr<RenderClient> client) {
    Output& output = TheOutput();
    std::lock_guard device(output.deviceMutex);
    {
        std::lock_guard lock(output.mutex);
        output.clients.push_back(std::move(client));
    }
    if (output.device == 0) OpenDevice(output);
}

void RemoveRenderClient(const RenderClient* client) {
    Output& output = TheOutput();
    std::lock_guard device(output.deviceMutex);
    bool empty = false;
    std::shared_ptr<RenderClient> removed;  // destroyed outside the lock
    {
        std::lock_guard lock(output.mutex);
        auto it = std::find_if(output.clients.begin(), output.clients.end(),
                               [&](const auto& c) { return c.get() == client; });
        if (it != output.clients.end()) {
            removed = std::move(*it);
            output.clients.erase(it);
        }
        empty = output.clients.empty();
    }
    if (empty) CloseDevice(output);
}

bool IsDeviceOpen() {
    Output& output = TheOutput();
    std::lock_guard device(output.deviceMutex);
    return output.device != 0;
}

}  // namespace zuk::audio
