// The character item page's set-up: two model buffer slots, the page's two
// picture sets, the chosen-item marker, the property and list icons (all
// hidden until the page shows them, the list icons' full heights kept), the
// two panel rectangles and the page's words.
#include "game/frontend/grid/item_page_setup.h"

#include <cmath>

#include "game/frontend/grid/grid_pages.h"
#include "game/records/image_constants.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/match_records.h"
#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/data_tables.h"
#include "game/input/pad_state.h"
#include "game/records/named_arenas.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr int kSlotArena = 14;  // its current pointer is the word 0x8257E2D0
constexpr int32_t kSlotBytes = 0x200000;
constexpr int32_t kPixelX[8] = {188, 232, 276, 320, 188, 232, 276, 320};
constexpr int32_t kPixelY[8] = {248, 248, 248, 248, 204, 204, 204, 204};
constexpr int32_t kIconDelay = 8, kHidden = -10;
// The character picture table holds one element per character 0..32.
constexpr int32_t kCharacterPictures = 33;

// Departure: the entry is located within the resident block's loaded bytes (the
// console took the block's offsets as they stood): an entry the block does not
// hold gives no set (logged).
GuestAddress LoadResidentSet(int32_t entry) {
    const framework::OffsetTableEntry located = LocateResidentEntry(entry);
    if (located.address == 0) return 0;
    return CallRegistered<&render::LoadTextureSet>(located.address, located.size).Address();
}

GuestAddress Icon(float x, float y, GuestAddress holder, uint32_t element, GuestAddress name) {
    const GuestAddress sprite =
        SpawnMenuSprite(x, y, holder, element, 0, 1, 1.0f, kIconDelay, SpriteIdSetAt(1).Address(), name, 0, 0, 0, 0,
                        LoadFloat(image::kAt82009EB8));
    if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->delay = kHidden;
    return sprite;
}

}  // namespace

GuestAddress SpawnItemPagePanel(float x, float width) {
    const float frames = LoadFloat(image::kAt8200091C);
    return CallRegistered<&SpawnScreenElementTask>(framework::Scheduler()->current, x, LoadFloat(image::kWaitSeconds),
                                                   LoadFloat(image::kAt820068E8), width,
                                                   LoadFloat(image::kWinPoseLength), frames, frames, GuestAddress{0},
                                                   GuestAddress{0}, GuestAddress{0}, uint32_t{1});
}

void SetUpCharacterItemPage() {
    FrontEndState& s = *FrontEndStateBlock();
    s.frameCounter = 0;
    GuestPtr<framework::NamedArena> arena = GuestPtr<framework::NamedArena>(flow::kNamedArenaTableAddress) + kSlotArena;
    CallRegistered<&fight::LayoutBufferSlots>(arena->current.get(), kSlotBytes);
    const GuestAddress work = Load32(kFrontEndWorkAreaWord);

    TextureSetWords()->setD1 = LoadResidentSet(1);
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t character = profile ? Load8(profile.Address() + 525) : 0;
    const GuestAddress pictures = Load32(kCharacterIconTableWord);
    // Departure: a character outside the table gets no marker (the console read past it).
    GuestAddress marker = 0;
    if (pictures != 0 && character < kCharacterPictures)
        marker = Icon(0.0f, 0.0f, TextureSetWords()->setD1, Load32(pictures + 4 * static_cast<uint32_t>(character)),
                      image::kPriceIconName);
    Store32(work + kWorkObjectList, marker);

    TextureSetWords()->setD2 = LoadResidentSet(9);
    s.taskC4 = SpawnMenuGroupTask(LoadFloat(image::kItemPageGroupValue), SpriteIdSetAt(0).Address(),
                                  TextureSetWords()->setD2, 31, image::kItemPageGroupTaskName, 0);
    float listY = LoadFloat(image::kElementHeight);
    for (uint32_t k = 0; k < 8; ++k) {
        const float scale = LoadFloat(image::kTwo), offset = LoadFloat(image::kAt82003F38);
        const float x = std::fmaf(static_cast<float>(kPixelX[k]), scale, -offset) + LoadFloat(image::kItemPagePixelX);
        const float y = std::fmaf(static_cast<float>(kPixelY[k]), scale, -offset) + LoadFloat(image::kItemPagePixelY);
        Store32(work + kWorkObjectList + 4 + 4 * k,
                Icon(x, y, TextureSetWords()->setD2, 0, image::kItemPagePixelIconName));
        const GuestAddress row =
            Icon(LoadFloat(image::kItemPageRowIconX), listY, TextureSetWords()->setD2, 0, image::kItemPageRowIconName);
        Store32(work + kWorkObjectList + 0x24 + 4 * k, row);
        StoreFloat(kItemPageIconHeightsAddress + 4 * k, 0.0f);
        if (row != 0) {
            GuestPtr<MenuSpriteRecord> r(row);
            r->scaleX = LoadFloat(image::kAt820042A8);
            r->scaleY = LoadFloat(image::kAt820042A8);
            r->scaleForm = 2;
            StoreFloat(kItemPageIconHeightsAddress + 4 * k, r->extentY);
        }
        listY += LoadFloat(image::kAt8200680C);
    }
    s.dialogElement = SpawnItemPagePanel(LoadFloat(image::kAt82006F24), LoadFloat(image::kAt820075A0));
    s.dialogElementB = SpawnItemPagePanel(LoadFloat(image::kTwoListIconBX), LoadFloat(image::kLeaveBoxX));
    s.pageTurn = 0;
    s.word7C[0] = 0;
    s.inputLock = 0;
    s.answer = 0;
    s.bufferSlot = 0;
    s.word7C[1] = 0;
    s.timer = static_cast<uint32_t>(
        ConvertToS32Saturating(LoadFloat(image::kAt82005004) / input::PadTime()->frameStepFactor));
    input::SetInputRepeatTiming(LoadFloat(image::kAt820068C0), LoadFloat(image::kAt820040F0));
}
GUEST_ROUTINE_AT(0x8213C180, SetUpCharacterItemPage);

}  // namespace game::frontend
