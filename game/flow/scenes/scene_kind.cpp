// The scene kind.
#include "game/flow/scenes/scene_kind.h"

#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/records/game_state.h"

namespace game::flow {

namespace {

// A theme cell: the code, and whether the kind becomes 4.
struct Theme {
    int32_t code;
    bool kindFour;
};

// By game mode 1..17: the theme of kind 2, then of kind 3.
constexpr Theme kThemes[17][2] = {
    {{11, false}, {0, false}},  // 1
    {{13, false}, {2, true}},   // 2
    {{12, false}, {1, false}},  // 3
    {{15, false}, {4, false}},  // 4
    {{16, false}, {5, false}},  // 5
    {{14, false}, {3, true}},   // 6
    {{17, false}, {6, false}},  // 7
    {{0, false}, {0, false}},   // 8
    {{20, false}, {8, false}},  // 9
    {{18, false}, {7, false}},  // 10
    {{0, false}, {0, false}},   // 11
    {{12, false}, {1, false}},  // 12
    {{0, false}, {0, false}},   // 13
    {{0, false}, {10, false}},  // 14
    {{19, false}, {9, true}},   // 15
    {{21, false}, {0, false}},  // 16
    {{0, true}, {0, true}},     // 17
};

// The fields, addressed from the scene-kind word as the callers pass it.
constexpr GuestAddress FieldFrom(GuestAddress kindWord, size_t field) {
    return kindWord - static_cast<GuestAddress>(offsetof(GameState, sceneKind)) + static_cast<GuestAddress>(field);
}

}  // namespace

void ClearSceneKindFields(GuestAddress kindWord) {
    Store32(FieldFrom(kindWord, offsetof(GameState, sideStates[0])), 0);
    Store32(FieldFrom(kindWord, offsetof(GameState, sideStates[1])), 0);
    Store32(FieldFrom(kindWord, offsetof(GameState, pauseWord)), 0);
    Store32(FieldFrom(kindWord, offsetof(GameState, opener)), 0xFFFFFFFFu);
}
GUEST_ROUTINE_AT(0x821D61F0, ClearSceneKindFields);

void SetSceneKindForMode(GuestAddress kindWord, int32_t kind) {
    Store32(kindWord, static_cast<uint32_t>(kind));
    switch (kind) {
        case 0:
        case 4:
        case 6:
            ClearSceneKindFields(kindWord);
            frontend::CloseAllScreens(0);
            return;
        case 7:
            return;
        case 2:
        case 3: {
            auto mode = static_cast<int16_t>(Load16(FieldFrom(kindWord, offsetof(GameState, gameMode))));
            Theme theme{0, false};
            if (mode >= 1 && mode <= 17) theme = kThemes[mode - 1][kind - 2];
            if (theme.kindFour) Store32(kindWord, 4);
            frontend::CloseAllScreens(theme.code);
            return;
        }
        default:
            frontend::CloseAllScreens(0);
            return;
    }
}
GUEST_ROUTINE_AT(0x821D6210, SetSceneKindForMode);

void EmptySceneHook() {}
GUEST_ROUTINE_AT(0x821D6394, EmptySceneHook);

void SetSceneKind6() { flow::SetSceneKindForMode(flow::kGameStateAddress + offsetof(flow::GameState, sceneKind), 6); }
GUEST_ROUTINE_AT(0x821AFF90, SetSceneKind6);

void SetSceneKind0() { flow::SetSceneKindForMode(flow::kGameStateAddress + offsetof(flow::GameState, sceneKind), 0); }
GUEST_ROUTINE_AT(0x821AFFA8, SetSceneKind0);

}  // namespace game::flow
