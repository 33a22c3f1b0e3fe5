// An unlock the fixture game's arcade course leads to: the hub's arcade
// entry names an unlock slot, which starting the course advances from
// locked to pending, and the unlock scene after the course announces it;
// its entry descriptor and the texts that name it, made up and small.
#include <cstddef>
#include <string>

#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/fixture_game.h"
#include "tools/fixture_game/unlock_files.h"

namespace fixture {

namespace {

// A texture set of one picture of one colour.
Bytes OnePicture(const char* name, uint32_t width, uint32_t height, uint32_t argb) {
    return game::render::device_testing::BuildParFile({{name, 0, TextureImage(width, height, argb)}});
}

}  // namespace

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
    // The unlock scene's backdrop and the pop-up picture of the slot its
    // announcement shows.
    using namespace ::game::progress;
    PutOwnMember(game, kUnlockSceneArchive, kUnlockSceneFile, OnePicture("unlock_back.tex", 64, 32, 0xFF203040),
                 "the unlock scene's backdrop");
    const int popup = kPopupPictureFileBase + kCourseUnlockSlot;
    PutOwnMember(game, kPopupArchive, popup, OnePicture("unlock_062.tex", 32, 32, 0xFFE0C040),
                 "the course's unlock's pop-up picture");
    game.Note("archive " + std::to_string(kUnlockSceneArchive) + " member " + std::to_string(kUnlockSceneFile) +
              ": the unlock scene's backdrop (a texture set of one 64x32 picture); archive " +
              std::to_string(kPopupArchive) + " member " + std::to_string(popup) + ": the pop-up picture of slot " +
              std::to_string(kCourseUnlockSlot) + " (one 32x32 picture)");
    std::string texts;
    for (const NamedText& t : UnlockTexts()) texts += std::string(texts.empty() ? "" : ", ") + "\"" + t.text + "\"";
    game.Note("main text file: the unlock's name and the announcement's format of its kind (kind 5): " + texts);
}

}  // namespace fixture
