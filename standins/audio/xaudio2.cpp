// The audio library stand-in: guest objects over a host mixer.
#include "standins/audio/control.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/audio/audio.h"
#include "standins/audio/xma2_decoder.h"
#include "standins/crt/heap.h"
#include "zuk/log.h"

namespace xaudio {

using namespace ::guest;

namespace {

// The library's data page: its three virtual tables (runtime-owned guest data, far from the game's pages).
constexpr GuestAddress kLibraryPage = 0x18F00000;
constexpr GuestAddress kEngineTable = kLibraryPage;
constexpr GuestAddress kMasteringTable = kLibraryPage + 0x100;
constexpr GuestAddress kSourceTable = kLibraryPage + 0x200;
constexpr GuestAddress kEffectTable = kLibraryPage + 0x300;

constexpr uint32_t kMaxChannels = 8;

struct QueuedBuffer {
    uint32_t flags = 0;
    uint32_t data = 0;
    uint32_t bytes = 0;
    uint32_t context = 0;
    uint32_t total = 0;  // samples in the buffer
    uint32_t playBegin = 0, playEnd = 0;
    uint32_t loopBegin = 0, loopEnd = 0, loopCount = 0;
    std::vector<float> decoded;  // XMA2: the buffer's samples, decoded once at submission
};

struct Engine;

// The buffers a voice keeps room for (the library's own limit of queued buffers).
constexpr size_t kQueueRoom = 64;

struct Voice {
    Voice() { queue.reserve(kQueueRoom); }
    Engine* engine = nullptr;
    GuestAddress object = 0;
    bool master = false;
    // Format.
    uint16_t tag = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytesPerSample = 0;  // of one channel; 0 for XMA2
    bool isFloat = false;
    std::unique_ptr<Xma2Decoder> decoder;
    // Playback: the queued buffers, front first, in room the voice keeps
    // (a voice started again and again queues and drops buffers without
    // allocating; a queue longer than the room still grows).
    std::vector<QueuedBuffer> queue;
    double position = 0.0;  // sample index in the front buffer
    uint32_t loopsDone = 0;
    bool started = false;
    uint64_t samplesPlayed = 0;
    float volume = 1.0f;
    float ratio = 1.0f;
    float maxRatio = 2.0f;
    float channelVolumes[kMaxChannels] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<GuestAddress> effects;          // the chain's effects, one reference each
    uint32_t matrixOut = 0;                     // destination channels of the matrix
    float matrix[kMaxChannels * kMaxChannels];  // [destination * channels + source]
};

class EngineClient;

struct Engine {
    GuestAddress object = 0;
    int32_t references = 1;
    std::map<GuestAddress, std::unique_ptr<Voice>> voices;
    Voice* master = nullptr;
    std::shared_ptr<EngineClient> client;
    std::vector<float> scratch;
};

struct Library {
    std::mutex mutex;  // guards everything below; the mixer holds it while it mixes
    std::map<GuestAddress, std::unique_ptr<Engine>> engines;
    std::map<GuestAddress, Voice*> voices;  // every voice object of every engine
    std::vector<DeviceEntry> devices;
    bool customDevices = false;
    bool live = true;
    struct Failure {
        uint32_t status = 0;
        uint32_t count = 0;
    } failures[5];
    std::map<GuestAddress, int32_t> effects;  // effect object -> references
    std::vector<EffectCall> effectCalls;
    // With `pooledVoices` (SetPooledSourceVoices), the source voices' objects:
    // a block of them taken from the guest heap with the first engine and
    // given back with the last, so that voices made and destroyed while sounds
    // play take nothing of the game's heap (as the console's library keeps its
    // own memory); a voice past the block's count comes from the heap.
    bool pooledVoices = false;
    GuestAddress sourceBlock = 0;
    std::vector<GuestAddress> sourceFree;  // the free objects, the next one last
    // Also with `pooledVoices`: a destroyed source voice's host record and
    // its places in the voice lists are kept for the next voice, and no log
    // of effect calls is kept, so that making and destroying voices takes
    // no host memory once the first ones were made either.
    std::vector<std::map<GuestAddress, std::unique_ptr<Voice>>::node_type> spareVoices;
    std::vector<std::map<GuestAddress, Voice*>::node_type> spareEntries;
    std::vector<GuestAddress> chainScratch;
};

// Never destroyed: an output device's thread may still mix while the process ends.
Library& Lib() {
    static Library* library = new Library;
    return *library;
}

std::vector<DeviceEntry> Devices(Library& lib) {
    if (lib.customDevices) return lib.devices;
    return {DeviceEntry{u"Speakers", static_cast<uint16_t>(zuk::audio::kOutputChannels), 0x3}};
}

// A scripted failure for this call, or 0.
uint32_t TakeFailure(Library& lib, Operation operation) {
    auto& failure = lib.failures[static_cast<int>(operation)];
    if (failure.count == 0) return 0;
    --failure.count;
    return failure.status;
}

void MixEngine(Engine& engine, float* out, uint32_t frames, uint32_t outChannels);

class EngineClient final : public zuk::audio::RenderClient {
public:
    explicit EngineClient(Engine* engine) : engine_(engine) {}
    void Render(float* out, uint32_t frames, uint32_t channels) override {
        Library& lib = Lib();
        std::lock_guard lock(lib.mutex);
        if (!engine_ || !engine_->master) return;
        uint32_t master = engine_->master->channels;
        std::vector<float>& scratch = engine_->scratch;
        if (scratch.size() < static_cast<size_t>(frames) * master) scratch.resize(static_cast<size_t>(frames) * master);
        MixEngine(*engine_, scratch.data(), frames, master);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < channels && c < master; ++c) out[f * channels + c] += scratch[f * master + c];
    }
    void Detach() { engine_ = nullptr; }

private:
    Engine* engine_;
};

// ---- Sample reading ------------------------------------------------------------------

float ReadSample(const Voice& voice, const QueuedBuffer& buffer, uint32_t index, uint32_t channel) {
    if (voice.tag == kFormatXma2) return buffer.decoded[static_cast<size_t>(index) * voice.channels + channel];
    GuestAddress at = buffer.data + (index * voice.channels + channel) * voice.bytesPerSample;
    switch (voice.bytesPerSample) {
        case 1:
            return (static_cast<int>(Load8(at)) - 128) / 128.0f;
        case 2:
            return static_cast<int16_t>(Load16(at)) / 32768.0f;
        case 3: {
            const uint8_t* p = HostPtr(at);
            int32_t v =
                static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8)) >> 8;
            return v / 8388608.0f;
        }
        default:
            if (voice.isFloat) return LoadFloat(at);
            return static_cast<float>(static_cast<int32_t>(Load32(at)) / 2147483648.0);
    }
}

// The end of the region the position plays towards now.
uint32_t ActiveEnd(const Voice& voice, const QueuedBuffer& buffer) {
    bool looping = buffer.loopCount != 0 && (buffer.loopCount == kLoopInfinite || voice.loopsDone < buffer.loopCount);
    return looping ? buffer.loopEnd : buffer.playEnd;
}

// Moves past region ends: loops, then buffers. False when the queue ran dry.
bool Settle(Voice& voice) {
    while (!voice.queue.empty()) {
        QueuedBuffer& buffer = voice.queue.front();
        uint32_t end = ActiveEnd(voice, buffer);
        if (voice.position < end) return true;
        if (end == buffer.loopEnd && buffer.loopCount != 0 &&
            (buffer.loopCount == kLoopInfinite || voice.loopsDone < buffer.loopCount) &&
            buffer.loopEnd > buffer.loopBegin) {
            voice.position -= buffer.loopEnd - buffer.loopBegin;
            if (buffer.loopCount != kLoopInfinite) ++voice.loopsDone;
            continue;
        }
        double over = voice.position - end;
        voice.queue.erase(voice.queue.begin());
        voice.loopsDone = 0;
        if (voice.queue.empty()) {
            voice.position = 0.0;
            return false;
        }
        voice.position = voice.queue.front().playBegin + over;
    }
    return false;
}

// Mixes up to `frames` frames from the front buffer without passing its active
// end, interpolating towards the next sample (`next` after the last one);
// returns the frames mixed. A whole step leaves the fraction at 0, so a voice at
// the output's rate and ratio 1 comes out sample-exactly.
uint32_t MixRunAny(Voice& voice, const QueuedBuffer& buffer, uint32_t end, uint32_t next, double step, float* out,
                   uint32_t frames, uint32_t outChannels, uint32_t destinations, const float* gain) {
    double position = voice.position;
    uint32_t f = 0;
    float value[kMaxChannels];
    for (; f < frames && position < end; ++f) {
        uint32_t index = static_cast<uint32_t>(position);
        float fraction = static_cast<float>(position - index);
        uint32_t following = index + 1 < end ? index + 1 : next;
        for (uint32_t s = 0; s < voice.channels; ++s) {
            float a = ReadSample(voice, buffer, index, s);
            value[s] = a + (ReadSample(voice, buffer, following, s) - a) * fraction;
        }
        float* frame = out + static_cast<size_t>(f) * outChannels;
        for (uint32_t d = 0; d < destinations; ++d) {
            float sum = 0.0f;
            for (uint32_t s = 0; s < voice.channels; ++s) sum += value[s] * gain[d * voice.channels + s];
            frame[d] += sum;
        }
        position += step;
    }
    voice.samplesPlayed += static_cast<uint64_t>(std::floor(position) - std::floor(voice.position));
    voice.position = position;
    return f;
}

// The same for the common case: 16-bit samples of one or two channels into
// stereo, with the position in 32.32 fixed point over the run.
template <uint32_t Channels>
uint32_t MixRun16(Voice& voice, const QueuedBuffer& buffer, uint32_t end, uint32_t next, double step, float* out,
                  uint32_t frames, uint32_t outChannels, const float* gain) {
    constexpr double kOne = 4294967296.0;
    const uint8_t* base = HostPtr(buffer.data);
    auto sample = [base](uint32_t index, uint32_t channel) {
        const uint8_t* p = base + 2 * (index * Channels + channel);
        return static_cast<float>(static_cast<int16_t>((p[0] << 8) | p[1])) * (1.0f / 32768.0f);
    };
    uint64_t position = static_cast<uint64_t>(voice.position * kOne);
    uint64_t increment = static_cast<uint64_t>(step * kOne + 0.5);
    uint64_t limit = uint64_t{end} << 32;
    if (increment == 0 || position >= limit) return 0;
    uint64_t count = (limit - position + increment - 1) / increment;
    uint32_t run = count < frames ? static_cast<uint32_t>(count) : frames;
    float* frame = out;
    if (increment == uint64_t{1} << 32 && static_cast<uint32_t>(position) == 0) {
        // Whole steps: every frame is a sample as it stands.
        uint32_t index = static_cast<uint32_t>(position >> 32);
        for (uint32_t f = 0; f < run; ++f, frame += outChannels, ++index) {
            float left = 0.0f, right = 0.0f;
            for (uint32_t s = 0; s < Channels; ++s) {
                float v = sample(index, s);
                left += v * gain[s];
                right += v * gain[Channels + s];
            }
            frame[0] += left;
            frame[1] += right;
        }
        position += uint64_t{run} << 32;
    } else {
        for (uint32_t f = 0; f < run; ++f, frame += outChannels) {
            uint32_t index = static_cast<uint32_t>(position >> 32);
            float fraction = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
            uint32_t following = index + 1 < end ? index + 1 : next;
            float left = 0.0f, right = 0.0f;
            for (uint32_t s = 0; s < Channels; ++s) {
                float a = sample(index, s);
                float v = a + (sample(following, s) - a) * fraction;
                left += v * gain[s];
                right += v * gain[Channels + s];
            }
            frame[0] += left;
            frame[1] += right;
            position += increment;
        }
    }
    uint64_t before = static_cast<uint64_t>(voice.position);
    voice.position = static_cast<double>(position) / kOne;
    voice.samplesPlayed += (position >> 32) - before;
    return run;
}

void MixVoice(Voice& voice, float* out, uint32_t frames, uint32_t outChannels) {
    double step = static_cast<double>(voice.rate) / kOutputRate * voice.ratio;
    uint32_t destinations = std::min(outChannels, voice.matrixOut);
    float gain[kMaxChannels * kMaxChannels];
    for (uint32_t d = 0; d < destinations; ++d)
        for (uint32_t s = 0; s < voice.channels; ++s)
            gain[d * voice.channels + s] =
                voice.matrix[d * voice.channels + s] * voice.volume * voice.channelVolumes[s];
    bool fast = voice.bytesPerSample == 2 && voice.tag != kFormatXma2 && destinations == 2 && voice.channels <= 2;
    uint32_t f = 0;
    while (f < frames && Settle(voice)) {
        const QueuedBuffer& buffer = voice.queue.front();
        uint32_t end = ActiveEnd(voice, buffer);
        bool loops = end == buffer.loopEnd && buffer.loopCount != 0;
        uint32_t next = loops ? buffer.loopBegin : end - 1;
        float* at = out + static_cast<size_t>(f) * outChannels;
        uint32_t left = frames - f;
        uint32_t done = 0;
        if (fast && voice.channels == 1)
            done = MixRun16<1>(voice, buffer, end, next, step, at, left, outChannels, gain);
        else if (fast) done = MixRun16<2>(voice, buffer, end, next, step, at, left, outChannels, gain);
        else done = MixRunAny(voice, buffer, end, next, step, at, left, outChannels, destinations, gain);
        if (done == 0) break;  // no progress is possible: never spin
        f += done;
    }
    Settle(voice);
}

void MixEngine(Engine& engine, float* out, uint32_t frames, uint32_t outChannels) {
    std::fill(out, out + static_cast<size_t>(frames) * outChannels, 0.0f);
    for (auto& [address, voice] : engine.voices)
        if (!voice->master && voice->started) MixVoice(*voice, out, frames, outChannels);
    if (engine.master && engine.master->volume != 1.0f)
        for (size_t i = 0; i < static_cast<size_t>(frames) * outChannels; ++i) out[i] *= engine.master->volume;
}

// ---- Objects ---------------------------------------------------------------------------

GuestAddress NewObject(GuestAddress table) { return crt::HeapAllocObject(table, 16); }

constexpr uint32_t kObjectBytes = 16;
constexpr uint32_t kPooledSourceVoices = 256;

bool InSourceBlock(const Library& lib, GuestAddress object) {
    return lib.sourceBlock != 0 && object >= lib.sourceBlock &&
           object < lib.sourceBlock + kPooledSourceVoices * kObjectBytes;
}

// With the library's lock held: the block of source voice objects, taken once
// an engine exists.
void TakeSourceBlock(Library& lib) {
    if (!lib.pooledVoices || lib.sourceBlock != 0) return;
    lib.sourceBlock = crt::HeapAlloc(kPooledSourceVoices * kObjectBytes);
    if (lib.sourceBlock == 0) return;
    std::memset(HostPtr(lib.sourceBlock), 0, kPooledSourceVoices * kObjectBytes);
    lib.sourceFree.clear();
    for (uint32_t i = kPooledSourceVoices; i-- > 0;) lib.sourceFree.push_back(lib.sourceBlock + i * kObjectBytes);
    lib.spareVoices.reserve(kPooledSourceVoices);
    lib.spareEntries.reserve(kPooledSourceVoices);
    lib.chainScratch.reserve(64);
    // The records the voices will take, made now, with the engine.
    while (lib.spareVoices.size() < kPooledSourceVoices) {
        std::map<GuestAddress, std::unique_ptr<Voice>> voices;
        std::map<GuestAddress, Voice*> entries;
        auto voice = std::make_unique<Voice>();
        voice->effects.reserve(4);
        entries.emplace(0, voice.get());
        voices.emplace(0, std::move(voice));
        lib.spareVoices.push_back(voices.extract(0));
        lib.spareEntries.push_back(entries.extract(0));
    }
}

// A kept voice record as a new one: every field as a fresh record has it,
// its containers emptied (they keep their room).
void ResetVoice(Voice& voice) {
    voice.engine = nullptr;
    voice.object = 0;
    voice.master = false;
    voice.tag = 0;
    voice.channels = 0;
    voice.rate = 0;
    voice.bytesPerSample = 0;
    voice.isFloat = false;
    voice.decoder.reset();
    voice.queue.clear();
    voice.position = 0.0;
    voice.loopsDone = 0;
    voice.started = false;
    voice.samplesPlayed = 0;
    voice.volume = 1.0f;
    voice.ratio = 1.0f;
    voice.maxRatio = 2.0f;
    std::fill(std::begin(voice.channelVolumes), std::end(voice.channelVolumes), 1.0f);
    voice.effects.clear();
    voice.matrixOut = 0;
    std::fill(std::begin(voice.matrix), std::end(voice.matrix), 0.0f);
}

// With the library's lock held: gives the block back once no engine is left
// (every voice went with its engine).
void GiveBackSourceBlock(Library& lib) {
    if (lib.sourceBlock == 0 || !lib.engines.empty()) return;
    crt::HeapFree(lib.sourceBlock);
    lib.sourceBlock = 0;
    lib.sourceFree.clear();
}

GuestAddress NewSourceObject(Library& lib) {
    if (lib.sourceFree.empty()) return NewObject(kSourceTable);
    const GuestAddress object = lib.sourceFree.back();
    lib.sourceFree.pop_back();
    Store32(object, kSourceTable);
    for (uint32_t i = 4; i < kObjectBytes; i += 4) Store32(object + i, 0);
    return object;
}

void FreeObject(Library& lib, GuestAddress object) {
    if (InSourceBlock(lib, object)) {
        lib.sourceFree.push_back(object);
        return;
    }
    crt::HeapFree(object);
}

Engine* FindEngine(Library& lib, GuestAddress object) {
    auto it = lib.engines.find(object);
    return it == lib.engines.end() ? nullptr : it->second.get();
}

Voice* FindVoice(Library& lib, GuestAddress object) {
    auto it = lib.voices.find(object);
    return it == lib.voices.end() ? nullptr : it->second;
}

void DefaultMatrix(Voice& voice, uint32_t destinations) {
    voice.matrixOut = std::min(destinations, kMaxChannels);
    std::fill(std::begin(voice.matrix), std::end(voice.matrix), 0.0f);
    for (uint32_t d = 0; d < voice.matrixOut; ++d)
        for (uint32_t s = 0; s < voice.channels; ++s)
            voice.matrix[d * voice.channels + s] = (voice.channels == 1 && d < 2) || s == d ? 1.0f : 0.0f;
}

// Drops one reference to an effect object; the last frees it. With the library's lock held.
uint32_t ReleaseEffectLocked(Library& lib, GuestAddress effect) {
    auto it = lib.effects.find(effect);
    if (it == lib.effects.end()) return 0;
    if (--it->second > 0) return static_cast<uint32_t>(it->second);
    lib.effects.erase(it);
    Store32(effect, 0);
    crt::HeapFree(effect);
    return 0;
}

// With the library's lock held.
void DestroyVoiceLocked(Library& lib, Voice* voice) {
    for (GuestAddress effect : voice->effects) ReleaseEffectLocked(lib, effect);
    voice->effects.clear();
    Engine* engine = voice->engine;
    GuestAddress object = voice->object;
    const bool keep = lib.pooledVoices && !voice->master && lib.spareVoices.size() < lib.spareVoices.capacity() &&
                      lib.spareEntries.size() < lib.spareEntries.capacity();
    if (engine->master == voice) engine->master = nullptr;
    if (keep) {
        lib.spareEntries.push_back(lib.voices.extract(object));
        lib.spareVoices.push_back(engine->voices.extract(object));  // the voice is kept
    } else {
        lib.voices.erase(object);
        engine->voices.erase(object);  // frees the voice
    }
    Store32(object, 0);
    FreeObject(lib, object);
}

}  // namespace

// ---- Engine routines (virtual slots) ---------------------------------------------------

uint32_t EngineQueryInterface(GuestAddress self, GuestAddress iid, GuestAddress out) {
    if (out != 0) Store32(out, 0);
    return 0x80004002;  // no other interfaces
}
GUEST_ROUTINE(EngineQueryInterface);

uint32_t EngineAddRef(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Engine* engine = FindEngine(lib, self);
    return engine ? static_cast<uint32_t>(++engine->references) : 0;
}
GUEST_ROUTINE(EngineAddRef);

uint32_t EngineRelease(GuestAddress self) {
    Library& lib = Lib();
    std::shared_ptr<EngineClient> client;
    {
        std::lock_guard lock(lib.mutex);
        Engine* engine = FindEngine(lib, self);
        if (!engine) return 0;
        if (--engine->references > 0) return static_cast<uint32_t>(engine->references);
        // The last reference: every voice goes with the engine.
        while (!engine->voices.empty()) DestroyVoiceLocked(lib, engine->voices.begin()->second.get());
        client = std::move(engine->client);
        if (client) client->Detach();
        lib.engines.erase(self);
        Store32(self, 0);
        crt::HeapFree(self);
        GiveBackSourceBlock(lib);
    }
    if (client) zuk::audio::RemoveRenderClient(client.get());
    return 0;
}
GUEST_ROUTINE(EngineRelease);

uint32_t EngineGetDeviceCount(GuestAddress self, GuestAddress countOut) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (countOut == 0) return kInvalidArgument;
    Store32(countOut, static_cast<uint32_t>(Devices(lib).size()));
    return kOk;
}
GUEST_ROUTINE(EngineGetDeviceCount);

uint32_t EngineGetDeviceDetails(GuestAddress self, uint32_t index, GuestPtr<XAUDIO2_DEVICE_DETAILS> details) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    std::vector<DeviceEntry> devices = Devices(lib);
    if (index >= devices.size() || !details) return kInvalidArgument;
    const DeviceEntry& device = devices[index];
    std::memset(details.Get(), 0, sizeof(XAUDIO2_DEVICE_DETAILS));
    std::u16string id = u"device" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10));
    for (size_t i = 0; i < id.size() && i < 255; ++i) details->DeviceID[i] = id[i];
    for (size_t i = 0; i < device.name.size() && i < 255; ++i) details->DisplayName[i] = device.name[i];
    details->Role = index == 0 ? 0xF : 0;  // the first device takes every role
    WAVEFORMATEXTENSIBLE& format = details->OutputFormat;
    format.wFormatTag = kFormatExtensible;
    format.nChannels = device.channels;
    format.nSamplesPerSec = kOutputRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = static_cast<uint16_t>(device.channels * 4);
    format.nAvgBytesPerSec = kOutputRate * device.channels * 4;
    format.cbSize = 22;
    format.wValidBitsPerSample = 32;
    format.dwChannelMask = device.channelMask;
    format.SubFormat[0] = 3;  // float
    return kOk;
}
GUEST_ROUTINE(EngineGetDeviceDetails);

uint32_t EngineInitialize(GuestAddress self, uint32_t flags, uint32_t processor) { return kOk; }
GUEST_ROUTINE(EngineInitialize);
uint32_t EngineRegisterForCallbacks(GuestAddress self, GuestAddress callback) { return kOk; }
GUEST_ROUTINE(EngineRegisterForCallbacks);
void EngineUnregisterForCallbacks(GuestAddress self, GuestAddress callback) {}
GUEST_ROUTINE(EngineUnregisterForCallbacks);

namespace {

// Checks a source format; fills the voice's format fields. 0 or a failing status.
uint32_t TakeFormat(Voice& voice, GuestAddress formatAddress) {
    if (formatAddress == 0) return kInvalidArgument;
    GuestPtr<WAVEFORMATEXTENSIBLE> format(formatAddress);
    voice.tag = format->wFormatTag;
    voice.channels = format->nChannels;
    voice.rate = format->nSamplesPerSec;
    uint32_t bits = format->wBitsPerSample;
    if (voice.channels == 0 || voice.channels > kMaxChannels || voice.rate < 1000 || voice.rate > 200000)
        return kUnsupportedFormat;
    switch (voice.tag) {
        case kFormatPcm:
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kUnsupportedFormat;
            voice.bytesPerSample = bits / 8;
            return kOk;
        case kFormatExtensible: {
            uint32_t sub = format->SubFormat[0];
            if (sub == 3 && bits == 32) voice.isFloat = true;
            else if (sub != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return kUnsupportedFormat;
            voice.bytesPerSample = bits / 8;
            return kOk;
        }
        case kFormatXma2: {
            voice.decoder = Xma2Decoder::Create(*GuestPtr<XMA2WAVEFORMATEX>(formatAddress));
            return voice.decoder ? kOk : kUnsupportedFormat;
        }
        default:
            return kUnsupportedFormat;
    }
}

}  // namespace

uint32_t EngineCreateSourceVoice(GuestAddress self, GuestAddress out, GuestAddress format, uint32_t flags,
                                 float maxRatio, GuestAddress callback, GuestAddress sends, GuestAddress effects) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Engine* engine = FindEngine(lib, self);
    if (!engine || out == 0) return kInvalidCall;
    if (uint32_t failure = TakeFailure(lib, Operation::kCreateSourceVoice)) return failure;
    if (!engine->master) return kInvalidCall;
    if (lib.pooledVoices && !lib.spareVoices.empty() && !lib.spareEntries.empty()) {
        // A kept record and its list places serve the new voice.
        auto node = std::move(lib.spareVoices.back());
        lib.spareVoices.pop_back();
        Voice& voice = *node.mapped();
        ResetVoice(voice);
        if (uint32_t status = TakeFormat(voice, format); status != kOk) {
            lib.spareVoices.push_back(std::move(node));
            ZUK_LOG_WARN("sound", "Source voice refused: format tag {:04X}, {} channels, {} Hz, {} bits",
                         format ? Load16(format) : 0u, voice.channels, voice.rate, format ? Load16(format + 14) : 0u);
            return status;
        }
        GuestAddress object = NewSourceObject(lib);
        if (object == 0) {
            lib.spareVoices.push_back(std::move(node));
            return kOutOfMemory;
        }
        voice.engine = engine;
        voice.object = object;
        voice.maxRatio = maxRatio >= 1.0f ? maxRatio : 1.0f;
        DefaultMatrix(voice, engine->master->channels);
        auto entry = std::move(lib.spareEntries.back());
        lib.spareEntries.pop_back();
        entry.key() = object;
        entry.mapped() = &voice;
        lib.voices.insert(std::move(entry));
        node.key() = object;
        engine->voices.insert(std::move(node));
        Store32(out, object);
        return kOk;
    }
    auto voice = std::make_unique<Voice>();
    if (uint32_t status = TakeFormat(*voice, format); status != kOk) {
        ZUK_LOG_WARN("sound", "Source voice refused: format tag {:04X}, {} channels, {} Hz, {} bits",
                     format ? Load16(format) : 0u, voice->channels, voice->rate, format ? Load16(format + 14) : 0u);
        return status;
    }
    GuestAddress object = NewSourceObject(lib);
    if (object == 0) return kOutOfMemory;
    voice->engine = engine;
    voice->object = object;
    voice->maxRatio = maxRatio >= 1.0f ? maxRatio : 1.0f;
    DefaultMatrix(*voice, engine->master->channels);
    lib.voices[object] = voice.get();
    engine->voices[object] = std::move(voice);
    Store32(out, object);
    return kOk;
}
GUEST_ROUTINE(EngineCreateSourceVoice);

uint32_t EngineCreateSubmixVoice(GuestAddress self, GuestAddress out, uint32_t channels, uint32_t rate, uint32_t flags,
                                 uint32_t stage, GuestAddress sends, GuestAddress effects) {
    return kInvalidCall;  // the game makes none
}
GUEST_ROUTINE(EngineCreateSubmixVoice);

uint32_t EngineCreateMasteringVoice(GuestAddress self, GuestAddress out, uint32_t channels, uint32_t rate,
                                    uint32_t flags, uint32_t deviceIndex, GuestAddress effects) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Engine* engine = FindEngine(lib, self);
    if (!engine || out == 0 || engine->master) return kInvalidCall;
    if (uint32_t failure = TakeFailure(lib, Operation::kCreateMasteringVoice)) return failure;
    std::vector<DeviceEntry> devices = Devices(lib);
    if (deviceIndex >= devices.size()) return kInvalidCall;
    // A device that reports no usable channel count is mixed in the runtime's stereo.
    uint32_t count = channels != 0 ? channels : devices[deviceIndex].channels;
    if (channels == 0 && (count == 0 || count > kMaxChannels)) count = zuk::audio::kOutputChannels;
    if (count > kMaxChannels) return kInvalidArgument;
    GuestAddress object = NewObject(kMasteringTable);
    if (object == 0) return kOutOfMemory;
    auto voice = std::make_unique<Voice>();
    voice->engine = engine;
    voice->object = object;
    voice->master = true;
    voice->channels = count;
    voice->rate = kOutputRate;
    engine->master = voice.get();
    lib.voices[object] = voice.get();
    engine->voices[object] = std::move(voice);
    Store32(out, object);
    return kOk;
}
GUEST_ROUTINE(EngineCreateMasteringVoice);

uint32_t EngineStartEngine(GuestAddress self) { return kOk; }
GUEST_ROUTINE(EngineStartEngine);
void EngineStopEngine(GuestAddress self) {}
GUEST_ROUTINE(EngineStopEngine);
uint32_t EngineCommitChanges(GuestAddress self, uint32_t operationSet) { return kOk; }
GUEST_ROUTINE(EngineCommitChanges);
void EngineGetPerformanceData(GuestAddress self, GuestAddress out) {}
GUEST_ROUTINE(EngineGetPerformanceData);
void EngineSetDebugConfiguration(GuestAddress self, GuestAddress configuration, GuestAddress reserved) {}
GUEST_ROUTINE(EngineSetDebugConfiguration);

// ---- Voice routines --------------------------------------------------------------------

void VoiceGetVoiceDetails(GuestAddress self, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || out == 0) return;
    Store32(out, 0);  // creation flags
    Store32(out + 4, voice->channels);
    Store32(out + 8, voice->rate);
}
GUEST_ROUTINE(VoiceGetVoiceDetails);

uint32_t VoiceSetOutputVoices(GuestAddress self, GuestAddress sends) { return kOk; }
GUEST_ROUTINE(VoiceSetOutputVoices);
// The chain is recorded and its effects referenced; effects are not applied.
uint32_t VoiceSetEffectChain(GuestAddress self, GuestPtr<XAUDIO2_EFFECT_CHAIN> chain) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice) return kInvalidCall;
    const bool record = !lib.pooledVoices;
    EffectCall call;
    call.voice = self;
    call.chain = true;
    std::vector<GuestAddress>& effects = lib.chainScratch;
    effects.clear();
    if (chain) {
        GuestPtr<XAUDIO2_EFFECT_DESCRIPTOR> descriptors(chain->pEffectDescriptors);
        uint32_t count = chain->EffectCount;
        for (uint32_t i = 0; i < count && i < 64; ++i) {
            GuestAddress effect = descriptors[i].pEffect;
            if (record) {
                call.effects.push_back(effect);
                call.initialStates.push_back(descriptors[i].InitialState);
                call.outputChannels.push_back(descriptors[i].OutputChannels);
            }
            auto it = lib.effects.find(effect);
            if (it != lib.effects.end()) {
                ++it->second;
                effects.push_back(effect);
            }
        }
    }
    for (GuestAddress effect : voice->effects) ReleaseEffectLocked(lib, effect);
    voice->effects.swap(effects);  // both keep their room
    if (record) lib.effectCalls.push_back(std::move(call));
    return kOk;
}
GUEST_ROUTINE(VoiceSetEffectChain);
uint32_t VoiceEnableEffect(GuestAddress self, uint32_t index, uint32_t operationSet) { return kOk; }
GUEST_ROUTINE(VoiceEnableEffect);
uint32_t VoiceDisableEffect(GuestAddress self, uint32_t index, uint32_t operationSet) { return kOk; }
GUEST_ROUTINE(VoiceDisableEffect);
void VoiceGetEffectState(GuestAddress self, uint32_t index, GuestAddress enabledOut) {
    if (enabledOut != 0) Store32(enabledOut, 0);
}
GUEST_ROUTINE(VoiceGetEffectState);
// Effects are accepted and not applied.
uint32_t VoiceSetEffectParameters(GuestAddress self, uint32_t index, GuestAddress parameters, uint32_t bytes,
                                  uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.pooledVoices) return kOk;
    EffectCall call;
    call.voice = self;
    call.index = index;
    call.parameters = parameters;
    call.bytes = bytes;
    lib.effectCalls.push_back(std::move(call));
    return kOk;
}
GUEST_ROUTINE(VoiceSetEffectParameters);
uint32_t VoiceGetEffectParameters(GuestAddress self, uint32_t index, GuestAddress parameters, uint32_t bytes) {
    return kInvalidCall;
}
GUEST_ROUTINE(VoiceGetEffectParameters);
uint32_t VoiceSetFilterParameters(GuestAddress self, GuestAddress parameters, uint32_t operationSet) { return kOk; }
GUEST_ROUTINE(VoiceSetFilterParameters);
void VoiceGetFilterParameters(GuestAddress self, GuestAddress parameters) {}
GUEST_ROUTINE(VoiceGetFilterParameters);
uint32_t VoiceSetOutputFilterParameters(GuestAddress self, GuestAddress destination, GuestAddress parameters,
                                        uint32_t operationSet) {
    return kOk;
}
GUEST_ROUTINE(VoiceSetOutputFilterParameters);
void VoiceGetOutputFilterParameters(GuestAddress self, GuestAddress destination, GuestAddress parameters) {}
GUEST_ROUTINE(VoiceGetOutputFilterParameters);

uint32_t VoiceSetVolume(GuestAddress self, float volume, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || !(std::fabs(volume) <= 16777216.0f)) return kInvalidArgument;
    voice->volume = volume;
    return kOk;
}
GUEST_ROUTINE(VoiceSetVolume);

void VoiceGetVolume(GuestAddress self, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (voice && out != 0) StoreFloat(out, voice->volume);
}
GUEST_ROUTINE(VoiceGetVolume);

uint32_t VoiceSetChannelVolumes(GuestAddress self, uint32_t channels, GuestAddress volumes, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || volumes == 0 || channels != voice->channels) return kInvalidArgument;
    for (uint32_t c = 0; c < channels; ++c) voice->channelVolumes[c] = LoadFloat(volumes + 4 * c);
    return kOk;
}
GUEST_ROUTINE(VoiceSetChannelVolumes);

void VoiceGetChannelVolumes(GuestAddress self, uint32_t channels, GuestAddress volumes) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || volumes == 0) return;
    for (uint32_t c = 0; c < channels && c < voice->channels; ++c)
        StoreFloat(volumes + 4 * c, voice->channelVolumes[c]);
}
GUEST_ROUTINE(VoiceGetChannelVolumes);

uint32_t VoiceSetOutputMatrix(GuestAddress self, GuestAddress destination, uint32_t sourceChannels,
                              uint32_t destinationChannels, GuestAddress levels, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master || levels == 0 || sourceChannels != voice->channels || destinationChannels == 0 ||
        destinationChannels > kMaxChannels)
        return kInvalidArgument;
    voice->matrixOut = destinationChannels;
    for (uint32_t i = 0; i < sourceChannels * destinationChannels; ++i) voice->matrix[i] = LoadFloat(levels + 4 * i);
    return kOk;
}
GUEST_ROUTINE(VoiceSetOutputMatrix);

void VoiceGetOutputMatrix(GuestAddress self, GuestAddress destination, uint32_t sourceChannels,
                          uint32_t destinationChannels, GuestAddress levels) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || levels == 0 || sourceChannels != voice->channels || destinationChannels > voice->matrixOut) return;
    for (uint32_t i = 0; i < sourceChannels * destinationChannels; ++i) StoreFloat(levels + 4 * i, voice->matrix[i]);
}
GUEST_ROUTINE(VoiceGetOutputMatrix);

void VoiceDestroyVoice(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (Voice* voice = FindVoice(lib, self)) DestroyVoiceLocked(lib, voice);
}
GUEST_ROUTINE(VoiceDestroyVoice);

// ---- Source voice routines -------------------------------------------------------------

uint32_t SourceStart(GuestAddress self, uint32_t flags, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master) return kInvalidCall;
    voice->started = true;
    return kOk;
}
GUEST_ROUTINE(SourceStart);

// Stops at the current sample: a later Start goes on from there.
uint32_t SourceStop(GuestAddress self, uint32_t flags, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master) return kInvalidCall;
    voice->started = false;
    return kOk;
}
GUEST_ROUTINE(SourceStop);

uint32_t SourceSubmitSourceBuffer(GuestAddress self, GuestPtr<XAUDIO2_BUFFER> record, GuestAddress wma) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master || !record) return kInvalidCall;
    if (uint32_t failure = TakeFailure(lib, Operation::kSubmitSourceBuffer)) return failure;
    QueuedBuffer buffer;
    buffer.flags = record->Flags;
    buffer.data = record->pAudioData;
    buffer.bytes = record->AudioBytes;
    buffer.context = record->pContext;
    // The data must lie in ordinary guest memory.
    if (buffer.bytes == 0 || buffer.data < 0x1000 || uint64_t{buffer.data} + buffer.bytes > 0x7F000000u)
        return kInvalidArgument;
    bool xma = voice->tag == kFormatXma2;
    if (xma) {
        voice->decoder->Decode(HostPtr(buffer.data), buffer.bytes, &buffer.decoded);
        buffer.total = static_cast<uint32_t>(buffer.decoded.size() / voice->channels);
    } else {
        buffer.total = buffer.bytes / (voice->bytesPerSample * voice->channels);
    }
    uint64_t playBegin = record->PlayBegin, playLength = record->PlayLength;
    uint64_t loopBegin = record->LoopBegin, loopLength = record->LoopLength;
    buffer.loopCount = std::min<uint32_t>(record->LoopCount, kLoopInfinite);
    if (xma) {
        // Regions count decoded samples; a damaged buffer that decoded short is cut to what it holds.
        playBegin = std::min<uint64_t>(playBegin, buffer.total);
        if (playBegin + playLength > buffer.total) playLength = buffer.total - playBegin;
    }
    uint64_t playEnd = playLength != 0 ? playBegin + playLength : buffer.total;
    if (playBegin > buffer.total || playEnd > buffer.total) return kInvalidArgument;
    if (buffer.loopCount != 0) {
        uint64_t loopEnd = loopLength != 0 ? loopBegin + loopLength : playEnd;
        if (xma) {
            loopBegin = std::clamp(loopBegin, playBegin, playEnd);
            loopEnd = std::clamp(loopEnd, loopBegin, playEnd);
        }
        if (loopBegin < playBegin || loopEnd > playEnd || loopEnd <= loopBegin) return kInvalidArgument;
        buffer.loopBegin = static_cast<uint32_t>(loopBegin);
        buffer.loopEnd = static_cast<uint32_t>(loopEnd);
    }
    buffer.playBegin = static_cast<uint32_t>(playBegin);
    buffer.playEnd = static_cast<uint32_t>(playEnd);
    if (buffer.playEnd == buffer.playBegin) return xma ? kOk : kInvalidArgument;  // nothing decodable: silence
    if (voice->queue.empty()) {
        voice->position = buffer.playBegin;
        voice->loopsDone = 0;
    }
    voice->queue.push_back(std::move(buffer));
    return kOk;
}
GUEST_ROUTINE(SourceSubmitSourceBuffer);

uint32_t SourceFlushSourceBuffers(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master) return kInvalidCall;
    // The buffer being played stays; the pending ones go.
    if (!voice->queue.empty()) voice->queue.erase(voice->queue.begin() + 1, voice->queue.end());
    return kOk;
}
GUEST_ROUTINE(SourceFlushSourceBuffers);

uint32_t SourceDiscontinuity(GuestAddress self) { return kOk; }
GUEST_ROUTINE(SourceDiscontinuity);

uint32_t SourceExitLoop(GuestAddress self, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master) return kInvalidCall;
    if (!voice->queue.empty()) voice->queue.front().loopCount = 0;
    return kOk;
}
GUEST_ROUTINE(SourceExitLoop);

void SourceGetState(GuestAddress self, GuestPtr<XAUDIO2_VOICE_STATE> state, uint32_t flags) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || !state) return;
    // Callers may keep the record only 4-aligned (the sound engine's voice records do).
    GuestAddress at = state.Address();
    Store32(at + offsetof(XAUDIO2_VOICE_STATE, pCurrentBufferContext),
            voice->queue.empty() ? 0u : voice->queue.front().context);
    Store32(at + offsetof(XAUDIO2_VOICE_STATE, BuffersQueued), static_cast<uint32_t>(voice->queue.size()));
    Store64(at + offsetof(XAUDIO2_VOICE_STATE, SamplesPlayed), voice->samplesPlayed);
}
GUEST_ROUTINE(SourceGetState);

uint32_t SourceSetFrequencyRatio(GuestAddress self, float ratio, uint32_t operationSet) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (!voice || voice->master || !(ratio > 0.0f)) return kInvalidArgument;
    voice->ratio = std::clamp(ratio, 1.0f / 1024.0f, voice->maxRatio);
    return kOk;
}
GUEST_ROUTINE(SourceSetFrequencyRatio);

void SourceGetFrequencyRatio(GuestAddress self, GuestAddress out) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Voice* voice = FindVoice(lib, self);
    if (voice && out != 0) StoreFloat(out, voice->ratio);
}
GUEST_ROUTINE(SourceGetFrequencyRatio);

// ---- Effect objects ------------------------------------------------------------------------

uint32_t EffectQueryInterface(GuestAddress self, GuestAddress iid, GuestAddress out) {
    if (out != 0) Store32(out, 0);
    return 0x80004002;
}
GUEST_ROUTINE(EffectQueryInterface);

uint32_t EffectAddRef(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    auto it = lib.effects.find(self);
    return it == lib.effects.end() ? 0 : static_cast<uint32_t>(++it->second);
}
GUEST_ROUTINE(EffectAddRef);

uint32_t EffectRelease(GuestAddress self) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return ReleaseEffectLocked(lib, self);
}
GUEST_ROUTINE(EffectRelease);

// ---- The entry and the host controls -----------------------------------------------------

namespace {

void WriteTables() {
    std::vector<GuestAddress> engine = {GUEST_ADDRESS_OF(EngineQueryInterface),
                                        GUEST_ADDRESS_OF(EngineAddRef),
                                        GUEST_ADDRESS_OF(EngineRelease),
                                        GUEST_ADDRESS_OF(EngineGetDeviceCount),
                                        GUEST_ADDRESS_OF(EngineGetDeviceDetails),
                                        GUEST_ADDRESS_OF(EngineInitialize),
                                        GUEST_ADDRESS_OF(EngineRegisterForCallbacks),
                                        GUEST_ADDRESS_OF(EngineUnregisterForCallbacks),
                                        GUEST_ADDRESS_OF(EngineCreateSourceVoice),
                                        GUEST_ADDRESS_OF(EngineCreateSubmixVoice),
                                        GUEST_ADDRESS_OF(EngineCreateMasteringVoice),
                                        GUEST_ADDRESS_OF(EngineStartEngine),
                                        GUEST_ADDRESS_OF(EngineStopEngine),
                                        GUEST_ADDRESS_OF(EngineCommitChanges),
                                        GUEST_ADDRESS_OF(EngineGetPerformanceData),
                                        GUEST_ADDRESS_OF(EngineSetDebugConfiguration)};
    std::vector<GuestAddress> voice = {GUEST_ADDRESS_OF(VoiceGetVoiceDetails),
                                       GUEST_ADDRESS_OF(VoiceSetOutputVoices),
                                       GUEST_ADDRESS_OF(VoiceSetEffectChain),
                                       GUEST_ADDRESS_OF(VoiceEnableEffect),
                                       GUEST_ADDRESS_OF(VoiceDisableEffect),
                                       GUEST_ADDRESS_OF(VoiceGetEffectState),
                                       GUEST_ADDRESS_OF(VoiceSetEffectParameters),
                                       GUEST_ADDRESS_OF(VoiceGetEffectParameters),
                                       GUEST_ADDRESS_OF(VoiceSetFilterParameters),
                                       GUEST_ADDRESS_OF(VoiceGetFilterParameters),
                                       GUEST_ADDRESS_OF(VoiceSetOutputFilterParameters),
                                       GUEST_ADDRESS_OF(VoiceGetOutputFilterParameters),
                                       GUEST_ADDRESS_OF(VoiceSetVolume),
                                       GUEST_ADDRESS_OF(VoiceGetVolume),
                                       GUEST_ADDRESS_OF(VoiceSetChannelVolumes),
                                       GUEST_ADDRESS_OF(VoiceGetChannelVolumes),
                                       GUEST_ADDRESS_OF(VoiceSetOutputMatrix),
                                       GUEST_ADDRESS_OF(VoiceGetOutputMatrix),
                                       GUEST_ADDRESS_OF(VoiceDestroyVoice)};
    std::vector<GuestAddress> source = voice;
    for (GuestAddress a :
         {GUEST_ADDRESS_OF(SourceStart), GUEST_ADDRESS_OF(SourceStop), GUEST_ADDRESS_OF(SourceSubmitSourceBuffer),
          GUEST_ADDRESS_OF(SourceFlushSourceBuffers), GUEST_ADDRESS_OF(SourceDiscontinuity),
          GUEST_ADDRESS_OF(SourceExitLoop), GUEST_ADDRESS_OF(SourceGetState), GUEST_ADDRESS_OF(SourceSetFrequencyRatio),
          GUEST_ADDRESS_OF(SourceGetFrequencyRatio)})
        source.push_back(a);
    // Other threads call through tables already in place: a slot that holds its routine is only read.
    auto write = [](GuestAddress table, const std::vector<GuestAddress>& slots) {
        for (size_t i = 0; i < slots.size(); ++i) {
            GuestAddress at = table + static_cast<uint32_t>(4 * i);
            if (Load32(at) != slots[i]) Store32(at, slots[i]);
        }
    };
    write(kEngineTable, engine);
    write(kEffectTable,
          {GUEST_ADDRESS_OF(EffectQueryInterface), GUEST_ADDRESS_OF(EffectAddRef), GUEST_ADDRESS_OF(EffectRelease)});
    write(kMasteringTable, voice);
    write(kSourceTable, source);
}

}  // namespace

uint32_t XAudio2Create(GuestAddress out, uint32_t flags, uint32_t processor) {
    if (out == 0) return kInvalidArgument;
    Store32(out, 0);
    Library& lib = Lib();
    std::shared_ptr<EngineClient> client;
    {
        std::lock_guard lock(lib.mutex);
        if (uint32_t failure = TakeFailure(lib, Operation::kCreate)) return failure;
        WriteTables();
        GuestAddress object = NewObject(kEngineTable);
        if (object == 0) return kOutOfMemory;
        TakeSourceBlock(lib);
        auto engine = std::make_unique<Engine>();
        engine->object = object;
        if (lib.live) {
            client = std::make_shared<EngineClient>(engine.get());
            engine->client = client;
        }
        lib.engines[object] = std::move(engine);
        Store32(out, object);
    }
    if (client) zuk::audio::AddRenderClient(client);
    return kOk;
}
GUEST_ROUTINE(XAudio2Create);

uint32_t XAudio2CreateReverb(GuestAddress out) {
    if (out == 0) return kInvalidArgument;
    Store32(out, 0);
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (uint32_t failure = TakeFailure(lib, Operation::kCreateReverb)) return failure;
    WriteTables();
    GuestAddress object = NewObject(kEffectTable);
    if (object == 0) return kOutOfMemory;
    lib.effects[object] = 1;
    Store32(out, object);
    return kOk;
}
GUEST_ROUTINE(XAudio2CreateReverb);

std::vector<EffectCall> EffectCalls() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.effectCalls;
}

uint32_t LiveEffectCount() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return static_cast<uint32_t>(lib.effects.size());
}

void SetDevices(std::vector<DeviceEntry> devices) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.devices = std::move(devices);
    lib.customDevices = true;
}

void ResetDevices() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.devices.clear();
    lib.customDevices = false;
}

void FailNext(Operation operation, uint32_t status, uint32_t count) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.failures[static_cast<int>(operation)] = {status, count};
}

void ClearFailures() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    for (auto& failure : lib.failures) failure = {};
}

void SetPooledSourceVoices(bool pooled) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.pooledVoices = pooled;
}

void SetLiveOutput(bool live) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.live = live;
}

bool RenderEngine(GuestAddress object, float* out, uint32_t frames) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Engine* engine = FindEngine(lib, object);
    if (!engine || !engine->master) return false;
    MixEngine(*engine, out, frames, engine->master->channels);
    return true;
}

uint32_t MasterChannels(GuestAddress object) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Engine* engine = FindEngine(lib, object);
    return engine && engine->master ? engine->master->channels : 0;
}

uint32_t LiveEngineCount() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return static_cast<uint32_t>(lib.engines.size());
}

uint32_t LiveVoiceCount() {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return static_cast<uint32_t>(lib.voices.size());
}

void ResetLibrary() {
    Library& lib = Lib();
    std::vector<std::shared_ptr<EngineClient>> clients;
    {
        std::lock_guard lock(lib.mutex);
        for (auto& [address, engine] : lib.engines) {
            if (engine->client) {
                engine->client->Detach();
                clients.push_back(std::move(engine->client));
            }
        }
        // Guest memory may already be gone: the objects are not touched.
        lib.voices.clear();
        lib.engines.clear();
        lib.effects.clear();
        lib.effectCalls.clear();
        lib.pooledVoices = false;
        lib.sourceBlock = 0;
        lib.sourceFree.clear();
        lib.spareVoices.clear();
        lib.spareEntries.clear();
        lib.devices.clear();
        lib.customDevices = false;
        lib.live = true;
        for (auto& failure : lib.failures) failure = {};
    }
    for (auto& client : clients) zuk::audio::RemoveRenderClient(client.get());
}

}  // namespace xaudio
