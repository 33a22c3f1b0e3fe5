// The contact decision: what the opponent's current attack did to a fighter
// this frame, the parts it struck, the clash handshake between the two
// fighters and the chain rules.
#include "game/fight/collision/contacts.h"

#include <cmath>
#include <cstring>

#include "game/fight/collision/option_reactions.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_events.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/fight/tasks/pair_step.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

namespace game::fight {

namespace {

constexpr GuestAddress kGuardBearingLimit = image::kAt82009F00;
constexpr GuestAddress kDeflectLeast = image::kAt82000930;
constexpr GuestAddress kDeflectMost = image::kAt82003F2C;
constexpr GuestAddress kDeflectBase = image::kAt82007D7C;
constexpr GuestAddress kDeflectSpan = image::kAt82005530;

constexpr uint32_t kHeldOptionMaskOffset = 216;  // of the fighter's option entry
constexpr uint64_t kChainBit = 0x80000;
constexpr uint64_t kWallBits = 0x06000000;
constexpr uint64_t kBodyTouchBits = 0x500000;
constexpr int32_t kClashMark = 16;
constexpr int32_t kLastHitPart = 18;  // parts 0..18 are hit parts; from 19 on body parts
constexpr int32_t kChainMarkByte = 20;

// The attack's contact flags and level in a motion record.
struct MotionRecordHead {
    uint8_t pad_00[50];  // +0x00  the 64-bit flag word first
    be<int16_t> flags;   // +0x32
    be<int16_t> level;   // +0x34
};
static_assert(offsetof(MotionRecordHead, flags) == 50 && offsetof(MotionRecordHead, level) == 52);

bool OptionTest(const FighterRecord& f, uint32_t offset) {
    const int32_t i = f.fighterIndex;
    const uint32_t mask =
        Load32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) * static_cast<uint32_t>(i) + offset);
    return (PlayerSetupMask(i) & mask) != 0;
}

// Short +i of the attack values block at +5818.
int32_t Value(const FighterRecord& f, uint32_t offset) { return f.attackValues[(offset - 5818) / 2]; }

bool ClashLevel(int32_t level) { return level == 1 || level == 2 || level == 4 || level == 8; }

}  // namespace

void ApplyFighterContacts(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    if (EvaluateFighterRule(fighter, 1) == 0 || flow::GetGameState()->matchRunning == 0 || f.holdFlag != 0) return;
    FighterRecord& o = *f.opponent;
    const uint8_t* v = f.byteVariables;
    const uint8_t* ov = o.byteVariables;
    // The contact bytes through the record's host view: one clear and plain
    // byte marks, not an address translation per byte.
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(&f) + kContactBytesOffset;
    const be<uint64_t>* words = f.partBlock.contactMasks;

    const bool facing = std::fabs(static_cast<float>(f.angle166C)) < LoadFloat(kHalfAddress);
    const int32_t v42 = ((v[1] != 0 || v[54] != 0) && facing && o.word15C4 == 0) ? 1 : 0;
    SetFighterByteVariable(fighter, 42, v42, 4);
    SetFighterByteVariable(fighter, 36, 0, 4);
    const int32_t count = f.partBlock.contactCount;
    // Departure: the part count comes from the shape data (up to 65,536 ids) but only 60
    // contact bytes lie before the reaction table word and the contact words
    // hold 64 entries; the console cleared and walked the whole count. Only
    // the bytes and entries the record has are touched here.
    const int32_t cleared = count < kContactByteCount ? count : kContactByteCount;
    if (cleared > 0) std::memset(bytes, 0, static_cast<size_t>(cleared));
    auto mark = [&](int32_t i, uint8_t value) {
        if (i < kContactByteCount) bytes[i] = value;
    };
    f.wallHitId = -1;
    const int32_t reaction = RunOptionReactions(fighter);
    int32_t result = 0, pressure = 0;
    uint64_t chain = 0;
    const uint64_t chainBit = f.partBlock.contactMasks[19] & kChainBit;  // the state flags word

    enum class Next { Codes, Final };
    Next next = Next::Codes;
    auto clash = [&]() {
        mark(2, 2);
        mark(4, 5);
        result = 10;
        pressure = 0;
        next = Next::Final;
    };
    if (reaction != 0) {
        result = reaction;
        next = Next::Final;
    } else if (facing) {
        chain = chainBit;
        if (Value(f, 5826) > 0 && Value(o, 5828) > 0 && Value(o, 5828) >= Value(f, 5826) &&
            std::fabs(static_cast<float>(o.angle1668)) < LoadFloat(kGuardBearingLimit) && f.shortVariables[9] != 15) {
            pressure = 1;
        } else if (o.clashMark == kClashMark) {
            o.clashMark = 0;
            clash();
        } else if (f.fighterIndex == 0 && chainBit != 0 && f.contactRecord != 0 && f.action.Address() != 0 &&
                   f.actionClass != 3 && o.actionClass != 3 &&
                   ((Value(f, 5834) > 0 && Value(o, 5834) > 0) || (Value(f, 5836) > 0 && Value(o, 5836) > 0)) &&
                   v[33] != 0 && ov[33] != 0) {
            const MotionRecordHead& own = *GuestPtr<MotionRecordHead>(f.action.Address());
            const MotionRecordHead& hit = *GuestPtr<MotionRecordHead>(f.contactRecord);
            if ((own.flags & 0x18) != 0 && (hit.flags & 0x18) != 0 && own.level == hit.level && ClashLevel(own.level)) {
                f.clashMark = kClashMark;
                clash();
            }
        }
    }

    if (next == Next::Codes) {
        int32_t held = 1;
        if (v[42] != 0 && (Load32(f.params.Address() + 4) & 1u) == 0)
            held = OptionTest(f, kHeldOptionMaskOffset) ? 1 : 0;
        const uint8_t posture = v[60] != 0 ? v[53] : v[2];
        const GuestAddress record = f.contactRecord;
        const bool attackOpen = !(ov[27] == 0 || ov[34] != 0 || ov[57] != 0 || ov[33] == 0);
        const uint64_t attack = attackOpen && record != 0 ? ReadRecordFlags64(record) : 0;
        if (attack != 0) {
            const MotionRecordHead& hit = *GuestPtr<MotionRecordHead>(record);
            const uint32_t flags = static_cast<uint16_t>(static_cast<int16_t>(hit.flags));
            const bool hitA = posture == 0 && (flags & 0x08) != 0;
            const bool hitB = posture != 0 && (flags & 0x10) != 0;
            auto special = [&]() {
                return EvaluateStateAgainstContact(fighter, flags,
                                                   static_cast<uint16_t>(static_cast<int16_t>(hit.level)));
            };
            int32_t code;
            if (v[3] != 0) {
                code = (v[54] != 0 && (hitA || hitB)) ? 1 : ((flags & 0x04) ? 7 : 0);
            } else if (v[4] != 0 || v[32] != 0) {
                code = special();
                if (code == 0) code = flags == 0x0081 ? 0 : (((flags & 0x40) || v[18] != 0) ? 6 : 0);
            } else {
                code = special();
                if (code == 0) {
                    if (held == 0 && (hitA || hitB)) code = 1;
                    else code = (flags & (posture ? 0x02u : 0x01u)) ? 4 : 0;
                }
            }
            if (Value(o, 5842) >= 0 && v[58] != 0) {
                float y = f.fighterDistance;
                if (y < LoadFloat(kDeflectLeast)) y = LoadFloat(kDeflectLeast);
                if (y > LoadFloat(kDeflectMost)) y = LoadFloat(kDeflectMost);
                const float limit =
                    LoadFloat(kDeflectBase) +
                    LoadFloat(kDeflectSpan) *
                        (LoadFloat(kOneAddress) - LoadFloat(image::kDeflectSlope) * (y - LoadFloat(kDeflectLeast)));
                if (std::fabs(static_cast<float>(o.angle1668)) > limit) code = 2;
            }
            if (code != 0) {
                const uint64_t wall = attack & kWallBits;
                const uint64_t mask = attack & ~kWallBits;
                if (wall != 0 && (held == 1 || posture != 0) && (code == 4 || code == 5 || code == 7) && count >= 0) {
                    const int32_t last = count < kLastHitPart ? count : kLastHitPart;
                    for (int32_t i = 0; i <= last; ++i) {
                        if (((static_cast<uint64_t>(words[i]) >> 8) & wall) != 0) {
                            f.wallHitId = o.word16AC;
                            result = code;
                        }
                    }
                }
                bool marked = false, first = false, specialMarked = false;
                const int32_t walk = count < kContactWordCount ? count : kContactWordCount;
                for (int32_t i = 0; i < walk; ++i) {
                    const uint64_t entry = words[i];
                    const uint64_t struck = entry & mask;
                    if (i <= kLastHitPart) {
                        if (struck == 0) continue;
                        f.wallHitId = -1;
                        switch (code) {
                            case 1:
                                if (!first) {
                                    mark(i, (Value(o, 5822) > 7 || Value(o, 5824) > 7) ? 3 : 2);
                                    marked = first = specialMarked = true;
                                }
                                result = 1;
                                break;
                            case 4:
                            case 5:
                            case 6:
                            case 7:
                                mark(i, 1);
                                result = code;
                                break;
                            case 11:
                                if (!specialMarked) {
                                    mark(i, 6);
                                    marked = first = specialMarked = true;
                                }
                                result = 11;
                                break;
                            default:
                                result = code;
                                break;
                        }
                    } else {
                        if (i != kLastHitPart + 1 && held == 1 && result == 0 && (entry & kBodyTouchBits) != 0) {
                            if (!marked) mark(i, 5);
                            marked = first = specialMarked = true;
                        }
                        if (struck != 0 && pressure == 1) pressure = 2;
                    }
                }
            }
        }
    }

    if (f.wallHitId != -1) {
        f.stateCode = 0;
        pressure = 3;
    }
    const int32_t rule = (pressure == 1 && chain != 0 && result == 0) ? 2 : pressure;
    switch (rule) {
        case 0:
            if (result == 4 && f.shortVariables[9] == 15) {
                f.stateCode = 4;
                result = 9;
            }
            break;
        case 1:
            if (result == 4) {
                mark(kChainMarkByte, 4);
                f.stateCode = 4;
                result = 9;
            }
            break;
        case 2:
            mark(kChainMarkByte, 4);
            result = 8;
            break;
        default:
            break;
    }
    if (result == 0) result = f.slots[1].mark != -1 ? 15 : 0;
    f.hitResultCode = result;
}
GUEST_ROUTINE_AT(0x821CBE28, ApplyFighterContacts);

}  // namespace game::fight
