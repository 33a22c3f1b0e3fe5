// The replay: configuration words, the slot ring, recording and playback.
#include "game/flow/match/replay.h"

#include "game/effects/fighters/event_stream.h"
#include "game/fight/collision/contact_pass.h"
#include "game/fight/ground/ground_contact.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/flow/scenes/character_scene.h"
#include "game/framework/math/math_native.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "guest/machine.h"

namespace game::flow {

namespace {

// Game-image floats.
constexpr GuestAddress kPartStyleEncodeScale = image::kAt82007E18;
constexpr GuestAddress kNegativeRate = image::kMinusOne;
constexpr GuestAddress kNormalSpeed = image::kAt82003F68;
constexpr GuestAddress kWinnerSpeed = image::kHalf;
constexpr GuestAddress kEasingRate = image::kAt82003FB4;
constexpr GuestAddress kEndMargin = image::kTwo;

constexpr int16_t kPartStyleCharacter = 25;
constexpr uint32_t kLevelOffset = 5816;  // s16 of the record: bits 0..4 and the sign
constexpr int kShortVariable4 = 4;
constexpr int kShortVariable19 = 19;
constexpr int kByteVariable22 = 22;
constexpr int kByteVariable50 = 50;
constexpr int kFloatPair11 = 11;
constexpr uint32_t kSlotObjectWord = 104;  // word of the object at the record's +16
constexpr uint32_t kWinnerFlagBit = 0x8;   // of the record's +32

GuestPtr<fight::FighterRecord> Fighter(int i) { return fight::GetFighterRecord(i); }

GuestAddress ConfigWordAddress(GuestAddress slot, GuestAddress fighter) {
    int32_t index = GuestPtr<fight::FighterRecord>(fighter)->fighterIndex;
    return slot + offsetof(ReplaySlot, configWords) + 4 * static_cast<uint32_t>(index);
}

int32_t StreamFill() { return effects::GetEventStreamFill(effects::GetDeferredEventStream()); }

GuestAddress SlotAt(GuestAddress first, int32_t index) {
    return first + static_cast<GuestAddress>(sizeof(ReplaySlot)) * static_cast<uint32_t>(index);
}

int32_t Mod(int32_t value, int32_t n) {
    int32_t r = value % n;
    return r < 0 ? r + n : r;
}

// Copies three floats of the pose object, then 1.0, into four floats of the record.
void CopyPoseFloats(GuestAddress pose, uint32_t from, GuestAddress to) {
    for (uint32_t i = 0; i < 3; ++i) Store32(to + 4 * i, Load32(pose + from + 4 * i));
    StoreFloat(to + 12, 1.0f);
}

}  // namespace

// ---- the fighter configuration word ------------------------------------------------------

void EncodeFighterConfigWord(GuestAddress slot, GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f(fighter);
    uint32_t level = Load16(fighter + kLevelOffset);
    uint32_t w = (level & 0x1F) | ((level >> 15) & 1) << 5;
    w |= (static_cast<uint32_t>(static_cast<int32_t>(f->shortVariables[kShortVariable19])) & 7) << 6;
    w |= (static_cast<uint32_t>(f->word15BC) & 0xF) << 9;
    w |= static_cast<uint32_t>(f->byteVariables[kByteVariable22]) << 13;
    w |= static_cast<uint32_t>(f->byteVariables[kByteVariable50]) << 14;
    if (f->shortVariables[kShortVariable4] == 2) w |= 0x8000;
    GuestAddress at = ConfigWordAddress(slot, fighter);
    Store32(at, w);
    if (f->characterId == kPartStyleCharacter) {
        float scaled = static_cast<float>(f->floatCurrent[kFloatPair11]) * LoadFloat(kPartStyleEncodeScale);
        uint32_t n = static_cast<uint32_t>(ConvertToS32Saturating(static_cast<double>(scaled)));
        w |= (static_cast<uint32_t>(static_cast<uint16_t>(f->colourB)) & 0x1F) << 16;
        w |= n << 21;
        Store32(at, w);
    }
}
GUEST_ROUTINE_AT(0x821B3248, EncodeFighterConfigWord);

void DecodeFighterConfigWord(GuestAddress slot, GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f(fighter);
    uint32_t w = Load32(ConfigWordAddress(slot, fighter));
    Store16(fighter + kLevelOffset, static_cast<uint16_t>((w & 0x1F) | (w & 0x20) << 10));
    fight::SetFighterShortVariable(f, kShortVariable19, static_cast<int32_t>((w >> 6) & 7), 15);
    f->word15BC = static_cast<int32_t>((w >> 9) & 0xF);
    fight::SetFighterByteVariable(f, kByteVariable22, static_cast<int32_t>((w >> 13) & 1), 15);
    fight::SetFighterByteVariable(f, kByteVariable50, static_cast<int32_t>((w >> 14) & 1), 15);
    fight::SetFighterShortVariable(f, kShortVariable4, static_cast<int32_t>((w & 0x8000) >> 14), 15);
    if (f->characterId != kPartStyleCharacter) return;
    int16_t old = f->colourB;
    int16_t style = static_cast<int16_t>((w >> 16) & 0x1F);
    f->colourB = style;
    fight::SetFighterFloatPair(f, kFloatPair11,
                               static_cast<float>((w >> 21) & 0x1F) * LoadFloat(image::kPartStyleDecodeScale), 4,
                               LoadFloat(kNegativeRate));
    // The part data loads again for the new style (handed over as the style to use).
    if (style != old) fight::LoadFighterPartData(f, f->partData, f->partDataSize, style, 0);
}
GUEST_ROUTINE_AT(0x821B32F0, DecodeFighterConfigWord);

// ---- the slot ring -------------------------------------------------------------------------

void LayoutReplayBuffers() {
    GameState& game = *GetGameState();
    game.eventStreamMode = kReplayOff;
    GuestAddress a = GetNamedArena(10)->base;
    GuestAddress b = GetNamedArena(14)->base;
    // Departure: a layout without room for one slot before the reserve records nothing:
    // its slot count stays 0 (the console went on into a modulo by 0).
    if (b < a || b - a < kReplayReserve + sizeof(ReplaySlot)) {
        game.replaySlots = a;
        game.replaySlotBytes = 0;
        game.replayEventArea = a;
        game.replayEventBytes = 0;
        game.replaySlotCount = 0;
        return;
    }
    uint32_t e = b - a - kReplayReserve;
    int32_t n =
        e < sizeof(ReplaySlot) * (kReplayMaxSlots + 1) ? static_cast<int32_t>(e / sizeof(ReplaySlot)) : kReplayMaxSlots;
    uint32_t slotBytes = static_cast<uint32_t>(sizeof(ReplaySlot)) * static_cast<uint32_t>(n);
    game.replaySlots = a;
    game.replaySlotBytes = static_cast<int32_t>(slotBytes);
    game.replayEventArea = a + slotBytes;
    game.replayEventBytes = static_cast<int32_t>(b - slotBytes - a - kReplayReserve);
    game.replaySlotCount = n;
}
GUEST_ROUTINE_AT(0x821B31D8, LayoutReplayBuffers);

uint32_t IsReplayRecordingMode() {
    const GameState& game = *GetGameState();
    int32_t mode = game.gameMode;
    if (game.attractFlag != 0 || mode <= kGameModeNone) return 0;
    if (mode == kGameModeArcade || mode == kGameModeTimeAttack) return IsCharacter19Active() == 0 ? 1u : 0u;
    return mode == kGameModeVersus || mode == kGameModeChallenger ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821B3168, IsReplayRecordingMode);

uint32_t BeginReplayRecording() {
    GameState& game = *GetGameState();
    if (IsReplayRecordingMode() == 0 || game.replaySlotCount <= 0) {
        game.eventStreamMode = kReplayOff;
        effects::InitEventStream(effects::GetDeferredEventStream(), 0, 0);
        return 0;
    }
    game.replayPosition = 0.0f;
    game.eventStreamMode = kReplayRecording;
    game.replayPlayed = 0.0f;
    game.replayNextSlot = 0;
    game.replayRecorded = 0;
    effects::InitEventStream(effects::GetDeferredEventStream(), game.replayEventArea, game.replayEventBytes);
    int32_t fill = StreamFill();
    Store32(game.replaySlots, static_cast<uint32_t>(fill));
    game.replayStreamStart = fill;
    game.replayStreamCovered = 0;
    return 1;
}
GUEST_ROUTINE_AT(0x821B3420, BeginReplayRecording);

uint32_t RecordReplayFrame() {
    GameState& game = *GetGameState();
    if (game.sceneHold != 0 || game.eventStreamMode != kReplayRecording) return 0;
    // Departure: the ring is laid out before recording starts; one without a slot
    // records nothing (the console divided by the count unchecked).
    if (game.replaySlotCount <= 0) return 0;
    GuestPtr<ReplaySlot> slot(SlotAt(game.replaySlots, game.replayNextSlot));
    for (int i = 0; i < 2; ++i) {
        for (int m = 0; m < 2; ++m) slot->motions[i][m] = static_cast<int16_t>(Fighter(i)->slots[m].motionId);
    }
    EncodeFighterConfigWord(slot.Address(), Fighter(0).Address());
    EncodeFighterConfigWord(slot.Address(), Fighter(1).Address());
    const int32_t position = StreamFill();
    slot->streamEnd = position;
    game.replayStreamEnd = position;
    Store32(kReplayRecordedPositionAddress, static_cast<uint32_t>(position));
    int32_t covered = game.replayStreamCovered + (position - slot->streamStart);
    if (position < slot->streamStart) covered += game.replayEventBytes;
    game.replayStreamCovered = covered;
    for (int i = 0; i < 2; ++i) {
        CallRegistered<&fight::EncodeReplayPose>(
            GuestPtr<fight::PackedBoneRecord>(slot.Address() + offsetof(ReplaySlot, poses) +
                                              kReplayPoseBytes * static_cast<uint32_t>(i)),
            GuestPtr<framework::Matrix44>(Fighter(i)->previousBoneMatrices));
    }
    game.replayNextSlot = Mod(game.replayNextSlot + 1, game.replaySlotCount);
    game.replayRecorded = game.replayRecorded + 1;
    const int32_t next = StreamFill();
    GuestPtr<ReplaySlot>(SlotAt(game.replaySlots, game.replayNextSlot))->streamStart = next;
    game.replayStreamStart = next;
    return 1;
}
GUEST_ROUTINE_AT(0x821B34F0, RecordReplayFrame);

uint32_t StopReplayRecording() {
    GameState& game = *GetGameState();
    if (game.eventStreamMode != kReplayRecording || game.replaySlotCount <= 0) return 0;
    game.eventStreamMode = kReplayStopped;
    game.replayRecorded = game.replayRecorded - 1;
    game.replayNextSlot = Mod(game.replayNextSlot - 1 + game.replaySlotCount, game.replaySlotCount);
    return 1;
}
GUEST_ROUTINE_AT(0x821B3660, StopReplayRecording);

int32_t StartReplayPlayback() {
    GameState& game = *GetGameState();
    const int32_t n = game.replaySlotCount;
    if (IsReplayRecordingMode() == 0 || n <= 0) return 0;
    if (game.eventStreamMode != kReplayRecording && game.eventStreamMode != kReplayStopped) return 0;
    game.eventStreamMode = kReplayPlaying;
    int32_t recorded = game.replayRecorded;
    int32_t k = recorded - 1 < n - 1 ? recorded - 1 : n - 1;
    int32_t cur = game.replayNextSlot;
    const int32_t area = game.replayEventBytes;
    int32_t limit = game.replayStreamCovered < area ? static_cast<int32_t>(game.replayStreamCovered) : area;
    int32_t d = 0;
    int32_t total = 0;
    if (k > 0) {
        int32_t index = cur;
        while (d < k) {
            index = Mod(index - 1, n);
            GuestPtr<ReplaySlot> slot(SlotAt(game.replaySlots, index));
            int32_t size = slot->streamEnd - slot->streamStart;
            if (slot->streamEnd < slot->streamStart) size += area;
            total += size;
            if (limit < total) {
                d -= 1;
                break;
            }
            ++d;
        }
    }
    if (d < 0) d = 0;
    game.replayLastSlot = -1;
    game.replayPlayed = 0.0f;
    game.replaySpeed = LoadFloat(kNormalSpeed);
    game.replayLength = d;
    game.replayPosition = static_cast<float>(Mod(cur - d + n, n));
    fight::SetFighterByteVariable(Fighter(0), kByteVariable50, 0, 15);
    fight::SetFighterByteVariable(Fighter(1), kByteVariable50, 0, 15);
    return d;
}
GUEST_ROUTINE_AT(0x821B36D0, StartReplayPlayback);

void RestoreReplayMotions(GuestAddress fighter, GuestAddress motions) {
    GuestPtr<fight::FighterRecord> f(fighter);
    int16_t first = static_cast<int16_t>(Load16(motions));
    int16_t second = static_cast<int16_t>(Load16(motions + 2));
    fight::ResetMotionSlot(f, 0, first, 0, -1, -1, 0, 0, 0.0f);
    fight::ResetMotionSlot(f, 1, second, 0, -1, -1, 0, 0, 0.0f);
    f->currentSlot = fight::FighterSlot(f, second != -1 ? 1 : 0);
}
GUEST_ROUTINE_AT(0x821B3890, RestoreReplayMotions);

uint32_t StepReplayPlayback() {
    GameState& game = *GetGameState();
    const int32_t n = game.replaySlotCount;
    if (game.eventStreamMode != kReplayPlaying || n <= 0) return 0;
    const GuestAddress first = GetNamedArena(10)->base;
    const float position = game.replayPosition;
    const int32_t o = Mod(static_cast<int32_t>(position), n);
    const GuestAddress a = SlotAt(first, o);
    const GuestAddress b = SlotAt(first, (o + 1) % n);
    GuestPtr<ReplaySlot> slotB(b);

    RestoreReplayMotions(Fighter(0).Address(), b + offsetof(ReplaySlot, motions[0]));
    RestoreReplayMotions(Fighter(1).Address(), b + offsetof(ReplaySlot, motions[1]));
    DecodeFighterConfigWord(b, Fighter(0).Address());
    DecodeFighterConfigWord(b, Fighter(1).Address());
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = Fighter(i);
        GuestAddress pose = f->boneMatrices;
        const uint32_t offset = offsetof(ReplaySlot, poses) + kReplayPoseBytes * static_cast<uint32_t>(i);
        fight::DecodeReplayPose(GuestPtr<framework::Matrix44>(pose), GuestPtr<fight::PackedBoneRecord>(a + offset),
                                GuestPtr<fight::PackedBoneRecord>(b + offset), position);
        CopyPoseFloats(pose, 112, f.Address() + offsetof(fight::FighterRecord, bodyX));
    }
    GuestPtr<fight::FighterRecord> f0 = Fighter(0), f1 = Fighter(1);
    fight::CollidePartLists(GuestPtr<fight::PartListOwner>(f0.Address() + offsetof(fight::FighterRecord, partBlock)),
                            GuestPtr<framework::Matrix44>(f0->boneMatrices),
                            GuestPtr<fight::PartListOwner>(f1.Address() + offsetof(fight::FighterRecord, partBlock)),
                            GuestPtr<framework::Matrix44>(f1->boneMatrices), 0, 0, 0, 0);
    fight::UpdateStageForFighters(f0, f1);
    fight::RecordFighterGroundKind(f0);
    fight::RecordFighterGroundKind(f1);
    if (o != game.replayLastSlot) {
        effects::ReplayEventStreamFrom(effects::GetDeferredEventStream(), slotB->streamStart, slotB->streamEnd);
        game.replayStreamStart = slotB->streamStart;
        game.replayStreamEnd = slotB->streamEnd;
        game.replayLastSlot = o;
    }
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = Fighter(i);
        // A fighter without its display task has no word to set.
        if (GuestAddress object = f->secondDisplayTask.Address())
            Store32(object + kSlotObjectWord, f->shortVariables[kShortVariable4] == 2 ? 2u : 0u);
    }
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = Fighter(i);
        GuestAddress pose = f->boneMatrices;
        CopyPoseFloats(pose, 176, f.Address() + offsetof(fight::FighterRecord, followPoint));
        CopyPoseFloats(pose, 176, f.Address() + offsetof(fight::FighterRecord, position));
    }
    // Departure: a winner side other than 0 and 1 takes the normal speed rather than
    // reading a record that is not there.
    uint8_t winner = game.byte1A;
    bool fast = winner <= 1 && (static_cast<uint32_t>(Fighter(winner)->buttonsA) & kWinnerFlagBit) != 0;
    const float target = LoadFloat(fast ? kWinnerSpeed : kNormalSpeed);
    const float speed = framework::native::Fmadd(target - static_cast<float>(game.replaySpeed), LoadFloat(kEasingRate),
                                                 game.replaySpeed);
    game.replaySpeed = speed;
    float next = position + speed;
    game.replayPlayed = static_cast<float>(game.replayPlayed) + speed;
    if (!(next < static_cast<float>(n))) next -= static_cast<float>(n);
    game.replayPosition = next;
    return static_cast<float>(game.replayPlayed) < static_cast<float>(game.replayLength) - LoadFloat(kEndMargin) ? 1u
                                                                                                                 : 0u;
}
GUEST_ROUTINE_AT(0x821B3930, StepReplayPlayback);

}  // namespace game::flow
