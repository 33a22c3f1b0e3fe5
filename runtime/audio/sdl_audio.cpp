#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/audio/audio.h"
#include "zuk/log.h"

namespace zuk::audio {

namespace {

// Frames the device asks for at a time, and so the block the output without
// a device mixes at a time.
constexpr uint32_t kBlockFrames = 1024;
// A time counted in frames of the output's rate.
using FrameTime = std::chrono::duration<int64_t, std::ratio<1, kOutputRate>>;
// How far the output without a device may fall behind its schedule (the
// process was not run for a while) before it starts the schedule again from
// now, as a device that ran dry does, instead of mixing the missed blocks at
// once.
constexpr uint64_t kCatchUpBlocks = 4;

struct Output {
    std::mutex deviceMutex;  // guards opening and closing the device, starting and stopping `idle`
    std::mutex mutex;        // guards clients; held by whoever mixes (the device's callback or `idle`)
    std::vector<std::shared_ptr<RenderClient>> clients;
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    bool reported = false;
    // While clients are registered and no device is open: the output's own
    // thread, which mixes the clients into nowhere at the device's pace so
    // that what they play is consumed and ends as it would on a device.
    std::thread idle;
    std::mutex idleMutex;  // guards idleStop
    std::condition_variable idleWake;
    bool idleStop = false;
};

// Never destroyed: the device's thread, or the output's own, may still call
// in while the process ends.
Output& TheOutput() {
    static Output* output = new Output;
    return *output;
}

// Every client adds its frames into `out` (silence first).
void Mix(Output& output, float* out, uint32_t frames) {
    std::fill(out, out + frames * kOutputChannels, 0.0f);
    std::lock_guard lock(output.mutex);
    for (auto& client : output.clients) client->Render(out, frames, kOutputChannels);
}

void Callback(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<float*>(stream);
    uint32_t frames = static_cast<uint32_t>(length) / (sizeof(float) * kOutputChannels);
    Mix(TheOutput(), out, frames);
}

// The output without a device: one block mixed per block time, each when it
// falls due on the steady clock (never sooner), until told to stop.
void MixIntoNowhere(Output& output) {
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * kOutputChannels);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    uint64_t blocks = 0;  // mixed since `start`
    std::unique_lock lock(output.idleMutex);
    while (!output.idleStop) {
        lock.unlock();
        Mix(output, block.data(), kBlockFrames);
        lock.lock();
        ++blocks;
        auto due = start + std::chrono::duration_cast<Clock::duration>(FrameTime(blocks * kBlockFrames));
        Clock::time_point now = Clock::now();
        if (now - due > std::chrono::duration_cast<Clock::duration>(FrameTime(kCatchUpBlocks * kBlockFrames))) {
            start = now;
            blocks = 0;
            due = now;
        }
        output.idleWake.wait_until(lock, due, [&] { return output.idleStop; });
    }
}

// With deviceMutex held, not mutex.
void StartIdle(Output& output) {
    if (output.idle.joinable()) return;
    {
        std::lock_guard lock(output.idleMutex);
        output.idleStop = false;
    }
    output.idle = std::thread([&output] { MixIntoNowhere(output); });
    // Named before the registration returns, so that it shows as soon as it runs.
    pthread_setname_np(output.idle.native_handle(), "sound output");
}

// With deviceMutex held, not mutex (the thread takes it to mix). After it
// returns, the thread calls no client again.
void StopIdle(Output& output) {
    if (!output.idle.joinable()) return;
    {
        std::lock_guard lock(output.idleMutex);
        output.idleStop = true;
    }
    output.idleWake.notify_all();
    output.idle.join();
}

// ALSA's library prints lines of its own on standard error while SDL looks
// for a device (eight where the machine has no sound card), before SDL's
// error says the same in one. Its error handler is set, before SDL loads the
// library, to one that passes them to the log at debug level; the library
// stays loaded, and SDL's load of it finds the same one.
void AlsaLine(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ZUK_LOG_DEBUG("sound", "ALSA: {}{} ({}:{}, {})", text,
                  err != 0 ? std::string(": ") + std::strerror(std::abs(err)) : "", file ? file : "?", line,
                  function ? function : "?");
}

void QuietenAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A driver asked for by name other than ALSA's does not load it.
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (driver && *driver && !std::strstr(driver, "alsa")) return;
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaLine);
    });
}

void ReportNoDevice(Output& output) {
    if (!output.reported)
        ZUK_LOG_WARN("sound", "No sound output: {}; sounds play on into nowhere, at the device's pace", SDL_GetError());
    output.reported = true;
}

// With deviceMutex held, not mutex (the callback takes it).
void OpenDevice(Output& output) {
    if (!output.subsystem) {
        QuietenAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ReportNoDevice(output);
            return;
        }
        output.subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = kBlockFrames;
    want.callback = Callback;
    output.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (output.device == 0) {
        ReportNoDevice(output);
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
    if (output.device == 0) StartIdle(output);
    else StopIdle(output);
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
    if (empty) {
        StopIdle(output);
        CloseDevice(output);
    }
}

bool IsDeviceOpen() {
    Output& output = TheOutput();
    std::lock_guard device(output.deviceMutex);
    return output.device != 0;
}

}  // namespace zuk::audio
