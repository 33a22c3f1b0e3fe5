// The entry's book view: two side-by-side pages, one per book, turned by
// sliding both by a screen width; and the return to the running menu.
#include "game/frontend/menu_flow/book_view.h"

#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menu_flow/picture_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr GuestAddress kPanelHomeX = image::kPanelHomeX, kSecondPanelOffset = image::kAt82003EA4,
                       kPanelStep = image::kAt8200DED0;
constexpr GuestAddress kInfoY = image::kInfoY, kInfoName = image::kInfoName;
constexpr GuestAddress kSpriteX[2] = {image::kBookSpriteX0, image::kBookSpriteX1};
constexpr GuestAddress kSpriteY = image::kSpriteY, kSpriteZ = image::kAt82009EB8,
                       kPlacedSpriteY = image::kPlacedSpriteY;
constexpr GuestAddress kSpriteOffsetA = image::kSpriteOffsetA, kSpriteOffsetB = image::kAt82009E8C;
constexpr GuestAddress kPanelWidth = image::kPanelWidth, kPanelHeight = image::kPanelHeight;
constexpr GuestAddress kIdleLength = image::kAt82005004;
constexpr GuestAddress kDefaultSpeed = image::kAt820068C0, kDefaultSecondSpeed = image::kAt820040F0;
constexpr uint32_t kTurningToBookOne = 10000, kTurningToBookZero = 10001;
constexpr uint32_t kWorkItemPictures = 0x4A2000;
constexpr uint32_t kClearedBit = 0x08000000;
constexpr float kScreenWidth = 1280.0f;

uint32_t Idle() {
    return static_cast<uint32_t>(ConvertToS32Saturating(LoadFloat(kIdleLength) / input::PadTime()->frameStepFactor));
}
bool SecondBookReachable() {
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    return profile && profile->secondBook > 0;
}
int32_t CategoryBase(int32_t category) {
    return category >= 0 && category < kCategoryCount
               ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category)))
               : 0;
}

// Departure: the picture element of (category, entry) in the book's list record: its
// cell's kind minus 1; -1 without a bound record or a cell (the console read
// the words unchecked).
uint32_t PictureElement(int32_t book, int32_t category, int32_t entry) {
    GuestPtr<ListLayoutRecord> list = GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + (book != 0 ? 1 : 0);
    if (list->file == 0 || category < 0 || category >= 16 || entry < 0 || entry >= 8) return 0xFFFFFFFFu;
    const int32_t id = GuestPtr<ListLayoutFile>(list->file)->cellGrid[category][entry];
    if (id < 0 || static_cast<uint32_t>(id) >= list->cellCount) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(GuestPtr<ListLayoutCell>(list->cells)[id].bytes12[0]) - 1u;
}

}  // namespace

void OpenEntryBookView(int32_t category, int32_t entry, int32_t /*book*/) {
    FrontEndState& s = *FrontEndStateBlock();
    int32_t book = 0;
    const GuestAddress words = ItemMarks()->words;
    const int32_t n = CategoryBase(category) + entry;
    // Departure: only an entry word of the 58 is read (the console read any).
    if (SecondBookReachable() && words != 0 && n >= 0 && n < 58 && (Load32(words + 4 * uint32_t(n)) & kClearedBit) != 0)
        book = 1;
    s.bookIndex = book;
    GuestStackFrame frame(16);
    const GuestAddress blockB = frame.Take(16, 4);
    StateBanks()->taskF1 =
        SpawnMenuInfoTask(LoadFloat(kPanelHomeX), LoadFloat(kInfoY), 0, blockB, 2, kInfoName, kInfoPanelDelay);
    const GuestAddress set = flow_detail::LoadSetInRoom(Load32(kFrontEndWorkAreaWord) + kWorkItemPictures);
    TextureSetWords()->setF = set;
    const uint32_t element = PictureElement(book, category, entry);
    be<uint32_t>* sprites[2] = {&StateBanks()->taskF2, &StateBanks()->taskF3};
    for (int i = 0; i < 2; ++i)
        *sprites[i] = SpawnMenuSprite(LoadFloat(kSpriteX[i]), LoadFloat(kSpriteY), set, element, 2, 0, 1.0f, 8,
                                      SpriteIdSetAt(0).Address(), 0, 0, 0, 0, 1, LoadFloat(kSpriteZ));
    const float x = LoadFloat(kPanelHomeX) - kScreenWidth * static_cast<float>(book);
    const float frames = LoadFloat(image::kAt8200091C);
    const GuestPtr<framework::TaskNode> parent = framework::Scheduler()->current;
    s.dialogElement = CallRegistered<&SpawnScreenElementTask>(parent, x, LoadFloat(kInfoY),
                                                              LoadFloat(image::kAt820068E8), LoadFloat(kPanelWidth),
                                                              LoadFloat(kPanelHeight), frames, frames, 0, 0, 0, 1);
    s.dialogElementB = CallRegistered<&SpawnScreenElementTask>(
        parent, x + LoadFloat(kSecondPanelOffset), LoadFloat(kInfoY), LoadFloat(image::kAt820068E8),
        LoadFloat(kPanelWidth), LoadFloat(kPanelHeight), frames, frames, 0, 0, 0, 1);
    s.inputLock = 0;
    s.timer = Idle();
    CallRegistered<&sound::PlaySoundEffect>(14, 0.0f);
    // Both default speeds are restored (the view named only the first).
    input::SetInputRepeatTiming(LoadFloat(kDefaultSpeed), LoadFloat(kDefaultSecondSpeed));
}
GUEST_ROUTINE_AT(0x8213DE38, OpenEntryBookView);

int32_t RunEntryBookView() {
    FrontEndState& s = *FrontEndStateBlock();
    const uint32_t pad = s.inputLock == 0 ? GetActivePadWord() : 0;
    const GuestAddress first = s.dialogElement, second = s.dialogElementB;
    const float home = LoadFloat(kPanelHomeX), step = LoadFloat(kPanelStep);
    auto panelX = [](GuestAddress e) { return e != 0 ? LoadFloat(e) : 0.0f; };
    auto setX = [](GuestAddress e, float x) {
        if (e != 0) StoreFloat(e, x);
    };
    const uint32_t phase = s.timer;
    if (phase == kTurningToBookOne) {
        if (panelX(second) > home) {
            setX(first, panelX(first) - step);
            setX(second, panelX(second) - step);
        } else {
            setX(second, home);
            s.timer = Idle();
        }
    } else if (phase == kTurningToBookZero) {
        if (panelX(first) < home) {
            setX(first, panelX(first) + step);
            setX(second, panelX(second) + step);
        } else {
            setX(first, home);
            s.timer = Idle();
        }
    } else if ((pad & 0x8040) != 0) {
        CallRegistered<&sound::PlaySoundEffect>(26, 0.0f);
        s.inputLock = 1;
        return 2;
    } else if ((pad & 0x4020) != 0) {
        CallRegistered<&sound::PlaySoundEffect>(27, 0.0f);
        return 1;
    } else if ((pad & 0x0400) != 0 && s.bookIndex == 0 && SecondBookReachable()) {
        CallRegistered<&sound::PlaySoundEffect>(14, 0.0f);
        s.timer = kTurningToBookOne;
        s.bookIndex = 1;
    } else if ((pad & 0x0800) != 0 && s.bookIndex == 1) {
        CallRegistered<&sound::PlaySoundEffect>(14, 0.0f);
        s.timer = kTurningToBookZero;
        s.bookIndex = 0;
    }
    const float offset = LoadFloat(kSpriteOffsetA) - LoadFloat(kSpriteOffsetB);
    const float y = LoadFloat(kPlacedSpriteY);
    const GuestAddress sprites[2] = {StateBanks()->taskF2, StateBanks()->taskF3};
    const GuestAddress panels[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (sprites[i] == 0) continue;
        GuestPtr<MenuSpriteRecord> sprite(sprites[i]);
        sprite->x = panelX(panels[i]) + offset;
        sprite->y = y;
    }
    DrawPageInfoTexts(3, s.category, 0);
    DrawEntryDescription(15, 0, 0, 0);
    return 0;
}
GUEST_ROUTINE_AT(0x8213E150, RunEntryBookView);

void ReturnToRunningMenu(uint32_t value) {
    FrontEndState& s = *FrontEndStateBlock();
    if (value == 0x105) {
        if (s.menuState == kFlowCategoryMenu) s.panelHandles[0] = SpawnCategoryInfoPanel(s.category);
        else if (s.menuState == kFlowEntryMenu) s.panelHandles[2] = SpawnItemInfoPanel(s.category, s.entry);
        CloseTopScreenWithSound();
        ReleaseFrontEndSetA(GuestPtr<be<uint32_t>>(kFrontEndStateAddress + offsetof(FrontEndState, objectHandles) + 4));
        s.subState = 0x105;
    }
    s.inputLock = 0;
    s.timer = Idle();
}
GUEST_ROUTINE_AT(0x8213E3E0, ReturnToRunningMenu);

}  // namespace game::frontend
