// An unlock the fixture game's arcade course leads to: the hub's arcade
// entry names an unlock slot, which starting the course advances from
// locked to pending, and the unlock scene after the course announces it;
// its entry descriptor and the texts that name it, made up and small.
#include <cstddef>
#include <string>

#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/unlock_files.h"

namespace fixture {

const std::vector<NamedText>& UnlockTexts() {
    static const std::vector<NamedText> texts = {
        {kCourseUnlockNameText, "THE ARCADE ENDING GALLERY"},
        {kUnlockFormatKindTwoText, "%s IS NOW AVAILABLE"},
    };
    return texts;
}

void AddUnlockFiles(FixtureGame& game) {
    using ::game::progress::UnlockEntry;
    const uint32_t entry =
        ::game::progress::kUnlockEntryTableAddress + sizeof(UnlockEntry) * static_cast<uint32_t>(kCourseUnlockSlot);
    game.Put16(entry + offsetof(UnlockEntry, kind), static_cast<uint16_t>(kCourseUnlockKind));
    game.Put32(entry + offsetof(UnlockEntry, textId), kCourseUnlockNameText);
    game.Note("image: unlock slot " + std::to_string(kCourseUnlockSlot) +
              " (which the hub's arcade record names): its entry descriptor of kind " +
              std::to_string(kCourseUnlockKind) +
              " named by a text of its own; starting the course advances the slot to pending, and the unlock scene "
              "after the course announces it");
    std::string texts;
    for (const NamedText& t : UnlockTexts()) texts += std::string(texts.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the unlock's name and the announcement's format of its kind (kind 5): " + texts);
}

}  // namespace fixture
