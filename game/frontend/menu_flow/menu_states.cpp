// The three menu states of the flow (the category menu 0x103, the entry menu
// 0x104 and the grid page 0x105) and their shared step: the set-up, the
// settle and running sub-states, the drawing of the menus and the confirm
// timer that runs a choice once it expires.
#include "game/frontend/menu_flow/menu_states.h"

#include "game/framework/math/math_angle.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/menu_states_internal.h"

#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/grid_sprites.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/grid/map_links.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/book_view.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/grid/map_steps.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/menu_dialogs.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menu_flow/picture_panels.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace menu_detail {

int32_t Frames(GuestAddress constant) {
    return ConvertToS32Saturating(LoadFloat(constant) / input::PadTime()->frameStepFactor);
}

void EndTaskWord(be<uint32_t>& word) {
    if (word != 0) GuestPtr<framework::TaskNode>(word)->state = kTaskEndState;
    word = 0;
}

void CloseObjectWord(be<uint32_t>& word) {
    if (word != 0) RequestObjectClose(word);
    word = 0;
}

GuestPtr<be<uint32_t>> StateWord(be<uint32_t>& word) { return GuestPtr<be<uint32_t>>(StateFieldAddress(word)); }

void EndLinkArrows(FrontEndState& s) {
    for (auto& arrow : s.linkArrows) EndTaskWord(arrow);
}

GuestPtr<ListLayoutCell> CurrentListEntry(const FrontEndState& s) {
    const int32_t book = s.bookIndex;
    if (book < 0 || book >= kLayoutPageCount) return GuestPtr<ListLayoutCell>();
    return ListCellAt(LayoutListRecord(book), s.category, s.entry);
}

}  // namespace menu_detail

using namespace menu_detail;

namespace {

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }
GuestPtr<SpriteMoveCommand> EntryCursorMove() { return GuestPtr<SpriteMoveCommand>(Work() + kWorkPictureMoveCommand); }

// Image constants of the menus.
constexpr GuestAddress kMenuFade = image::kAt82000924, kConfirmTime = image::kAt82005004,
                       kFastPulse = image::kAt8200091C;
constexpr GuestAddress kStandardFade = image::kAt82004194;
constexpr GuestAddress kGroupValue = image::kGroupValue, kGroupName = image::kGroupName;
constexpr GuestAddress kSpriteZ = image::kAt82009F8C, kShadowOffset = image::kAt82003F2C,
                       kShadowAlpha = image::kAt820042A8;
constexpr GuestAddress kNewFadeFrom = image::kAt8200A518, kCursorOffset = image::kAt82003E60;
constexpr GuestAddress kSlotMax = image::kAt820042F0, kSlotStep = image::kSlotStep, kShadowScale = image::kAt820040F4;
constexpr GuestAddress kDimColour = image::kHalf, kDimAlpha = image::kOne;
constexpr GuestAddress kPulseAngle = image::kAt820007BC, kPulseScale = image::kAt820007DC;
constexpr GuestAddress kBackdropY = image::kAt8200A260, kBackdropZ = image::kBackdropZ,
                       kBackdropWidth = image::kAt82003D10, kBackdropHeight = image::kAt8200DED0;
constexpr int32_t kNewFadeFrames = 90;
constexpr uint32_t kCategoryMenuMusic = 21;
constexpr int32_t kNoticeCountdown = 220;
constexpr int32_t kCategoryDialog = 22, kEntryDialog = 23, kGridDialog = 24;
constexpr int32_t kValueDescriptionKind = 17;

GuestPtr<be<uint32_t>> Slots() { return MenuSpriteSlots(); }
GuestAddress MenuSet() { return TextureSetWords()->menuSprites; }

GuestAddress SpawnSlotSprite(float x, float y, uint32_t element, uint64_t blend) {
    return SpawnMenuSprite(x, y, MenuSet(), element, 0, blend, 1.0f, 0, SpriteIdSetAt(0).Address(),
                           image::kDefaultMenuSpriteName, 0, 0, 0, 0, LoadFloat(kSpriteZ));
}

GuestPtr<CategoryEntryRecord> EntryRecord(int32_t category, int32_t entry) {
    if (category < 0 || category >= kCategoryCount) return GuestPtr<CategoryEntryRecord>();
    GuestPtr<CategoryInfoRecord> info = CategoryInfo(category);
    if (info->entries == 0 || entry < 0 || entry >= info->entryCount) return GuestPtr<CategoryEntryRecord>();
    return GuestPtr<CategoryEntryRecord>(info->entries) + entry;
}

uint8_t CategoryState(int32_t category) {
    const GuestAddress states = ItemMarks()->flags;
    if (states == 0 || category < 0 || category >= kCategoryCount) return 0;
    return Load8(states + static_cast<uint32_t>(category));
}
void SetCategoryState(int32_t category, uint8_t value) {
    const GuestAddress states = ItemMarks()->flags;
    if (states != 0 && category >= 0 && category < kCategoryCount)
        Store8(states + static_cast<uint32_t>(category), value);
}

// The state byte of sprite slot k (1 grow, 0xFF shrink).
void SetSlotState(int32_t slot, int8_t value) {
    if (slot >= 0 && slot < kBankSlots) StateBanks()->bytes[slot] = value;
}

// The count of a category's entries the menus walk: its table count, at most
// the 16 sprite slots of a menu page.
int32_t EntrySlots(int32_t category) {
    if (category < 0 || category >= kCategoryCount) return 0;
    const int32_t n = CategoryInfo(category)->entryCount;
    return n < 0 ? 0 : (n > 16 ? 16 : n);
}

float PulseAlpha(int32_t period) {
    // Departure: a pulse period of 0 frames or fewer holds the phase at 0 (the console
    // divided by it).
    const int32_t t = static_cast<int32_t>(input::PadTime()->frameCounter.get());
    float phase = 0.0f;
    if (period > 0) phase = static_cast<float>(t % period) / static_cast<float>(period);
    return (1.0f + framework::SinF(LoadFloat(kPulseAngle) * phase)) * LoadFloat(kPulseScale);
}

// ---- set-up (sub-state 0x100) ----

void SetUpCommon(FrontEndState& s) {
    EndFrontEndFlowTask();
    SpawnMenuGroupTask(LoadFloat(kGroupValue), SpriteIdSetAt(0).Address(), Work() + kWorkMenuTextureFile, 66,
                       kGroupName, 0);
    GuestPtr<FrontEndStateBanks> banks = StateBanks();
    for (int i = 0; i < kBankSlots; ++i) {
        banks->floats[i] = 1.0f;
        banks->bytes[i] = 0;
        Slots()[i] = 0;
    }
    CloseObjectWord(s.objectHandles[0]);
    EndTaskWord(banks->infoKind3);
    s.objectHandles[0] = SpawnInfoPanelKind3();
}

void SetUpCategoryMenu(FrontEndState& s) {
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const GuestAddress marks = ItemMarks()->words;
    for (int32_t k = 0; k < kCategoryCount; ++k) {
        const uint8_t st = CategoryState(k);
        if (st == 0) continue;
        GuestPtr<CategoryInfoRecord> info = CategoryInfo(k);
        const float x = static_cast<float>(info->markerX.get()), y = static_cast<float>(info->markerY.get());
        const int32_t cleared = marks != 0 ? CountFlaggedOptions(marks, k) : 0;
        const int32_t needed = info->entryCount * (profile && profile->secondBook > 0 ? 2 : 1);
        const bool complete = cleared == needed;
        const GuestAddress a = SpawnSlotSprite(x, y, complete ? 17 : 15, 1);
        const GuestAddress b = SpawnSlotSprite(x + LoadFloat(kShadowOffset), y + LoadFloat(kShadowOffset), 18, 1);
        Slots()[2 + k] = a;
        Slots()[18 + k] = b;
        SetScreenObjectOpacity(b, LoadFloat(kShadowAlpha));
        if (st == 1) {
            if (a != 0) StartElementFade(a, LoadFloat(kNewFadeFrom), 1.0f, kNewFadeFrames);
            if (b != 0) StartElementFade(b, LoadFloat(kNewFadeFrom), LoadFloat(kShadowAlpha), kNewFadeFrames);
            SetCategoryState(k, 2);
        }
    }
    const int32_t k = s.category;
    const bool inside = k >= 0 && k < kCategoryCount;
    const float x = inside ? static_cast<float>(CategoryInfo(k)->markerX.get()) : 0.0f;
    const float y = inside ? static_cast<float>(CategoryInfo(k)->markerY.get()) : 0.0f;
    Slots()[0] = SpawnSlotSprite(x, y, 2, 1);
    Slots()[1] = SpawnSlotSprite(x, y, 3, 1);
    if (inside) {
        SetSlotState(2 + k, 1);
        SetSlotState(18 + k, 1);
    }
    ShowMenuPicture(Work(), 0, 0, 0, 0);
    s.panelHandles[0] = SpawnCategoryInfoPanel(k);
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(Frames(kConfirmTime));
    framework::FadeStart(2, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
    if (s.musicTrack != kCategoryMenuMusic) {
        CallRegistered<&sound::PlayMusicTrack>(int32_t(kCategoryMenuMusic), 0, 0, 0);
        s.musicTrack = kCategoryMenuMusic;
    }
}

// False when the category's intro runs first (the state is then 0x100).
bool SetUpEntryMenu(FrontEndState& s) {
    const int32_t k = s.category, e = s.entry;
    if (CategoryState(k) < 3) {
        s.entry = 0;
        s.returnState = kFlowEntryMenu;
        s.introFlag = 1;
        s.menuState = kFlowBoot;
        return false;
    }
    GuestPtr<CategoryEntryRecord> entry = EntryRecord(k, e);
    const float x = entry ? static_cast<float>(entry->x.get()) + LoadFloat(kCursorOffset) : LoadFloat(kCursorOffset);
    const float y = entry ? static_cast<float>(entry->y.get()) + LoadFloat(kCursorOffset) : LoadFloat(kCursorOffset);
    for (uint32_t i = 0; i < 2; ++i) {
        const GuestAddress sprite = SpawnSlotSprite(x, y, i, i + 1);
        Slots()[i] = sprite;
        if (sprite == 0) continue;
        GuestPtr<MenuSpriteRecord> r(sprite);
        r->scaleX = LoadFloat(kSlotMax);
        r->scaleY = LoadFloat(kSlotMax);
        r->scaleForm = 2;
        r->move = EntryCursorMove().Address();
    }
    Store32(Work() + kWorkMapPageTasks, BuildCategoryMapPage(k, e, 0.0f, 0.0f, 0));
    SetSlotState(2 + e, 1);
    SetSlotState(18 + e, 1);
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(kNoticeCountdown);
    s.dialogElement = SpawnNoticeInfoPanel();
    if (s.dialogElement == 0) s.inputLock = 1;  // no notice waits: the settle step ends at once
    framework::FadeStart(2, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
    PlayMenuMusic(FrontEndStateBlock(), int32_t(kFlowEntryMenu), 0);
    return true;
}

void SetUpGridPage(FrontEndState& s) {
    GuestPtr<MapPageRecord> page = CurrentPageRecord(s);
    if (s.returnState != kFlowGridPage)
        FindFirstOpenGridEntry(page.Address(), StateFieldAddress(s.gridRow), StateFieldAddress(s.gridColumn));
    SpawnGridCursorSprites(page, s.gridRow, s.gridColumn);
    s.panelHandles[3] = SpawnGridPageSprites(page);
    ShowMenuPicture(Work() + kWorkPictureBuffer, 0, 0, 0, 0);
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(Frames(kConfirmTime));
    framework::FadeStart(2, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
    PlayMenuMusic(FrontEndStateBlock(), int32_t(kFlowGridPage), 0);
}

// False when the step stops (the state changed).
bool SetUp(FrontEndState& s) {
    SetUpCommon(s);
    switch (s.menuState) {
        case kFlowCategoryMenu:
            SetUpCategoryMenu(s);
            break;
        case kFlowEntryMenu:
            if (!SetUpEntryMenu(s)) return false;
            break;
        default:
            SetUpGridPage(s);
            break;
    }
    s.subState = kSubSettle;
    return true;
}

// ---- settle (sub-state 0x10D) ----

void BackToRunning(FrontEndState& s) {
    s.inputLock = 0;
    s.timer = static_cast<uint32_t>(Frames(kConfirmTime));
    s.subState = kSubRunning;
}

void SpawnEntryPanels(FrontEndState& s) {
    s.panelHandles[2] = SpawnItemInfoPanel(s.category, s.entry);
    SpawnLinkArrows(s.category, s.entry, StateWord(s.linkArrows[0]).Address());
}

void EndNoticePanel(FrontEndState& s) {
    CloseObjectWord(s.dialogElement);
    EndTaskWord(StateBanks()->infoKind7);
    Store32(kNoticeWriteIndexAddress, 0);
}

// False when the step stops.
bool Settle(FrontEndState& s) {
    if (s.menuState != kFlowEntryMenu) {
        BackToRunning(s);
        return true;
    }
    const int32_t r = CallRegistered<&RunCategoryNoticeStep>();
    if (s.inputLock == 0) return true;
    if (r == 0 || r == 1) {
        GuestPtr<SpriteMoveCommand> m = EntryCursorMove();
        m->command = 0;
        m->offsetX = 0.0f;
        m->offsetY = 0.0f;
        EndNoticePanel(s);
        if (r == 1) {
            const GuestAddress pages = Work() + kWorkMapPageTasks;
            if (Load32(pages) != 0) GuestPtr<framework::TaskNode>(Load32(pages))->state = kTaskEndState;
            Store32(pages, Load32(pages + 4));
            Store32(pages + 4, 0);
            LoadFrontEndFileSet(s.category);
            framework::FadeStart(1, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
        }
        s.menuState = kFlowCategoryMenu;
        s.subState = kSubEnter;
        return false;
    }
    EndNoticePanel(s);
    SpawnEntryPanels(s);
    BackToRunning(s);
    return true;
}

// ---- running (sub-state 0x105) ----

bool OpenDialog(FrontEndState& s, int32_t screen) {
    s.dialogResult = CallRegistered<&OpenFrontEndScreen>(screen, 1);
    if (s.dialogResult < 0) return false;
    s.objectHandles[1] = SpawnPictureInfoPanel();
    return true;
}

void RunCategoryMenu(FrontEndState& s, uint32_t padA, uint32_t padB) {
    if ((padA & kPadDialog) != 0) {
        if (OpenDialog(s, kCategoryDialog)) {
            ReleaseFrontEndSetB(StateWord(s.panelHandles[0]));
            s.subState = kSubDialog;
        }
    } else if ((padA & kPadChoose) != 0) {
        PlayMenuSound(26);
        s.inputLock = 1;
    } else if ((padA & kPadValue) != 0) {
        ReleaseFrontEndSetB(StateWord(s.panelHandles[0]));
        s.panelHandles[1] = SpawnValueInfoPanel(s.category);
        PlayMenuSound(14);
        s.descriptionValue = -2;
        s.subState = kSubAfterChoice;
    } else {
        const int32_t k = s.category;
        if (k < 0 || k >= kCategoryCount) return;
        static constexpr uint32_t kDirections[4] = {0x2000, 0x1000, 0x0800, 0x0400};
        for (int d = 0; d < 4; ++d) {
            if ((padB & kDirections[d]) == 0) continue;
            const int32_t next = CategoryInfo(k)->neighbours[d];
            if (next != -1 && CategoryState(next) != 0) {
                PlayMenuSound(25);
                s.entry = 0;
                SetSlotState(2 + k, -1);
                SetSlotState(2 + next, 1);
                s.category = next;
                LoadFrontEndFileSet(next);
                ReleaseFrontEndSetB(StateWord(s.panelHandles[0]));
                s.panelHandles[0] = SpawnCategoryInfoPanel(next);
            }
            break;  // only the first direction bit set counts
        }
    }
}

// False when the step stops.
bool RunEntryMenu(FrontEndState& s, uint32_t padA, uint32_t padB) {
    if ((padA & kPadDialog) != 0) {
        if (OpenDialog(s, kEntryDialog)) {
            ReleaseFrontEndSetC(StateWord(s.panelHandles[2]));
            s.subState = kSubDialog;
        }
        return true;
    }
    if ((padA & kPadBack) != 0) {
        framework::FadeStart(1, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
        ReleaseFrontEndSetC(StateWord(s.panelHandles[2]));
        s.menuState = kFlowCategoryMenu;
        s.subState = kSubEnter;
        return true;
    }
    if ((padA & kPadChoose) != 0) {
        ReleaseFrontEndSetC(StateWord(s.panelHandles[2]));
        CallRegistered<&OpenEntryBookView>(s.category, s.entry, s.bookIndex);
        s.returnSubState = kSubRunning;
        s.subState = kSubAfterChoice;
        return true;
    }
    GuestStackFrame frame(16);
    const GuestAddress out = frame.Take(12, 4);
    Store32(out, 0xFFFFFFFFu);
    Store32(out + 4, 0xFFFFFFFFu);
    Store32(out + 8, 0);
    if (FindLinkedEntry(padB, s.category, s.entry, out, out + 4, out + 8) == 0) return true;
    const int32_t category = static_cast<int32_t>(Load32(out)), entry = static_cast<int32_t>(Load32(out + 4));
    const int32_t direction = static_cast<int32_t>(Load32(out + 8));
    PlayMenuSound(25);
    SetSlotState(2 + s.entry, -1);
    EndLinkArrows(s);
    ReleaseFrontEndSetC(StateWord(s.panelHandles[2]));
    if (category == s.category) {
        s.entry = entry;
        SetSlotState(2 + entry, 1);
        SpawnEntryPanels(s);
        return true;
    }
    if (CategoryState(category) < 3) {
        s.category = category;
        s.entry = 0;
        s.introFlag = 1;
        s.returnState = kFlowEntryMenu;
        s.menuState = kFlowBoot;
        framework::FadeStart(1, Frames(kStandardFade), 0.0f, 0.0f, 0.0f);
        return false;
    }
    ScrollCategoryMapPage(category, entry, direction, 0);
    s.category = category;
    s.entry = entry;
    s.menuState = kFlowCategorySwitch;
    PlayMenuMusic(FrontEndStateBlock(), int32_t(kFlowEntryMenu), 0);
    return true;
}

void RunGridPage(FrontEndState& s, uint32_t padA, uint32_t padB, uint32_t lockAtStart) {
    GuestPtr<MapPageRecord> page = CurrentPageRecord(s);
    const bool plain = (padA & kPadChoose) != 0 && IsCellFlagClear(page, s.gridRow, s.gridColumn) == 1;
    if ((padA & kPadDialog) != 0) {
        if (OpenDialog(s, kGridDialog)) s.subState = kSubDialog;
    } else if ((padA & kPadBack) != 0 || plain) {
        PlayMenuSound(14);
        SpawnMenuDialogElement();
        s.returnSubState = kSubRunning;
        s.subState = kSubChoiceBox;
    } else if ((padA & kPadChoose) != 0) {
        PlayMenuSound(26);
        s.inputLock = 1;
        s.subState = kSubAfterChoice;
    } else {
        uint32_t hold = 0;
        if (lockAtStart != 0) {
            s.timer = uint32_t(s.timer) - 1;
            hold = 1;
        }
        MovePageCursor(page, GuestPtr<be<int32_t>>(StateFieldAddress(s.gridRow)),
                       GuestPtr<be<int32_t>>(StateFieldAddress(s.gridColumn)), padB, hold);
    }
}

// ---- after a choice (sub-state 0x106) ----

void AfterChoice(FrontEndState& s, uint32_t padA) {
    if (s.menuState == kFlowCategoryMenu) {
        DrawPageInfoTexts(int32_t(s.menuState.get()), s.category, s.entry);
        DrawEntryDescription(kValueDescriptionKind, s.category, s.descriptionValue, 0);
        if ((padA & kPadBack) != 0) {
            CloseObjectWord(s.panelHandles[1]);
            EndTaskWord(StateBanks()->infoKind6);
            s.panelHandles[0] = SpawnCategoryInfoPanel(s.category);
            s.subState = kSubRunning;
            PlayMenuSound(15);
        }
    } else if (s.menuState == kFlowEntryMenu) {
        const int32_t r = CallRegistered<&RunEntryBookView>();
        if (r == 0) return;
        ReleaseFrontEndSetF();
        if (r == 1) {
            if (s.returnSubState == kSubRunning) {
                ReturnToRunningMenu(kSubRunning);
            } else {
                s.dialogResult = CallRegistered<&OpenFrontEndScreen>(kEntryDialog, 0);
                s.subState = kSubDialog;
            }
        }
    }
}

// ---- drawing ----

void ApplySlotScale(GuestAddress sprite, float scale) {
    if (sprite == 0) return;
    GuestPtr<MenuSpriteRecord> r(sprite);
    r->scaleX = scale;
    r->scaleY = scale;
    r->scaleForm = scale == 1.0f ? 1 : 2;
}

void SetSpriteColour(GuestAddress sprite, float grey, float alpha) {
    if (sprite == 0) return;
    GuestPtr<MenuSpriteRecord> r(sprite);
    GuestPtr<be<float>> c = SpriteColourFloats(r);
    c[0] = grey;
    c[1] = grey;
    c[2] = grey;
    c[3] = alpha;
    r->entryFlags = static_cast<uint8_t>((r->entryFlags & 0xC0) | 4);
}

void StepSlot(int32_t slot) { StepBankValue(slot, 1.0f, LoadFloat(kSlotMax), LoadFloat(kSlotStep), 0); }

}  // namespace

void DrawEntrySlotScales(const FrontEndState& s) {
    const int32_t n = EntrySlots(s.category);
    for (int32_t e = 0; e < n; ++e) {
        StepSlot(2 + e);
        const float scale = StateBanks()->floats[2 + e];
        ApplySlotScale(Slots()[2 + e], scale);
        ApplySlotScale(Slots()[18 + e], scale);
        if (e == s.entry) {
            SetSpriteColour(Slots()[2 + e], 1.0f, 1.0f);
            ApplySlotScale(Slots()[0], scale);
            ApplySlotScale(Slots()[1], scale);
        } else {
            SetSpriteColour(Slots()[2 + e], LoadFloat(kDimColour), LoadFloat(kDimAlpha));
        }
    }
}

float MenuPulseAlpha(int32_t period) { return PulseAlpha(period); }

namespace {

void DrawMenu(FrontEndState& s) {
    render::DrawScreenRectAt(0.0f, LoadFloat(kBackdropY), LoadFloat(kBackdropZ), LoadFloat(kBackdropWidth),
                             LoadFloat(kBackdropHeight), 6, 2);
    const uint32_t state = s.menuState, sub = s.subState;
    if (state == kFlowCategoryMenu) {
        for (int32_t k = 0; k < kCategoryCount; ++k) {
            if (CategoryState(k) == 0) continue;
            StepSlot(2 + k);
            const float scale = StateBanks()->floats[2 + k];
            ApplySlotScale(Slots()[2 + k], scale);
            ApplySlotScale(Slots()[18 + k], scale * LoadFloat(kShadowScale));
        }
    } else if (state == kFlowEntryMenu) {
        DrawEntrySlotScales(s);
    }
    if (state == kFlowCategoryMenu || state == kFlowEntryMenu) {
        const bool pending =
            s.inputLock != 0 && (sub == kSubAfterChoice || (state == kFlowCategoryMenu && sub == kSubRunning));
        const int32_t period = Frames(pending ? kFastPulse : kStandardFade);
        if (pending) s.timer = uint32_t(s.timer) - 1;
        const float alpha = PulseAlpha(period);
        if (state == kFlowEntryMenu && sub == kSubSettle) {
            SetScreenObjectOpacity(Slots()[0], 1.0f);
            SetScreenObjectOpacity(Slots()[1], alpha);
            return;
        }
        float x = 0.0f, y = 0.0f;
        if (state == kFlowCategoryMenu) {
            if (s.category >= 0 && s.category < kCategoryCount) {
                x = static_cast<float>(CategoryInfo(s.category)->markerX.get());
                y = static_cast<float>(CategoryInfo(s.category)->markerY.get());
            }
        } else if (GuestPtr<CategoryEntryRecord> e = EntryRecord(s.category, s.entry)) {
            x = static_cast<float>(e->x.get()) + LoadFloat(kCursorOffset);
            y = static_cast<float>(e->y.get()) + LoadFloat(kCursorOffset);
        }
        SetScreenObjectPlacement(Slots()[0], x, y, 1.0f);
        SetScreenObjectPlacement(Slots()[1], x, y, alpha);
    } else if (state == kFlowGridPage) {
        MovePageCursor(CurrentPageRecord(s), GuestPtr<be<int32_t>>(StateFieldAddress(s.gridRow)),
                       GuestPtr<be<int32_t>>(StateFieldAddress(s.gridColumn)), 0,
                       sub == kSubItemPage ? 0u : uint32_t(s.inputLock));
    }
}

// ---- the confirm timer ----

void ConfirmTimerStep(FrontEndState& s) {
    if (s.inputLock == 0) return;
    const int32_t before = static_cast<int32_t>(s.timer.get());
    s.timer = static_cast<uint32_t>(before - 1);
    if (before > 0) return;
    const uint32_t state = s.menuState, sub = s.subState;
    if (state == kFlowCategoryMenu && (sub == kSubRunning || sub == kSubAfterChoice)) {
        framework::FadeStart(1, Frames(kMenuFade), 0.0f, 0.0f, 0.0f);
        CloseTopScreenWithSound();
        ReleaseFrontEndSetB(StateWord(s.panelHandles[0]));
        s.menuState = kFlowEntryMenu;
        s.subState = kSubEnter;
    } else if ((state == kFlowEntryMenu || state == kFlowGridPage) && sub == kSubAfterChoice) {
        StartChosenEntry(s);
    } else if (IsOptionSubState(sub)) {
        ExitOptionPage(s);
    }
}

}  // namespace

void RunMenuStateStep(uint32_t padA, uint32_t padB, uint32_t lockAtStart) {
    FrontEndState& s = *FrontEndStateBlock();
    const uint32_t sub = s.subState;
    switch (sub) {
        case kSubEnter:
            if (!SetUp(s)) return;
            break;
        case kSubDialog:
            RunMenuDialog(s, padA);
            break;
        case kSubRunning: {
            bool go = true;
            if (s.menuState == kFlowCategoryMenu) RunCategoryMenu(s, padA, padB);
            else if (s.menuState == kFlowEntryMenu) go = RunEntryMenu(s, padA, padB);
            else RunGridPage(s, padA, padB, lockAtStart);
            if (!go) return;
            // The running sub-state draws its heading and description.
            DrawPageInfoTexts(int32_t(s.menuState.get()), s.category, s.entry);
            DrawEntryDescription(int32_t(s.menuState.get()), s.category, s.entry, 0);
            break;
        }
        case kSubAfterChoice:
            AfterChoice(s, padA);
            break;
        case kSubSettle:
            if (!Settle(s)) return;
            break;
        default:
            if (IsOptionSubState(sub)) RunOptionPage(s);
            break;  // 0x101..0x103, 0x10C and others: nothing
    }
    DrawMenu(s);
    ConfirmTimerStep(s);
}
GUEST_ROUTINE(RunMenuStateStep);

}  // namespace game::frontend
