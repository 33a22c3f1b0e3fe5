// The object and sub-object commands 1000..1029: the words of a command
// record decoded into the arguments of their handlers, with the defaults for
// words not given.
#include "game/fight/objects/object_commands.h"

#include "game/doors/effects.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/objects/object_spawns.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

constexpr int32_t kSecondIndexDefault = 193;

struct Words {
    GuestPtr<CommandRecord> record;
    int32_t wc;
    int32_t s(int i) const { return record->words[i]; }
    int32_t u(int i) const { return static_cast<uint16_t>(record->words[i].get()); }
    float cnt(int i) const { return static_cast<float>(s(i)); }
    float half(int i) const { return HalfToFloat(s(i)); }
    // Parameter i as a count when given, else the default.
    float cntOr(int i, float fallback) const { return wc > i ? cnt(i) : fallback; }
    float halfOr(int i, float fallback) const { return wc > i ? half(i) : fallback; }
};

void TrailCommand(GuestPtr<FighterRecord> f, const Words& w, int32_t flag) {
    if (w.wc < 2 || w.wc > 7) return;
    const int32_t life = w.wc > 2 ? w.u(2) : 0x7FFF;
    const int32_t target = w.wc > 3 ? w.u(3) : -1;
    const int32_t mode = w.wc > 4 ? w.u(4) : 0;
    const int32_t hue = w.wc > 5 ? w.u(5) : 0xFF;
    const float scale = w.wc > 6 ? w.half(6) : 1.0f;
    // Through the table while a trail routine is registered there (tests look at the arguments).
    CallRegistered<&effects::StartTrail>(f, w.u(1), life, target, mode, hue, flag, scale);
}

}  // namespace

void RunObjectCommand(GuestPtr<FighterRecord> f, int32_t wordCount, GuestPtr<CommandRecord> command) {
    const Words w{command, wordCount};
    const int32_t n = w.s(0);
    const GuestPtr<FighterTransition> entry = FighterTransitionEntry(f->fighterIndex);
    switch (n) {
        case 1000:
            TrailCommand(f, w, 0);
            break;
        case 1024:
            TrailCommand(f, w, 1);
            break;
        case 1001:
            CallRegistered<&effects::SpawnObjectBetweenModelPoints>(f);
            break;
        case 1002:
            SpawnGroundObject(f);
            break;
        case 1003:
            SetFighterAuxMode(f, w.s(1), 1);
            break;
        case 1004:
            if (w.wc == 1) {
                effects::DetachAllTrails(f);
            } else if (w.wc == 2) {
                // Departure: only the fighter's 15 trail slots exist (the console indexed
                // past them).
                const int32_t slot = static_cast<int16_t>(w.u(1));
                if (slot < 0 || slot >= kTrailSlotCount) ZUK_LOG_WARN("game", "trail slot {} does not exist", slot);
                else effects::DetachTrail(f, w.u(1));
            }
            break;
        case 1005:
        case 1006: {
            if (w.wc != 4 && w.wc != 5) break;
            const int32_t second = w.wc == 5 ? w.s(4) : kSecondIndexDefault;
            if (n == 1005) SpawnSelectedObjectA(f, w.s(1), w.s(2), w.s(3), second, 0);
            else SpawnSelectedObjectB(f, w.s(1), w.s(2), w.s(3), second, 0);
            break;
        }
        case 1007:
            if (w.wc >= 1 && w.wc <= 3)
                StartFighterTransition(entry, w.cntOr(1, CommandConstant(4)), w.halfOr(2, CommandConstant(6)));
            break;
        case 1008:
            if (w.wc >= 1 && w.wc <= 3) StartFighterReturn(entry, w.cntOr(1, CommandConstant(3)), w.halfOr(2, 1.0f));
            break;
        case 1009:
            if (w.wc >= 1 && w.wc <= 6)
                StartFighterPulse(entry, w.cntOr(1, CommandConstant(4)), w.cntOr(2, CommandConstant(2)),
                                  w.cntOr(3, CommandConstant(3)), w.halfOr(4, CommandConstant(6)), w.halfOr(5, 1.0f));
            break;
        case 1010:
            if (w.wc == 2) SpawnAnchorObject(f, w.s(1), 0, 0);
            else if (w.wc >= 3 && w.wc <= 7) SpawnAnchorObject(f, w.s(1), w.s(2), 0);
            break;
        case 1011:
            SpawnTrackedGlow(f, w.u(1), w.u(3), w.u(4), w.u(2));
            break;
        case 1012:
        case 1013:
        case 1014:
        case 1015:
            SpawnTrackedGlow(f, n <= 1013 ? 35 : 34, w.u(1), w.u(2), (n - 1012) & 1);
            break;
        case 1016:
            SpawnObjectAtFighterPoint(f, w.u(1), w.u(2));
            break;
        case 1017:
            SpawnHitSparks(f->opponent, w.s(1), w.s(2));
            break;
        case 1018:
            SpawnObjectAtFighterPoint(f, 0, 35);
            break;
        case 1019:
            EndFighterObjectsAndReturn(f);
            break;
        case 1020:
            if (w.wc == 6 || w.wc == 7)
                SpawnTimedObject(f, w.s(5), w.s(3), w.s(1), w.wc == 7 ? w.s(6) : kSecondIndexDefault, w.half(2), 0);
            break;
        case 1025:
            if (w.wc == 6 || w.wc == 7) {
                const int32_t kind = w.s(1);
                const uint32_t flags = 0x40000u | (kind == 8 || kind == 9 ? 0x4000000u : 0u);
                SpawnTimedObject(f, w.s(4), w.s(5), kind, w.wc == 7 ? w.s(6) : kSecondIndexDefault, w.half(2), flags);
            }
            break;
        case 1021:
            if (w.wc >= 1 && w.wc <= 4)
                StartWideTransition(f, w.cntOr(1, CommandConstant(4)), w.halfOr(2, CommandConstant(1)),
                                    w.halfOr(3, 1.0f));
            break;
        case 1022:
            if (w.wc >= 1 && w.wc <= 4)
                StartWideReturn(f, w.cntOr(1, CommandConstant(4)), w.halfOr(2, 0.0f), w.halfOr(3, 1.0f));
            break;
        case 1023:
            if (w.wc >= 1 && w.wc <= 7)
                StartWidePulse(f, w.cntOr(1, CommandConstant(4)), w.cntOr(2, CommandConstant(0)),
                               w.cntOr(3, CommandConstant(4)), w.halfOr(4, CommandConstant(1)), w.halfOr(5, 0.0f),
                               w.halfOr(6, 1.0f));
            break;
        case 1026:
            SetFighterAuxOverride(f, w.s(1), w.half(2));
            break;
        case 1027:
            SetFighterAuxPattern(f, w.s(1));
            break;
        case 1028:
            SetFighterAuxScale(f, w.half(2));
            break;
        case 1029:
            StartIntensityFadeBurst(f);
            SetModeObjectRequest(f.Address(), 1);
            f->health = 0.0f;
            break;
        default:
            break;
    }
}

}  // namespace game::fight
