// The picture and item panels: an information task, its rectangle and the
// panel's pictures as menu sprites.
#include "game/frontend/menu_flow/picture_panels.h"

#include <cmath>
#include <cstdint>

#include "game/frontend/selection/selection_lists.h"
#include "game/records/image_constants.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

constexpr uint32_t kWorkItemPictures = 0x4A2000;

using flow_detail::LineBreaks;
using flow_detail::PanelRectangle;

void FreeSet(be<uint32_t>& word) { flow_detail::FreeTextureSetWord(word); }
GuestAddress LoadSet(GuestAddress data) { return flow_detail::LoadSetInRoom(data); }

struct PictureSprite {
    uint32_t element;
    uint64_t value;
    GuestAddress z, name;
};

}  // namespace

GuestAddress SpawnPictureInfoPanel() {
    StateBanks()->taskA = SpawnMenuInfoTask(LoadFloat(image::kAt82006F24), LoadFloat(image::kAt8200A0F0), 0, 0, 4,
                                            image::kInfoPanelTaskName, kInfoPanelDelay);
    ResetVariableBank(0);  // ResetArenaSpriteSlots
    GuestPtr<SpriteIdSet> ids = SpriteIdSetAt(2);
    ids->bitCount = kSpriteIdBitCount;
    ids->bits = kSpriteIdBitsBAddress;
    ids->tag = kSpriteIdSetTag;
    for (uint32_t i = 0; i < 4; ++i) Store32(kSpriteIdBitsBAddress + 4 * i, 0);
    FreeSet(TextureSetWords()->setA);
    const GuestAddress picture = flow::GetGameState()->pictureData;
    const GuestAddress set = LoadSet(picture);
    TextureSetWords()->setA = set;
    Store32(kPictureGroupWordAddress, SpawnMenuGroupTask(LoadFloat(image::kMenuGroupValue), ids.Address(), picture, 75,
                                                         image::kMenuGroupTaskName, 0));
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    const uint16_t code = profile ? static_cast<uint16_t>(profile->selectionCode.get()) : 0;
    const int32_t element = GetIdListEntry(code & 0xFF, code >> 8);
    const PictureSprite sprites[3] = {
        {static_cast<uint32_t>(element), 7, image::kAt82004110, image::kPortraitSpriteName},
        {71, 1, image::kFirstOverlayDepth, image::kFirstOverlaySpriteName},
        {72, 2, image::kSecondOverlayDepth, image::kSecondOverlaySpriteName}};
    const GuestAddress slots = Load32(kFrontEndWorkAreaWord) + kWorkObjectWords;
    for (uint32_t i = 0; i < 3; ++i) {
        const PictureSprite& p = sprites[i];
        const GuestAddress node =
            SpawnMenuSprite(LoadFloat(image::kAt8200A0DC), LoadFloat(image::kPictureSpriteY), set, p.element, 0,
                            p.value, LoadFloat(image::kOne), 8, ids.Address(), p.name, 0, 0, 0, 1, LoadFloat(p.z));
        Store32(slots + 4 * i, node);
        if (node == 0) continue;
        GuestPtr<MenuSpriteRecord> s(node);
        if (i == 2) {
            const GuestAddress colour = node + offsetof(MenuSpriteRecord, colour);
            StoreFloat(colour, 0.0f);
            StoreFloat(colour + 4, 0.0f);
            StoreFloat(colour + 8, 0.0f);
            StoreFloat(colour + 12, 1.0f);
            s->entryFlags = static_cast<uint8_t>((s->entryFlags & 0xC0) | 4);
        }
        s->scaleX = LoadFloat(image::kPictureSpriteScale);
        s->scaleY = LoadFloat(image::kPictureSpriteScale);
        s->scaleForm = 2;
    }
    return PanelRectangle(LoadFloat(image::kAt82006F24), LoadFloat(image::kPictureInfoPanelY),
                          LoadFloat(image::kAt82007D64), LoadFloat(image::kAt8200723C));
}
GUEST_ROUTINE_AT(0x8213A5D8, SpawnPictureInfoPanel);

GuestAddress SpawnItemInfoPanel(int32_t category, int32_t entry) {
    // Departure: the entry's cell of list record 0's grid (whatever the book); only a
    // bound record, a category row, an entry column and a cell it holds are
    // read (the console followed the words unchecked).
    // Departure: without one the panel sits at the origin with element 0's
    // picture. Deliberate difference.
    GuestPtr<ListLayoutRecord> list(kListLayoutRecordsAddress);
    const ListLayoutCell* cell = nullptr;
    if (list->file != 0 && category >= 0 && category < 16 && entry >= 0 && entry < 8) {
        const int32_t m = GuestPtr<ListLayoutFile>(list->file)->cellGrid[category][entry];
        if (m >= 0 && static_cast<uint32_t>(m) < list->cellCount) cell = &GuestPtr<ListLayoutCell>(list->cells)[m];
    }
    const float x = cell ? static_cast<float>(static_cast<int16_t>(cell->half1A.get())) * LoadFloat(image::kTwo) : 0.0f;
    const float y =
        cell ? static_cast<float>(static_cast<int16_t>(cell->half1C.get())) * LoadFloat(image::kAt82003F4C) : 0.0f;
    const int32_t base =
        category >= 0 && category < 16 ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + uint32_t(category))) : 0;
    const GuestAddress text =
        text::LookupText(0x0C000011u + static_cast<uint32_t>(entry + base), flow::GetGameState()->textLanguage);
    const float lines = static_cast<float>(LineBreaks(text));
    GuestStackFrame frame(16);
    const GuestAddress block = frame.Take(16, 4);
    Store32(block, text);
    StateBanks()->taskC1 =
        SpawnMenuInfoTask(x, std::fmaf(-lines, LoadFloat(image::kAt8200DED4), y + LoadFloat(image::kAt8200A03C)), block,
                          0, 1, image::kItemInfoPanelName, kInfoPanelDelay);
    // Departure: the last call's picture is let go first: its sprite ended, its set
    // released (the console overwrote the word and kept both). Deliberate
    // difference.
    if (TextureSetWords()->setC != 0) {
        const GuestAddress sprite = StateBanks()->taskC2;
        if (sprite != 0) GuestPtr<framework::TaskNode>(sprite)->state = 12;
        StateBanks()->taskC2 = 0;
        FreeSet(TextureSetWords()->setC);
    }
    const GuestAddress set = LoadSet(Load32(kFrontEndWorkAreaWord) + kWorkItemPictures);
    TextureSetWords()->setC = set;
    const uint32_t element = cell ? static_cast<uint32_t>(cell->bytes12[0]) - 1u : 0xFFFFFFFFu;
    StateBanks()->taskC2 =
        SpawnMenuSprite(x + LoadFloat(image::kAt82006F94) - 1.0f,
                        std::fmaf(-lines, LoadFloat(image::kAt82003F48), y + LoadFloat(image::kAt82006BD0)), set,
                        element, 2, 0, LoadFloat(image::kAt82004130), 8, SpriteIdSetAt(0).Address(), 0, 0, 0, 0, 1,
                        LoadFloat(image::kItemInfoSpriteDepth));
    return PanelRectangle(x, y, LoadFloat(image::kAt82006E44), LoadFloat(image::kAt8200A124));
}
GUEST_ROUTINE_AT(0x8213ACC8, SpawnItemInfoPanel);

}  // namespace game::frontend
