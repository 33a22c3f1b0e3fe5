// The computer opponent's situation readers.
#include "game/opponent/cpu_readers.h"

#include "game/effects/fighters/fighter_script.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_session.h"
#include "game/records/fighter_record.h"
#include "guest/machine.h"

namespace game::opponent {

using fight::FighterRecord;

namespace {

GuestPtr<CpuControlRecord> Rec(GuestAddress record) { return GuestPtr<CpuControlRecord>(record); }
GuestPtr<FighterRecord> Fighter(GuestAddress f) { return GuestPtr<FighterRecord>(f); }
int32_t Truncate(float v) { return guest::ConvertToS32Saturating(static_cast<double>(v)); }

struct FlagTest {
    int32_t test;
    uint32_t bits;
};
constexpr FlagTest kOpponentTests[] = {{18, 0x00000600}, {20, 0x00001200}, {19, 0x00000A00}, {21, 0x00002200},
                                       {22, 0x00200200}, {23, 0x00010200}, {1, 0x00000001},  {3, 0x00000002},
                                       {2, 0x00000011},  {4, 0x00000004},  {6, 0x00000008},  {5, 0x00000014},
                                       {12, 0x00020000}, {7, 0x00000080},  {16, 0x00040000}, {13, 0x00080000}};
constexpr FlagTest kOwnTests[] = {
    {2, 0x00000011}, {5, 0x00000014}, {16, 0x00040000}, {7, 0x00000080}, {30, 0x00100000}};

}  // namespace

void ClassifyCpuDistanceBand(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    if (r->ownFighter == 0) return;
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    const GuestAddress table = g_cpuImageData.bandLimitTable;
    const int32_t character = f->characterNumber;
    if (table == 0 || character < 0) return;
    const GuestAddress row = table + 20u * static_cast<uint32_t>(character);
    const float d = f->fighterDistance;
    const float l1 = LoadFloat(row), l2 = LoadFloat(row + 4), l3 = LoadFloat(row + 8), l4 = LoadFloat(row + 12);
    if (d < l1) r->distanceBand = 1;
    else if (l1 < d && d < l2) r->distanceBand = 2;
    else if (l2 < d && d < l3) r->distanceBand = 3;
    else if (l3 < d && d < l4) r->distanceBand = 4;
    else if (d > l4) r->distanceBand = 5;
}
GUEST_ROUTINE(ClassifyCpuDistanceBand);

void CollectCpuStateFlags(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress own = r->ownFighter, opponent = r->opponentFighter;
    uint32_t flags = 0;
    if (opponent != 0)
        for (const FlagTest& t : kOpponentTests)
            if (TestCpuCondition(record, opponent, t.test) != 0) flags |= t.bits;
    uint32_t ownFlags = r->ownStateFlags;
    if (own != 0)
        for (const FlagTest& t : kOwnTests)
            if (TestCpuCondition(record, own, t.test) != 0) ownFlags |= t.bits;
    r->ownStateFlags = ownFlags;
    // The pause bit: the opponent has no health left (or no record), or its
    // byte variable 51 is set.
    const float health = opponent != 0 ? Fighter(opponent)->health.get() : 0.0f;
    if (!(health > 0.0f && Fighter(opponent)->byteVariables[51] == 0)) flags |= 0x00400000u;
    r->opponentStateFlags = flags;
}
GUEST_ROUTINE(CollectCpuStateFlags);

void WatchOpponentMotion(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress opponent = r->opponentFighter;
    if (opponent == 0) {
        r->opponentMotionNumber = -1;
        r->previousMotionNumber = -1;
        r->opponentMotionChanged = 1;
        return;
    }
    GuestPtr<FighterRecord> o = Fighter(opponent);
    const int32_t number = o->slots[1].motionId;
    const float time = o->slots[1].clock;
    r->opponentMotionNumber = number;
    if (number != r->previousMotionNumber || r->previousMotionTime > time) r->opponentMotionChanged = 1;
    r->previousMotionNumber = number;
    r->previousMotionTime = time;
}
GUEST_ROUTINE(WatchOpponentMotion);

int32_t GetOpponentFramesToWindow(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const GuestAddress own = r->ownFighter;
    if (own == 0) return 0;
    const GuestAddress opponent = Fighter(own)->opponent.Address();
    const GuestAddress motion = CpuCurrentMotion(opponent);
    if (motion == 0) return 0;
    const int32_t start = CpuMotionShort(motion, g_cpuImageData.windowStartOffset);
    return static_cast<int32_t>(static_cast<uint32_t>(start) -
                                static_cast<uint32_t>(Truncate(Fighter(opponent)->slots[1].clock)));
}
GUEST_ROUTINE(GetOpponentFramesToWindow);

int32_t IsCpuFighterBusy(GuestAddress record) {
    GuestPtr<CpuControlRecord> r = Rec(record);
    const int32_t b = GetOwnBusyActionCode(record);
    if (b == 10 || b == 11) return 0;
    GuestPtr<FighterRecord> f = Fighter(r->ownFighter);
    if (CpuCurrentMotion(f.Address()) != 0) {
        const int32_t margin = effects::GetScriptVariable(f, 5);
        const int32_t limit = Truncate(f->slots[1].endFrame) - margin;
        if (f->slots[1].clock < static_cast<float>(limit)) return 1;
    }
    if (f->shortVariables[22] == 30) return 1;
    if (f->byteVariables[14] != 0) return 1;
    return f->byteVariables[28] != 0 ? 1 : 0;
}
GUEST_ROUTINE(IsCpuFighterBusy);

}  // namespace game::opponent
