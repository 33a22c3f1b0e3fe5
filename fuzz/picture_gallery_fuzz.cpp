// libFuzzer options: -max_len=4096
// replay inputs: 300
// The picture gallery and the text page on random data: a random picture
// table, random member sizes for the background, the thumbnail sets and the
// pictures (some past their regions or slots), random arena sizes and random
// pad words every frame; then random text pages copied at random first lines.
// Every texture set is made from bytes inside a loaded file; nothing is written
// past arena 0, the task pool or the page's copy buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/screens/pulse_rect.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 64;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr GuestAddress kArena = 0x21400000;
constexpr uint32_t kArenaMax = 0xD0000;
constexpr GuestAddress kData = 0x21600000;  // picture table, fighter, holders
constexpr GuestAddress kPage = 0x21700000;

uint32_t g_sizes[4] = {0, 0, 0, 0};  // file 18, sets 394..396
uint32_t g_pictureSize = 0;
std::vector<uint8_t> g_bytes;
struct Region {
    GuestAddress at;
    uint32_t size;
};
std::vector<Region> g_buffers;

uint32_t SizeOf(int32_t member) {
    if (member == 18) return g_sizes[0];
    if (member >= 394 && member <= 396) return g_sizes[1 + member - 394];
    return member >= 600 && member < 610 ? g_pictureSize + static_cast<uint32_t>(member - 600) * 0x8000u : 0u;
}

uint64_t Slot(guest::GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }

void FakeSize(guest::GuestContext& c, uint8_t*) { c.r3 = SizeOf(static_cast<int32_t>(Slot(c, 1))); }
void FakeCountedLoad(guest::GuestContext& c, uint8_t*) {
    const int32_t member = static_cast<int32_t>(Slot(c, 2));
    const GuestAddress buffer = static_cast<GuestAddress>(Slot(c, 3));
    const GuestAddress counter = static_cast<GuestAddress>(Slot(c, 4));
    const GuestAddress handle = static_cast<GuestAddress>(Slot(c, 5));
    const uint32_t size = SizeOf(member);
    // The file's bytes: the input's, repeated over the whole member.
    for (uint32_t i = 0; i < size && !g_bytes.empty(); i += 97) guest::Store8(buffer + i, g_bytes[i % g_bytes.size()]);
    if (size) guest::Store8(buffer + size - 1, 0);
    g_buffers.push_back({buffer, size});
    if (handle) guest::Store64(handle, 0x77000000ull + g_buffers.size());
    guest::Store32(counter, guest::Load32(counter) + 1);
}
GuestAddress g_holders = kData + 0x8000;
void FakeTexture(guest::GuestContext& c, uint8_t*) {
    const GuestAddress data = static_cast<GuestAddress>(c.r3);
    const uint32_t size = static_cast<uint32_t>(Slot(c, 1));
    bool inside = false;
    for (const Region& r : g_buffers)
        inside = inside || (data >= r.at && uint64_t{data} + size <= uint64_t{r.at} + r.size);
    fuzz::Expect(inside);
    c.r3 = g_holders;
    g_holders += 16;
}
void Nothing(guest::GuestContext& c, uint8_t*) { c.r3 = 0; }

struct GalleryWorld : fuzz::GuestWorld {
    GalleryWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &FakeSize);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &FakeCountedLoad);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &FakeTexture);
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::ReleaseTextureSet), GUEST_ADDRESS_OF(platform::OperatorDelete),
              GUEST_ADDRESS_OF(framework::FadeStart), GUEST_ADDRESS_OF(framework::DimUpdate),
              GUEST_ADDRESS_OF(text::ResetPresentationView), GUEST_ADDRESS_OF(input::SetInputRepeatTiming),
              GUEST_ADDRESS_OF(sound::PlaySoundEffect), GUEST_ADDRESS_OF(frontend::DrawInfoPanelText),
              GUEST_ADDRESS_OF(render::DrawPolygonFloatColours), GUEST_ADDRESS_OF(render::DrawScreenRectColour),
              GUEST_ADDRESS_OF(text::LookupText), GUEST_ADDRESS_OF(render::DebugPrint),
              GUEST_ADDRESS_OF(render::DebugTextExtent), GUEST_ADDRESS_OF(framework::RequestFileLoadEnd),
              GUEST_ADDRESS_OF(text::DrawTextLines)})
            zuk::runtime::ReplaceRoutine(a, &Nothing);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        fuzz::SilenceLogCategory("io");
        frontend::g_pictureGalleryImageData.pictureTable = kData;
        frontend::g_pictureGalleryImageData.fadeInStep = 0.5f;
        frontend::g_pictureGalleryImageData.highlightScale = 1.25f;
        frontend::g_pictureGalleryImageData.thumbLarge = 96.0f;
        frontend::g_pictureGalleryImageData.thumbSmall = 72.0f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GalleryWorld world;
    if (size < 17) return 0;
    std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
    auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::Scheduler()->current = nullptr;
    framework::InstallGenericTaskDescriptor();
    g_buffers.clear();
    g_holders = kData + 0x8000;

    const uint32_t group = data[0] % 3;
    const uint32_t arenaBytes = kArenaMax - (data[1] & 0x80 ? (fuzz::InputWord(data + 2) % 0x40000u) : 0u);
    g_sizes[0] = fuzz::InputWord(data + 4) % 0x9000u;
    for (uint32_t i = 1; i < 4; ++i) g_sizes[i] = (fuzz::InputWord(data + 4 + 2 * i) % 0x2800u);
    g_pictureSize = data[1] & 0x40 ? 0x40000u - 0x10000u : (fuzz::InputWord(data + 12) % 0x1000u);
    std::memset(guest::HostPtr(kPoolEnd), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kArena + arenaBytes), kGuardByte, kGuard);
    guest::GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(0);
    arena->base = kArena;
    arena->current = kArena;
    arena->capacity = static_cast<int32_t>(arenaBytes);
    // The picture table: 135 entries from the input (thumbnail numbers and
    // files small, -1 often).
    for (uint32_t k = 0; k < 135; ++k) {
        const uint8_t b = data[16 + (k % (size - 16))];
        guest::Store32(kData + 8 * k, b & 1 ? 0xFFFFFFFFu : (b >> 1) % 8);
        guest::Store32(kData + 8 * k + 4, b & 2 ? 0xFFFFFFFFu : 600 + (b >> 2) % 10);
    }
    const GuestAddress fighter = kData + 0x4000;
    guest::Store8(fighter + flow::kFighterPadOffset, data[14] % 10);
    flow::GetGameState()->controllingPlayer = data[14] & 0x80 ? 0u : fighter;
    guest::Store32(0x82577CD4, data[15] & 1);
    g_bytes.assign(data + 16, data + size);

    const GuestAddress starts[3] = {GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup0),
                                    GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup1),
                                    GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup2)};
    auto node = framework::SpawnTask(nullptr, 0, 0, 0, starts[group], GUEST_ADDRESS_OF(frontend::UpdatePictureGallery),
                                     GUEST_ADDRESS_OF(frontend::EndPictureGallery));
    fuzz::Expect(static_cast<bool>(node));
    node->descriptor = guest::GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    for (int f = 0; f < 160; ++f) {
        const uint8_t b = g_bytes[static_cast<size_t>(f) % g_bytes.size()];
        const uint32_t pad = data[14] % 8;
        input::PadTime()->input.slots[pad].pressed =
            (b & 1 ? 0x0040u : 0u) | (b & 2 ? 0x20000u : 0u) | (b & 4 ? 0x10000u : 0u) | (b == 0xFF ? 0x4000u : 0u);
        input::PadTime()->input.slots[pad].repeat = static_cast<uint32_t>(b & 0xF0) << 8;
        manager->laterPass = 0;
        framework::RunTaskList(manager);
        framework::Scheduler()->current = nullptr;
    }
    if (!framework::IsFreeTask(node)) node->command = framework::kTaskCommandEnd;
    manager->laterPass = 0;
    framework::RunTaskList(manager);

    // Text pages over the input's bytes at random first lines, into a guarded buffer.
    const GuestAddress text = kPage;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(g_bytes.size(), 2048));
    std::memcpy(guest::HostPtr(text), g_bytes.data(), n);
    guest::Store8(text + n, 0);
    const GuestAddress out = kPage + 0x1000;
    std::memset(guest::HostPtr(out), kGuardByte, frontend::kTextPageBufferBytes + kGuard);
    const uint32_t got = frontend::CopyTextPageLines(text, data[13] % 12, out, frontend::kTextPageBufferBytes);
    fuzz::Expect(got < frontend::kTextPageBufferBytes && guest::Load8(out + got) == 0);

    for (uint32_t i = 0; i < kGuard; ++i) {
        fuzz::Expect(guest::Load8(kPoolEnd + i) == kGuardByte);
        fuzz::Expect(guest::Load8(kArena + arenaBytes + i) == kGuardByte);
        fuzz::Expect(guest::Load8(out + frontend::kTextPageBufferBytes + i) == kGuardByte);
    }
    return 0;
}
