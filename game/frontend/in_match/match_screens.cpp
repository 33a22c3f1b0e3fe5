// Screens around the match: the pause control, the controller-disconnect
// notice, the timed notice line, the front-end host task and the letterbox
// bars.
#include "game/effects/particles/particle_effects.h"
#include "game/frontend/in_match/match_screens.h"

#include <cstring>

#include "game/fight/objects/object_face.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_variables.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/mode_manager.h"
#include "game/flow/scenes/character_scene.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/image_constants.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/menus/screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "zuk/log.h"
#include "game/frontend/menus/overlay_tasks.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

int16_t GameMode() { return flow::GetGameState()->gameMode; }

// Pad `pad`'s pause button; no record: clear.
uint32_t PauseBit(int32_t pad) {
    const GuestAddress record = PausePadRecord(pad);
    return record == 0 ? 0u : Load32(record + offsetof(input::PadInputRecord, pressed)) & kPauseButton;
}
// No record: connected.
bool Connected(int32_t pad) {
    const GuestAddress record = PausePadRecord(pad);
    return record == 0 || Load8(record + offsetof(input::PadInputRecord, connected)) != 0;
}

void ReportBadSide(int32_t side) {
    // Only the report is gated; nothing of the game depends on it.
    static bool reported = false;
    if (reported) return;
    reported = true;
    ZUK_LOG_WARN("game", "pause control: a fighter's side byte {} is outside 0..1; it gets no pause step", side);
}

// The pause state word of side or pad `index` counted from +8 (-1 names the
// hold word +4); 0 for an index outside the block.
GuestAddress StateAt(GuestAddress block, int32_t index) {
    return index >= -1 && index <= 3 ? static_cast<GuestAddress>(static_cast<int32_t>(block) + 8 + 4 * index) : 0;
}

void OpenPauseScreen(int32_t pad) {
    const GuestAddress record = PausePadRecord(pad);
    if (record == 0) return;
    Store32(framework::kPauseScreenIdAddress, static_cast<uint32_t>(CallRegistered<&OpenScreenForPad>(record)));
}

bool PauseScreenGone() {
    return CallRegistered<&FindScreenById>(static_cast<int32_t>(Load32(framework::kPauseScreenIdAddress))) == 0;
}

uint64_t Bits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

}  // namespace

GuestAddress PausePadRecord(int32_t pad) {
    return pad >= 0 && pad <= 3 ? input::kPadTimeStateAddress + kPadRecordSize * static_cast<uint32_t>(pad) : 0;
}

void DrawControllerNotice(int32_t kind, int32_t pad, int32_t row) {
    const uint32_t colour = (input::PadTime()->vblankCounter & 0x8u) != 0 ? 0xFF0000FFu : 0xFFFFFFFFu;
    const float r = static_cast<float>(row);
    const float k2 = LoadFloat(image::kAt820067B8), k3 = LoadFloat(image::kAt82003F4C);
    CallRegistered<&render::SetCommandListMode>(int32_t{0});
    CallRegistered<&render::DrawScreenRectAt>(0.0f, (LoadFloat(image::kPromptY) + r * k2) * k3,
                                              LoadFloat(image::kControllerNoticeDepth), LoadFloat(image::kAt82003EA4),
                                              LoadFloat(image::kAt820068D8), uint32_t{255}, uint32_t{0});
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kControllerNoticeStyleFormat,
                    Load64(image::kControllerNoticeStyleScale), colour);
    const GuestAddress text =
        CallRegistered<&text::LookupText>(kPauseTextId, static_cast<int32_t>(flow::GetGameState()->textLanguage));
    // Departure: bounded: the console formatted into a stack buffer without a size.
    GuestStackFrame frame(128);
    const GuestAddress buffer = frame.Take(128);
    crt::sprintf(buffer, 128, image::kAt8200552C, text);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                    (LoadFloat(image::kControllerNoticeTextY) + r * k2) * k3, image::kCentredDoubleByteFormat, buffer,
                    pad + 1);
    (void)kind;
}
GUEST_ROUTINE_AT(0x821D63E8, DrawControllerNotice);

void UpdateFighterPauseState(GuestAddress blockAddress, GuestPtr<fight::FighterRecord> fighter) {
    flow::GameState& block = *flow::GameStateOfSceneKindWord(blockAddress);
    fight::FighterRecord& f = *fighter;
    const int32_t s = f.fighterIndex;
    if (s != 0 && s != 1) {
        ReportBadSide(s);
        return;
    }
    be<int32_t>& stateWord = block.sideStates[s];
    if (f.controlKind != 0) {
        stateWord = 0;
        return;
    }
    int32_t S = stateWord;
    const int32_t gate = f.pauseGateSide;
    int32_t t =
        (gate == 0 || gate == 1) && block.sideStates[gate] == 0 ? static_cast<int32_t>(PauseBit(f.padNumber)) : 0;
    const bool unplugged = !Connected(f.padNumber);
    if ((unplugged && f.humanControlled != 0) || S == -5) {
        const int32_t O = block.sideStates[1 - s];
        if (S == -5 || S == -1) {
            S = O < 0 ? -5 : -1;
        } else if (S == 0 || S == -3 || S == -4) {
            if (O == -4 || O == -3 || O == 0) S = -1;
            else if (O == -2 || O == -1 || O == 1) S = -3;
        } else if (S == 1) {
            S = -2;
        }
        if (CallRegistered<&flow::IsMoveListBusy>(fighter.Address()) != 0) S = -3;
        if (unplugged) CallRegistered<&DrawControllerNotice>(int32_t{2}, int32_t{f.padNumber}, s);
    } else if (S == -4 || S == -3) {
        S = 0;
    } else if (S == -2) {
        S = 1;
    } else if (S == -1) {
        S = 0;
        t = -1;
    }
    if (t != 0 && (GameMode() == flow::kGameModeVersus || GameMode() == flow::kGameModeTeamVersus)) {
        for (const be<int32_t>& p : block.padStates)
            if (p != 0) t = 0;
    }
    if (t != 0) {
        const int32_t before = S;
        S ^= 1;
        if (S == 0 && before == 1) {
            if (CallRegistered<&IsTopScreenClosable>() == 1) {
                stateWord = S;
                CallRegistered<&CloseTopScreenAlt>();
                return;
            }
            S = 1;
        } else {
            block.opener = s;
            block.pauseFrames = 0;
        }
        stateWord = S;
        if (const GuestAddress opener = StateAt(blockAddress, block.opener))
            if (static_cast<int32_t>(Load32(opener)) == 1) OpenPauseScreen(f.padNumber);
    } else if (S >= 0 && PauseScreenGone() && block.pauseFrames >= 2) {
        stateWord = 0;
        CallRegistered<&CloseTopScreenAlt>();
        return;
    }
    stateWord = S;
    block.pauseWord = block.pauseWord | S;
    if (S != 0) block.pauseFrames = block.pauseFrames + 1;
}
GUEST_ROUTINE_AT(0x821D6608, UpdateFighterPauseState);

void DrawFighterDisconnectNotice(GuestAddress block, GuestPtr<fight::FighterRecord> fighter, int32_t force) {
    const fight::FighterRecord& f = *fighter;
    if ((f.controlKind != 0 && force == 0) || Connected(f.padNumber) || f.humanControlled == 0) return;
    CallRegistered<&DrawControllerNotice>(int32_t{2}, int32_t{f.padNumber}, int32_t{f.fighterIndex});
    (void)block;
}
GUEST_ROUTINE_AT(0x821D6910, DrawFighterDisconnectNotice);

void EmptyHook() {}
GUEST_ROUTINE_AT(0x821D6968, EmptyHook);

void UpdatePadPauseState(GuestAddress blockAddress, int32_t pad) {
    flow::GameState& block = *flow::GameStateOfSceneKindWord(blockAddress);
    if (pad < 0 || pad > 3) return;
    be<int32_t>& stateWord = block.padStates[pad];
    bool blocked = PauseBit(pad) == 0 || block.sideStates[0] != 0 || block.sideStates[1] != 0;
    for (const be<int32_t>& p : block.padStates)
        if (p != 0) blocked = true;
    int32_t P = stateWord;
    if (!blocked) {
        P ^= 1;
        block.opener = pad;
        block.pauseFrames = 0;
        stateWord = P;
        const int32_t opener = block.opener;
        if (opener >= 0 && opener <= 3 && block.padStates[opener] == 1) OpenPauseScreen(pad);
    } else if (P >= 0 && PauseScreenGone() && block.pauseFrames >= 2) {
        stateWord = 0;
        CallRegistered<&CloseTopScreenAlt>();
        return;
    }
    block.pauseWord = block.pauseWord | P;
    if (P != 0) block.pauseFrames = block.pauseFrames + 1;
}
GUEST_ROUTINE_AT(0x821D6970, UpdatePadPauseState);

void UpdateSinglePlayerPause(GuestAddress block, GuestPtr<fight::FighterRecord> player) {
    if (!player) return;
    const uint32_t bit = PauseBit(player->padNumber);
    if (Screens()->openCount != 0) {
        if (bit != 0 || flow::GetGameState()->sceneState != flow::kSceneStateFight)
            CallRegistered<&CloseTopScreenAlt>();
    } else if (bit != 0) {
        OpenPauseScreen(player->padNumber);
    }
    (void)block;
}
GUEST_ROUTINE_AT(0x821D6AC8, UpdateSinglePlayerPause);

void UpdatePauseControl(GuestAddress blockAddress) {
    flow::GameState& block = *flow::GameStateOfSceneKindWord(blockAddress);
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    const int32_t kind = block.sceneKind;
    const int32_t hold = block.hold;
    block.pauseWord = (kind == 1 || kind == 3) ? hold : 0;
    const int16_t mode = GameMode();
    switch (kind) {
        case 2:
            if (hold != 0) break;
            if (mode != flow::kGameModeVersus && mode != flow::kGameModeTeamVersus) {
                UpdateFighterPauseState(blockAddress, f0);
                UpdateFighterPauseState(blockAddress, f1);
                break;
            }
            for (GuestPtr<fight::FighterRecord> f : {f0, f1}) {
                if (f->humanControlled != 0) {
                    UpdateFighterPauseState(blockAddress, f);
                    continue;
                }
                for (int32_t p = 0; p < 4; ++p) {
                    const bool bound = (f0->humanControlled != 0 && f0->padNumber == p) ||
                                       (f1->humanControlled != 0 && f1->padNumber == p);
                    if (!bound) UpdatePadPauseState(blockAddress, p);
                }
            }
            break;
        case 3:
            if (hold != 0) break;
            UpdateFighterPauseState(blockAddress, f0);
            UpdateFighterPauseState(blockAddress, f1);
            break;
        case 4:
            if (mode == flow::kGameModeTimeAttack || mode == flow::kGameModeSurvival)
                UpdateSinglePlayerPause(blockAddress,
                                        GuestPtr<fight::FighterRecord>(flow::GetGameState()->controllingPlayer));
            if (mode == flow::kGameModeOnline) break;
            for (GuestPtr<fight::FighterRecord> f : {f0, f1})
                if (f->controlKind == 0 && !Connected(f->padNumber) && f->humanControlled != 0)
                    CallRegistered<&DrawControllerNotice>(int32_t{2}, int32_t{f->padNumber}, int32_t{f->fighterIndex});
            break;
        case 5:
            DrawFighterDisconnectNotice(blockAddress, f0, 1);
            break;
        case 6:
        case 7:
            if (mode == flow::kGameModeOnline) break;
            DrawFighterDisconnectNotice(blockAddress, f0, 1);
            DrawFighterDisconnectNotice(blockAddress, f1, 1);
            break;
        default:
            break;
    }
    const uint8_t combined = static_cast<uint8_t>(static_cast<uint32_t>(block.pauseWord) & 0xFFu);
    const uint8_t extra = static_cast<uint8_t>(static_cast<uint32_t>(block.extraHold) & 0xFFu);
    for (GuestPtr<fight::FighterRecord> f : {f0, f1})
        f->holdFlag = static_cast<uint8_t>((kind == 2 ? 0 : (f->holdRequest | combined)) | extra);
    const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(block.pauseWord) & 0xFFFFu);
    flow::GetGameState()->sceneHold = static_cast<int16_t>(low);
    block.heldFrames = low == 0 ? 0 : block.heldFrames + 1;
}
GUEST_ROUTINE_AT(0x821D6C38, UpdatePauseControl);

void UpdateTimedNoticeTask(GuestPtr<TaskNode> node) {
    const int32_t frames = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    const int32_t k = frames < 30 ? frames : 30;
    const uint64_t d = Load64(image::kAt82010FA0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10) + HudLayout()->offsetX,
                    LoadFloat(image::kAt82006E40) + HudLayout()->offsetY, image::kTimedNoticeFormat, int32_t{-1},
                    int32_t{14}, Bits(static_cast<double>(static_cast<float>(k) * LoadFloat(image::kAngleLimitHigh))),
                    d, d, Load32(node.Address() + framework::kTaskWorkOffset));
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    if (frames >= 60) node->command = uint16_t{framework::kTaskCommandEnd};
    node->word44 = static_cast<uint32_t>(frames + 1);
}
GUEST_ROUTINE_AT(0x821D7170, UpdateTimedNoticeTask);

void DrawLetterboxBars() {
    const float z = LoadFloat(image::kLetterboxDepth), width = LoadFloat(image::kAt82003EA4),
                height = LoadFloat(image::kAt82004194);
    CallRegistered<&render::DrawScreenRectAt>(0.0f, 0.0f, z, width, height, uint32_t{255}, uint32_t{0});
    CallRegistered<&render::DrawScreenRectAt>(0.0f, LoadFloat(image::kCameraFloatC), z, width, height, uint32_t{255},
                                              uint32_t{0});
}
GUEST_ROUTINE_AT(0x821D8648, DrawLetterboxBars);

void StartMenuHostTask(GuestPtr<TaskNode> node) {
    CallRegistered<&SpawnTextNoticeTask>(framework::Scheduler()->current);
    Store32(framework::kMenuHostFlagAddress, 1u);
    (void)node;
}
GUEST_ROUTINE_AT(0x821D91D8, StartMenuHostTask);

void UpdateMenuHostTask(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    if (current->childCount == 0) current->command = uint16_t{framework::kTaskCommandEnd};
    if (CallRegistered<&GetTopScreenControllerState>() == 256) current->command = uint16_t{framework::kTaskCommandEnd};
    (void)node;
}
GUEST_ROUTINE_AT(0x821D9210, UpdateMenuHostTask);

void EndMenuHostTask(GuestPtr<TaskNode> node) {
    Store32(framework::kMenuHostFlagAddress, 0u);
    (void)node;
}
GUEST_ROUTINE_AT(0x821D9270, EndMenuHostTask);

namespace {

constexpr GuestAddress kCaptionModeAddress = flow::kGameStateAddress + offsetof(flow::GameState, lastResetMode);
constexpr GuestAddress kModeFlagAddress = flow::kGameStateAddress + offsetof(flow::GameState, modeSetB);
constexpr GuestAddress kSingleTitleAddress = flow::kGameStateAddress + offsetof(flow::GameState, attractFlag);
constexpr GuestAddress kSubModeAddress = flow::kGameStateAddress + offsetof(flow::GameState, boutNumber);
constexpr GuestAddress kCourseWordAddress = flow::kGameStateAddress + offsetof(flow::GameState, word24);
constexpr GuestAddress kCounterFighterAddress = flow::kGameStateAddress + offsetof(flow::GameState, fighterE0);
constexpr GuestAddress kLineFormat = image::kLineFormat_13770;  // K, K, -1, text
constexpr GuestAddress kFrontEndTextBufferSize = 64;

GuestAddress Text(uint32_t id) {
    return CallRegistered<&text::LookupText>(id, static_cast<int32_t>(flow::GetGameState()->textLanguage));
}

// A caption line: K twice and -1 in front of the text.
void PrintLine(float x, float y, GuestAddress format, GuestAddress textAddress) {
    const uint64_t k = Load64(image::kAt82006828);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x, y, format, k, k, int32_t{-1}, textAddress);
}
void Title(uint32_t id) {
    PrintLine(LoadFloat(image::kAt82003D10), LoadFloat(image::kAt82005080), kLineFormat, Text(id));
}
void SubTitle(GuestAddress textAddress, bool lower) {
    PrintLine(LoadFloat(image::kSubTitleX), lower ? LoadFloat(image::kAt82006F24) : LoadFloat(image::kWaitSeconds),
              kLineFormat, textAddress);
}
// Departure: a text formatted with a value into a stack buffer, bounded.
class Formatted {
public:
    template <class... A>
    Formatted(GuestAddress format, A... args) : frame_(128), buffer_(frame_.Take(128)) {
        crt::sprintf(buffer_, 128, format, args...);
    }
    GuestAddress address() const { return buffer_; }

private:
    GuestStackFrame frame_;
    GuestAddress buffer_;
};

// The front-end text buffer has no known terminator: at most 63 of its
// characters are printed, as text.
void PrintFrontEndBuffer() {
    const GuestAddress source = CallRegistered<&GetMenuScratchRecord>();
    GuestStackFrame frame(kFrontEndTextBufferSize);
    const GuestAddress copy = frame.Take(kFrontEndTextBufferSize);
    uint32_t n = 0;
    if (source != 0)
        for (; n + 1 < kFrontEndTextBufferSize; ++n) {
            const uint8_t c = Load8(source + n);
            if (c == 0) break;
            Store8(copy + n, c);
        }
    Store8(copy + n, 0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                    LoadFloat(image::kRowSecondStartFew), image::kAt8200552C, copy);
}

// Draws the caption; false when the name plates are off.
bool DrawCaptionLines() {
    const bool flag = Load32(kModeFlagAddress) != 0;
    const int32_t subMode = static_cast<int16_t>(Load16(kSubModeAddress));
    const int32_t course = static_cast<int32_t>(Load32(kCourseWordAddress));
    const bool character19 = CallRegistered<&flow::IsCharacter19Active>() != 0;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kNameEntryPromptFormat);
    if (static_cast<int16_t>(Load16(kSingleTitleAddress)) == 1) {
        Title(0x07000004);
        return true;
    }
    const int32_t m = static_cast<int32_t>(Load32(kCaptionModeAddress));
    auto numbered = [&](GuestAddress format) {
        const Formatted line(format, Text(0x0700000D), subMode);
        SubTitle(line.address(), false);
    };
    switch (m) {
        case 1:
            Title(flag ? 0x0100000D : 0x01000002);
            if (character19) {
                SubTitle(Text(0x0700000F), true);
            } else {
                if (GameMode() == flow::kGameModeArcade && subMode == 7)
                    PrintLine(LoadFloat(image::kAt82003D10), LoadFloat(image::kArcadeSubModeLineY), kLineFormat,
                              Text(0x07000077));
                numbered(image::kAt82009F10);
            }
            return true;
        case 2: {
            Title(flag ? 0x0100000F : 0x01000004);
            const uint32_t t = (course == 2 || course == 5)   ? 0x01000011
                               : (course == 3 || course == 6) ? 0x01000012
                                                              : 0x01000010;
            if (character19) {
                const Formatted line(image::kAt820110AC, Text(t), Text(0x0700000F));
                SubTitle(line.address(), true);
            } else {
                const Formatted line(image::kCaptionLineCourseFormat, Text(t), Text(0x0700000D), subMode);
                SubTitle(line.address(), false);
            }
            return true;
        }
        case 3:
            Title(flag ? 0x0100000E : 0x01000003);
            return true;
        case 4:
            Title(flag ? 0x0100001B : 0x01000009);
            if (subMode == 5) SubTitle(Text(0x0700000F), true);
            else numbered(image::kAt82009F10);
            return true;
        case 5:
            Title(flag ? 0x0100001C : 0x0100000A);
            return true;
        case 6:
            Title(flag ? 0x01000013 : 0x01000008);
            if (course == 7 && character19) SubTitle(Text(0x0700000F), true);
            else if (course == 8) SubTitle(Text(0x01000014), false);
            else if (course == 9) SubTitle(Text(0x01000015), false);
            else if (course == 10) SubTitle(Text(0x01000016), false);
            return true;
        case 7:
            Title(flag ? 0x0100001D : 0x0100000B);
            return true;
        case 9:
        case 15:
            return false;
        case 10:
            Title(0x01000026);
            return true;
        case 12:
            Title(0x07000010);
            return true;
        case 14: {
            CallRegistered<&render::ResetDebugText>(int32_t{0});
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kColourFormat, int32_t{-1});
            const int32_t g = CallRegistered<&flow::GetInputGateState>();
            if (g == 1) PrintFrontEndBuffer();
            if (g >= 0 && g <= 4 && g != 2) Title(0x0100001E);
            if (g == 3) PrintFrontEndBuffer();
            if (g == 0 || g == 1) {
                CallRegistered<&DrawOpponentInfoPanel>();
                CallRegistered<&DrawOwnInfoPanel>();
            }
            return false;
        }
        case 17:
            Title(0x010000F7);
            return true;
        default: {
            const uint64_t k = Load64(image::kAt82006828);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                            LoadFloat(image::kAt82005080), image::kCaptionLineModeFormat, k, k, int32_t{-1},
                            Text(0x0700000D), subMode);
            return true;
        }
    }
}

}  // namespace

void DrawMatchCaption() {
    bool plates = true;
    if (CallRegistered<&text::GetCurrentHudObjectState>() != 1) {
        plates = DrawCaptionLines();
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kNumberTrace);
    }
    const int32_t m = static_cast<int32_t>(Load32(kCaptionModeAddress));
    const bool character19 = CallRegistered<&flow::IsCharacter19Active>() != 0;
    for (int32_t side = 0; side < 2; ++side) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(side);
        CallRegistered<&render::ResetDebugText>(int32_t{0});
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMatchCaptionResetFormat);
        // The counter is the s16 at +19312.
        const int16_t counter = static_cast<int16_t>(Load16(f.Address() + 19312));
        if (m == 12 && Load32(kCounterFighterAddress) == f.Address() && counter > 0) {
            const uint64_t k = Load64(image::kAt82006828);
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt),
                            LoadFloat(image::kTwo) * LoadFloat(side == 0 ? image::kAt820070E4 : image::kAt82011170),
                            LoadFloat(image::kAt82006DAC), image::kMatchCaptionCounterFormat, k, k, int32_t{-1},
                            Text(0x0700000A), int32_t{counter});
        }
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kNumberTrace);
        if (plates) {
            const float v = LoadFloat(character19 ? image::kMatchCaptionValue19 : image::kMatchCaptionValue);
            const float scale = LoadFloat(image::kSecondShare);
            CallRegistered<&text::DrawCharacterNameLabel>(
                static_cast<uint32_t>(static_cast<int32_t>(f->characterId)), int32_t{14},
                uint32_t{effects::kDefaultSpriteColourAddress}, side == 0 ? uint32_t{0} : uint32_t{2},
                LoadFloat(image::kTwo) * LoadFloat(side == 0 ? image::kAt82005004 : image::kPanelWidth_1119C),
                LoadFloat(image::kPipHeight) + v * LoadFloat(image::kAt82003F4C), scale, scale);
        }
        CallRegistered<&fight::SetFighterShortVariable>(f, int32_t{8},
                                                        f->rootMotionEnable >= 2 ? int32_t{4} : int32_t{0}, int32_t{4});
        if (GameMode() == flow::kGameModeArcade && static_cast<int16_t>(Load16(kSubModeAddress)) == 7)
            CallRegistered<&fight::SetFighterAuxMode>(f, int32_t{0}, int32_t{1});
        // The values come from the translation row of bone 5 of the
        // opponent's current buffer (a buffer index outside 0..2 reads none).
        GuestPtr<fight::FighterRecord> b = f->opponent;
        const int32_t n = b ? static_cast<int32_t>(b->boneSetIndex) : -1;
        if (n < 0 || n > 2) continue;
        const GuestAddress row = b.Address() + 20396 + static_cast<uint32_t>(n) * 16384;
        StoreFloat(f.Address() + 10660, LoadFloat(row) * LoadFloat(image::kFadeDrawValue));
        Store32(f.Address() + 10668, Load32(image::kAt82000930));
        StoreFloat(f.Address() + 10664, LoadFloat(row + 4) + LoadFloat(image::kMatchCaptionRowLift));
    }
}
GUEST_ROUTINE_AT(0x821DA008, DrawMatchCaption);

}  // namespace game::frontend
