// The card tests' world: the screens' task world with the image constants
// the cards read, a counting allocator (live blocks), and a text sprite
// creator replaced by one that gives each text a width of 8 per character
// and a height of 16 without rendering, and a placer that keeps the corner
// it was given in the record's first two vector floats.
#pragma once

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "../../render/model/par_builder.h"
#include "game/render/materials/texture_sets.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/render/device/textures.h"
#include "game/text/text_sprite.h"
#include "runtime/function_table.h"
#include "screens_fixture.h"
#include "standins/crt/heap.h"

namespace game::frontend::lobby_testing {

namespace card_testing {
inline int32_t g_liveBlocks = 0;
inline uint32_t g_takes = 0;
// The texts given to the text sprite creator, in order.
inline std::vector<std::string> g_texts;
}  // namespace card_testing

GuestAddress CardCountingAlloc(uint32_t size, uint32_t alignment);
void CardCountingFree(GuestAddress block);

class PlayerCardsTest : public ScreensTest {
protected:
    PlayerCardsTest() {
        // Every constant its own value.
        PlaceFloats({{0x82000958, 0.25f},
                     {0x82006938, 4.0f},
                     {0x820007EC, 255.0f},
                     {0x820007D0, 0.5f},
                     {0x8200754C, 24.0f},
                     {0x82003F48, 3.0f},
                     {0x82006BF4, 40.0f},
                     {0x8200B788, 12.0f},
                     {0x8200092C, 2.5f},
                     {0x82008660, 1.25f},
                     {0x820067B8, 0.75f}});
        Store64(0x82001020, std::bit_cast<uint64_t>(0.125));
        flow::GetModeControl()->currentMode = 3;
        Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                GUEST_ADDRESS_OF(render::DeleteTextureObject));
        Store32(image::kTextureObjectClass + 12, GUEST_ADDRESS_OF(render::TextureDestructBase));
        Store32(image::kTextureResourceClass, GUEST_ADDRESS_OF(render::TextureResourceDelete));
        Store32(render::kListNodeClassAddress, GUEST_ADDRESS_OF(render::ListNodeDelete));
        std::memcpy(HostPtr(image::kDefaultTextureDescriptor), "default", 8);
        createText_ = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), &FakeCreateText);
        placeText_ = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &FakePlaceText);
        card_testing::g_texts.clear();
        PlaceDescriptor(image::kNamePlateDescriptor, 0, 0, GUEST_ADDRESS_OF(EndNamePlate));
        PlaceDescriptor(image::kPlayerStatsCardDescriptor, 0, 0, GUEST_ADDRESS_OF(EndPlayerStatsCard));
        PlaceDescriptor(image::kResultCardDescriptor, 0, GUEST_ADDRESS_OF(DrawResultCard),
                        GUEST_ADDRESS_OF(EndResultCard));
        std::memcpy(HostPtr(0x82010FD4), "%d", 3);
        PlaceDescriptor(image::kTwoStateIconDescriptor, GUEST_ADDRESS_OF(ShowTwoStateIcon), 0, 0);
        // A texture file of no entries: the set holds one texture object
        // without an image (no device needed), freed with the set.
        const std::vector<uint8_t> file = render::device_testing::BuildParFile({});
        textureBytes_ = static_cast<uint32_t>(file.size());
        textureData_ = Alloc(textureBytes_);
        std::memcpy(HostPtr(textureData_), file.data(), file.size());
        name_ = Alloc(16);
        std::memcpy(HostPtr(name_), "Alice", 6);
        info_ = Alloc(32);
        Store32(info_, name_);
        position_ = Alloc(16);
        StoreFloat(position_, 300.0f);
        StoreFloat(position_ + 4, 200.0f);
        StoreFloat(position_ + 8, 9.0f);
        Store32(position_ + 12, 0xC0FFEE01u);
    }
    ~PlayerCardsTest() override {
        StopCounting();
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), createText_);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), placeText_);
    }
    static void FakePlaceText(GuestContext& context, uint8_t*) {
        GuestPtr<text::TextSprite> sprite(static_cast<GuestAddress>(context.r3));
        sprite->vector[0] = static_cast<float>(context.f[1]);
        sprite->vector[1] = static_cast<float>(context.f[2]);
    }

    // Width 8 per character, height 16; an empty text changes nothing.
    static void FakeCreateText(GuestContext& context, uint8_t*) {
        GuestPtr<text::TextSprite> sprite(static_cast<GuestAddress>(context.r3));
        const GuestAddress text = static_cast<GuestAddress>(context.r4_31[0]);
        const uint32_t n = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(HostPtr(text))));
        card_testing::g_texts.emplace_back(reinterpret_cast<const char*>(HostPtr(text)), n);
        if (n == 0) return;
        sprite->size[0] = 8.0f * float(n);
        sprite->size[1] = 16.0f;
    }

    void StartCounting() {
        card_testing::g_liveBlocks = 0;
        card_testing::g_takes = 0;
        Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CardCountingAlloc));
        Store32(platform::kFreeHook, GUEST_ADDRESS_OF(CardCountingFree));
    }
    void StopCounting() {
        Store32(platform::kAllocationHook, 0);
        Store32(platform::kFreeHook, 0);
    }
    static text::TextSprite& Sprite(GuestAddress s) { return *GuestPtr<text::TextSprite>(s); }

    guest::GuestRoutine createText_ = nullptr, placeText_ = nullptr;
    uint32_t textureBytes_ = 0;
    GuestAddress textureData_ = 0, name_ = 0, info_ = 0, position_ = 0;
};

}  // namespace game::frontend::lobby_testing
