#include "runtime/input/input.h"

#include <algorithm>
#include <array>

#include "zuk/log.h"

namespace zuk::input {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<InputSource>> sources;
    // The packet number moves on whenever a user's reading changes.
    Gamepad last[kUserCount] = {};
    uint32_t packet[kUserCount] = {};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

bool ValidFlags(uint32_t flags) { return flags <= 1; }

// The sources at this moment, taken under the lock and asked without it. A
// fixed array: the per-frame reads allocate nothing.
struct Snapshot {
    static constexpr size_t kMax = 8;
    std::array<std::shared_ptr<InputSource>, kMax> sources;
    size_t count = 0;
};

Snapshot TakeSnapshot() {
    Registry& r = registry();
    Snapshot snapshot;
    std::lock_guard lock(r.mutex);
    for (const auto& source : r.sources) {
        if (snapshot.count == Snapshot::kMax) break;
        snapshot.sources[snapshot.count++] = source;
    }
    return snapshot;
}

// Asks the sources in order; false when none has a controller there.
bool ReadSources(uint32_t userIndex, Gamepad* out) {
    Snapshot snapshot = TakeSnapshot();
    for (size_t i = 0; i < snapshot.count; ++i) {
        if (snapshot.sources[i]->GetState(userIndex, out)) return true;
    }
    return false;
}

}  // namespace

void AddSource(std::shared_ptr<InputSource> source) {
    if (!source) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sources.push_back(std::move(source));
}

void RemoveSource(const InputSource* source) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.sources, [source](const auto& s) { return s.get() == source; });
}

void ClearSources() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.sources.clear();
}

uint32_t GetState(uint32_t userIndex, uint32_t flags, InputState* out) {
    if (userIndex >= kUserCount || !ValidFlags(flags) || out == nullptr) return kErrorBadArguments;
    Gamepad pad;
    if (!ReadSources(userIndex, &pad)) return kErrorDeviceNotConnected;
    Registry& r = registry();
    bool changed = false;
    {
        std::lock_guard lock(r.mutex);
        if (pad != r.last[userIndex]) {
            r.last[userIndex] = pad;
            ++r.packet[userIndex];
            changed = true;
        }
        out->packetNumber = r.packet[userIndex];
    }
    out->gamepad = pad;
    // What the game was handed, once a change (a press, a release, a stick moved): the log shows
    // that the player's keys and pads reach the game.
    if (changed) {
        ZUK_LOG_DEBUG("input", "Controller {} reads buttons {:04X}, triggers {} {}, sticks {} {} {} {}", userIndex,
                      pad.buttons, pad.leftTrigger, pad.rightTrigger, pad.thumbLX, pad.thumbLY, pad.thumbRX,
                      pad.thumbRY);
    }
    return kSuccess;
}

uint32_t GetCapabilities(uint32_t userIndex, uint32_t flags, Capabilities* out) {
    if (userIndex >= kUserCount || !ValidFlags(flags) || out == nullptr) return kErrorBadArguments;
    Gamepad pad;
    if (!ReadSources(userIndex, &pad)) return kErrorDeviceNotConnected;
    *out = Capabilities{};
    out->type = 1;
    out->subType = 1;
    out->gamepad.buttons = 0xF3FF;
    out->gamepad.leftTrigger = 0xFF;
    out->gamepad.rightTrigger = 0xFF;
    out->gamepad.thumbLX = out->gamepad.thumbLY = out->gamepad.thumbRX = out->gamepad.thumbRY = 0x7FFF;
    out->vibration = {0xFFFF, 0xFFFF};
    return kSuccess;
}

uint32_t SetState(uint32_t userIndex, const Vibration& vibration) {
    if (userIndex >= kUserCount) return kErrorBadArguments;
    Snapshot snapshot = TakeSnapshot();
    for (size_t i = 0; i < snapshot.count; ++i) {
        if (snapshot.sources[i]->SetVibration(userIndex, vibration)) return kSuccess;
    }
    return kErrorDeviceNotConnected;
}

// ---- guest records ------------------------------------------------------------

namespace {

void StoreGamepad(guest::GuestAddress at, const Gamepad& pad) {
    guest::Store16(at + 0, pad.buttons);
    guest::Store8(at + 2, pad.leftTrigger);
    guest::Store8(at + 3, pad.rightTrigger);
    guest::Store16(at + 4, static_cast<uint16_t>(pad.thumbLX));
    guest::Store16(at + 6, static_cast<uint16_t>(pad.thumbLY));
    guest::Store16(at + 8, static_cast<uint16_t>(pad.thumbRX));
    guest::Store16(at + 10, static_cast<uint16_t>(pad.thumbRY));
}

}  // namespace

uint32_t XamInputGetState(uint32_t userIndex, uint32_t flags, guest::GuestAddress state) {
    if (state == 0) return kErrorBadArguments;
    InputState host;
    uint32_t result = GetState(userIndex, flags, &host);
    if (result != kSuccess) return result;
    guest::Store32(state, host.packetNumber);
    StoreGamepad(state + 4, host.gamepad);
    return kSuccess;
}

uint32_t XamInputGetCapabilities(uint32_t userIndex, uint32_t flags, guest::GuestAddress capabilities) {
    if (capabilities == 0) return kErrorBadArguments;
    Capabilities host;
    uint32_t result = GetCapabilities(userIndex, flags, &host);
    if (result != kSuccess) return result;
    guest::Store8(capabilities + 0, host.type);
    guest::Store8(capabilities + 1, host.subType);
    guest::Store16(capabilities + 2, host.flags);
    StoreGamepad(capabilities + 4, host.gamepad);
    guest::Store16(capabilities + 16, host.vibration.leftMotorSpeed);
    guest::Store16(capabilities + 18, host.vibration.rightMotorSpeed);
    return kSuccess;
}

uint32_t XamInputSetState(uint32_t userIndex, uint32_t /*flags*/, guest::GuestAddress vibration) {
    if (vibration == 0) return kErrorBadArguments;
    Vibration host{guest::Load16(vibration), guest::Load16(vibration + 2)};
    return SetState(userIndex, host);
}

// ---- the scripted source ------------------------------------------------------

ScriptedSource::ScriptedSource() {
    for (auto& v : vibrations_) v.reserve(kVibrationsReserved);
}

void ScriptedSource::Connect(uint32_t userIndex, bool connected) {
    if (userIndex >= kUserCount) return;
    std::lock_guard lock(mutex_);
    connected_[userIndex] = connected;
}

void ScriptedSource::SetGamepad(uint32_t userIndex, const Gamepad& gamepad) {
    if (userIndex >= kUserCount) return;
    std::lock_guard lock(mutex_);
    connected_[userIndex] = true;
    gamepads_[userIndex] = gamepad;
}

Gamepad ScriptedSource::GetGamepad(uint32_t userIndex) const {
    if (userIndex >= kUserCount) return {};
    std::lock_guard lock(mutex_);
    return gamepads_[userIndex];
}

std::vector<Vibration> ScriptedSource::Vibrations(uint32_t userIndex) const {
    if (userIndex >= kUserCount) return {};
    std::lock_guard lock(mutex_);
    return vibrations_[userIndex];
}

void ScriptedSource::ClearVibrations() {
    std::lock_guard lock(mutex_);
    for (auto& v : vibrations_) v.clear();
}

bool ScriptedSource::GetState(uint32_t userIndex, Gamepad* out) {
    if (userIndex >= kUserCount) return false;
    std::lock_guard lock(mutex_);
    if (!connected_[userIndex]) return false;
    *out = gamepads_[userIndex];
    return true;
}

bool ScriptedSource::SetVibration(uint32_t userIndex, const Vibration& vibration) {
    if (userIndex >= kUserCount) return false;
    std::lock_guard lock(mutex_);
    if (!connected_[userIndex]) return false;
    vibrations_[userIndex].push_back(vibration);
    return true;
}

}  // namespace zuk::input
