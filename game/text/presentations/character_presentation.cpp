// The character presentation.
#include "game/text/presentations/character_presentation.h"

#include <cstring>

#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/fade.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/timeline.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/sound/music.h"

namespace game::text {

using framework::TaskNode;

namespace {

constexpr uint32_t kLineAreaBytes = 4 * kCharacterPresentationLineSlots;
constexpr uint32_t kSkipButton = 0x8000;

// The character's entry, or null for an id outside the table.
GuestPtr<CharacterPresentationEntry> EntryOf(int32_t character) {
    const CharacterPresentationImageData& k = g_characterPresentationImageData;
    if (k.characterTable == 0 || character < 0 || static_cast<uint32_t>(character) >= k.characterCount)
        return GuestPtr<CharacterPresentationEntry>(nullptr);
    return GuestPtr<CharacterPresentationEntry>(k.characterTable) + character;
}

int32_t PictureFileOf(const CharacterPresentation& p) {
    const GuestPtr<CharacterPresentationEntry> entry = EntryOf(p.character);
    return entry ? int32_t{entry->pictureFile} : -1;
}

void EndTimeline(CharacterPresentation& p) {
    const GuestPtr<TaskNode> timeline(GuestAddress{p.timeline});
    if (timeline) timeline->state = uint8_t{framework::kTaskStateFinish};
    p.timeline = 0u;
}

void Finish(CharacterPresentation& p) {
    p.state = kCharacterPresentationFinishedState;
    Store8(kCharacterPresentationFinishedAddress, 1);
}

}  // namespace

void BeginCharacterPresentation(GuestPtr<TaskNode> node) {
    CharacterPresentation& p = *CharacterPresentationOf(node);
    p.state = kCharacterPresentationLoading;
    const GuestPtr<fight::FighterRecord> player(GuestAddress{flow::GetGameState()->controllingPlayer});
    if (player) {
        p.character = int32_t{player->characterId};
        p.player = int32_t{player->fighterIndex};
    } else {
        p.character = 1;
        p.player = 0;
    }
    Store8(kCharacterPresentationSkippableAddress, 0);
    Store8(kCharacterPresentationFinishedAddress, 0);
    CallRegistered<&ResetPresentationView>();
    p.holders[0] = 0u;
}
GUEST_ROUTINE_AT(0x8210FE60, BeginCharacterPresentation);

void LoadCharacterPresentation(GuestPtr<TaskNode> node) {
    CharacterPresentation& p = *CharacterPresentationOf(node);
    const int32_t pictureFile = PictureFileOf(p);
    const int32_t textFile = PresentationTextFile();
    const uint64_t textAt = RoundUp2048(PresentationFileSize(pictureFile));
    const uint64_t linesAt = textAt + RoundUp2048(PresentationFileSize(textFile));
    // Departure: unlike the console, which laid the regions out whatever their sizes, a
    // layout past arena 0 loads nothing and the presentation is finished.
    if (pictureFile < 0 || !PresentationLayoutFits(linesAt + RoundUp2048(kLineAreaBytes), "character presentation")) {
        if (pictureFile < 0)
            ZUK_LOG_WARN("io", "character presentation: no entry for character {}", int32_t{p.character});
        Finish(p);
        return;
    }
    const GuestAddress base = flow::GetNamedArena(0)->base;
    p.fileBase = base;
    p.textFile = base + static_cast<uint32_t>(textAt);
    p.lineArea = base + static_cast<uint32_t>(linesAt);
    std::memset(HostPtr(p.lineArea), 0, kLineAreaBytes);
    p.loaded1 = 0;
    p.loaded2 = 0;
    const GuestAddress work = node.Address() + framework::kTaskWorkOffset;
    QueuePresentationFile(kPictureLocationPair, pictureFile, p.fileBase,
                          work + offsetof(CharacterPresentation, loaded1),
                          work + offsetof(CharacterPresentation, handle1));
    QueuePresentationFile(kTextLocationPair, textFile, p.textFile, work + offsetof(CharacterPresentation, loaded2),
                          work + offsetof(CharacterPresentation, handle2));
    p.state = kCharacterPresentationWaiting;
}
GUEST_ROUTINE(LoadCharacterPresentation);

void StartCharacterPresentation(GuestPtr<TaskNode> node) {
    CharacterPresentation& p = *CharacterPresentationOf(node);
    if (p.loaded1 == 0 || p.loaded2 == 0) return;
    p.state = kCharacterPresentationPlaying;
    p.loaded1 = 0;
    const GuestPtr<CharacterPresentationEntry> entry = EntryOf(p.character);
    if (!entry) {
        Finish(p);
        return;
    }
    const int32_t textFile = PresentationTextFile();
    if (PresentationTextFileUsable(p.textFile, textFile)) {
        const int32_t language = flow::GetGameState()->textLanguage;
        for (uint32_t k = 0; k < kCharacterPresentationTexts; ++k) {
            const GuestAddress text =
                GetTableText(int32_t{entry->firstText} + static_cast<int32_t>(k), p.textFile, language);
            // Three slots a text: a fourth line would land in the next text's
            // first slot (or past the area), so it is dropped.
            StoreTextLinePointers(GuestPtr<be<GuestAddress>>(p.lineArea + 4 * kCharacterPresentationLinesPerText * k),
                                  text, kCharacterPresentationLinesPerText);
        }
    }
    CallRegistered<&sound::PlayMusicTrack>(int32_t{entry->musicTrack}, 0, 0, 0);
    GuestAddress pictureSet = 0;
    p.holders[0] = LoadPresentationPicture(p.fileBase, int32_t{entry->pictureFile}, pictureSet).Address();
    p.pictureSet = pictureSet;
    const GuestPtr<TaskNode> timeline = framework::SpawnTask(node, 0, 0, 0, 0, 0, 0);
    if (timeline) {
        const GuestAddress work = node.Address() + framework::kTaskWorkOffset;
        SetUpPresentationTimeline(timeline, g_characterPresentationImageData.script,
                                  work + offsetof(CharacterPresentation, objectSlots),
                                  work + offsetof(CharacterPresentation, holders), p.lineArea,
                                  work + offsetof(CharacterPresentation, loaded1));
    }
    p.timeline = timeline.Address();
    node->word44 = 0u;
    Store8(kCharacterPresentationSkippableAddress, 1);
}
GUEST_ROUTINE(StartCharacterPresentation);

void TimeCharacterPresentation(GuestPtr<TaskNode> node) {
    CharacterPresentation& p = *CharacterPresentationOf(node);
    const CharacterPresentationImageData& k = g_characterPresentationImageData;
    const int32_t n = static_cast<int32_t>(uint32_t{node->word44});
    // The pad whose number is the fighter's index byte (not the record's pad byte).
    const uint32_t pad = static_cast<uint32_t>(int32_t{p.player}) % input::kPadSlotCount;
    if ((uint32_t{input::PadTime()->input.slots[pad].pressed} & kSkipButton) != 0 &&
        CallRegistered<&framework::TestRecordFlags120>(GuestAddress{0}) == 0) {
        EndTimeline(p);
        Finish(p);
    }
    if (n == PresentationFrames(k.fadeOutStart)) {
        // The fade-out waits, frame by frame, while the test answers non-zero.
        if (CallRegistered<&framework::TestRecordFlags120>(GuestAddress{0}) != 0) {
            node->word44 = static_cast<uint32_t>(n - 1);
            return;
        }
        CallRegistered<&framework::FadeStart>(1, PresentationFrames(k.fadeOutLength), 0.0f, 0.0f, 0.0f);
    }
    if (static_cast<int32_t>(uint32_t{node->word44}) > PresentationFrames(k.end)) {
        EndTimeline(p);
        p.state = kCharacterPresentationFinishedState;
    }
}
GUEST_ROUTINE(TimeCharacterPresentation);

uint8_t IsCharacterPresentationFinished() { return Load8(kCharacterPresentationFinishedAddress); }
GUEST_ROUTINE_AT(0x8210FFC0, IsCharacterPresentationFinished);

uint8_t IsCharacterPresentationSkippable() { return Load8(kCharacterPresentationSkippableAddress); }
GUEST_ROUTINE_AT(0x8210FFD0, IsCharacterPresentationSkippable);

void RunCharacterPresentation(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::DimUpdate>() != 0) return;
    node->word44 = uint32_t{node->word44} + 1u;
    CharacterPresentation& p = *CharacterPresentationOf(node);
    switch (uint32_t{p.state}) {
        case kCharacterPresentationLoading:
            LoadCharacterPresentation(node);
            break;
        case kCharacterPresentationWaiting:
            StartCharacterPresentation(node);
            break;
        case kCharacterPresentationPlaying:
            TimeCharacterPresentation(node);
            break;
        case kCharacterPresentationFinishedState:
            Store8(kCharacterPresentationFinishedAddress, 1);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821102A8, RunCharacterPresentation);

}  // namespace game::text
