// A guest world with both fighter records linked to each other, the image
// constants the fighter code reads, and builders for motion-bank blocks and
// clip banks.
#pragma once

#include <cstring>
#include <vector>

#include "game/fight/records/fighter_constants.h"
#include "game/records/fighter_record.h"
#include "support/guest_fixture.h"

namespace game::fight::testing {

struct TrackPlan {
    int16_t clip = -1;
    int16_t start = 0;
    int16_t end = 0;
    uint8_t row = 0;
    uint8_t flags = 0;
    float blend = 1.0f;
    float rate = 1.0f;
};

struct MotionPlan {
    float rate = 1.0f;
    int32_t endFrame = 100;
    int32_t script = -1;  // offset from the bank's script base
    int16_t action = -1;
    uint64_t setMask = 0;
    uint64_t clearMask = 0;
    TrackPlan tracks[2] = {};
};

class FighterTest : public guest::testing::GuestTest {
protected:
    FighterTest() {
        f0 = GetFighterRecord(0);
        f1 = GetFighterRecord(1);
        f0->fighterIndex = 0;
        f1->fighterIndex = 1;
        f0->opponent = f1;
        f1->opponent = f0;
        StoreFloat(kOneAddress, 1.0f);
        StoreFloat(kEntryScaleAddress, 1.0f);
        StoreFloat(kPoseWeightEpsilonAddress, 0.001f);
        StoreFloat(kMinTrackRateAddress, 0.01f);
        StoreFloat(kWeightThresholdAddress, 0.0001f);
        StoreFloat(kBlendUpperBoundAddress, 2.0f);
        StoreFloat(kNoValueFloatAddress, -1.0f);
        StoreFloat(kHistoryAngleScaleAddress, 100.0f);
        StoreFloat(0x825B3A78, 1.0f);      // the frame step
        Store32(0x824E0260, 0xFFFFFFFFu);  // the height kinds of command 54: none
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->params = GuestPtr<FighterParamRecord>(Alloc(sizeof(FighterParamRecord)));
            f->params->baseSpeed = 1.0f;
            f->timeScale = 1.0f;
        }
    }

    // A prepared motion-bank block whose bank 0 holds `motions`; scripts are
    // addressed from a 256-byte script area.
    GuestAddress BuildMotionBank(const std::vector<MotionPlan>& motions, uint32_t actionCount = 0) {
        GuestAddress block = Alloc(sizeof(MotionBankBlock));
        GuestPtr<MotionBankBlock> b(block);
        GuestAddress entries = Alloc(sizeof(MotionEntry) * static_cast<uint32_t>(motions.size() + 1));
        scriptBase = Alloc(256);
        actionTable = Alloc(sizeof(ActionRecord) * (actionCount + 1));
        actionEntryTable = Alloc(64);
        for (int k = 0; k < kMotionBankCount; ++k) {
            b->banks[k].entries = GuestPtr<MotionEntry>(entries);
            b->banks[k].scriptBase = scriptBase;
            b->banks[k].actions = GuestPtr<ActionRecord>(actionTable);
            b->banks[k].actionEntries = actionEntryTable;
        }
        b->banks[0].preparedFlag = 1;
        b->banks[0].entryCount = static_cast<int16_t>(motions.size());
        for (size_t i = 0; i < motions.size(); ++i) {
            GuestPtr<MotionEntry> e(entries + sizeof(MotionEntry) * static_cast<uint32_t>(i));
            const MotionPlan& m = motions[i];
            e->rate = m.rate;
            e->endFrame = m.endFrame;
            e->scriptOffset = m.script;
            e->actionRef = m.action;
            e->setMask = m.setMask;
            e->clearMask = m.clearMask;
            for (int n = 0; n < 2; ++n) {
                const TrackPlan& t = m.tracks[n];
                e->tracks[n].clipId = t.clip;
                e->tracks[n].startFrame = t.start;
                e->tracks[n].endFrame = t.end;
                e->tracks[n].weightRow = t.row;
                e->tracks[n].flags = t.flags;
                e->tracks[n].blend = t.blend;
                e->tracks[n].rate = t.rate;
            }
        }
        return block;
    }

    // A clip bank (an offset table: +0 count, +8 + 4i offset of clip i) whose
    // clips have the given frame counts; installed as clip bank `bank` of both
    // fighters.
    GuestAddress BuildClipBank(int bank, const std::vector<uint16_t>& frames) {
        uint32_t count = static_cast<uint32_t>(frames.size());
        GuestAddress table = Alloc(8 + 4 * count + 32 * count);
        Store32(table, count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset = 8 + 4 * count + 32 * i;
            Store32(table + 8 + 4 * i, offset);
            Store16(table + offset, frames[i]);
        }
        f0->clipBanks[bank] = table;
        f1->clipBanks[bank] = table;
        return table;
    }

    GuestPtr<MotionSlot> Slot(GuestPtr<FighterRecord> f, int i) { return FighterSlot(f, i); }

    GuestPtr<FighterRecord> f0, f1;
    GuestAddress scriptBase = 0, actionTable = 0, actionEntryTable = 0;
};

}  // namespace game::fight::testing
