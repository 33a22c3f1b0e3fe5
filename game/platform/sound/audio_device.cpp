#include "game/platform/sound/audio_device.h"

#include <cstring>

#include "game/platform/memory.h"
#include "game/platform/sound/music_player_watcher.h"

namespace game::platform {

namespace {

GuestPtr<AudioDevice> Instance() { return GuestPtr<AudioDevice>(Load32(kAudioDeviceInstance)); }

}  // namespace

void CreateAudioDevice() {
    if (Load32(kAudioDeviceInstance) != 0) return;
    GuestPtr<AudioDevice> device(OperatorNew(sizeof(AudioDevice)));
    std::memset(HostPtr(device.Address()), 0, sizeof(AudioDevice));
    Store32(kAudioDeviceInstance, device.Address());
}
GUEST_ROUTINE(CreateAudioDevice);

uint32_t OpenAudioDevice(GuestPtr<AudioDevice> device) {
    GuestAddress engineWord = device.Address() + offsetof(AudioDevice, engine);
    if (xaudio::XAudio2Create(engineWord, 0, 0x30) & 0x80000000u) return 0;
    GuestAddress engine = device->engine;
    GuestStackFrame frame(16);
    GuestAddress count = frame.Alloc<be<uint32_t>>().Address();
    Store32(count, 0);
    CallVirtual<uint32_t>(engine, xaudio::slot::kGetDeviceCount, count);
    GuestAddress details = device.Address() + offsetof(AudioDevice, details);
    // The console counts devices with an 8-bit counter.
    for (uint8_t i = 0; i < Load32(count); ++i) {
        CallVirtual<uint32_t>(engine, xaudio::slot::kGetDeviceDetails, uint32_t{i}, details);
        uint32_t channels = device->details.OutputFormat.nChannels;
        if (channels >= 1 && channels <= 8) break;
    }
    GuestAddress masterWord = device.Address() + offsetof(AudioDevice, masteringVoice);
    uint32_t status =
        CallVirtual<uint32_t>(engine, xaudio::slot::kCreateMasteringVoice, masterWord, 0u, 0u, 0u, 0u, 0u);
    if (status & 0x80000000u) {
        CallVirtual<uint32_t>(engine, xaudio::slot::kRelease);
        device->engine = 0;
        return 0;
    }
    GuestPtr<MusicPlayerWatcher> watcher(OperatorNew(sizeof(MusicPlayerWatcher)));
    ConstructMusicPlayerWatcher(watcher);
    device->watcher = watcher;
    OpenMusicPlayerWatcher(watcher);
    device->open = 1;
    return 1;
}
GUEST_ROUTINE(OpenAudioDevice);

uint32_t CloseAudioDevice(GuestPtr<AudioDevice> device) {
    if (GuestPtr<MusicPlayerWatcher> watcher = device->watcher) {
        CloseMusicPlayerWatcher(watcher);
        DestroyMusicPlayerWatcher(watcher);
        OperatorDelete(watcher.Address());
        device->watcher = nullptr;
    }
    if (uint32_t voice = device->masteringVoice) {
        CallVirtual<void>(voice, xaudio::slot::kDestroyVoice);
        device->masteringVoice = 0;
    }
    if (uint32_t engine = device->engine) {
        CallVirtual<uint32_t>(engine, xaudio::slot::kRelease);
        device->engine = 0;
        device->open = 0;
    }
    return 1;
}
GUEST_ROUTINE(CloseAudioDevice);

void DestroyAudioDevice() {
    GuestPtr<AudioDevice> device = Instance();
    if (!device) return;
    CloseAudioDevice(device);
    OperatorDelete(device.Address());
    Store32(kAudioDeviceInstance, 0);
}
GUEST_ROUTINE(DestroyAudioDevice);

GuestAddress GetAudioDevice() { return Load32(kAudioDeviceInstance); }
GUEST_ROUTINE_AT(0x822CD6F0, GetAudioDevice);

GuestAddress GetAudioEngine() { return Instance()->engine; }
GUEST_ROUTINE_AT(0x822CD798, GetAudioEngine);

GuestAddress GetMasteringVoice() { return Instance()->masteringVoice; }
GUEST_ROUTINE(GetMasteringVoice);

GuestAddress GetAudioDeviceDetails() { return Instance().Address() + offsetof(AudioDevice, details); }
GUEST_ROUTINE(GetAudioDeviceDetails);

GuestAddress GetMusicPlayerWatcher() { return Instance()->watcher.Address(); }
GUEST_ROUTINE(GetMusicPlayerWatcher);

}  // namespace game::platform
