// soundplay: plays sound through the audio library stand-in and the SDL
// output, or writes the mix to a WAV file. A tone, a sound of a bank file or
// a music stream file, the last two through the sound engine's own records.
//
//   soundplay --tone 440 [--seconds 2] [--wav out.wav]
//   soundplay --bank FILE --sound N [--seconds S] [--wav out.wav]
//   soundplay --stream FILE [--seconds S] [--wav out.wav]
//   soundplay --engine --bank FILE --sound N --stream FILE [--seconds S] [--fade S] [--wav out.wav]
//   soundplay --pack FILE --effect N [--seconds S] [--wav out.wav]
//   soundplay --pack FILE --music FILE [--seconds S] [--fade S] [--wav out.wav]
//   soundplay --help                                    the options
// The engine mode runs the game's sound engine with its own thread: it loads
// the bank, plays the sound and the stream through the engine's entry points
// and, after the given time, fades both out. The front-end mode goes through
// the game's sound front-end: it starts the sound manager, registers the
// pack's banks as the initial sound data and plays sound effect N, or plays
// the music file as track 0 and, after the given time, fades the music out
// over the fade time (one frame service per 20 ms of sound) and lets it stop.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "game/framework/task_runner.h"
#include "game/platform/memory.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/bank_table.h"
#include "game/platform/sound/sound_engine.h"
#include "game/platform/sound/source_voice.h"
#include "game/platform/sound/voice_update.h"
#include "game/framework/task.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_frontend.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/platform/sound/shared_buffer.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"
#include "standins/audio/control.h"

namespace soundplay {

using namespace guest;
using namespace game::platform;
using xaudio::XAUDIO2_BUFFER;
using xaudio::XAUDIO2_VOICE_STATE;

// The bank data's shared storage: the program keeps the data until it ends.
void ReleaseBankData(GuestAddress storage) {}
GUEST_ROUTINE(ReleaseBankData);
GuestAddress DestroyBankStorage(GuestAddress storage, uint32_t flags) { return storage; }
GUEST_ROUTINE(DestroyBankStorage);

namespace {

constexpr uint32_t kStep = 480;  // frames per step: 10 ms
// The sound effects the game plays through its front-end: 0 to 34.
constexpr int64_t kLastGameEffect = 34;

// What a bank or pack holds, for a sound asked for that it does not:
// "none", "1 sound (0)", "3 sounds (0 to 2)".
std::string Holding(uint32_t count, const char* one, const char* many) {
    if (count == 0) return std::string("no ") + many;
    if (count == 1) return std::string("1 ") + one + " (0)";
    return std::to_string(count) + " " + many + " (0 to " + std::to_string(count - 1) + ")";
}

void NoSuchSound(const char* holder, const char* what, int64_t asked, uint32_t count, const char* one,
                 const char* many) {
    std::fprintf(stderr, "soundplay: the %s has no %s %lld: it holds %s\n", holder, what, static_cast<long long>(asked),
                 Holding(count, one, many).c_str());
}

struct Options {
    double tone = 0;
    std::string bank;
    int64_t sound = -1;
    std::string stream;
    std::string wav;
    double seconds = -1;
    bool engine = false;
    double fade = 1.0;
    std::string pack;
    int64_t effect = -1;
    std::string music;
};

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Writes the mix as 16-bit stereo; false (and a message) when the file
// cannot be written whole.
bool WriteWav(const std::string& path, const std::vector<float>& frames) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(frames.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(xaudio::kOutputRate);
    u32(xaudio::kOutputRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float v : frames) {
        float c = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    out.close();
    if (out) return true;
    std::fprintf(stderr, "soundplay: cannot write %s\n", path.c_str());
    return false;
}

// A voice of the format, started; 0 on failure (reported).
GuestAddress StartVoice(GuestAddress format) {
    GuestStackFrame frame(16);
    GuestAddress out = frame.Alloc<be<uint32_t>>().Address();
    uint32_t status =
        CallVirtual<uint32_t>(GetAudioEngine(), xaudio::slot::kCreateSourceVoice, out, format, 0u, 2.0f, 0u, 0u, 0u);
    if (status & 0x80000000u) {
        std::fprintf(stderr, "soundplay: the audio library refused the sound's format (%08X)\n", status);
        return 0;
    }
    return Load32(out);
}

uint32_t Queued(GuestAddress voice) {
    GuestStackFrame frame(sizeof(XAUDIO2_VOICE_STATE));
    GuestPtr<XAUDIO2_VOICE_STATE> state = frame.Alloc<XAUDIO2_VOICE_STATE>();
    CallVirtual<void>(voice, xaudio::slot::kGetState, state.Address(), 0u);
    return state->BuffersQueued;
}

// What one run plays: a step of work between two 10 ms slices of sound; false when done.
class Player {
public:
    virtual ~Player() = default;
    virtual bool Step() = 0;
};

class VoicePlayer : public Player {
public:
    explicit VoicePlayer(GuestAddress voice) : voice_(voice) {}
    bool Step() override { return Queued(voice_) != 0; }

protected:
    GuestAddress voice_;
};

// A music stream played by the engine's own voice update on a stream record.
class StreamPlayer : public Player {
public:
    explicit StreamPlayer(GuestPtr<SourceVoiceRecord> record) : record_(record) {}
    bool Step() override {
        UpdateSourceVoice(record_, 0, 0.01f, 1.0f);
        return IsVoiceInUse(record_) != 0;
    }

private:
    GuestPtr<SourceVoiceRecord> record_;
};

// A shared data reference to a copy of the file's bytes; null when it cannot be read.
GuestPtr<game::platform::SharedBuffer> ShareFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        std::fprintf(stderr, "soundplay: cannot read %s\n", path.c_str());
        return GuestPtr<game::platform::SharedBuffer>();
    }
    GuestAddress data = OperatorNew(static_cast<uint32_t>(bytes.size()) + 1);
    std::memcpy(HostPtr(data), bytes.data(), bytes.size());
    GuestAddress storageClass = OperatorNew(8);
    Store32(storageClass, GUEST_ADDRESS_OF(ReleaseBankData));
    Store32(storageClass + 4, GUEST_ADDRESS_OF(DestroyBankStorage));
    GuestPtr<game::platform::SharedBufferStorage> storage(OperatorNew(sizeof(game::platform::SharedBufferStorage)));
    storage->classWord = storageClass;
    storage->elementSize = 1;
    storage->refCount = 2;  // the program keeps one reference
    storage->elementCount = static_cast<uint32_t>(bytes.size());
    GuestPtr<game::platform::SharedBuffer> ref(OperatorNew(sizeof(game::platform::SharedBuffer)));
    ref->begin = data;
    ref->data = data;
    ref->end = data + static_cast<uint32_t>(bytes.size());
    ref->storage = storage;
    return ref;
}

// Mixes (or waits) 10 ms; with a capture the slice is appended to `mix`.
void Slice(bool capture, std::vector<float>& mix) {
    std::vector<float> slice(kStep * 2);
    if (capture) {
        xaudio::RenderEngine(GetAudioEngine(), slice.data(), kStep);
        mix.insert(mix.end(), slice.begin(), slice.end());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The game's sound engine with its thread: a bank sound and a stream, faded out together.
int RunEngine(const Options& options) {
    bool capture = !options.wav.empty();
    xaudio::SetLiveOutput(!capture);
    std::filesystem::path path = std::filesystem::absolute(options.stream);
    zuk::vfs::SetDeviceRoot("game", path.parent_path());
    std::string name = path.filename().string();
    GuestAddress guestName = OperatorNew(static_cast<uint32_t>(name.size()) + 1);
    std::memcpy(HostPtr(guestName), name.c_str(), name.size() + 1);
    GuestPtr<game::platform::SharedBuffer> bank = ShareFile(options.bank);
    if (!bank) return 1;

    GuestPtr<SoundEngine> engine(OperatorNew(sizeof(SoundEngine)));
    ConstructSoundEngine(engine);
    GuestPtr<SoundEngineSettings> settings(OperatorNew(sizeof(SoundEngineSettings)));
    FillDefaultSoundEngineSettings(settings);
    InitSoundEngine(engine, settings);
    if (GetAudioEngine() == 0) {
        std::fprintf(stderr, "soundplay: the audio device did not open\n");
        DestroySoundEngine(engine);
        return 1;
    }
    if (!LoadBankIntoSlot(engine, 0, bank)) {
        std::fprintf(stderr, "soundplay: %s is not a sound bank this engine takes\n", options.bank.c_str());
        DestroySoundEngine(engine);
        return 1;
    }
    GuestPtr<SoundHandle> sound(OperatorNew(sizeof(SoundHandle)));
    GuestPtr<SoundHandle> music(OperatorNew(sizeof(SoundHandle)));
    if (const uint32_t count = GetBankSoundCount(engine, 0); options.sound >= count) {
        NoSuchSound("bank", "sound", options.sound, count, "sound", "sounds");
        DestroySoundEngine(engine);
        return 1;
    }
    PlayBankSound(sound, engine, 0, static_cast<uint32_t>(options.sound), 0);
    SoundServiceCall1(music, engine, guestName, 1);
    if (sound->voiceId == kNoVoice)
        std::fprintf(stderr, "soundplay: sound %lld of the bank was not played\n",
                     static_cast<long long>(options.sound));
    if (music->voiceId == kNoVoice) std::fprintf(stderr, "soundplay: the stream was not taken\n");

    std::vector<float> mix;
    double seconds = options.seconds > 0 ? options.seconds : 5.0;
    uint64_t steps = static_cast<uint64_t>(seconds * 100);
    bool started = false;
    for (uint64_t step = 0; step < steps; ++step) {
        // A music stream waits, paused, for its start once its first chunk is queued.
        if (!started && SoundServiceCall3(engine, music) == 2) started = ResumeSound(engine, music);
        Slice(capture, mix);
    }
    if (!started && music->voiceId != kNoVoice) std::fprintf(stderr, "soundplay: the stream did not play\n");
    SoundServiceCall2(engine, sound, static_cast<float>(options.fade));
    SoundServiceCall2(engine, music, static_cast<float>(options.fade));
    for (uint64_t step = 0; step < 100 * (options.fade + 2) &&
                            (SoundServiceCall3(engine, sound) != 0 || SoundServiceCall3(engine, music) != 0);
         ++step)
        Slice(capture, mix);
    Slice(capture, mix);  // and what follows the end: silence
    DestroySoundEngine(engine);
    return capture && !WriteWav(options.wav, mix) ? 1 : 0;
}

// The sound front-end over the engine with its thread: a pack's sound effect, or a music track faded out.
int RunFrontEnd(const Options& options) {
    using namespace game;
    bool capture = !options.wav.empty();
    xaudio::SetLiveOutput(!capture);
    std::vector<uint8_t> packBytes;
    if (!ReadFile(options.pack, &packBytes)) {
        std::fprintf(stderr, "soundplay: cannot read %s\n", options.pack.c_str());
        return 1;
    }
    // The tasks the front-end spawns (fades, waiting requests) run once a frame.
    constexpr uint32_t kNodes = 64;
    GuestPtr<framework::TaskManager> tasks = framework::InitTaskManager(
        OperatorNew(sizeof(framework::TaskManager) + kNodes * sizeof(framework::TaskNode) + 16), 0, kNodes);
    framework::Scheduler()->manager = tasks;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::InstallGenericTaskDescriptor();
    // The fixture pack's letters and levels: the pack was written for this program.
    std::memcpy(sound::g_soundPackImageData.packMagic, "SPK", 3);
    sound::g_soundManagerImageData.entryVolumeScale = 1.0f / 127.0f;
    GuestPtr<sound::SoundPoolEntry> pools(OperatorNew(4 * sizeof(sound::SoundPoolEntry)));
    for (int k = 0; k < 4; ++k) {
        pools[k].classCount[0] = k == 0 ? 10 : 2;
        pools[k].classCount[1] = 0;
        pools[k].classCount[2] = 0;
        pools[k].exclusiveChannel = 0;
    }
    GuestAddress ready = sound::InitSoundManager(0, sound::kBankHeaderArea, 2048, pools, 4, 0, 0, 10, 2, 9);
    GuestPtr<sound::SoundFrontEndState> state = sound::SoundState();
    state->soundReadyPointer = ready;
    state->musicBaseLevel = 1.0f;
    for (int c = 0; c < 32; ++c) state->channelBaseLevels[c] = 1.0f;
    if (GetAudioEngine() == 0) {
        std::fprintf(stderr, "soundplay: the audio device did not open\n");
        sound::ShutdownSoundManager();
        return 1;
    }
    GuestAddress pack = OperatorNewAligned(static_cast<uint32_t>(packBytes.size()), 16);
    std::memcpy(HostPtr(pack), packBytes.data(), packBytes.size());
    uint32_t bytes = static_cast<uint32_t>(packBytes.size());
    if (!sound::IsSoundPackWhole(pack, bytes)) {
        std::fprintf(stderr, "soundplay: %s is not a whole sound pack\n", options.pack.c_str());
        sound::ShutdownSoundManager();
        return 1;
    }
    if (sound::RegisterSoundBlocks(pack + sound::kSoundPackBlocksOffset, static_cast<int32_t>(Load32(pack + 20)), pack,
                                   0, 0, 0, bytes) < 0)
        std::fprintf(stderr, "soundplay: a bank of the pack was not registered\n");

    if (!options.music.empty()) {
        std::filesystem::path path = std::filesystem::absolute(options.music);
        zuk::vfs::SetDeviceRoot("game", path.parent_path());
        std::string name = path.filename().string();
        GuestAddress guestName = OperatorNew(static_cast<uint32_t>(name.size()) + 1);
        std::memcpy(HostPtr(guestName), name.c_str(), name.size() + 1);
        GuestAddress names = OperatorNew(4);
        Store32(names, guestName);
        GuestAddress format = OperatorNew(8);
        std::memcpy(HostPtr(format), "%s%s", 5);
        GuestAddress empty = OperatorNew(4);
        Store8(empty, 0);
        GuestAddress setting = OperatorNew(4);
        Store32(setting, 1);
        sound::g_musicImageData.trackNames = names;
        sound::g_musicImageData.pathFormat = format;
        sound::g_musicImageData.pathPart = empty;
        sound::g_musicImageData.volumeSettingScale = 1.0f;
        sound::g_musicImageData.musicVolumeSetting = setting;
        sound::ResetMusicStream();
        sound::PlayMusicTrack(0, 0, 0, 0);
        if (!sound::MusicStreamRef()->owner) std::fprintf(stderr, "soundplay: the music was not taken\n");
    } else {
        // Effect N is sound N of the pack's first bank (pool 0, bank 0), within the game's effects.
        const uint32_t count =
            static_cast<uint32_t>(std::clamp<int64_t>(game::sound::GetBankSoundCount(0, 0), 0, kLastGameEffect + 1));
        if (options.effect > kLastGameEffect) {
            std::fprintf(stderr, "soundplay: there is no sound effect %lld: the game's effects are 0 to %lld\n",
                         static_cast<long long>(options.effect), static_cast<long long>(kLastGameEffect));
            sound::ShutdownSoundManager();
            return 1;
        }
        if (options.effect >= count) {
            NoSuchSound("pack", "sound effect", options.effect, count, "effect", "effects");
            sound::ShutdownSoundManager();
            return 1;
        }
        if (sound::PlaySoundEffect(static_cast<int32_t>(options.effect), 0.0f) != 0) {
            std::fprintf(stderr, "soundplay: sound effect %lld was not played\n",
                         static_cast<long long>(options.effect));
            sound::ShutdownSoundManager();
            return 1;
        }
    }

    std::vector<float> mix;
    double seconds = options.seconds > 0 ? options.seconds : 2.0;
    uint64_t frames = static_cast<uint64_t>(seconds * 60), fadeFrames = static_cast<uint64_t>(options.fade * 60);
    bool started = false;
    auto frame = [&] {
        tasks->laterPass = 0;
        framework::RunTaskList(tasks);
        sound::RunSoundFrameService();
        // A music stream waits, paused, for its start once its first chunk is queued.
        GuestPtr<SoundHandle> stream = sound::MusicStreamRef();
        if (!started && stream->owner && SoundServiceCall3(stream->owner, stream) == 2) {
            sound::ToggleMusicPause();
            started = true;
        }
        // Two 10 ms slices of sound per frame.
        Slice(capture, mix);
        Slice(capture, mix);
    };
    for (uint64_t f = 0; f < frames; ++f) frame();
    if (!options.music.empty()) {
        sound::SetMusicVolume(0.0f, 0.0f, static_cast<int32_t>(fadeFrames > 0 ? fadeFrames : 1), 1);
        for (uint64_t f = 0; f < fadeFrames + 30; ++f) frame();
    }
    sound::ShutdownSoundManager();
    return capture && !WriteWav(options.wav, mix) ? 1 : 0;
}

int Run(const Options& options) {
    zuk::GuestMemory memory;
    GuestContext context{};
    context.r1 = 0x2FFF0000;
    context.fpscr = kDefaultFpControl;
    ScopedContextBinding binding(context);
    zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
    if (options.engine) return RunEngine(options);
    if (!options.pack.empty()) return RunFrontEnd(options);
    bool capture = !options.wav.empty();
    xaudio::SetLiveOutput(!capture);

    CreateAudioDevice();
    GuestPtr<AudioDevice> device(GetAudioDevice());
    if (!OpenAudioDevice(device)) {
        std::fprintf(stderr, "soundplay: the audio device did not open\n");
        return 1;
    }
    GuestPtr<SoundBankTable> table(OperatorNew(sizeof(SoundBankTable)));
    ConstructSoundBankTable(table);
    InitSoundBankTable(table);

    std::unique_ptr<Player> player;
    if (options.tone > 0) {
        GuestPtr<xaudio::WAVEFORMATEXTENSIBLE> format(OperatorNew(sizeof(xaudio::WAVEFORMATEXTENSIBLE)));
        *format = xaudio::WAVEFORMATEXTENSIBLE{};
        format->wFormatTag = xaudio::kFormatPcm;
        format->nChannels = 1;
        format->nSamplesPerSec = xaudio::kOutputRate;
        format->wBitsPerSample = 16;
        format->nBlockAlign = 2;
        format->nAvgBytesPerSec = xaudio::kOutputRate * 2;
        // One second of big-endian samples at half of full scale, looped.
        uint32_t samples = xaudio::kOutputRate;
        GuestAddress data = OperatorNew(samples * 2);
        for (uint32_t i = 0; i < samples; ++i)
            Store16(data + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::lround(
                                      16383.5 * std::sin(2 * 3.14159265358979323846 * options.tone * i / samples)))));
        GuestPtr<XAUDIO2_BUFFER> buffer(OperatorNew(sizeof(XAUDIO2_BUFFER)));
        *buffer = XAUDIO2_BUFFER{};
        buffer->pAudioData = data;
        buffer->AudioBytes = samples * 2;
        buffer->LoopCount = xaudio::kLoopInfinite;
        GuestAddress voice = StartVoice(format.Address());
        if (!voice) return 1;
        CallVirtual<uint32_t>(voice, xaudio::slot::kSubmitSourceBuffer, buffer.Address(), 0u);
        CallVirtual<uint32_t>(voice, xaudio::slot::kStart, 0u, 0u);
        player = std::make_unique<VoicePlayer>(voice);
    } else if (!options.bank.empty()) {
        GuestPtr<game::platform::SharedBuffer> ref = ShareFile(options.bank);
        if (!ref) return 1;
        if (!RegisterBankData(table, 0, ref)) {
            std::fprintf(stderr, "soundplay: %s is not a sound bank this engine takes\n", options.bank.c_str());
            return 1;
        }
        GuestPtr<WaveData> wave(GetBankSound(table, 0, static_cast<uint32_t>(options.sound)));
        if (!wave) {
            NoSuchSound("bank", "sound", options.sound, GetBankSlotSoundCount(table, 0), "sound", "sounds");
            return 1;
        }
        GuestAddress voice = StartVoice(GetWaveFormat(wave));
        if (!voice) return 1;
        if (CallVirtual<uint32_t>(voice, xaudio::slot::kSubmitSourceBuffer, GetWaveBuffer(wave), 0u) != 0) {
            std::fprintf(stderr, "soundplay: the audio library refused the sound's data\n");
            return 1;
        }
        CallVirtual<uint32_t>(voice, xaudio::slot::kStart, 0u, 0u);
        player = std::make_unique<VoicePlayer>(voice);
    } else {
        std::filesystem::path path = std::filesystem::absolute(options.stream);
        zuk::vfs::SetDeviceRoot("game", path.parent_path());
        std::string name = path.filename().string();
        GuestAddress guestName = OperatorNew(static_cast<uint32_t>(name.size()) + 1);
        std::memcpy(HostPtr(guestName), name.c_str(), name.size() + 1);
        GuestPtr<StreamSlot> stream(GetStreamSlot(table, AcquireStreamSlot(table)));
        if (!OpenStreamSlot(stream, guestName, 0, 1) || GetStreamState(stream) != kStreamHeaderRead) {
            std::fprintf(stderr, "soundplay: %s is not a music stream this engine plays\n", options.stream.c_str());
            return 1;
        }
        GuestAddress voice = StartVoice(GetStreamFormat(stream));
        if (!voice) return 1;
        // The record as the stream start request leaves it: prepared, the stream attached.
        GuestPtr<SourceVoiceRecord> record(OperatorNew(sizeof(SourceVoiceRecord)));
        ConstructSourceVoiceRecord(record);
        record->sourceVoice = voice;
        record->state = 4;
        SetVoiceStream(record, stream);
        player = std::make_unique<StreamPlayer>(record);
    }

    double seconds = options.seconds > 0 ? options.seconds : (options.tone > 0 ? 2.0 : 600.0);
    uint64_t steps = static_cast<uint64_t>(seconds * 100);
    std::vector<float> mix;
    std::vector<float> slice(kStep * 2);
    for (uint64_t step = 0; step < steps && player->Step(); ++step) {
        if (capture) {
            xaudio::RenderEngine(GetAudioEngine(), slice.data(), kStep);
            mix.insert(mix.end(), slice.begin(), slice.end());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const bool written = !capture || WriteWav(options.wav, mix);
    DestroySoundBankTable(table);
    DestroyAudioDevice();
    return written ? 0 : 1;
}

}  // namespace

}  // namespace soundplay

int main(int argc, char** argv) {
    soundplay::Options options;
    CLI::App app{
        "Plays sound through the audio library stand-in and the SDL output, or writes the mix to a WAV file: a tone, "
        "a sound of a bank file or a music stream file; the whole sound engine with its thread (--engine); or the "
        "game's sound front-end on a sound pack (--pack).",
        "soundplay"};
    // An output file in a folder that is not there is refused before anything plays.
    const CLI::Validator inExistingFolder(
        [](std::string& path) {
            const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
            std::error_code ec;
            return std::filesystem::is_directory(folder, ec) ? std::string()
                                                             : "the folder " + folder.string() + " does not exist";
        },
        "", "in an existing folder");
    auto* tone = app.add_option("--tone", options.tone, "Play a sine tone of HZ hertz (2 s by default)")
                     ->check(CLI::Range(1.0, 23999.0))
                     ->type_name("HZ");
    auto* bank = app.add_option("--bank", options.bank, "A sound bank file; play its sound --sound N")
                     ->check(CLI::ExistingFile)
                     ->type_name("FILE");
    auto* sound = app.add_option("--sound", options.sound, "The sound of the bank to play (0..65535)")
                      ->check(CLI::Range(0, 0xFFFF))
                      ->type_name("N");
    auto* stream = app.add_option("--stream", options.stream, "A music stream file to play")
                       ->check(CLI::ExistingFile)
                       ->type_name("FILE");
    auto* engine = app.add_flag("--engine", options.engine,
                                "Through the game's sound engine with its thread: --bank FILE --sound N and --stream "
                                "FILE together, faded out after --seconds over --fade");
    auto* pack = app.add_option("--pack", options.pack,
                                "Through the game's sound front-end on a sound pack: --effect N or --music FILE")
                     ->check(CLI::ExistingFile)
                     ->type_name("FILE");
    auto* effect = app.add_option("--effect", options.effect, "The pack's sound effect to play")
                       ->check(CLI::Range(int64_t{0}, int64_t{0x7FFFFFFF}))
                       ->type_name("N");
    auto* music = app.add_option("--music", options.music, "A music file to play as track 0, then fade out")
                      ->check(CLI::ExistingFile)
                      ->type_name("FILE");
    app.add_option("--seconds", options.seconds,
                   "How long to play (a tone 2 s, a sound or stream to its end or 600 s, the engine 5 s, the "
                   "front-end 2 s)")
        ->check(CLI::Range(0.01, 86400.0))
        ->type_name("S");
    auto* fade =
        app.add_option("--fade", options.fade, "With --engine or --pack --music: the fade-out's length (0..60)")
            ->check(CLI::Range(0.0, 60.0))
            ->type_name("S");
    app.add_option("--wav", options.wav, "Write the mix to this WAV file instead of playing it")
        ->check(inExistingFolder)
        ->type_name("OUT.wav");

    sound->needs(bank);
    effect->needs(pack);
    music->needs(pack);
    effect->excludes(music);
    for (CLI::Option* other : {tone, bank, stream, engine}) pack->excludes(other);
    engine->excludes(tone);
    try {
        app.parse(argc, argv);
        // What each mode needs, said once the whole command line is known.
        if (options.engine && (!bank->count() || !sound->count() || !stream->count()))
            throw CLI::ValidationError("--engine needs --bank FILE, --sound N and --stream FILE");
        if (pack->count() && !effect->count() && !music->count())
            throw CLI::ValidationError("--pack needs one of --effect N or --music FILE");
        if (!options.engine && !pack->count()) {
            if (tone->count() + bank->count() + stream->count() != 1)
                throw CLI::ValidationError(
                    "give one of --tone HZ, --bank FILE --sound N, --stream FILE, --engine or --pack");
            if (bank->count() && !sound->count()) throw CLI::ValidationError("--bank needs --sound N");
        }
        if (fade->count() && !options.engine && !music->count())
            throw CLI::ValidationError("--fade",
                                       "fades only the engine's sounds (--engine) or the music (--pack --music)");
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    return soundplay::Run(options);
}
