// A fight's guest world: both fighter records, a task manager the tests run
// frame by frame, the shared fight data and motion blocks as offset tables,
// the named arenas and the game-image data names the fight tasks read.
#pragma once

#include <cstring>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/records/character_info.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"

namespace game::fight::testing {

class FightTaskTest : public FighterTest {
protected:
    explicit FightTaskTest(uint32_t nodes = 32) {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + nodes * sizeof(framework::TaskNode) + 16, 16);
        manager_ = framework::InitTaskManager(block, 0, nodes);
        framework::Scheduler()->manager = manager_;
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        // Entry 3: a word then data; entry 6: three words (count, two offsets).
        fightData_ = OffsetBlock({16, 16, 16, 16, 16, 16, 32, 16, 16});
        Store32(framework::GetOffsetTableEntry(fightData_, 3), 0x1234);
        GuestAddress p = framework::GetOffsetTableEntry(fightData_, 6);
        Store32(p, 7);
        Store32(p + 4, 12);
        Store32(p + 8, 20);
        motionBlock_ = OffsetBlock({16, 16});
        FighterShared()->sharedFightData = fightData_;
        FighterShared()->sharedMotionBlock = motionBlock_;
        // The slot-name format of the game image.
        static const char format[] = "d%02d_%02d";
        std::memcpy(HostPtr(image::kDataNameFormat), format, sizeof format);
        static const char secondFormat[] = "s%03d";
        std::memcpy(HostPtr(image::kSecondDataNameFormat), secondFormat, sizeof secondFormat);
    }

    // Data ready as the loaders leave it: all three load states 5 and the
    // second data file's arena carrying the name of the file in place.
    void ReadyData(GuestPtr<FighterRecord> f) {
        f->loadState1 = kLoadStateReady;
        f->loadState2 = kLoadStateReady;
        f->loadState3 = kLoadStateReady;
        if (!f->characterData) {
            GuestAddress arena = Alloc(sizeof(framework::NamedArena), 16);
            f->characterData = GuestPtr<CharacterDataRecord>(arena);
        }
        GuestPtr<framework::NamedArena> second(f->characterData.Address());
        const GuestAddress name = FormatFighterDataName(f->fighterIndex, GetCharacterFileNumber(f->colourA));
        std::memcpy(second->name, HostPtr(name), kSecondDataNameSize);
    }

    // An offset-table block whose entries have the given sizes (zeroed data).
    GuestAddress OffsetBlock(const std::vector<uint32_t>& sizes) {
        const uint32_t count = static_cast<uint32_t>(sizes.size());
        uint32_t offset = 4 + 4 * (count + 1);
        uint32_t total = offset;
        for (uint32_t s : sizes) total += s;
        GuestAddress block = Alloc(total + 16, 16);
        Store32(block, count);
        for (uint32_t i = 0; i < count; ++i) {
            Store32(block + 4 + 4 * i, offset);
            offset += sizes[i];
        }
        Store32(block + 4 + 4 * count, offset);
        return block;
    }

    // The tasks of the list in run order: (priority, update routine).
    std::vector<std::pair<int16_t, uint32_t>> TaskOrder() {
        std::vector<std::pair<int16_t, uint32_t>> order;
        for (GuestPtr<framework::TaskNode> n = manager_->firstActive; n && order.size() < 64; n = n->next)
            if (!framework::IsFreeTask(n)) order.push_back({n->priority, n->wordB});
        return order;
    }

    GuestPtr<framework::TaskManager> manager_;
    GuestAddress fightData_ = 0, motionBlock_ = 0;
};

}  // namespace game::fight::testing
