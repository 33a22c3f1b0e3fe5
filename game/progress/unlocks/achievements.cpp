// Achievement conditions and awarding.
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"

#include <cstring>

#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/framework/task.h"
#include "game/frontend/results/mode_result_screens.h"
#include "game/frontend/results/result_conditions.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/time_result_screen.h"
#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "standins/xapi/content.h"
#include "standins/xapi/kernel.h"

namespace game::progress {

namespace {

using fight::FighterRecord;

uint8_t& AwardStateOf(int32_t id) { return *HostPtr(kAwardStatesAddress + static_cast<uint32_t>(id)); }

GuestAddress CounterAddress(int32_t k) { return kAchievementCountersAddress + 4 * static_cast<uint32_t>(k); }

// Counter k += 1, then whether it reached n.
bool CounterReaches(int32_t k, int32_t n) {
    int32_t value = static_cast<int32_t>(Load32(CounterAddress(k))) + 1;
    Store32(CounterAddress(k), static_cast<uint32_t>(value));
    return value >= n;
}

int32_t ActiveUser() { return static_cast<int32_t>(Load32(kActiveUserIndexAddress)); }

bool MatchRule(bool wide) {
    auto state = GuestPtr<flow::GameState>(flow::kGameStateAddress);
    int16_t mode = state->gameMode;
    if (Progress()->matchKind != 2) return false;
    if (mode == flow::kGameModeEight || mode == flow::kGameModeShowcase) return false;
    return !(wide && mode == flow::kGameModePractice);
}

bool OwnersFighter(GuestPtr<FighterRecord> f) { return f->controlKind == 0 && f->padNumber == ActiveUser(); }

bool IsPlayersFighter(GuestPtr<FighterRecord> f) { return f->fighterIndex == Progress()->playerFighterIndex; }

bool SlotsAllSet(int32_t first, int32_t last) {
    for (int32_t s = first; s <= last; ++s)
        if (StatusTable()->slots[s] == 0) return false;
    return true;
}

// Conditions 25 and 26: the opponent's companion record of a kind.
bool OpponentCompanionIs(GuestPtr<FighterRecord> f, int32_t kind) {
    const AchievementImageData& data = g_achievementImageData;
    if (data.auxRecordOffset == 0 || !f->opponent) return false;
    GuestAddress aux = Load32(f->opponent.Address() + data.auxRecordOffset);
    if (aux == 0) return false;
    return static_cast<int16_t>(Load16(aux + data.auxKindOffset)) == kind;
}

bool Check(int32_t id, GuestAddress argument) {
    GuestPtr<FighterRecord> f(argument);
    auto v = [&] { return static_cast<int32_t>(Load32(argument)); };
    switch (id) {
        case 1:
        case 10:
        case 16:
            return true;
        case 2:
            return SlotsAllSet(0, 7);
        case 3:
            return MatchRule(false) && OwnersFighter(f);
        case 4:
            return MatchRule(false) && OwnersFighter(f) && CounterReaches(0, 3);
        case 5:
            return MatchRule(false) && OwnersFighter(f) && CounterReaches(1, 10);
        case 6:
            return MatchRule(false) && OwnersFighter(f) && f->shortVariables[19] == 4 && CounterReaches(2, 3);
        case 7:
            return v() >= 10;
        case 8:
            return MatchRule(false) && OwnersFighter(f) && IsPlayersFighter(f);
        case 9:
            return v() == 1;
        case 11:
            return MatchRule(false) && OwnersFighter(f) && CounterReaches(4, 10);
        case 12:
            return MatchRule(false) && OwnersFighter(f) && CounterReaches(5, 5);
        case 13: {
            if (!MatchRule(false) || !OwnersFighter(f) || !f->opponent) return false;
            GuestPtr<FighterRecord> o = f->opponent;
            return o->attackValues[2] >= 8 || o->attackValues[3] >= 8;
        }
        case 14:
            return MatchRule(false) && OwnersFighter(f) && CounterReaches(7, 20);
        case 15:
            return MatchRule(true) && OwnersFighter(f) && CounterReaches(8, 10000);
        case 17: {
            int32_t slot = v();
            return slot >= 95 && slot <= 285 && (slot - 95) % 10 == 0;
        }
        case 18:
            return v() == 106 || v() == 166 || v() == 206;
        case 19:
            return v() >= 6;
        case 20:
            return v() >= 40;
        case 21:
            return v() >= 72;
        case 22:
            return v() >= 88 && v() <= 287;
        case 23:
            switch (v()) {
                case 10:
                case 13:
                case 18:
                case 21:
                case 24:
                case 27:
                case 33:
                case 36:
                case 41:
                case 52:
                case 55:
                    return true;
                default:
                    return false;
            }
        case 24:
            return SlotsAllSet(88, 287);
        case 25:
        case 26:
            return MatchRule(false) && f->controlKind == 0 && IsPlayersFighter(f) &&
                   OpponentCompanionIs(f, id == 25 ? 0 : 1) && CounterReaches(id == 25 ? 9 : 10, 50);
        case 27:
            return OwnersFighter(f);
        case 28:
            return OwnersFighter(f) && CounterReaches(11, 5);
        case 29:
            return OwnersFighter(f) && CounterReaches(12, 10);
        default:
            return false;
    }
}

// The class table of each condition: the image's where its address is known.
GuestAddress ClassTableAddress(int32_t id) {
    switch (id) {
        case 1:
        case 10:
        case 16:
            return image::kAt8201346C;
        case 3:
            return image::kAchievementCondition3Class;
        case 4:
            return image::kAchievementCondition4Class;
        case 6:
            return image::kAchievementCondition6Class;
        case 7:
            return image::kAchievementCondition7Class;
        case 11:
            return image::kAchievementCondition11Class;
        case 12:
            return image::kMotionAchievementConditionClass;
        case 13:
            return image::kAchievementCondition13Class;
        case 15:
            return image::kAchievementCondition15Class;
        case 19:
            return image::kAchievementCondition19Class;
        case 20:
            return image::kAchievementCondition20Class;
        case 21:
            return image::kAchievementCondition21Class;
        case 22:
            return image::kAchievementCondition22Class;
        case 23:
            return image::kAchievementCondition23Class;
        case 27:
            return image::kAchievementCondition27Class;
        case 28:
            return image::kAchievementCondition28Class;
        case 29:
            return image::kAchievementCondition29Class;
        default:
            return ConditionTableOf(id);
    }
}

// The class routines' addresses are the ones they are registered under, as
// looked up once while the program starts (a condition is built on every
// frame its check runs).
GuestAddress DestructorOf(int32_t id) {
    switch (id) {
        case 3:
            return kRegisteredEntry<&fight::DestroyAchievementCondition3>.address;
        case 4:
            return kRegisteredEntry<&fight::DestroyAchievementCondition4>.address;
        case 6:
            return kRegisteredEntry<&fight::DestroyAchievementCondition6>.address;
        case 11:
            return kRegisteredEntry<&fight::DestroyAchievementCondition11>.address;
        case 13:
            return kRegisteredEntry<&fight::DestroyAchievementCondition13>.address;
        case 15:
            return kRegisteredEntry<&fight::DestroyAchievementCondition15>.address;
        case 12:
            return kRegisteredEntry<&fight::DeleteMotionAchievementCondition>.address;
        case 7:
            return kRegisteredEntry<&frontend::DestroyModeSixCondition7>.address;
        case 9:
            return kRegisteredEntry<&frontend::DestroyTimeCondition9>.address;
        case 27:
            return kRegisteredEntry<&frontend::DestroyOnlineCondition27>.address;
        case 28:
            return kRegisteredEntry<&frontend::DeleteOnlineCondition28>.address;
        case 29:
            return kRegisteredEntry<&frontend::DestroyOnlineCondition29>.address;
        default:
            return kRegisteredEntry<&DeleteAchievementCondition>.address;
    }
}

// Builds condition `id`: the root step with the number, then its class. The
// class table is written where the object points, so the check is found by
// address whoever built the object.
void Construct(GuestAddress object, int32_t id) {
    ConstructAchievementCondition(object, id);
    GuestAddress table = ClassTableAddress(id);
    Store32(table, DestructorOf(id));
    Store32(table + 4, kRegisteredEntry<&CheckAchievementCondition>.address);
    GuestPtr<AchievementCondition>(object)->vtable = table;
}

GuestPtr<AwardTaskWork> WorkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<AwardTaskWork>(node.Address() + framework::kTaskWorkOffset);
}

uint32_t PlatformId(int32_t id) {
    GuestAddress table = g_achievementImageData.platformIdTable;
    return table ? Load32(table + 4 * static_cast<uint32_t>(id)) : static_cast<uint32_t>(id);
}

GuestAddress RequestOf(GuestPtr<framework::TaskNode> node) {
    return node.Address() + framework::kTaskWorkOffset + offsetof(AwardTaskWork, request);
}

// A new event and a cleared request block carrying it; without an event the
// task goes to its end state.
bool PrepareRequest(GuestPtr<framework::TaskNode> node) {
    auto work = WorkOf(node);
    xapi::Handle event = xapi::CreateEvent(0, false, false, 0);
    work->event = event;
    if (event == 0) {
        work->state = 5;
        return false;
    }
    std::memset(HostPtr(RequestOf(node)), 0, 28);
    work->request[3] = event;
    return true;
}

}  // namespace

GuestAddress AchievementClassTable(int32_t id) { return ClassTableAddress(id); }

void ConstructAchievementCondition1(GuestAddress object) { Construct(object, 1); }
GUEST_ROUTINE_AT(0x821E1BD0, ConstructAchievementCondition1);
void InitAchievementCondition3(GuestAddress object) { Construct(object, 3); }
GUEST_ROUTINE_AT(0x821E1CA0, InitAchievementCondition3);
void InitAchievementCondition4(GuestAddress object) { Construct(object, 4); }
GUEST_ROUTINE_AT(0x821E1D50, InitAchievementCondition4);
void ConstructAchievementCondition5(GuestAddress object) { Construct(object, 5); }
GUEST_ROUTINE_AT(0x821E1E28, ConstructAchievementCondition5);
void InitAchievementCondition6(GuestAddress object) { Construct(object, 6); }
GUEST_ROUTINE_AT(0x821E1F00, InitAchievementCondition6);
void ConstructAchievementCondition8(GuestAddress object) { Construct(object, 8); }
GUEST_ROUTINE_AT(0x821E2070, ConstructAchievementCondition8);
void InitAchievementCondition11(GuestAddress object) { Construct(object, 11); }
GUEST_ROUTINE_AT(0x821E2228, InitAchievementCondition11);
void InitAchievementCondition13(GuestAddress object) { Construct(object, 13); }
GUEST_ROUTINE_AT(0x821E23D8, InitAchievementCondition13);
void ConstructAchievementCondition14(GuestAddress object) { Construct(object, 14); }
GUEST_ROUTINE_AT(0x821E24A8, ConstructAchievementCondition14);
void InitAchievementCondition15(GuestAddress object) { Construct(object, 15); }
GUEST_ROUTINE_AT(0x821E2580, InitAchievementCondition15);
void ConstructAchievementCondition19(GuestAddress object) { Construct(object, 19); }
GUEST_ROUTINE_AT(0x821E2848, ConstructAchievementCondition19);
void ConstructAchievementCondition20(GuestAddress object) { Construct(object, 20); }
GUEST_ROUTINE_AT(0x821E28D0, ConstructAchievementCondition20);
void ConstructAchievementCondition21(GuestAddress object) { Construct(object, 21); }
GUEST_ROUTINE_AT(0x821E2958, ConstructAchievementCondition21);
void ConstructCondition23(GuestAddress object) { Construct(object, 23); }
GUEST_ROUTINE_AT(0x821E2A70, ConstructCondition23);
void ConstructAchievementCondition25(GuestAddress object) { Construct(object, 25); }
GUEST_ROUTINE_AT(0x821E2BD8, ConstructAchievementCondition25);
void ConstructAchievementCondition26(GuestAddress object) { Construct(object, 26); }
GUEST_ROUTINE_AT(0x821E2CC8, ConstructAchievementCondition26);

// The constructors whose addresses are not known.
void ConstructAchievementCondition2(GuestAddress object) { Construct(object, 2); }
GUEST_ROUTINE(ConstructAchievementCondition2);
void ConstructAchievementCondition7(GuestAddress object) { Construct(object, 7); }
GUEST_ROUTINE(ConstructAchievementCondition7);
void ConstructAchievementCondition9(GuestAddress object) { Construct(object, 9); }
GUEST_ROUTINE(ConstructAchievementCondition9);
void ConstructAchievementCondition10(GuestAddress object) { Construct(object, 10); }
GUEST_ROUTINE(ConstructAchievementCondition10);
void ConstructMotionAchievementCondition(GuestAddress object) { Construct(object, 12); }
GUEST_ROUTINE(ConstructMotionAchievementCondition);
void ConstructAchievementCondition16(GuestAddress object) { Construct(object, 16); }
GUEST_ROUTINE_AT(0x821E2658, ConstructAchievementCondition16);
void ConstructAchievementCondition17(GuestAddress object) { Construct(object, 17); }
GUEST_ROUTINE(ConstructAchievementCondition17);
void ConstructAchievementCondition18(GuestAddress object) { Construct(object, 18); }
GUEST_ROUTINE(ConstructAchievementCondition18);
void ConstructCondition22(GuestAddress object) { Construct(object, 22); }
GUEST_ROUTINE(ConstructCondition22);
void ConstructAchievementCondition24(GuestAddress object) { Construct(object, 24); }
GUEST_ROUTINE(ConstructAchievementCondition24);
void ConstructAchievementCondition27(GuestAddress object) { Construct(object, 27); }
GUEST_ROUTINE(ConstructAchievementCondition27);
void ConstructAchievementCondition28(GuestAddress object) { Construct(object, 28); }
GUEST_ROUTINE(ConstructAchievementCondition28);
void ConstructAchievementCondition29(GuestAddress object) { Construct(object, 29); }
GUEST_ROUTINE(ConstructAchievementCondition29);

void SetBaseObjectVtable(GuestAddress object) { GuestPtr<AchievementCondition>(object)->vtable = kBaseObjectVtable; }
GUEST_ROUTINE_AT(0x821E2FD0, SetBaseObjectVtable);

void ConstructAchievementCondition(GuestAddress object, int32_t id) {
    SetBaseObjectVtable(object);
    GuestPtr<AchievementCondition>(object)->id = id;
}
GUEST_ROUTINE(ConstructAchievementCondition);

GuestAddress DeleteAchievementCondition(GuestAddress object, uint32_t flags) {
    SetBaseObjectVtable(object);
    if (flags & 1) platform::OperatorDelete(object);
    return object;
}
GUEST_ROUTINE(DeleteAchievementCondition);

uint32_t CheckAchievementCondition(GuestAddress condition, GuestAddress argument) {
    return Check(GuestPtr<AchievementCondition>(condition)->id, argument) ? 1 : 0;
}
GUEST_ROUTINE(CheckAchievementCondition);

int32_t TryAwardAchievement(GuestAddress condition, GuestAddress argument) {
    bool ok = CallVirtualDirect<&CheckAchievementCondition>(condition, 1, argument) != 0;
    int32_t id = GuestPtr<AchievementCondition>(condition)->id;
    if (!ok || id < 0 || id > 30 || AwardStateOf(id) != kNotAwarded) return 0;
    AwardAchievement(condition);
    return 1;
}
GUEST_ROUTINE_AT(0x821E34E0, TryAwardAchievement);

void AwardAchievement(GuestAddress condition) {
    int32_t id = GuestPtr<AchievementCondition>(condition)->id;
    AwardStateOf(id) = kAwarded;
    auto node = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
    if (node) SetUpAwardTask(node, id);
}
GUEST_ROUTINE(AwardAchievement);

void SetUpAwardTask(GuestPtr<framework::TaskNode> node, int32_t id) {
    GuestPtr<framework::TaskDescriptor> descriptor(kAwardTaskDescriptorAddress);
    descriptor->start = GUEST_ADDRESS_OF(platform::DoNothing);
    descriptor->update = GUEST_ADDRESS_OF(RunAwardTaskStep);
    descriptor->end = GUEST_ADDRESS_OF(platform::DoNothing);
    descriptor->hook = GUEST_ADDRESS_OF(platform::DoNothing);
    node->descriptor = descriptor;
    auto work = WorkOf(node);
    std::memset(HostPtr(work.Address()), 0, sizeof(AwardTaskWork));
    work->achievementId = id;
    work->stepRoutines[0] = GUEST_ADDRESS_OF(AwardStepChoose);
    work->stepRoutines[1] = GUEST_ADDRESS_OF(AwardStepQueryCreator);
    work->stepRoutines[2] = GUEST_ADDRESS_OF(AwardStepCheckCreator);
    work->stepRoutines[3] = GUEST_ADDRESS_OF(AwardStepWrite);
    work->stepRoutines[4] = GUEST_ADDRESS_OF(AwardStepCheckWrite);
    work->stepRoutines[5] = GUEST_ADDRESS_OF(fight::MarkObjectDead);
    node->wordC = 1;
}
GUEST_ROUTINE(SetUpAwardTask);

void RunAwardTaskStep(GuestPtr<framework::TaskNode> node) {
    int32_t state = WorkOf(node)->state;
    if (state < 0 || state > 5) return;
    CallGuest<void>(WorkOf(node)->stepRoutines[state], node.Address());
}
GUEST_ROUTINE(RunAwardTaskStep);

void AwardStepChoose(GuestPtr<framework::TaskNode> node) {
    WorkOf(node)->state = Progress()->saveCreatedByUser == 0 ? 1 : 3;
}
GUEST_ROUTINE(AwardStepChoose);

void AwardStepQueryCreator(GuestPtr<framework::TaskNode> node) {
    auto work = WorkOf(node);
    if (!PrepareRequest(node)) return;
    xapi::GetContentCreator(static_cast<uint32_t>(ActiveUser()), kSaveContentDataAddress,
                            node.Address() + framework::kTaskWorkOffset + offsetof(AwardTaskWork, userIsCreator), 0,
                            RequestOf(node));
    work->state = 2;
}
GUEST_ROUTINE(AwardStepQueryCreator);

void AwardStepCheckCreator(GuestPtr<framework::TaskNode> node) {
    auto work = WorkOf(node);
    if (xapi::GetOverlappedResultXam(RequestOf(node), 0, 0) == xapi::kErrorIoIncomplete) return;
    xapi::CloseHandle(work->event);
    work->state = work->userIsCreator != 0u ? 3 : 5;
}
GUEST_ROUTINE(AwardStepCheckCreator);

void AwardStepWrite(GuestPtr<framework::TaskNode> node) {
    auto work = WorkOf(node);
    if (!PrepareRequest(node)) return;
    uint32_t platformId = PlatformId(work->achievementId);
    work->records[0] = static_cast<uint32_t>(ActiveUser());
    work->records[1] = platformId;
    uint32_t count = 1;
    if (AreOtherAchievementsEarned(platformId)) {
        work->records[2] = static_cast<uint32_t>(ActiveUser());
        work->records[3] = 1;
        count = 2;
    }
    uint32_t started = xapi::WriteAchievements(
        count, node.Address() + framework::kTaskWorkOffset + offsetof(AwardTaskWork, records), RequestOf(node));
    if (started != xapi::kErrorIoPending) {
        // Departure: the console went on to wait and then marked a write that
        // never started as written. It goes back to not awarded here, so a
        // later award writes it again.
        AwardStateOf(work->achievementId) = kNotAwarded;
        xapi::CloseHandle(work->event);
        work->state = 5;
        return;
    }
    work->state = 4;
}
GUEST_ROUTINE(AwardStepWrite);

void AwardStepCheckWrite(GuestPtr<framework::TaskNode> node) {
    auto work = WorkOf(node);
    // The request is polled through the service, which finishes it.
    if (xapi::GetOverlappedResultXam(RequestOf(node), 0, 0) == xapi::kErrorIoIncomplete) return;
    auto e = static_cast<int32_t>(xapi::GetOverlappedExtendedError(RequestOf(node)));
    AwardStateOf(work->achievementId) = e < 0 ? kNotAwarded : kWritten;
    xapi::CloseHandle(work->event);
    work->state = 5;
}
GUEST_ROUTINE(AwardStepCheckWrite);

uint32_t AreOtherAchievementsEarned(uint32_t platformId) {
    GuestStackFrame frame(32);
    GuestAddress size = frame.Take(4);
    GuestAddress handle = frame.Take(4);
    GuestAddress count = frame.Take(4);
    if (xapi::CreateAchievementEnumerator(0, static_cast<uint32_t>(ActiveUser()), 0, 32, 0, 30, size, handle) != 0)
        return 0;
    uint32_t bytes = Load32(size);
    GuestAddress buffer = platform::OperatorNew(bytes);
    bool result = false;
    if (buffer != 0) {
        xapi::EnumerateItems(Load32(handle), buffer, bytes, count, 0);
        uint32_t n = Load32(count);
        if (n > bytes / xapi::kAchievementDetailSize) n = bytes / xapi::kAchievementDetailSize;
        for (uint32_t i = 0; i < n; ++i) {
            GuestAddress item = buffer + i * xapi::kAchievementDetailSize;
            uint32_t id = Load32(item);
            if (id == 1 || id == platformId) continue;
            if (Load32(item + 32) & xapi::kAchievedFlag) {
                result = true;
            } else {
                result = false;
                break;
            }
        }
        platform::OperatorDelete(buffer);
    }
    xapi::CloseHandle(Load32(handle));
    return result ? 1 : 0;
}
GUEST_ROUTINE(AreOtherAchievementsEarned);

void ClearAchievementProgress() {
    std::memset(HostPtr(kAwardStatesAddress), 0, 31);
    std::memset(HostPtr(kAchievementCountersAddress), 0, 4 * kAchievementCounterCount);
}
GUEST_ROUTINE(ClearAchievementProgress);

}  // namespace game::progress
