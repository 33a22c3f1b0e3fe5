// The ranking name entry and the submission of a result to the ranking tables.
//
// The name field holds 20 bytes (+19400..+19419; the restart kind follows):
// what is appended to it goes in whole or not at all, so the name always
// ends within the field and never with half of a double-byte character.
#include "game/frontend/name_entry/name_entry.h"

#include <algorithm>
#include <atomic>

#include "game/fight/motion/pad_input.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "zuk/log.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend {

using namespace guest;

namespace {

GuestPtr<fight::FighterRecord> Fighter(GuestAddress f) { return GuestPtr<fight::FighterRecord>(f); }

GuestAddress NameOf(GuestAddress fighter) { return fighter + kNameEntryNameOffset; }

int32_t Language() { return flow::GetGameState()->textLanguage; }

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, Language()); }

// Departure: a lead byte of a double-byte character (the console's double-byte encoding).
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Bytes of the name before its terminator (at most the field's last byte).
uint32_t NameBytes(GuestAddress name) {
    uint32_t n = 0;
    while (n + 1 < kNameEntryTextBytes && Load8(name + n) != 0) ++n;
    return n;
}

// Appends the string at `text` when all of it fits in the field with the
// terminator; answers whether it did.
bool AppendWhole(GuestAddress name, GuestAddress text) {
    if (text == 0) return true;
    const uint32_t at = NameBytes(name);
    uint32_t n = 0;
    while (Load8(text + n) != 0)
        if (at + ++n + 1 > kNameEntryTextBytes) return false;
    for (uint32_t i = 0; i < n; ++i) Store8(name + at + i, Load8(text + i));
    Store8(name + at + n, 0);
    return true;
}

// Appends as much of the string at `text` as fits, whole characters only.
void AppendFitting(GuestAddress name, GuestAddress text) {
    if (text == 0) return;
    uint32_t at = NameBytes(name);
    for (uint32_t i = 0;;) {
        const uint8_t c = Load8(text + i);
        if (c == 0) break;
        const uint32_t size = IsLeadByte(c) && Load8(text + i + 1) != 0 ? 2 : 1;
        if (at + size + 1 > kNameEntryTextBytes) break;
        for (uint32_t k = 0; k < size; ++k) Store8(name + at + k, Load8(text + i + k));
        at += size, i += size;
    }
    Store8(name + at, 0);
}

// Clears the name's last character (both bytes of a double-byte one).
void DropLastCharacter(GuestAddress name) {
    const uint32_t n = NameBytes(name);
    uint32_t last = 0;
    for (uint32_t i = 0; i < n;) {
        last = i;
        i += IsLeadByte(Load8(name + i)) && i + 1 < n ? 2 : 1;
    }
    for (uint32_t i = last; i < n; ++i) Store8(name + i, 0);
}

// The run of blanks that fills a name of `length` out: it starts `length`
// bytes into the image's run, and never past the run's end (a name longer
// than the run gets no blanks).
GuestAddress BlanksFor(int32_t length) {
    const GuestAddress run = Load32(kNameEntryBlanksWord);
    if (run == 0 || length < 0) return 0;
    for (uint32_t i = 0; i < uint32_t(length); ++i)
        if (Load8(run + i) == 0) return run + i;
    return run + uint32_t(length);
}

GuestAddress PositionString(int32_t position) {
    if (position == 0) return kNameEntryFirstString;
    if (position < 0 || position > kNameEntryEnd) return 0;
    return Load32(kNameEntrySelectorTable + 4 * uint32_t(position));
}

// The character's default name; ids outside the info table, and a missing
// entry, take the shared default.
GuestAddress DefaultName(int32_t characterId) {
    if (characterId == 2 || characterId < 0 || characterId >= flow::kCharacterIdCount)
        return image::kNameEntrySharedDefaultName;
    const GuestAddress name =
        Load32(flow::kCharacterInfoWordAddress + flow::kCharacterInfoRecordSize * uint32_t(characterId));
    return name != 0 ? name : image::kNameEntrySharedDefaultName;
}

void ConfirmName(GuestAddress fighter, GuestPtr<NameEntryBlock> n) {
    const GuestAddress name = NameOf(fighter);
    AppendFitting(name, BlanksFor(n->length));
    if (CallRegistered<&IsTextBlocked>(name) != 0) {
        Store8(name, 0);
        AppendFitting(name, DefaultName(n->characterId));
        AppendFitting(name, BlanksFor(int32_t(NameBytes(name))));
    }
}

GuestAddress PrintAddress() { return GUEST_ADDRESS_OF(render::DebugPrint); }
GuestAddress PrintAtAddress() { return GUEST_ADDRESS_OF(render::DebugPrintAt); }

void DrawSecondLine(GuestPtr<fight::FighterRecord> f) {
    CallGuest<void>(PrintAtAddress(), float(f->sideAnchorX), f->hintY + LoadFloat(kNameEntrySecondLineOffset),
                    image::kNameEntrySecondLineFormat);
}

uint32_t ModeNameText(int32_t gameMode) {
    switch (gameMode) {
        case flow::kGameModeArcade:
            return 0x01000002;
        case flow::kGameModeTimeAttack:
            return 0x01000004;
        case flow::kGameModeTeam:
            return 0x01000009;
        case flow::kGameModeSurvival:
            return 0x01000008;
        default:
            return 0;
    }
}

void DrawPrompt(GuestPtr<fight::FighterRecord> f, GuestPtr<NameEntryBlock> n) {
    const int32_t mode = flow::GetModeControl()->currentMode;
    const int32_t blink = mode == flow::kFlowModeDefaultA || mode == flow::kFlowMode19 ? 8 : 16,
                  step = mode == flow::kFlowModeDefaultA || mode == flow::kFlowMode19 ? 4 : 5;
    const int32_t frames = n->frames;
    if ((frames & blink) == 0) return;
    CallGuest<void>(PrintAddress(), kNameEntryColourFormat,
                    uint32_t((frames & (blink / 8)) == 0 ? 0x00FFFFFFu : 0xFFFF00FFu));
    const uint32_t kind =
        Load8(kNameEntryMessageKinds + uint32_t(int32_t(f->nameEntryState) * 4 + ((frames >> step) & 3)));
    GuestStackFrame frame(kNameEntryLineBytes + 16);
    const GuestAddress line = frame.Take(kNameEntryLineBytes, 4);
    const GuestAddress empty = frame.Take(4, 4);
    Store8(empty, 0);
    GuestAddress message = 0;
    if (kind == 2) {
        // Departure: the mode's line, built by the bounded formatter; a mode without a
        // table names no mode.
        const uint32_t modeText = ModeNameText(flow::GetGameState()->gameMode);
        const GuestAddress modeName = modeText != 0 ? Text(modeText) : 0;
        const GuestAddress tail = Text(kNameEntryModeLineText);
        crt::sprintf(line, kNameEntryLineBytes, kNameEntryModeLineFormat, modeName != 0 ? modeName : empty,
                     tail != 0 ? tail : empty);
        message = line;
    } else if (kind == 3) {
        message = image::kNameEntryKindThreeText;
    } else {
        message = Text(kNameEntryPromptText);
    }
    CallGuest<void>(PrintAddress(), image::kNameEntryPromptFormat);
    // The message's style escapes apply; nothing in it reads an argument.
    if (message != 0) CallRegistered<&render::DebugPrintAtStyledText>(float(f->sideAnchorX), float(f->hintY), message);
}

// The selector's steps: a press fires at once, a held direction again on its
// 16th frame and then every 6 frames.
int32_t SelectorStep(GuestPtr<NameEntryBlock> n, uint32_t held, uint32_t pressed) {
    uint32_t fire = 0;
    if (pressed & 0x1000u) fire = 0x1000u;
    else if (pressed & 0x2000u) fire = 0x2000u;
    if (fire != 0) n->repeatCounter = -10, n->repeatMask = int32_t(fire);
    if (held & uint32_t(int32_t(n->repeatMask))) {
        n->repeatCounter = n->repeatCounter + 1;
        if (n->repeatCounter > 5) {
            n->repeatCounter = 0;
            fire = uint32_t(int32_t(n->repeatMask));
        }
    }
    return fire == 0x1000u ? -1 : fire == 0x2000u ? 1 : 0;
}

void StepEntering(GuestAddress fighter, GuestPtr<NameEntryBlock> n) {
    GuestPtr<fight::FighterRecord> f = Fighter(fighter);
    const int32_t side = f->fighterIndex;
    // Only the pad refresh of the assignment is wanted: the fighter's input words stay as they were.
    static constexpr uint32_t kKept[] = {20, 24, 32, 36, 40, 48, 52, 56, 60, 68, 72, 76};
    uint32_t kept[std::size(kKept)];
    for (size_t i = 0; i < std::size(kKept); ++i) kept[i] = Load32(fighter + kKept[i]);
    CallRegistered<&fight::ApplyPadAssignments>(f, 0);
    for (size_t i = 0; i < std::size(kKept); ++i) Store32(fighter + kKept[i], kept[i]);

    const int32_t pad = f->padNumber;
    const bool padKnown = pad >= 0 && pad < 4;
    const GuestAddress record = input::kPadTimeStateAddress + 136 * uint32_t(padKnown ? pad : 0);
    const uint32_t held = padKnown ? Load32(record) : 0u, pressed = padKnown ? Load32(record + 4) & 0xFFFFu : 0u;

    const int32_t before = n->selector;
    int32_t selector = before + SelectorStep(n, held, pressed);
    if (selector != before) CallRegistered<&flow::PlayMenuSoundC>(side);
    const int32_t low = n->length == kNameEntryMaxLength ? kNameEntryDelete : 0;
    if (selector < low) selector = kNameEntryEnd;
    if (selector >= kNameEntryEnd + 1) selector = low;
    n->selector = selector;

    bool confirm = false;
    int32_t position = selector;
    n->framesToSecond = n->framesToSecond - 1;
    if (n->framesToSecond < 0) {
        n->framesToSecond = kNameEntrySecondFrames;
        if (n->secondsLeft - 1 < 0) {
            n->secondsLeft = 0;
            position = kNameEntryEnd, confirm = true;
        } else {
            n->secondsLeft = n->secondsLeft - 1;
        }
    }
    if (pressed & 0x8000u) {
        position = kNameEntryEnd, confirm = true;
    } else if (!confirm && (pressed & 0x100u)) {
        confirm = true;
        position = n->length < kNameEntryMaxLength ? 0 : selector;
    }
    const GuestAddress name = NameOf(fighter);
    if (confirm || (pressed & (0x40u | 0x4000u | 0x20u))) {
        const int32_t act = (pressed & (0x4000u | 0x20u)) ? kNameEntryDelete : position;
        if (act == kNameEntryDelete) {
            if (n->length >= 1) {
                n->length = n->length - 1;
                DropLastCharacter(name);
            }
            CallRegistered<&flow::PlayMenuSoundB>(side);
        } else if (act == kNameEntryEnd) {
            n->state = 2, n->frames = 0;
            ConfirmName(fighter, n);
            CallRegistered<&flow::PlayMenuSoundA>(side);
        } else if (n->length < kNameEntryMaxLength && AppendWhole(name, PositionString(act))) {
            n->length = n->length + 1;
            n->selector = 1;
            CallRegistered<&flow::PlayMenuSoundA>(side);
        }
    }
    if (n->state == 2) {
        if (f->nameEntryState & 1) SubmitRankingResult(fighter, 0);
        n->confirmedEntry = int32_t(f->nameEntryState);
        return;
    }
    const uint32_t colour = (Load32(kNameEntryFlagWord) & 2u) != 0 ? 0xFFFFFFFFu : 0xFF0000FFu;
    CallGuest<void>(PrintAtAddress(), float(f->sideAnchorX), float(f->hintY), image::kNameEntryLineFormat,
                    uint32_t{0x00FF00FF}, Text(kNameEntryRankTexts + uint32_t(n->shownRank)), int32_t{-1}, name, colour,
                    PositionString(n->selector), BlanksFor(n->length), int32_t{-1}, int32_t(n->secondsLeft));
    DrawSecondLine(f);
}

int32_t TableFor(int32_t mode, int32_t course, bool flag) {
    switch (mode) {
        case flow::kGameModeArcade:
            return flag ? 6 : 0;
        case flow::kGameModeTimeAttack:
            switch (course) {
                case 2:
                    return 2;
                case 3:
                    return 3;
                case 4:
                    return 7;
                case 5:
                    return 8;
                case 6:
                    return 9;
                default:
                    return 1;
            }
        case flow::kGameModeTeam:
            return flag ? 13 : 5;
        case flow::kGameModeSurvival:
            switch (course) {
                case 8:
                    return 10;
                case 9:
                    return 11;
                case 10:
                    return 12;
                default:
                    return 4;
            }
        default:
            return -1;
    }
}

}  // namespace

int32_t SubmitRankingResult(GuestAddress fighter, int32_t fill) {
    if (fighter == 0) fighter = flow::GetGameState()->controllingPlayer;
    GuestPtr<fight::FighterRecord> f = Fighter(fighter);
    const int32_t index = f ? int32_t(f->fighterIndex) : -1;
    if (index != 0 && index != 1) {
        static std::atomic<bool> told{false};
        if (!told.exchange(true)) ZUK_LOG_WARN("game", "ranking: no result record for fighter {}", index);
        return -1;
    }
    GuestPtr<ResultRecord> r(kResultRecordsAddress + sizeof(ResultRecord) * uint32_t(index));
    if (fill != 0) {
        GuestPtr<flow::GameState> game = flow::GetGameState();
        r->gameMode = int32_t(game->gameMode);
        r->course = int32_t(game->word24);
        r->characterId = int32_t(f->characterId);
        r->variant = int32_t(f->appearanceSelector);
        r->minutes = int32_t(f->timerMinutes);
        r->seconds = int32_t(f->timerSeconds);
        const int32_t perSecond = f->timerFramesPerSecond;
        r->hundredths = f->timerOverflow != 0 ? 99 : perSecond != 0 ? int32_t(f->timerFrames) * 100 / perSecond : 0;
        r->score = int32_t(f->listA.pushCount);
        r->word32 = int32_t(f->listB.pushCount);
    }
    const int32_t table = TableFor(r->gameMode, r->course, Load32(kRankingModeFlagWord) != 0);
    if (table < 0) return 0;
    GuestPtr<RecordsBlock> block(kRecordsBlockAddress);
    const GuestAddress name = NameOf(fighter);
    // The submission that fills the record (the name entry's start) only asks
    // for the rank: the tables' rank-only flag is `fill`. The one after the
    // confirmation places the result with its name. (A team table ranks by
    // time alone, so placing the result twice would list it twice.) Times are
    // the record's minutes, seconds and hundredths, the score its +28.
    const int32_t rankOnly = fill != 0 ? 1 : 0;
    if (r->gameMode == flow::kGameModeTeam) {
        // The team: one code and one byte per member, from each member's
        // character id and entry number (their low bytes), as many members as
        // the fighter's team count.
        GuestStackFrame frame(16);
        const GuestAddress codes = frame.Take(4, 4), bytes = frame.Take(4, 4);
        for (uint32_t j = 0; j < 3; ++j) {
            Store8(codes + j, uint8_t(int32_t(f->teamMembers[j].character)));
            Store8(bytes + j, uint8_t(int32_t(f->teamMembers[j].entry)));
        }
        return CallRegistered<&SubmitTimeRecord>(block, rankOnly, table, int32_t(f->progressTotal), codes, bytes, name,
                                                 r->minutes.get(), r->seconds.get(), r->hundredths.get());
    }
    return CallRegistered<&InsertRecordEntry>(block, rankOnly, table, r->characterId.get(), r->variant.get(), name,
                                              r->minutes.get(), r->seconds.get(), r->hundredths.get(), r->score.get());
}
GUEST_ROUTINE_AT(0x821D8830, SubmitRankingResult);

void StartNameEntry(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f = Fighter(fighter);
    if (!f) return;
    GuestPtr<NameEntryBlock> n = NameEntryOf(fighter);
    const int32_t rank = SubmitRankingResult(fighter, 1);
    if (rank == -1) return;
    f->nameEntryState = 1;
    n->characterId = int32_t(f->characterId);
    n->shownRank = std::min(rank, 20);
    n->state = 0, n->frames = 0, n->length = 0, n->repeatCounter = 0, n->repeatMask = 0, n->word19396 = 0;
    n->secondsLeft = kNameEntrySeconds;
    n->framesToSecond = kNameEntrySecondFrames;
    std::fill(std::begin(n->name), std::end(n->name), char{0});
    CallRegistered<&progress::SetStateFlag1AA>();
}
GUEST_ROUTINE_AT(0x821DB5B8, StartNameEntry);

int32_t UpdateNameEntry(GuestAddress fighter) {
    GuestPtr<fight::FighterRecord> f = Fighter(fighter);
    if (!f || f->nameEntryState == 0) return 0;
    GuestPtr<NameEntryBlock> n = NameEntryOf(fighter);
    CallGuest<void>(PrintAddress(), image::kNameEntrySettingsFormat);
    switch (int32_t(n->state)) {
        case 0:
            DrawPrompt(f, n);
            if (n->frames > 128) n->state = 1, n->selector = 1, n->frames = 0;
            break;
        case 1:
            StepEntering(fighter, n);
            break;
        case 2:
            f->nameEntryState = -1;
            if (n->frames & 16) {
                CallGuest<void>(PrintAtAddress(), float(f->sideAnchorX), float(f->hintY),
                                image::kNameEntryConfirmedFormat, uint32_t{0x00FF00FF}, int32_t{-1},
                                Text(kNameEntryRankTexts + uint32_t(n->shownRank)), NameOf(fighter));
                DrawSecondLine(f);
            }
            if (n->frames > 240) f->nameEntryState = 0;
            break;
        default:
            break;
    }
    n->frames = n->frames + 1;
    return f->nameEntryState;
}
GUEST_ROUTINE_AT(0x821DB660, UpdateNameEntry);

}  // namespace game::frontend
