#include "programs/matchrun/presentation_seen.h"

#include <fmt/format.h>

#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/main/game_main.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_data.h"
#include "guest/kit.h"

namespace matchrun {

namespace {

namespace text = game::text;
using game::GuestAddress;
using game::GuestPtr;
using game::framework::TaskNode;

// The first running task of the task pool that `is` picks, or 0.
template <class Pick>
GuestAddress FindTask(Pick is) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return 0;
    const GuestAddress first = pool + sizeof(TaskNode);
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const GuestPtr<TaskNode> node(first + i * static_cast<GuestAddress>(sizeof(TaskNode)));
        if (!game::framework::IsFreeTask(*node) && is(*node)) return node.Address();
    }
    return 0;
}

// The presentation's task (its update routine is the presentation's), or 0.
GuestAddress PresentationTask() {
    return FindTask([](const TaskNode& n) { return n.wordB == GUEST_ADDRESS_OF(text::RunCharacterPresentation); });
}

std::string LineAt(GuestAddress line) {
    std::string s;
    if (line == 0) return s;
    for (GuestAddress p = line; s.size() < 64; ++p) {
        const uint8_t c = guest::Load8(p);
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

}  // namespace

std::optional<RoadPresentation> PresentationWatch::Shown(uint32_t frame) {
    const bool shown = guest::Load8(text::kCharacterPresentationSkippableAddress) != 0;
    const bool rose = shown && !shown_;
    shown_ = shown;
    if (!rose) return std::nullopt;
    RoadPresentation p;
    p.frame = frame;
    if (const GuestAddress task = PresentationTask()) {
        const text::CharacterPresentation& c = *text::CharacterPresentationOf(GuestPtr<TaskNode>(task));
        p.character = c.character;
        p.picture = c.holders[0] != 0u;
        p.timeline = c.timeline != 0u;
        for (uint32_t k = 0; k < text::kCharacterPresentationTexts; ++k)
            p.firstLines.push_back(
                c.lineArea != 0u ? LineAt(guest::Load32(c.lineArea + 4 * text::kCharacterPresentationLinesPerText * k))
                                 : std::string());
    }
    return p;
}

bool PresentationWatch::Finished() {
    const bool finished = guest::Load8(text::kCharacterPresentationFinishedAddress) != 0;
    const bool rose = finished && !finished_;
    finished_ = finished;
    return rose;
}

std::string DescribePresentation(const RoadPresentation& p) {
    std::string lines;
    for (const std::string& l : p.firstLines) lines += fmt::format("{}\"{}\"", lines.empty() ? "" : ", ", l);
    return fmt::format("the character presentation shows character {} ({}, {}), its texts {}", p.character,
                       p.picture ? "its picture made" : "no picture",
                       p.timeline ? "its timeline running" : "no timeline",
                       lines.empty() ? std::string("none") : lines);
}

}  // namespace matchrun
