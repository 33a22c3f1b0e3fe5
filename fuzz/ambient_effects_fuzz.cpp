// libFuzzer options: -max_len=4096
// short run: 30 s (up to 24 frames of the spawners and their force fields an input)
// replay inputs: 500
// The ambient effects' spawners take a render set from the image and the
// stage tables take the selected stage: random sets go to both spawners,
// which then run frames under a force-field manager, and random stage values
// go to the stage tables. Nothing may write outside the task pool, the set
// or the tables' output, and nothing may hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/effects/effect_globals.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/effects/stage/force_fields.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 480;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr GuestAddress kSet = 0x21400000;
constexpr GuestAddress kSetEnd = kSet + 0x3000;
constexpr GuestAddress kGrid = 0x21500000;
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;

// The set-entry lookup the effects reach before it is written: entry `index`
// of the set's table when the set, its table and the entry exist.
void LookupSetEntry(guest::GuestContext& context, uint8_t*) {
    const GuestAddress set = static_cast<uint32_t>(context.r3);
    const int32_t index = static_cast<int32_t>(context.r(4));
    GuestAddress entry = 0;
    if (set != 0) {
        const GuestAddress header = guest::Load32(set);
        const GuestAddress table = guest::Load32(set + 8);
        if (header != 0 && table != 0 && index >= 0 && index < static_cast<int32_t>(guest::Load8(header + 2)))
            entry = table + 32u * static_cast<uint32_t>(index);
    }
    context.r3 = entry;
}

void PlaceDescriptor(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end, GuestAddress force) {
    const GuestAddress words[7] = {start, update, end, 0, 0, force, 0};
    for (uint32_t i = 0; i < 7; ++i) guest::Store32(at + 4 * i, words[i]);
}

void FillGuard(GuestAddress at) { std::memset(guest::HostPtr(at), kGuardByte, kGuard); }
void CheckGuard(GuestAddress at) {
    for (uint32_t i = 0; i < kGuard; ++i)
        if (guest::Load8(at + i) != kGuardByte) __builtin_trap();
}

struct EffectsWorld : fuzz::GuestWorld {
    EffectsWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LookupSetEntry32), &LookupSetEntry);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        using namespace game::effects;
        PlaceDescriptor(::game::image::kForceFieldManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateForceFieldManager),
                        GUEST_ADDRESS_OF(EndForceFieldManager), 0);
        PlaceDescriptor(kForceFieldKinds[0].descriptor, 0, GUEST_ADDRESS_OF(UpdateSwayingWind), 0,
                        GUEST_ADDRESS_OF(GetWindForce));
        PlaceDescriptor(kForceFieldKinds[2].descriptor, GUEST_ADDRESS_OF(StartTravellingGust),
                        GUEST_ADDRESS_OF(UpdateTravellingGust), 0, GUEST_ADDRESS_OF(TravellingGustForceAtPoint));
        PlaceDescriptor(kForceFieldKinds[3].descriptor, 0, GUEST_ADDRESS_OF(UpdateSwayingWind), 0,
                        GUEST_ADDRESS_OF(GetWindForce));
        PlaceDescriptor(::game::image::kAmbientFieldDescriptor, GUEST_ADDRESS_OF(StartAmbientFieldTask),
                        GUEST_ADDRESS_OF(UpdateAmbientFieldTask), 0, 0);
        PlaceDescriptor(::game::image::kDriftingSpriteDescriptor, GUEST_ADDRESS_OF(StartDriftingSprite),
                        GUEST_ADDRESS_OF(UpdateDriftingSprite), 0, 0);
        PlaceDescriptor(::game::image::kAmbientEmitterDescriptor, GUEST_ADDRESS_OF(StartAmbientEmitter),
                        GUEST_ADDRESS_OF(UpdateAmbientEmitter), 0, 0);
        PlaceDescriptor(::game::image::kAmbientParticleDescriptor, GUEST_ADDRESS_OF(StartAmbientParticle),
                        GUEST_ADDRESS_OF(UpdateAmbientParticle), 0, 0);
        PlaceDescriptor(::game::image::kParticleShadowDescriptor, GUEST_ADDRESS_OF(StartParticleShadow),
                        GUEST_ADDRESS_OF(UpdateParticleShadow), 0, 0);
        guest::StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        guest::StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        guest::StoreFloat(0x820007C8, 1.0f);
        guest::StoreFloat(0x820007D0, 0.5f);
        guest::StoreFloat(0x820007C4, 0.15915494f);
        guest::Store32(render::kCurrentViewAddress, 0x21600000);
    }

    // A fresh pool with guards after it, the manager and a restart started.
    void ResetPool() {
        std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
        auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::Scheduler()->current = nullptr;
        framework::InstallGenericTaskDescriptor();
        FillGuard(kPoolEnd);
        guest::Store32(effects::kForceFieldManagerWord, 0);
        effects::StartForceFieldManager();
        flow::GetGameState()->word12C = 1;
        effects::RequestForceFieldRestart(effects::CurrentForceFieldManager(), 0);
        manager_ = manager;
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }

    guest::GuestPtr<framework::TaskManager> manager_;
};

// Random image constants over the ranges the effects read.
void ScatterConstants(const uint8_t*& p, const uint8_t* end) {
    static constexpr GuestAddress kRanges[][2] = {
        {0x820007D4, 0x820007F0}, {0x82000920, 0x82000960}, {0x82003E48, 0x82003E4C}, {0x82003F2C, 0x82004200},
        {0x820042A8, 0x820042AC}, {0x82004D4C, 0x82004D50}, {0x820067A0, 0x820067A4}, {0x82007034, 0x82007038},
        {0x820070E4, 0x820070E8}, {0x8200864C, 0x82008750}, {0x82008800, 0x820088B0}, {0x8200DED0, 0x8200DED4}};
    for (const auto& r : kRanges)
        for (GuestAddress a = r[0]; a < r[1]; a += 4) {
            if (end - p < 1) return;
            // Small numbers mostly; now and then whatever the bytes are.
            const uint8_t b = *p++;
            if (b == 0xFF && end - p >= 4) {
                guest::Store32(a, fuzz::InputWord(p));
                p += 4;
            } else {
                guest::StoreFloat(a, (static_cast<float>(b) - 64.0f) / 64.0f);
            }
        }
}

void RunSpawner(EffectsWorld& world, const uint8_t* p, const uint8_t* end, bool emitter) {
    if (end - p < 8) return;
    world.ResetPool();
    // The set: header present or not, its counts, entries from the input.
    const uint8_t shape = p[0];
    const uint8_t wordCount = p[1];
    const uint8_t entryCount = p[2];
    const uint8_t frames = p[3] % 24;
    flow::GetModeControl()->currentMode = (p[4] & 1) ? 9 : 0;
    flow::GetGameState()->gameMode = static_cast<int16_t>(p[4] >> 1 & 15);
    flow::GetGameState()->sceneHold = static_cast<int16_t>(p[5] & 1);
    flow::GetGameState()->sceneState = p[5] >> 1 & 7;
    input::PadTime()->framesPerSecond = p[6];
    p += 8;
    std::memset(guest::HostPtr(kSet), 0, kSetEnd - kSet);
    const GuestAddress header = kSet + 0x100, words = kSet + 0x200, table = kSet + 0x400;
    guest::Store32(kSet, (shape & 1) ? header : 0);
    guest::Store32(kSet + 4, words);
    guest::Store32(kSet + 8, (shape & 2) ? table : 0);
    guest::Store8(header + 1, wordCount);
    guest::Store8(header + 2, entryCount);
    const size_t bytes = std::min<size_t>(static_cast<size_t>(end - p), 255 * 32);
    std::memcpy(guest::HostPtr(table), p, bytes);
    p += bytes / 2;  // half the entry bytes also feed the constants
    ScatterConstants(p, end);
    std::vector<uint8_t> setCopy(guest::HostPtr(kSet), guest::HostPtr(kSetEnd));
    if (emitter) effects::SpawnAmbientEmitter(kSet, nullptr);
    else effects::SpawnAmbientFieldTask(kSet, nullptr);
    for (int f = 0; f < 1 + frames; ++f) {
        if (f == frames / 2) flow::GetGameState()->sceneHold = 0;
        world.Frame();
    }
    CheckGuard(kPoolEnd);
    if (std::memcmp(setCopy.data(), guest::HostPtr(kSet), setCopy.size()) != 0) __builtin_trap();
}

void RunStageTables(const uint8_t* p, const uint8_t* end) {
    if (end - p < 20) return;
    flow::CurrentStage()->stageKind = static_cast<int32_t>(fuzz::InputWord(p));
    flow::CurrentStage()->stageVariant = static_cast<int32_t>(fuzz::InputWord(p + 4));
    const int32_t value = static_cast<int32_t>(fuzz::InputWord(p + 8));
    const int32_t columns = static_cast<int8_t>(p[12]);
    const int32_t rows = static_cast<int8_t>(p[13]);
    const int32_t cell = static_cast<int16_t>(p[14] << 8 | p[15]);
    p += 16;
    // The colour words: 256 slots around their base, with guards outside.
    const GuestAddress low = ::game::fight::kSurfaceColourTableAddress - 4 * 128;
    const GuestAddress high = ::game::fight::kSurfaceColourTableAddress + 4 * 128;
    FillGuard(low - kGuard);
    FillGuard(high);
    FillGuard(kGrid - kGuard);
    FillGuard(kGrid + 64);
    effects::ApplyStageEffectWords();
    const int32_t differs = effects::StageSlotDiffers(value);
    if (differs != 0 && differs != 1) __builtin_trap();
    effects::BuildGridCellMatrix(columns, rows, cell, kGrid);
    CheckGuard(low - kGuard);
    CheckGuard(high);
    CheckGuard(kGrid - kGuard);
    CheckGuard(kGrid + 64);
    input::PadTime()->framesPerSecond = p[0];
    guest::Store8(effects::kTemplateRateByteAddress, p[1]);
    effects::ResetEffectKindTemplates();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectsWorld world;
    if (size < 1 || size > 8192) return 0;
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    switch (data[0] % 3) {
        case 0:
            RunSpawner(world, p, end, false);
            break;
        case 1:
            RunSpawner(world, p, end, true);
            break;
        default:
            RunStageTables(p, end);
            break;
    }
    return 0;
}
