// The fighter's pad input.
#include "game/fight/motion/pad_input.h"

#include "game/fight/records/fighter_variables.h"
#include "game/framework/accessors.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/input/controller.h"
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/text/screens/button_assignments.h"

namespace game::fight {

namespace {

uint32_t TableEntry(GuestAddress table, uint32_t index) { return Load16(table + 2u * index); }

// Copies pad words 1, 2 and 3 of the fighter's source into +20..+28.
void ReadPadWords(GuestPtr<FighterRecord> f) {
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const GuestAddress first = Load32(input::kNetPadArray);
    if (first != 0) {
        const int32_t e = game->gameMode == flow::kGameModeOnline ? f->fighterIndex : f->padNumber;
        // Departure: the record number is
        // checked against the pads' element count (kept 8 bytes before the
        // first pad); outside it nothing is read and the words stay.
        const uint32_t count = Load32(first - 8);
        if (e < 0 || static_cast<uint32_t>(e) >= count) return;
        GuestPtr<input::NetPad> pad(first + sizeof(input::NetPad) * static_cast<uint32_t>(e));
        f->rawPadWords[0] = pad->base.currentMask;
        f->rawPadWords[1] = pad->base.pressedMask;
        f->rawPadWords[2] = pad->base.repeatMask;
        return;
    }
    // Departure: the pad byte names a record of the input's pad block
    // (BlockPadRecord); one outside it (a computer's -1) names none, and the
    // words stay, where the console read past the block.
    const GuestPtr<input::PadInputRecord> record = input::BlockPadRecord(f->padNumber);
    if (!record) return;
    f->rawPadWords[0] = record->held;
    f->rawPadWords[1] = record->pressed;
    f->rawPadWords[2] = record->repeat;
}

// The turn count: 2 on the reference side, 6 on the other, swapped by the
// reversal flag.
int32_t TurnCount(GuestPtr<FighterRecord> f, bool fromPad) {
    int32_t turns;
    if (!fromPad) {
        f->sideFlag = static_cast<uint8_t>(camera::IsLeftOfLineFromView(f->opponent.Address(), f.Address()));
        turns = 2;
    } else {
        const int32_t i = f->fighterIndex;
        if (FighterShared()->sideFixed[i & 1] == 0)
            f->sideFlag = camera::ViewSideOfFighterLine() == static_cast<uint32_t>(i) ? 1 : 0;
        turns = f->sideFlag != 0 ? 2 : 6;
    }
    const uint8_t reversal = f->byteVariables[48] != 0 ? f->byteVariables[47] : f->byteVariables[10];
    if (reversal != 0) turns = turns == 6 ? 2 : 6;
    return turns;
}

enum class ButtonRule { kNone, kConvert, kPlayer };

ButtonRule RuleOf(int32_t mode) {
    const uint32_t m = static_cast<uint32_t>(mode);
    if (m == 0 || m == 43) return ButtonRule::kNone;
    if (m == 1 || m == 2 || m == 4 || m == 29 || m == 30 || m == 39 || m >= 63) return ButtonRule::kPlayer;
    return ButtonRule::kConvert;
}

}  // namespace

void ApplyPadAssignments(GuestPtr<FighterRecord> f, int32_t force) {
    const int32_t mode = f->controlMode;
    const bool fromPad = mode == 0 || mode == 1;
    if (fromPad || force != 0) ReadPadWords(f);

    // The words and directions are kept in hand: nothing below writes them
    // until they are stored.
    const uint32_t raw1 = f->rawPadWords[0], raw2 = f->rawPadWords[1];
    const uint32_t s1 = (raw1 >> 18) & 15u, s2 = (raw2 >> 18) & 15u;
    uint32_t d1 = TableEntry(kStickDirectionTableAddress, s1), d2 = TableEntry(kStickDirectionTableAddress, s2);
    f->directionMaskB = s1;
    f->altDirectionMaskB = s2;
    f->directionB = d1;
    f->altDirectionB = d2;

    const int32_t turns = TurnCount(f, fromPad);
    SetFighterByteVariable(f, 26, turns == 6 ? 1 : 0, 4);

    for (int32_t k = 0; k < turns; ++k) {
        d1 = TableEntry(kDirectionStepTableAddress, d1);
        d2 = TableEntry(kDirectionStepTableAddress, d2);
    }
    f->directionA = d1;
    f->altDirectionA = d2;
    f->directionMaskA = TableEntry(kDirectionValueTableAddress, d1);
    f->altDirectionMaskA = TableEntry(kDirectionValueTableAddress, d2);

    switch (RuleOf(mode)) {
        case ButtonRule::kNone:
            f->buttonsA = 0;
            f->buttonsB = 0;
            break;
        case ButtonRule::kConvert:
            f->buttonsA = TranslatePadButtons(raw1);
            f->buttonsB = TranslatePadButtons(raw2);
            break;
        case ButtonRule::kPlayer: {
            GuestPtr<flow::GameState> game = flow::GetGameState();
            if (game->gameMode == flow::kGameModeOnline && Load32(input::kNetMatchInstance) != 0 &&
                f->fighterIndex == game->soloFighter) {
                const GuestPtr<text::ButtonAssignment> keys(f.Address() + offsetof(FighterRecord, keyConfig));
                f->buttonsA = text::MapButtonBits(keys, f->rawPadWords[0]);
                f->buttonsB = text::MapButtonBits(keys, f->rawPadWords[1]);
            } else {
                CallRegistered<&frontend::RefreshPlayerPadEntry>(frontend::PadConfigContextRecord().Address(),
                                                                 f.Address());
            }
            break;
        }
    }
}
GUEST_ROUTINE_AT(0x821C9410, ApplyPadAssignments);

}  // namespace game::fight
