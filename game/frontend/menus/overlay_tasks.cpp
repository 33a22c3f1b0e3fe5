// The front end's overlay tasks: the text notice and the price choice panel,
// their frames and their spawners. Guest-address order.
#include "game/frontend/menus/overlay_tasks.h"

#include <algorithm>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/pages/page_slots.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

int32_t Language() { return flow::GetGameState()->textLanguage; }
GuestAddress Running() { return framework::Scheduler()->current.Address(); }
void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }
uint32_t Pad() { return CallRegistered<&GetActivePadWord>() & 0xFFFF; }

constexpr uint32_t kNoticeTextBase = 0x08000062;
constexpr int32_t kNoticeDelay = 8, kNoticeLife = 600;
constexpr GuestAddress kNoticeName = image::kNoticeName, kPanelName = image::kPanelName;
constexpr GuestAddress kElementFrames = image::kAt8200091C;
constexpr GuestAddress kTextX = image::kAt82003D10, kTextY = image::kAt82003D0C;
constexpr int64_t kPriceCap = 99999900;
constexpr int32_t kInputWait = 90;
constexpr GuestAddress kColourFormat = image::kAt82006960;
constexpr uint32_t kHeading = 0xFF9919FFu, kWhite = 0xFFFFFFFFu, kHighlight = 0xFFFF00FFu;
constexpr uint32_t kQuestionText = 0x08000014, kFirstOptionText = 0x0800003F, kSecondOptionText = 0x08000040;
// The question's first line is copied into the frame's buffer, cut there.
constexpr uint32_t kLineBuffer = 512;

// The notice text of the selectors: 0x08000062 + T[category] + entry + 58 x book.
uint32_t NoticeText(int32_t category, int32_t entry, int32_t book) {
    const int32_t base = category >= 0 && category < 16
                             ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(category)))
                             : 0;
    return kNoticeTextBase + static_cast<uint32_t>(base + entry + 58 * book);
}

void SetColour(uint32_t colour) { CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kColourFormat, colour); }

// Lines first..end-1 of `text` into `buffer` (`size` bytes), cut and ended.
GuestAddress CopyLines(GuestAddress text, int32_t first, int32_t end, GuestAddress buffer, uint32_t size) {
    uint32_t out = 0;
    int32_t line = 0;
    for (GuestAddress at = text; out + 1 < size; ++at) {
        const uint8_t c = Load8(at);
        if (c == 0) break;
        if (first <= line && line < end) Store8(buffer + out++, c);
        if (c == '\n') ++line;
    }
    Store8(buffer + out, 0);
    return buffer;
}

GuestAddress PanelElement(GuestPtr<framework::TaskNode> parent, float x, float y, float z, float width, float height) {
    const float frames = LoadFloat(kElementFrames);
    return CallRegistered<&SpawnScreenElementTask>(parent, x, y, z, width, height, frames, frames, GuestAddress{0},
                                                   GuestAddress{0}, GuestAddress{0}, uint32_t{1});
}

}  // namespace

void UpdateTextNoticeTask() {
    GuestPtr<TextNoticeTask> task(Running());
    const int32_t n = task->frameCount;
    const bool buttons = CallRegistered<&framework::OrFieldsAt4To12>(flow::kSceneKindWordAddress) != 0;
    const bool closing = buttons ? (Pad() & 0xC020) != 0 : n > task->life;
    if (closing) {
        if ((Pad() & 0x4020) != 0) Sound(15);
        task->command = 1;
    } else if (n > task->delay) {
        PrintDebugHeaderLine();
        const GuestAddress text =
            CallRegistered<&text::LookupText>(NoticeText(task->category, task->entry, task->book), Language());
        CallRegistered<&DrawFrontEndPageText>(LoadFloat(kTextX), LoadFloat(kTextY), text, int32_t{0}, int32_t{20},
                                              1.0f);
    }
    task->frameCount = n + 1;
}
GUEST_ROUTINE_AT(0x8213FB40, UpdateTextNoticeTask);

int32_t PriceChoiceAmount() {
    const FrontEndState& s = *FrontEndStateBlock();
    const GuestAddress words = ItemMarks()->words;
    uint32_t w = 0;
    if (words != 0 && s.category >= 0 && s.category < 16) {
        const int32_t index =
            static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(s.category.get()))) + s.entry;
        // Departure: only the 58 entry words are read (the console read at any index).
        if (index >= 0 && index < kItemMarkWordCount) w = Load32(words + 4 * static_cast<uint32_t>(index));
    }
    const int32_t v = static_cast<int32_t>((s.bookIndex == 0 ? w : w >> 12) & 0xFFF);
    const float m = GetMenuLayoutConstant(1, v);
    const int64_t q = ConvertToS32Saturating(static_cast<float>(GetPageGridValue()) * m);
    // Departure: the round-up and the doubling in 64 bits, kept at the cap (the console
    // overflowed near 2^31 and doubled L - 1 times unchecked).
    int64_t price = ((q + 99) / 100) * 100;
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    const int32_t steps = player != 0 ? static_cast<int16_t>(Load16(player + kFighterProgressIndexOffset)) : 0;
    for (int32_t i = 1; i < steps && price < kPriceCap; ++i) price *= 2;
    return static_cast<int32_t>(std::clamp<int64_t>(price, -kPriceCap, kPriceCap));
}

void UpdatePriceChoicePanel() {
    GuestPtr<PriceChoiceTask> task(Running());
    const int32_t n = task->frameCount;
    if (n <= task->delay) {
        task->frameCount = n + 1;
        return;
    }
    render::DrawScreenRectAt(LoadFloat(image::kPriceChoicePanelX), LoadFloat(image::kPriceChoicePanelY),
                             LoadFloat(image::kAt82006938), LoadFloat(image::kAt8200A3E8), LoadFloat(image::kTwo),
                             0xFFFFFFFFu, 1);
    const int32_t price = PriceChoiceAmount();
    if (n > task->delay + kInputWait) {
        const uint32_t pad = Pad();
        if ((pad & 0x8040) != 0) {
            Sound(26);
            if (task->resultWord != 0) Store32(task->resultWord, static_cast<uint32_t>(task->choice.get()));
            task->command = 1;
        } else if ((pad & 0x3000) != 0) {
            Sound(18);
            task->choice = task->choice == 1 ? 2 : 1;
        }
    }
    PrintDebugHeaderLine();
    const GuestAddress question = text::LookupText(kQuestionText, Language());
    GuestStackFrame frame(kLineBuffer + 16);
    const GuestAddress line = frame.Take(kLineBuffer, 4);
    SetColour(kHeading);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(kTextX), LoadFloat(image::kAt8200A3DC),
                     CopyLines(question, 0, 1, line, kLineBuffer));
    SetColour(kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(kTextX),
                     LoadFloat(image::kAt8200A3DC) + text::GetTextLineHeight(),
                     CopyLines(question, 1, 20, line, kLineBuffer), price);
    const uint32_t blink = (input::PadTime()->frameCounter & 4) != 0 ? kHighlight : kWhite;
    SetColour(task->choice == 2 ? blink : kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(kTextX),
                     LoadFloat(image::kPriceChoiceFirstTextY), text::LookupText(kFirstOptionText, Language()), price);
    SetColour(task->choice == 1 ? blink : kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(kTextX),
                     LoadFloat(image::kPriceChoiceSecondTextY), text::LookupText(kSecondOptionText, Language()),
                     2 * price);
    const float y = (task->choice == 1 ? LoadFloat(image::kPriceChoiceFirstY) : LoadFloat(image::kPriceChoiceSecondY)) -
                    LoadFloat(image::kTwo);
    DrawPulsingScreenQuad(LoadFloat(image::kAt82007534), y, LoadFloat(image::kAt8200729C),
                          LoadFloat(image::kAt8200A3CC), LoadFloat(image::kAt820067B8), 2, 0);
    task->frameCount = n + 1;
}
GUEST_ROUTINE_AT(0x82140540, UpdatePriceChoicePanel);

GuestAddress SpawnTextNoticeTask(GuestPtr<framework::TaskNode> parent) {
    GuestPtr<framework::TaskNode> node = SpawnTaskWithBaseVtable(
        parent, 0x80, 1, kNoticeName, 0, GUEST_ADDRESS_OF(UpdateTextNoticeTask), GUEST_ADDRESS_OF(CloseTaskChildA));
    if (!node) return 0;
    GuestPtr<TextNoticeTask> task(node.Address());
    const FrontEndState& s = *FrontEndStateBlock();
    task->category = s.category;
    task->entry = s.entry;
    task->book = s.bookIndex;
    const GuestAddress text =
        CallRegistered<&text::LookupText>(NoticeText(s.category, s.entry, s.bookIndex), Language());
    int32_t lines = 3;
    // The line feeds of the text, within the 8 KB the drawing formats into.
    for (uint32_t i = 0; i < 8192; ++i) {
        const uint8_t c = Load8(text + i);
        if (c == 0) break;
        if (c == '\n') ++lines;
    }
    const float height = static_cast<float>(lines) * text::GetTextLineHeight();
    task->element =
        PanelElement(parent, LoadFloat(image::kTextNoticeX), LoadFloat(kTextY) - LoadFloat(image::kHalf) * height,
                     LoadFloat(image::kAt82006938), LoadFloat(image::kTextNoticeWidth), height);
    task->delay = kNoticeDelay;
    task->word7C = 0;
    task->life = kNoticeLife;
    task->word78 = 0;
    return node.Address();
}
GUEST_ROUTINE_AT(0x82140A28, SpawnTextNoticeTask);

GuestAddress SpawnFrontEndPanelTask(GuestPtr<framework::TaskNode> parent, GuestAddress choice) {
    GuestPtr<framework::TaskNode> node = SpawnTaskWithBaseVtable(
        parent, 0x80, 1, kPanelName, 0, GUEST_ADDRESS_OF(UpdatePriceChoicePanel), GUEST_ADDRESS_OF(CloseTaskChildren));
    if (!node) return 0;
    GuestPtr<PriceChoiceTask> task(node.Address());
    FrontEndState& s = *FrontEndStateBlock();
    task->category = s.category;
    task->entry = s.entry;
    task->book = s.bookIndex;
    task->elements[0] = PanelElement(parent, LoadFloat(image::kAt82008A28), LoadFloat(image::kAt82006E40),
                                     LoadFloat(image::kAt8200729C), LoadFloat(image::kAt8200A288),
                                     LoadFloat(image::kPictureFadeColour));
    task->elements[1] =
        PanelElement(parent, LoadFloat(image::kAt82008A28), LoadFloat(image::kVersusSharedValueY),
                     LoadFloat(image::kAt8200729C), LoadFloat(image::kAt8200A288), LoadFloat(image::kTopInset));
    task->delay = kNoticeDelay;
    task->resultWord = choice;
    task->choice = 2;
    if (choice != 0) Store32(choice, 0);
    s.panelMode = 4;
    return node.Address();
}
GUEST_ROUTINE_AT(0x82140B98, SpawnFrontEndPanelTask);

}  // namespace game::frontend
