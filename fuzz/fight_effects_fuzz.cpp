// libFuzzer options: -max_len=4096
// The effect commands of the motion data and the opponent's stage-edge
// record. Random stage codes, boundary shapes (vertex counts past the record,
// NaN and huge floats, with and without a centre) and points go to the
// stage-edge build and proximity routines; random command words, fighter
// bones and effect-kind templates go to the script effect and the four dust
// commands, whose bursts and surface particles then run frames. Nothing may
// write outside the task nodes, the pool blocks and the records (guard bytes
// around them; the shapes, templates and fighters unchanged), and nothing may
// hang.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/camera/camera_controller.h"
#include "game/effects/effect_globals.h"
#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_points.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/stage/force_fields.h"
#include "game/effects/stage/stage_edges.h"
#include "game/effects/stage/stage_effects.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "game/sound/stage_ambience.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 200;
constexpr GuestAddress kTasksEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr GuestAddress kPool = 0x21200000;
constexpr uint32_t kPoolBytes = 64 * 1024;
constexpr uint32_t kPoolUnit = 256;
constexpr GuestAddress kShapeData = 0x21400000;  // vertices, flags, centre
constexpr GuestAddress kShapeVertices = kShapeData;
constexpr GuestAddress kShapeFlags = kShapeData + 0x400;
constexpr GuestAddress kShapeCentre = kShapeData + 0x500;
constexpr uint32_t kShapeDataBytes = 0x600;
constexpr GuestAddress kScratchRecord = 0x21500000;  // a record of the harness's own
constexpr GuestAddress kHost = 0x21600000;           // view, screen matrix, points
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;

void FillGuard(GuestAddress at, uint32_t n = kGuard) { std::memset(guest::HostPtr(at), kGuardByte, n); }
void CheckGuard(GuestAddress at, uint32_t n = kGuard) {
    for (uint32_t i = 0; i < n; ++i)
        if (guest::Load8(at + i) != kGuardByte) __builtin_trap();
}

// The camera shake and the positional sound are outside this harness: they
// only take their arguments.
void IgnoreCall(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

void PlaceDescriptor(GuestAddress at, GuestAddress start, GuestAddress update, GuestAddress end, GuestAddress force) {
    const GuestAddress words[7] = {start, update, end, 0, 0, force, 0};
    for (uint32_t i = 0; i < 7; ++i) guest::Store32(at + 4 * i, words[i]);
}

// A float from one input byte: small values mostly, now and then the raw
// word that follows (NaN, infinities, huge and tiny values).
float InputFloat(const uint8_t*& p, const uint8_t* end, float scale) {
    if (end - p < 1) return 0.0f;
    const uint8_t b = *p++;
    if (b == 0xFF && end - p >= 4) {
        uint32_t w = fuzz::InputWord(p);
        p += 4;
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    return (static_cast<float>(b) - 128.0f) * scale;
}
int16_t InputShort(const uint8_t*& p, const uint8_t* end) {
    if (end - p < 2) return 0;
    const int16_t v = static_cast<int16_t>(p[0] << 8 | p[1]);
    p += 2;
    return v;
}

struct EffectsWorld : fuzz::GuestWorld {
    EffectsWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(camera::StartShake), &IgnoreCall);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(sound::PlayPositionalSound), &IgnoreCall);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        using namespace game::effects;
        PlaceDescriptor(::game::image::kForceFieldManagerDescriptor, 0, GUEST_ADDRESS_OF(UpdateForceFieldManager),
                        GUEST_ADDRESS_OF(EndForceFieldManager), 0);
        PlaceDescriptor(kForceFieldKinds[4].descriptor, GUEST_ADDRESS_OF(StartBurstForce),
                        GUEST_ADDRESS_OF(UpdateBurstForce), 0, GUEST_ADDRESS_OF(BurstForceAtPoint));
        // Effect kinds 0 and 4 (surface and flutter particles) run this
        // build's routines; the other kinds none.
        GuestPtr<EffectKindDescriptor> d = EffectKindDescriptors();
        d[0].flags = 0x0300, d[0].start = GUEST_ADDRESS_OF(StartSurfaceParticleTask);
        d[0].update = GUEST_ADDRESS_OF(UpdateSurfaceParticleTask), d[0].end = GUEST_ADDRESS_OF(EndSurfaceParticleTask);
        d[4].flags = 0x0300, d[4].start = GUEST_ADDRESS_OF(StartFlutterParticleTask);
        d[4].update = GUEST_ADDRESS_OF(UpdateFlutterParticleTask), d[4].end = GUEST_ADDRESS_OF(EndFlutterParticleTask);
        for (uint32_t k = 0; k < 16; ++k) {
            guest::StoreFloat(kSurfaceSpeedFactorsAddress + 4 * k, 1.0f + 0.125f * k);
            guest::StoreFloat(kSurfaceSizeFactorsAddress + 4 * k, 2.0f + 0.25f * k);
            guest::Store32(::game::fight::kSurfaceColourTableAddress + 4 * k, 0xC0100000u + k);
        }
        for (uint32_t i = 0; i < 80; ++i) guest::Store8(kDefaultParticleAddress + i, static_cast<uint8_t>(0xA0 + i));
        guest::StoreFloat(::game::image::kUnitScale23, 1.0f / 8388608.0f);
        guest::StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        guest::StoreFloat(0x820007C8, 1.0f);
        guest::StoreFloat(0x820007D0, 0.5f);
        guest::StoreFloat(0x820007C4, 0.15915494f);
        guest::StoreFloat(0x820007BC, 6.2831855f);
        // The view and its world-to-screen matrix (identity).
        const GuestAddress view = kHost, screen = kHost + 0x2000;
        guest::Store32(render::kCurrentViewAddress, view);
        guest::Store32(view + render::kViewNumberOffset, 1);
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(screen));
        guest::Store32(view + 1672, screen);
        input::PadTime()->framesPerSecond = 60;
        input::PadTime()->frameStep = 1.0f;
        input::PadTime()->frameStepFactor = 1.0f;
    }

    // A fresh task pool and block pool with guards around them, the pool
    // root task and the effect globals reset.
    void ResetPools(bool manager) {
        std::memset(guest::HostPtr(kTasks), 0, kTasksEnd - kTasks);
        manager_ = framework::InitTaskManager(kTasks, 0, kTaskNodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::Scheduler()->current = nullptr;
        framework::InstallGenericTaskDescriptor();
        FillGuard(kTasksEnd);
        FillGuard(kPool - kGuard);
        std::memset(guest::HostPtr(kPool), 0, kPoolBytes);
        FillGuard(kPool + kPoolBytes);
        const GuestAddress pool = fight::PoolCreate(kPool, kPoolBytes, kPoolUnit, 0).Address();
        guest::Store32(effects::kEffectBlockPoolWordAddress, pool);
        const auto root = framework::SpawnTask(GuestPtr<framework::TaskNode>(GuestAddress{0}), 0, 0, 0, 0, 0, 0);
        fight::ObjectControl()->poolTable[1] = root.Address();
        fight::ObjectControl()->effectTextureSet = 0x5E7u;
        guest::Store32(effects::kForceFieldManagerWord, 0);
        if (manager) {
            effects::StartForceFieldManager();
            flow::GetGameState()->word12C = 1;
        }
        framework::ResetRandomState();
        framework::SeedRandomGenerators(1234);
        effects::ResetCharacterEffects();
    }

    void Frame() {
        manager_->laterPass = 0;
        framework::RunTaskList(manager_);
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
    }

    guest::GuestPtr<framework::TaskManager> manager_;
};

// ---- stage edges -----------------------------------------------------------------------------

int32_t InputStageCode(const uint8_t*& p, const uint8_t* end) {
    static constexpr int32_t kCodes[] = {0, 1, 5, 12, 15, 16, 268, 271, 527, 1039, 1552, 2319, -1, 65536 + 12};
    if (end - p < 1) return 0;
    const uint8_t b = *p++;
    if (b < 0xF0 || end - p < 4) return kCodes[b % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const int32_t code = static_cast<int32_t>(fuzz::InputWord(p));
    p += 4;
    return code;
}

void RunStageEdges(const uint8_t* p, const uint8_t* end) {
    using namespace game::effects;
    if (end - p < 8) return;
    // The image constants the proximity reads: reach, weights, beyond value.
    guest::StoreFloat(0x82003F2C, InputFloat(p, end, 0.05f));
    guest::StoreFloat(0x820086B0, InputFloat(p, end, 0.05f));
    guest::StoreFloat(0x820086AC, InputFloat(p, end, 0.05f));
    guest::StoreFloat(0x820007E8, 0.75f);
    guest::StoreFloat(0x820007CC, 0.0f);
    const int32_t code = InputStageCode(p, end);
    // The shape of that code (the default one for codes without their own):
    // a random count word, vertices, flags and a centre or none.
    const GuestAddress shape = StageEdgeShapeFor(code);
    std::memset(guest::HostPtr(kShapeData), 0, kShapeDataBytes);
    uint32_t countWord = 0;
    if (end - p >= 1) {
        const uint8_t b = *p++;
        if (b >= 0xF8 && end - p >= 4) {
            countWord = fuzz::InputWord(p);
            p += 4;
        } else {
            countWord = b % 40;  // around the record's 32 vertices
        }
    }
    const bool centred = end - p >= 1 && (*p++ & 1) != 0;
    guest::Store32(shape + 0, countWord);
    guest::Store32(shape + 4, kShapeVertices);
    guest::Store32(shape + 8, kShapeFlags);
    guest::Store32(shape + 12, centred ? kShapeCentre : 0);
    for (uint32_t i = 0; i < 4; ++i) guest::StoreFloat(kShapeCentre + 4 * i, InputFloat(p, end, 0.25f));
    const uint32_t n = std::min<uint32_t>(countWord & 0xFFFFu, 64);
    for (uint32_t j = 0; j < n; ++j) {
        guest::StoreFloat(kShapeVertices + 8 * j, InputFloat(p, end, 0.5f));
        guest::StoreFloat(kShapeVertices + 8 * j + 4, InputFloat(p, end, 0.5f));
        guest::Store8(kShapeFlags + j, end - p >= 1 ? static_cast<uint8_t>(*p++ % 3) : 0);
    }
    std::vector<uint8_t> shapeCopy(guest::HostPtr(kShapeData), guest::HostPtr(kShapeData + kShapeDataBytes));
    std::vector<uint8_t> headerCopy(guest::HostPtr(shape), guest::HostPtr(shape + 16));
    // The opponent's record and one of the harness's own, guards around both.
    const GuestAddress records[2] = {kStageEdgeRecordAddress, kScratchRecord};
    for (GuestAddress r : records) {
        FillGuard(r - kGuard);
        std::memset(guest::HostPtr(r), 0, sizeof(StageEdgeRecord));
        FillGuard(r + sizeof(StageEdgeRecord));
    }
    BuildOpponentStageEdges(code);
    BuildStageEdgeTable(GuestPtr<StageEdgeRecord>(kScratchRecord), code);
    for (GuestAddress r : records) {
        const GuestPtr<StageEdgeRecord> record(r);
        if (record->count > kStageEdgeVertexLimit) __builtin_trap();
        if ((countWord & 0xFFFFu) > static_cast<uint32_t>(kStageEdgeVertexLimit) && record->count != 0)
            __builtin_trap();
    }
    // Points: on vertices, around the centre, anywhere.
    const GuestAddress point = kHost + 0x3000;
    for (int i = 0; i < 24 && end - p >= 2; ++i) {
        const uint8_t how = *p++;
        float x = InputFloat(p, end, 0.25f), z = InputFloat(p, end, 0.25f);
        if (how % 4 == 0 && n > 0) {
            const uint32_t j = how / 4 % n;
            x = guest::LoadFloat(kShapeVertices + 8 * j), z = guest::LoadFloat(kShapeVertices + 8 * j + 4);
        }
        guest::StoreFloat(point + 0, x);
        guest::StoreFloat(point + 4, (how & 0x80) ? InputFloat(p, end, 1.0f) : 0.0f);
        guest::StoreFloat(point + 8, z);
        guest::StoreFloat(point + 12, 1.0f);
        const float a = GetOpponentStageEdgeProximity(point);
        const float b =
            MeasureStageEdgeProximity(GuestPtr<StageEdgeRecord>(kScratchRecord), GuestPtr<framework::Float4>(point));
        // Both records were built from one shape: the same answer (NaN alike).
        if (!(a == b || (a != a && b != b))) __builtin_trap();
        if (OpponentStageEdges()->count == 0 && a != 0.0f) __builtin_trap();
    }
    for (GuestAddress r : records) {
        CheckGuard(r - kGuard);
        CheckGuard(r + sizeof(StageEdgeRecord));
    }
    if (std::memcmp(shapeCopy.data(), guest::HostPtr(kShapeData), shapeCopy.size()) != 0) __builtin_trap();
    if (std::memcmp(headerCopy.data(), guest::HostPtr(shape), headerCopy.size()) != 0) __builtin_trap();
}

// ---- script effect and dust commands -------------------------------------------------------

void PlaceFighter(int32_t index, const uint8_t*& p, const uint8_t* end) {
    GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(index);
    std::memset(guest::HostPtr(f.Address()), 0, sizeof(fight::FighterRecord));
    f->fighterIndex = static_cast<int8_t>(index);
    f->boneSetIndex = end - p >= 1 ? (*p++ & 1) : 0;
    if (end - p >= 4) {
        // Styles 18 and 23 change the script effect; the attachment selector
        // any value.
        static constexpr int16_t kStyles[] = {0, 18, 23, 5};
        f->colourA = kStyles[p[0] % 4];
        f->colourB = static_cast<int8_t>(p[1]);
        f->byteVariables[51] = p[2] % 8 == 0 ? 1 : 0;
        f->shortVariables[9] = p[3] % 8 == 0 ? 17 : 0;
        p += 4;
    }
    for (uint32_t m = 0; m < 32; ++m) {
        const GuestAddress at = effects::FighterBankMatrix(f, m);
        for (uint32_t r = 0; r < 4; ++r) guest::StoreFloat(at + 20 * r, 1.0f);
        guest::StoreFloat(at + 48, InputFloat(p, end, 0.0625f));
        guest::StoreFloat(at + 52, InputFloat(p, end, 0.0625f));
        guest::StoreFloat(at + 56, InputFloat(p, end, 0.0625f));
        guest::StoreFloat(at + 60, 1.0f);
    }
}

void RunCommands(EffectsWorld& world, const uint8_t* p, const uint8_t* end) {
    using namespace game::effects;
    if (end - p < 4) return;
    const uint8_t flags = *p++;
    world.ResetPools((flags & 1) != 0);
    // The thirteen effect-kind templates, as the image has them.
    const uint32_t templateBytes = sizeof(EffectKindTemplate) * kEffectKindCount;
    std::memset(guest::HostPtr(kEffectKindTemplatesAddress), 0, templateBytes);
    const size_t copied = std::min<size_t>(static_cast<size_t>(end - p), templateBytes);
    std::memcpy(guest::HostPtr(kEffectKindTemplatesAddress), p, copied);
    p += copied;
    std::vector<uint8_t> templates(guest::HostPtr(kEffectKindTemplatesAddress),
                                   guest::HostPtr(kEffectKindTemplatesAddress + templateBytes));
    PlaceFighter(0, p, end);
    PlaceFighter(1, p, end);
    std::vector<uint8_t> fighters(guest::HostPtr(fight::kFighterRecord0Address),
                                  guest::HostPtr(fight::kFighterRecord0Address + 2 * sizeof(fight::FighterRecord)));
    FillGuard(kEffectKindGlobalsAddress + sizeof(EffectKindGlobals), 64);
    framework::Mat44Identity(EffectOrientationMatrix());
    input::PadTime()->frameCounter = 1000;
    for (int c = 0; c < 24 && end - p >= 3; ++c) {
        const uint8_t op = *p++;
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(op >> 7);
        const int32_t w1 = InputShort(p, end), w2 = InputShort(p, end);
        switch (op % 5) {
            case 0: {
                const int32_t spread = InputShort(p, end), sound = InputShort(p, end);
                const int32_t shake = InputShort(p, end), force = InputShort(p, end);
                SpawnScriptEffect(f, w1, w2, spread, sound, shake, force);
                break;
            }
            case 1:
                EmitDustAtPoint(f, w1, w2);
                break;
            case 2:
                EmitDustAtPointGround(f, w1, w2);
                break;
            case 3:
                EmitDustAtBodyBones(f, w1, InputFloat(p, end, 0.0625f), w2);
                break;
            default:
                EmitBodyDustAndShake(f, w1, w2, InputFloat(p, end, 0.0625f), InputShort(p, end));
                break;
        }
        for (int k = op >> 4 & 3; k > 0; --k) world.Frame();
    }
    for (int k = 0; k < 40; ++k) world.Frame();
    CheckGuard(kTasksEnd);
    CheckGuard(kPool - kGuard);
    CheckGuard(kPool + kPoolBytes);
    CheckGuard(kEffectKindGlobalsAddress + sizeof(EffectKindGlobals), 64);
    if (EffectKinds()->liveEffectTaskCount < 0 || EffectKinds()->liveEffectTaskCount > kLiveEffectTaskLimit)
        __builtin_trap();
    if (std::memcmp(templates.data(), guest::HostPtr(kEffectKindTemplatesAddress), templates.size()) != 0)
        __builtin_trap();
    if (std::memcmp(fighters.data(), guest::HostPtr(fight::kFighterRecord0Address), fighters.size()) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EffectsWorld world;
    if (size < 1 || size > 4096) return 0;
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    if (data[0] % 2 == 0) RunStageEdges(p, end);
    else RunCommands(world, p, end);
    return 0;
}
