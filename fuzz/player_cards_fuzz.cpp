// libFuzzer options: -max_len=65536
// replay inputs: 600
// The online screens' player cards over the texture data their openers hand
// on (any bytes, any byte count up to a page the harness makes inaccessible)
// and a player's card record of any words (the name any text of up to 31
// bytes, ending at an inaccessible page): a name plate, a statistics
// card and a rating result card made, shown and hidden, drawn for frames,
// dismissed or closed and ended with their tasks. Each texture set is read
// only over the bytes handed on and given back at the card's end, every text
// sprite a card makes is given back, and a name is read only up to its end.
//
// Input: byte 0 the cards' sides and flags (bit 0 the side, bit 1 the
// stats card's icon, bit 2 the result card's label, bit 3 its hidden label),
// byte 1 the frames to run (1 more than its low four bits), bytes 2..5 the rating change
// (big-endian), 6..7 the texture data's byte count, 8..39 the card record,
// 40..70 the name's bytes (its NUL the page's last byte), then
// the texture data.
#include <algorithm>
#include <cstring>

#include "fuzz/texture_world.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/platform/memory.h"
#include "game/records/player_card.h"
#include "game/render/device/textures.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/view_records.h"
#include "game/text/text_sprite.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using fuzz::Expect;
using guest::GuestAddress;
using guest::GuestContext;
using guest::GuestPtr;

constexpr GuestAddress kDataRegion = 0x20100000;
constexpr uint32_t kRegionBytes = 0x10000;
constexpr GuestAddress kDataGuard = kDataRegion + kRegionBytes;
constexpr GuestAddress kNamePage = 0x20200000;  // the name ends at the page after it
constexpr GuestAddress kNameGuard = kNamePage + 0x1000;
constexpr GuestAddress kInfo = 0x20300000;
constexpr GuestAddress kPosition = 0x20300100;
constexpr GuestAddress kTaskBlock = 0x21000000;
constexpr uint32_t kTaskNodes = 48;
constexpr GuestAddress kView = 0x21100000;
constexpr GuestAddress kScreenEffect = 0x21110000;
constexpr size_t kHeader = 72;

GuestAddress g_data = 0;
uint32_t g_dataBytes = 0;
int32_t g_sets = 0;
int32_t g_sprites = 0;

// A set is asked for only over the bytes handed on; the texture set reader reads it.
void CheckedLoadTextureSet(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<GuestPtr<render::TextureSetHolder>, GuestAddress, uint32_t>(
        c, [](GuestAddress data, uint32_t bytes) {
            Expect(data == g_data && bytes <= g_dataBytes);
            GuestPtr<render::TextureSetHolder> holder = render::LoadTextureSet(data, bytes);
            if (holder) ++g_sets;
            return holder;
        });
}

void ReleaseWithResources(GuestPtr<render::TextureSetHolder> h) {
    if (!h) return;
    fuzz::ReleaseTextureSetWithResources(h);
    --g_sets;
}

void ReleaseSetWithResources(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<render::TextureSetHolder>>(c, &ReleaseWithResources);
}

// The text sprites are counted; a sprite's text is read to its end (the name may end at its page).
void CountSprite(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<text::TextSprite>, GuestAddress, uint32_t>(
        c, [](GuestPtr<text::TextSprite> sprite, GuestAddress, uint32_t) {
            std::memset(static_cast<void*>(sprite.Get()), 0, sizeof(text::TextSprite));
            ++g_sprites;
        });
}
void ReadSpriteText(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<text::TextSprite>, GuestAddress, float, float, float, float, uint32_t>(
        c, [](GuestPtr<text::TextSprite> sprite, GuestAddress text, float, float, float, float, uint32_t) {
            // The text is read to its end (a name past its page faults).
            const size_t n = std::strlen(reinterpret_cast<const char*>(guest::HostPtr(text)));
            sprite->size[0] = 8.0f * static_cast<float>(n);
        });
}
void UncountSprite(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<text::TextSprite>>(c, [](GuestPtr<text::TextSprite>) { --g_sprites; });
}
void IgnorePosition(GuestContext& c, uint8_t*) {
    guest::CallWithArguments<void, GuestPtr<text::TextSprite>, float, float>(
        c, [](GuestPtr<text::TextSprite>, float, float) {});
}

struct World : fuzz::TextureWorld {
    GuestPtr<framework::TaskManager> manager;
    GuestPtr<framework::TaskNode> root;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"game", "frontend", "online"}) fuzz::SilenceLogCategory(category);
        using zuk::runtime::ReplaceRoutine;
        ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &CheckedLoadTextureSet);
        ReplaceRoutine(GUEST_ADDRESS_OF(render::ReleaseTextureSet), &ReleaseSetWithResources);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::InitTextSpriteParams), &CountSprite);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::CreateTextSprite), &ReadSpriteText);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::DestroyTextSprite), &UncountSprite);
        ReplaceRoutine(GUEST_ADDRESS_OF(text::SetTextSpritePosition), &IgnorePosition);
        guest::Store32(image::kTextureObjectClass + 4 * render::kTextureSlotDelete,
                       GUEST_ADDRESS_OF(render::DeleteTextureObject));
        render::TextureManagerRecord()->noSharing = 1;
        guest::Store32(kView + render::kViewNumberOffset, 1);
        guest::Store32(render::kCurrentViewAddress, kView);
        guest::Store32(framework::kScreenEffectPointerAddress, kScreenEffect);
        // The cards' task descriptors' ends as the game image holds them (the harness draws the cards itself).
        GuestPtr<framework::TaskDescriptor>(image::kNamePlateDescriptor)->end =
            GUEST_ADDRESS_OF(frontend::EndNamePlate);
        GuestPtr<framework::TaskDescriptor>(image::kPlayerStatsCardDescriptor)->end =
            GUEST_ADDRESS_OF(frontend::EndPlayerStatsCard);
        GuestPtr<framework::TaskDescriptor>(image::kResultCardDescriptor)->end =
            GUEST_ADDRESS_OF(frontend::EndResultCard);
    }
    void Reset() {
        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, 15 + sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode));
        manager = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        MakeTaskCurrent(root);
    }
    GuestAddress Child() { return framework::SpawnTask(root, 0, 0, 0, 0, 0, 0).Address(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size < kHeader) return 0;
    world->Reset();
    g_sets = 0;
    g_sprites = 0;

    // The texture data, ending at its guard.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size - kHeader, kRegionBytes - 64));
    std::memset(guest::HostPtr(kDataRegion), 0, kRegionBytes);
    g_data = (kDataGuard - n) & ~15u;
    std::memcpy(guest::HostPtr(g_data), data + kHeader, n);
    g_dataBytes = std::min<uint32_t>(uint32_t(data[6]) << 8 | data[7], kDataGuard - g_data);

    // The card record; its name is the input's 31 bytes and a NUL at the end of their page.
    const GuestAddress name = kNameGuard - 32;
    std::memcpy(guest::HostPtr(name), data + 40, 31);
    guest::Store8(kNameGuard - 1, 0);
    std::memcpy(guest::HostPtr(kInfo), data + 8, sizeof(online::PlayerCardInfo));
    GuestPtr<online::PlayerCardInfo> info(kInfo);
    info->name = (data[8] & 0x80) != 0 ? 0u : name;
    StoreFloat(kPosition, 300.0f);
    StoreFloat(kPosition + 4, 200.0f);
    StoreFloat(kPosition + 8, 0.0f);
    guest::Store32(kPosition + 12, 0);

    const uint8_t flags = data[0];
    const int32_t change = static_cast<int32_t>(fuzz::InputWord(data + 2));
    fuzz::ProtectGuestPage(kDataGuard, true);
    fuzz::ProtectGuestPage(kNameGuard, true);
    const GuestAddress plate = frontend::InitNamePlate(world->Child(), g_data, kPosition, kInfo, flags & 1,
                                                       fuzz::InputWord(data + 2), g_dataBytes);
    const GuestAddress stats = frontend::InitPlayerStatsCard(world->Child(), g_data, kPosition, kInfo, (flags >> 1) & 1,
                                                             fuzz::InputWord(data + 12), g_dataBytes);
    const GuestAddress result = frontend::InitResultCard(world->Child(), g_data, kPosition, kInfo, (flags >> 2) & 1,
                                                         (flags >> 3) & 1, flags & 1, change, g_dataBytes);
    for (GuestAddress node : {plate, stats, result}) frontend::MarkCardStarted(node);
    // The openers show a card for a frame at least (a card dismissed before its task first ran would never
    // have its end routine called).
    const int frames = 1 + (data[1] & 15);
    for (int frame = 0; frame < frames; ++frame) {
        frontend::SetNamePlateShown(GuestPtr<frontend::NamePlate>(plate), (frame >> 1) & 1);
        frontend::DrawPlayerStatsCardLabels(stats);
        frontend::DrawResultCard(GuestPtr<frontend::ResultCard>(result));
        framework::RunTaskList(world->manager);
    }
    frontend::DismissNamePlate(GuestPtr<frontend::NamePlate>(plate));
    frontend::ClosePlayerStatsCard(stats);
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    world->root->command = framework::kTaskCommandEnd;
    for (int frame = 0; frame < 3; ++frame) framework::RunTaskList(world->manager);
    fuzz::ProtectGuestPage(kDataGuard, false);
    fuzz::ProtectGuestPage(kNameGuard, false);

    Expect(g_sets == 0);
    Expect(g_sprites == 0);
    g_data = 0;
    return 0;
}
