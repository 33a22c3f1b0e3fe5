// libFuzzer options: -max_len=4096
// short run: 45 s (up to 500 steps and 200 frames of the gallery an input)
// replay inputs: 200
// The item gallery, its rows and the unlock gallery's texture data on random
// data: random member sizes for file 18, file 19 (sometimes past its region)
// and the gallery text file (random bytes, or a real table with random
// captions), a random arena 0 size, a random front-end resident block for the
// rows' icon set, random unlock answers and random pad words every frame;
// then the unlock gallery started on texture data inside and outside arena 5.
// Every texture set is made from bytes inside a loaded file or arena 5's
// block; nothing is written past arena 0, arena 5 or the task pool.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/accessors.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/records/records_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_gallery.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/gallery_row.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/records/records_browser.h"
#include "game/progress/slot_maps.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "tests/game/text/text_table_builder.h"
#include "game/sound/music.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 64;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr GuestAddress kArena = 0x22000000;
constexpr uint32_t kArenaMax = 0x260000;
constexpr GuestAddress kResident = 0x21800000;
constexpr GuestAddress kData = 0x21600000;  // character and icon tables, fighter, displays, descriptors
constexpr GuestAddress kScreen = 0x21700000;

uint32_t g_size18 = 0, g_size19 = 0, g_textSize = 0;
std::vector<uint8_t> g_bytes, g_table;
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;
struct Region {
    GuestAddress at;
    uint32_t size;
};
std::vector<Region> g_regions;
GuestAddress g_displays = kData + 0x10000;

uint8_t InputByte(size_t i) { return g_input[i % g_inputSize]; }

uint32_t SizeOf(int32_t member) {
    if (member == 18) return g_size18;
    if (member == 19) return g_size19;
    if (member == 901) return g_textSize;
    return 0;
}

uint64_t Slot(guest::GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }

void FakeSize(guest::GuestContext& c, uint8_t*) { c.r3 = SizeOf(static_cast<int32_t>(Slot(c, 1))); }
void FakeCountedLoad(guest::GuestContext& c, uint8_t*) {
    const int32_t member = static_cast<int32_t>(Slot(c, 2));
    const GuestAddress buffer = static_cast<GuestAddress>(Slot(c, 3));
    const GuestAddress counter = static_cast<GuestAddress>(Slot(c, 4));
    const GuestAddress handle = static_cast<GuestAddress>(Slot(c, 5));
    const uint32_t size = SizeOf(member);
    if (member == 901 && !g_table.empty()) {
        std::memcpy(guest::HostPtr(buffer), g_table.data(), g_table.size());
    } else {
        for (uint32_t i = 0; i < size && !g_bytes.empty(); i += 61)
            guest::Store8(buffer + i, g_bytes[i % g_bytes.size()]);
    }
    g_regions.push_back({buffer, size});
    if (handle) guest::Store64(handle, 0x77000000ull + g_regions.size());
    guest::Store32(counter, guest::Load32(counter) + 1);
}
GuestAddress g_holders = kData + 0x8000;
void FakeTexture(guest::GuestContext& c, uint8_t*) {
    const GuestAddress data = static_cast<GuestAddress>(c.r3);
    const uint32_t size = static_cast<uint32_t>(Slot(c, 1));
    bool inside = false;
    for (const Region& r : g_regions)
        inside = inside || (data >= r.at && uint64_t{data} + size <= uint64_t{r.at} + r.size);
    fuzz::Expect(inside);
    c.r3 = g_holders;
    g_holders += 16;
}
void FakeUnlocked(guest::GuestContext& c, uint8_t*) {
    c.r3 = (InputByte(7 + (static_cast<uint32_t>(c.r3) & 31)) & 3) != 0 ? 1 : 0;
}
void FakeItemStatus(guest::GuestContext& c, uint8_t*) {
    const uint32_t item = static_cast<uint32_t>(Slot(c, 1));
    c.r3 = item < 2 || (InputByte(40 + (static_cast<uint32_t>(c.r3) & 31) + item) & 1) ? 1 : 0;
}
void FakeDisplay(guest::GuestContext& c, uint8_t*) {
    const GuestAddress d = g_displays;
    g_displays += sizeof(framework::TaskNode);
    std::memset(guest::HostPtr(d), 0, sizeof(framework::TaskNode));
    guest::Store32(d + 100, InputByte(d >> 4) & 1);
    c.r3 = InputByte(d >> 5) == 0 ? 0 : d;
}
void Nothing(guest::GuestContext& c, uint8_t*) { c.r3 = 0; }

struct GalleryWorld : fuzz::GuestWorld {
    GalleryWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &FakeSize);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &FakeCountedLoad);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &FakeTexture);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus), &FakeUnlocked);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(progress::GetMappedSlotStatus), &FakeItemStatus);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(fight::UpdateBufferSlotOwners), &FakeDisplay);
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::ReleaseTextureSet),    GUEST_ADDRESS_OF(platform::OperatorDelete),
              GUEST_ADDRESS_OF(framework::FadeStart),         GUEST_ADDRESS_OF(framework::DimUpdate),
              GUEST_ADDRESS_OF(input::SetInputRepeatTiming),  GUEST_ADDRESS_OF(sound::PlaySoundEffect),
              GUEST_ADDRESS_OF(frontend::DrawInfoPanelText),  GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask),
              GUEST_ADDRESS_OF(frontend::RequestObjectClose), GUEST_ADDRESS_OF(render::DrawPolygonFloatColours),
              GUEST_ADDRESS_OF(render::DrawScreenRectColour), GUEST_ADDRESS_OF(text::LookupText),
              GUEST_ADDRESS_OF(render::DebugPrint),           GUEST_ADDRESS_OF(render::DebugPrintAt),
              GUEST_ADDRESS_OF(render::DebugTextExtent),      GUEST_ADDRESS_OF(render::DebugPrintAtText),
              GUEST_ADDRESS_OF(render::SetScreenTextDepth),   GUEST_ADDRESS_OF(text::DrawTextLines),
              GUEST_ADDRESS_OF(text::DrawTextLinesAt),        GUEST_ADDRESS_OF(fight::LayoutBufferSlots),
              GUEST_ADDRESS_OF(fight::ReleaseBufferSlot),     GUEST_ADDRESS_OF(fight::SetGlobalFloatPair),
              GUEST_ADDRESS_OF(fight::SetEntryVec3),          GUEST_ADDRESS_OF(frontend::InitArrowSprite),
              GUEST_ADDRESS_OF(progress::ShowUnlockMessage),  GUEST_ADDRESS_OF(sound::PlayMusicTrack),
              GUEST_ADDRESS_OF(sound::SetMusicVolume),        GUEST_ADDRESS_OF(flow::PlayMenuSoundB),
              GUEST_ADDRESS_OF(flow::PlayMenuSoundC),         GUEST_ADDRESS_OF(flow::SetSceneKind6)})
            zuk::runtime::ReplaceRoutine(a, &Nothing);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        fuzz::SilenceLogCategory("io");
        guest::Store32(framework::kScreenEffectPointerAddress, kScreen);
        frontend::ItemGalleryImageData& k = frontend::g_itemGalleryImageData;
        k.characterTable = kData;
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i) k.textFileByLanguage[i] = 900 + int32_t(i);
        k.placementTable = kData + 0x200;
        k.bounceTable = kData + 0x400;
        frontend::g_galleryRowImageData.characterIconTable = kData + 0x500;
        frontend::g_galleryRowImageData.characterIconCount = 32;
        frontend::g_galleryRowImageData.routineTable = kData + 0x600;
        guest::Store32(kData + 0x600 + 8, GUEST_ADDRESS_OF(frontend::EndGalleryRow));
        frontend::g_textPageImageData.routineTable = kData + 0x610;
        guest::Store32(kData + 0x610, GUEST_ADDRESS_OF(frontend::StartTextPage));
        guest::Store32(kData + 0x610 + 12, GUEST_ADDRESS_OF(frontend::DrawTextPage));
    }
};

void RunFrame(guest::GuestPtr<framework::TaskManager> manager) {
    manager->laterPass = 0;
    framework::RunTaskList(manager);
    framework::Scheduler()->current = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GalleryWorld world;
    if (size < 24) return 0;
    g_input = data;
    g_inputSize = size;
    std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
    auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::Scheduler()->current = nullptr;
    framework::InstallGenericTaskDescriptor();
    g_regions.clear();
    g_holders = kData + 0x8000;
    g_displays = kData + 0x10000;
    g_bytes.assign(data + 24, data + size);
    if (g_bytes.empty()) g_bytes.push_back(0);

    // Arena 0, the files and the text table.
    const uint32_t arenaBytes = kArenaMax - (data[0] & 0x80 ? fuzz::InputWord(data + 1) % 0x80000u : 0u);
    g_size18 = fuzz::InputWord(data + 2) % 0x9000u;
    g_size19 = data[0] & 0x40 ? g_size18 + (data[5] % 0x900u) : fuzz::InputWord(data + 3) % 0x9000u;
    g_table.clear();
    if (data[0] & 0x20) {
        std::vector<std::string> texts(520);
        for (size_t i = 0; i < texts.size(); ++i) {
            const size_t n = (InputByte(i) % 40) + (i >= 253 && i < 500 ? InputByte(i + 3) % 600 : 0);
            for (size_t j = 0; j < n; ++j) texts[i].push_back(InputByte(i + j) % 7 == 0 ? '\n' : 'a');
        }
        g_table = text::testing::TextTableBytes(1, texts);
        g_textSize = static_cast<uint32_t>(g_table.size());
    } else {
        g_textSize = fuzz::InputWord(data + 6) % 0x3000u;
    }
    std::memset(guest::HostPtr(kPoolEnd), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kArena + arenaBytes), kGuardByte, kGuard);
    guest::GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(0);
    arena->base = kArena;
    arena->current = kArena;
    arena->capacity = static_cast<int32_t>(arenaBytes);
    flow::GetGameState()->textLanguage = 1;

    // The resident block of arena 5: an offset table from the input.
    const uint32_t residentBytes = 16 + fuzz::InputWord(data + 10) % 0x800u;
    for (uint32_t i = 0; i < residentBytes; ++i) guest::Store8(kResident + i, InputByte(i * 13 + 5));
    if (data[0] & 0x10) {
        guest::Store32(kResident, 2);
        guest::Store32(kResident + 4, 16);
        guest::Store32(kResident + 8, 16 + fuzz::InputWord(data + 12) % residentBytes);
        guest::Store32(kResident + 12, fuzz::InputWord(data + 14) % (residentBytes + 64));
    }
    const uint32_t residentRoom = residentBytes + (data[16] % 64);
    std::memset(guest::HostPtr(kResident + residentRoom), kGuardByte, kGuard);
    guest::GuestPtr<framework::NamedArena> resident = flow::GetNamedArena(5);
    resident->base = kResident;
    resident->current = kResident + residentBytes;
    resident->capacity = static_cast<int32_t>(residentRoom);
    g_regions.push_back({kResident, residentRoom});

    // The game data: characters with random codes and text bases, icons.
    for (uint32_t i = 0; i < frontend::kGalleryCharacters; ++i) {
        guest::Store16(kData + 8 * i + 4, static_cast<uint16_t>(InputByte(17 + i) % 40));
        guest::Store16(kData + 8 * i + 6, static_cast<uint16_t>(InputByte(37 + i) % 300));
    }
    for (uint32_t i = 0; i < 32; ++i) guest::Store32(kData + 0x500 + 4 * i, uint32_t(InputByte(60 + i)) << 24);
    const GuestAddress fighter = kData + 0x4000;
    guest::Store8(fighter + flow::kFighterPadOffset, data[17] % 10);
    flow::GetGameState()->controllingPlayer = data[18] & 0x80 ? 0u : fighter;
    guest::Store32(0x82577CD4, data[18] & 1);

    auto node =
        framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(frontend::StartItemGallery),
                             GUEST_ADDRESS_OF(frontend::UpdateItemGallery), GUEST_ADDRESS_OF(frontend::EndItemGallery));
    fuzz::Expect(static_cast<bool>(node));
    node->descriptor = guest::GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    const uint32_t pad = data[17] % 8;
    for (int f = 0; f < 200; ++f) {
        const uint8_t b = g_bytes[static_cast<size_t>(f) % g_bytes.size()];
        input::PadTime()->input.slots[pad].pressed = (b & 1 ? 0x0040u : 0u) | (b & 2 ? 0x20000u : 0u) |
                                                     (b & 4 ? 0x10000u : 0u) | (b == 0xFF ? 0x4020u : 0u) |
                                                     (b == 0xFE ? 0x0020u : 0u);
        input::PadTime()->input.slots[pad].repeat = static_cast<uint32_t>(b & 0xF0) << 6;
        RunFrame(manager);
    }
    if (!framework::IsFreeTask(node)) node->command = framework::kTaskCommandEnd;
    RunFrame(manager);

    // The unlock gallery on texture data inside and outside arena 5.
    const GuestAddress textures =
        data[19] & 1 ? kResident + fuzz::InputWord(data + 20) % (residentRoom + 128) : 0x21F00000u + data[20];
    const GuestAddress done = kData + 0x700;
    guest::Store32(done, 0);
    progress::StartUnlockGallery(0, 0, 0, 0, 0, done, textures);
    RunFrame(manager);
    for (uint32_t i = 0; i < kTaskNodes; ++i) {
        auto n = guest::GuestPtr<framework::TaskNode>(manager->nodes.Address() + i * sizeof(framework::TaskNode));
        if (!framework::IsFreeTask(n)) n->command = framework::kTaskCommandEnd;
    }
    RunFrame(manager);

    for (uint32_t i = 0; i < kGuard; ++i) {
        fuzz::Expect(guest::Load8(kPoolEnd + i) == kGuardByte);
        fuzz::Expect(guest::Load8(kArena + arenaBytes + i) == kGuardByte);
        fuzz::Expect(guest::Load8(kResident + residentRoom + i) == kGuardByte);
    }
    return 0;
}
