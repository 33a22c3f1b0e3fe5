// The storage jobs a road's game runs, followed frame by frame for the roads
// that carry progress from one run to the next and those that meet the
// storage job's boxes: each job's kind and the states it passes, what a save
// wrote and a load handed back, and every message box shown with its words.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/flow/play_record.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/records_tables.h"
#include "game/main/game_main.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_plan.h"
#include "standins/xapi/content.h"
#include "tools/fixture_game/unlock_files.h"

namespace matchrun {

inline const char* StorageJobKindName(uint32_t kind) {
    return kind == game::progress::kStorageJobSave   ? "save"
           : kind == game::progress::kStorageJobLoad ? "load"
                                                     : "notice";
}

// The storage jobs the game runs, followed frame by frame: each job's kind and
// the states it passes, noted when it ends ("storage job: load 0 3 7 19 20"),
// with what the load handed back and every message box the job shows.
class StorageWatch {
public:
    void Watch(RoadWatch& w) {
        if (w.now.frame == 1) *this = StorageWatch();
        guest::GuestAddress job = FindJob();
        if (job != node_ && node_ != 0) End(w);
        if (job != 0) {
            const guest::GuestPtr<game::progress::StorageJob> j(job);
            if (node_ == 0) {
                node_ = job;
                kind_ = j->kind;
                states_.clear();
            }
            const int32_t state = j->state;
            if (states_.empty() || states_.back() != state) states_.push_back(state);
            if (state >= 20) End(w);
        }
        const std::vector<xapi::MessageBoxShown> shown = xapi::ShownMessageBoxes();
        if (shown.size() > boxes_) {
            w.Note(fmt::format("storage job: a message box is shown (mode {})", w.now.mode));
            const xapi::MessageBoxShown& box = shown.back();
            std::string buttons;
            for (const std::u16string& b : box.buttons) buttons += (buttons.empty() ? "\"" : ", \"") + Narrow(b) + "\"";
            w.Note(fmt::format("storage job: the box \"{}\" says \"{}\" (buttons {})", Narrow(box.title),
                               Narrow(box.text), buttons));
        }
        boxes_ = shown.size();
    }

private:
    // The box's words as the fixture's texts hold them (plain characters).
    static std::string Narrow(const std::u16string& wide) {
        std::string narrow;
        for (char16_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
        return narrow;
    }

    static guest::GuestAddress FindJob() {
        const guest::GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
        if (pool == 0) return 0;
        const guest::GuestAddress first = pool + sizeof(game::framework::TaskNode);
        for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
            const guest::GuestAddress at =
                first + i * static_cast<guest::GuestAddress>(sizeof(game::framework::TaskNode));
            const guest::GuestPtr<game::framework::TaskNode> node(at);
            if (!game::framework::IsFreeTask(*node) && node->descriptor.Address() == game::image::kStorageJobDescriptor)
                return at;
        }
        return 0;
    }

    void End(RoadWatch& w) {
        std::string path;
        for (int32_t s : states_) path += " " + std::to_string(s);
        w.Note(fmt::format("storage job: {}{}", StorageJobKindName(kind_), path));
        const bool wrote = std::find(states_.begin(), states_.end(), 5) != states_.end();
        const bool applied = std::find(states_.begin(), states_.end(), 19) != states_.end();
        if (kind_ == game::progress::kStorageJobLoad) {
            w.Note(fmt::format("storage job: the loaded progress holds slot {} at state {}{}",
                               fixture::kCourseUnlockSlot, SlotState(), applied ? "" : " (nothing was read)"));
        }
        // What the save carries beside the unlocks, as the job wrote it or as
        // the load handed it back: the same line in both runs.
        if (wrote || applied) {
            const char* how = applied ? "loaded" : "saved";
            w.Note(fmt::format("storage job: the {} play record: {}", how, PlayRecordLine()));
            w.Note(fmt::format("storage job: the {} records: {}", how, RecordsLine()));
            w.Note(fmt::format("storage job: the {} achievements: {}", how, AchievementsLine()));
        }
        node_ = 0;
        states_.clear();
    }

public:
    static int32_t SlotState() { return game::progress::StatusTable()->slots[fixture::kCourseUnlockSlot]; }

    // The play record's saved part: the play time and every character played.
    static std::string PlayRecordLine() {
        const guest::GuestPtr<game::flow::PlayRecord> r = game::flow::GetPlayRecord();
        std::string line = fmt::format("{} seconds", uint32_t(r->totalSeconds));
        for (int k = 0; k < game::flow::kPlayRecordCharacters; ++k) {
            const game::flow::CharacterPlayCounts& c = r->characters[k];
            if (c.chosen == 0u && c.wins[0] == 0u && c.wins[1] == 0u && c.losses[0] == 0u && c.losses[1] == 0u)
                continue;
            line += fmt::format(", character index {} chosen {}, won {}+{}, lost {}+{}", k, uint32_t(c.chosen),
                                uint32_t(c.wins[0]), uint32_t(c.wins[1]), uint32_t(c.losses[0]), uint32_t(c.losses[1]));
        }
        return line;
    }

    // The achievements' award states (by number, those not 0) and counters.
    static std::string AchievementsLine() {
        std::string awarded;
        for (uint32_t id = 0; id < 31; ++id)
            if (const uint8_t state = guest::Load8(game::progress::kAwardStatesAddress + id); state != 0)
                awarded += fmt::format("{}{} ({})", awarded.empty() ? "" : ", ", id, int{state});
        std::string counters;
        for (int32_t k = 0; k < game::progress::kAchievementCounterCount; ++k)
            counters += fmt::format(
                "{}{}", k == 0 ? "" : " ",
                static_cast<int32_t>(guest::Load32(game::progress::kAchievementCountersAddress + 4 * uint32_t(k))));
        return fmt::format("awarded {}; counters {}", awarded.empty() ? "none" : awarded, counters);
    }

    // The first entry of every record table that holds one, with its name and
    // its character's index.
    static std::string RecordsLine() {
        const guest::GuestPtr<game::frontend::RecordsBlock> b = game::frontend::Records();
        std::string line;
        for (int kind = 0; kind < game::frontend::kRecordTableCount; ++kind) {
            const guest::GuestPtr<game::frontend::RecordEntry> e(game::frontend::GetRecordTable(b, kind));
            if (e->members[0] == 0xFF && e->name[0] == 0) continue;
            line += fmt::format("{}table {} first \"{}\" of character {} {}:{:02}.{:02}", line.empty() ? "" : ", ",
                                kind, std::string(e->name, strnlen(e->name, sizeof e->name)), int{e->character},
                                int{e->minutes}, int{e->seconds}, int{e->hundredths});
        }
        return line.empty() ? "no table holds an entry" : line;
    }

private:
    guest::GuestAddress node_ = 0;
    uint32_t kind_ = 0;
    std::vector<int32_t> states_;
    size_t boxes_ = 0;
};

}  // namespace matchrun
