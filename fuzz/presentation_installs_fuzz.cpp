// libFuzzer options: -max_len=16384
// replay inputs: 400
// The presentations' and the unlock pop-ups' installs on random files: the
// character presentation, sequence one, sequence two (its text list drawn
// over entry 1 of file 64) and a picture pop-up, each played frame by frame
// over random file bytes and random member sizes (the loads copy at most the
// member into its buffer and count it, or never start). Every texture set is
// made from bytes inside its file; nothing is written past arena 0, arena 14
// or the task pool.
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
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_notice.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/hud_popup.h"
#include "game/text/presentations/character_presentation.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/presentation_sequences.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/presentations/timeline.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "game/sound/music.h"

namespace {

using namespace game;
using guest::GuestAddress;

constexpr GuestAddress kTasks = 0x21000000;
constexpr uint32_t kTaskNodes = 48;
constexpr GuestAddress kPoolEnd = kTasks + sizeof(framework::TaskManager) + kTaskNodes * sizeof(framework::TaskNode);
constexpr uint32_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;
constexpr GuestAddress kArena = 0x21400000;
constexpr uint32_t kArenaBytes = 0x40000;
constexpr GuestAddress kArena14 = 0x21500000;
constexpr uint32_t kArena14Bytes = 0x8000;
constexpr GuestAddress kData = 0x21600000;  // script, character table, holders

// The member sizes and bytes of this run: every picture file shares one
// image, the text file another.
std::vector<uint8_t> g_picture, g_text;
uint32_t g_pictureSize = 0, g_textSize = 0;
bool g_refuse = false;
struct Region {
    GuestAddress at;
    uint32_t size;
};
std::vector<Region> g_buffers;  // where each started load put its file

bool IsText(int32_t member) { return member == 30; }
uint32_t SizeOf(int32_t member) { return IsText(member) ? g_textSize : g_pictureSize; }

uint64_t Slot(guest::GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }

void FakeSize(guest::GuestContext& c, uint8_t*) { c.r3 = SizeOf(static_cast<int32_t>(Slot(c, 1))); }
// label, archive, entry, buffer, counter, handle, ...
void FakeCountedLoad(guest::GuestContext& c, uint8_t*) {
    if (g_refuse) return;
    const int32_t member = static_cast<int32_t>(Slot(c, 2));
    const GuestAddress buffer = static_cast<GuestAddress>(Slot(c, 3));
    const GuestAddress counter = static_cast<GuestAddress>(Slot(c, 4));
    const GuestAddress handle = static_cast<GuestAddress>(Slot(c, 5));
    const std::vector<uint8_t>& bytes = IsText(member) ? g_text : g_picture;
    const uint32_t size = SizeOf(member);
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size()));
    if (n) std::memcpy(guest::HostPtr(buffer), bytes.data(), n);
    g_buffers.push_back({buffer, size});
    if (handle) guest::Store64(handle, 0x77000000ull + g_buffers.size());
    guest::Store32(counter, guest::Load32(counter) + 1);
}
// label, archive, entry, buffer, status, ...: read at once.
void FakeStatusLoad(guest::GuestContext& c, uint8_t*) {
    if (g_refuse) return;
    const GuestAddress buffer = static_cast<GuestAddress>(Slot(c, 3));
    const GuestAddress status = static_cast<GuestAddress>(Slot(c, 4));
    const uint32_t n = std::min<uint32_t>(g_pictureSize, static_cast<uint32_t>(g_picture.size()));
    if (n) std::memcpy(guest::HostPtr(buffer), g_picture.data(), n);
    g_buffers.push_back({buffer, g_pictureSize});
    guest::Store32(status + 8, 1);
    guest::Store32(status + 12, n);
}
// A texture set made from (data, size): its bytes must lie in one loaded file.
GuestAddress g_holders = kData + 0x8000;
void FakeTexture(guest::GuestContext& c, uint8_t*) {
    const GuestAddress data = static_cast<GuestAddress>(c.r3);
    const uint32_t size = static_cast<uint32_t>(Slot(c, 1));
    bool inside = false;
    for (const Region& r : g_buffers)
        inside = inside || (data >= r.at && uint64_t{data} + size <= uint64_t{r.at} + r.size);
    fuzz::Expect(inside);
    for (uint32_t i = 0; i < size; i += 64) (void)guest::Load8(data + i);
    c.r3 = g_holders;
    g_holders += 16;
}
void Nothing(guest::GuestContext& c, uint8_t*) { c.r3 = 0; }

struct InstallWorld : fuzz::GuestWorld {
    InstallWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &FakeSize);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &FakeCountedLoad);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnFileLoadTask), &FakeStatusLoad);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &FakeTexture);
        for (GuestAddress a :
             {GUEST_ADDRESS_OF(render::ReleaseTextureSet), GUEST_ADDRESS_OF(platform::OperatorDelete),
              GUEST_ADDRESS_OF(sound::PlayMusicTrack), GUEST_ADDRESS_OF(sound::StopMusic),
              GUEST_ADDRESS_OF(framework::FadeStart), GUEST_ADDRESS_OF(framework::DimUpdate),
              GUEST_ADDRESS_OF(text::ResetPresentationView), GUEST_ADDRESS_OF(input::GetPackedDateTime),
              GUEST_ADDRESS_OF(render::DebugPrintAt), GUEST_ADDRESS_OF(render::DebugPrint),
              GUEST_ADDRESS_OF(render::DebugTextExtent), GUEST_ADDRESS_OF(text::DrawDebugLabel),
              GUEST_ADDRESS_OF(text::DrawTextLinesAt), GUEST_ADDRESS_OF(render::DrawScreenRectAt)})
            zuk::runtime::ReplaceRoutine(a, &Nothing);
        fuzz::SilenceLogCategory("cpu");
        fuzz::SilenceLogCategory("game");
        fuzz::SilenceLogCategory("io");
        input::PadTime()->frameStepFactor = 0.5f;
        guest::Store32(render::kCurrentViewAddress, 0);
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i)
            text::g_presentationFilesImageData.textFileByLanguage[i] = 30;
        flow::GetGameState()->textLanguage = 1;
        // A script of do-nothing records long enough for record 69, then its end.
        for (uint32_t i = 0; i < 70; ++i) {
            guest::GuestPtr<text::TimelineRecord> r = guest::GuestPtr<text::TimelineRecord>(kData) + i;
            r->kind = 1;
            r->time = 100000;
        }
        (guest::GuestPtr<text::TimelineRecord>(kData) + 70)->kind = text::kTimelineEndKind;
        text::PresentationSequenceImageData& k = text::g_presentationSequenceImageData;
        k.scriptOne = k.scriptTwo = kData;
        k.oneT1 = 4.0f, k.oneT2 = 6.0f, k.oneT3 = 9.0f;
        k.twoTa = 3.0f, k.twoTd = 4.0f, k.twoTb = 6.0f, k.twoD = 4.0f, k.twoTc = 12.0f;
        const GuestAddress table = kData + 0x1000;
        for (int i = 0; i < 2; ++i) {
            guest::GuestPtr<text::CharacterPresentationEntry> e =
                guest::GuestPtr<text::CharacterPresentationEntry>(table) + i;
            e->pictureFile = 40;
            e->musicTrack = 1;
            e->firstText = 1;
        }
        text::g_characterPresentationImageData =
            text::CharacterPresentationImageData{table, 2, kData, 3.0f, 1.0f, 6.0f};
        progress::g_unlockNoticeImageData.galleryX = 100.0f;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InstallWorld world;
    if (size < 8) return 0;
    std::memset(guest::HostPtr(kTasks), 0, kPoolEnd - kTasks);
    auto manager = framework::InitTaskManager(kTasks, 0, kTaskNodes);
    framework::Scheduler()->manager = manager;
    framework::Scheduler()->currentLevel = 0xFF;
    framework::Scheduler()->current = nullptr;
    framework::InstallGenericTaskDescriptor();
    std::memset(guest::HostPtr(kPoolEnd), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kArena + kArenaBytes), kGuardByte, kGuard);
    std::memset(guest::HostPtr(kArena14 + kArena14Bytes), kGuardByte, kGuard);
    guest::GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(0);
    arena->base = kArena;
    arena->current = kArena;
    arena->capacity = static_cast<int32_t>(kArenaBytes);
    flow::GetNamedArena(progress::kPopupArena)->base = kArena14;
    flow::GetNamedArena(progress::kPopupArena)->capacity = static_cast<int32_t>(kArena14Bytes);
    g_buffers.clear();
    g_holders = kData + 0x8000;

    const uint32_t screen = data[0] % 4;
    const int32_t popupMode = data[7] % 7;
    g_refuse = (data[1] & 0x80) != 0;
    const uint32_t split = std::min<uint32_t>(fuzz::InputWord(data + 2) % 8192u, static_cast<uint32_t>(size - 8));
    // Member sizes: the bytes given, or (rarely) a size past what was given or past the arena.
    const uint32_t sizeMode = data[6];
    data += 8;
    size -= 8;
    g_picture.assign(data, data + split);
    g_text.assign(data + split, data + size);
    g_pictureSize = static_cast<uint32_t>(g_picture.size());
    g_textSize = static_cast<uint32_t>(g_text.size());
    if (sizeMode == 1) g_pictureSize += 4096;
    if (sizeMode == 2) g_pictureSize = kArenaBytes;
    if (sizeMode == 3) g_textSize = 0x7FFFFFF0u;
    if (sizeMode == 4) g_pictureSize = kArena14Bytes;

    guest::GuestPtr<framework::TaskNode> node;
    if (screen == 0) {
        node = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(text::BeginCharacterPresentation),
                                    GUEST_ADDRESS_OF(text::RunCharacterPresentation),
                                    GUEST_ADDRESS_OF(text::EndCharacterPresentation));
    } else if (screen == 1) {
        node = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(text::BeginPresentationOne),
                                    GUEST_ADDRESS_OF(text::RunPresentationOne),
                                    GUEST_ADDRESS_OF(text::EndPresentationOne));
    } else if (screen == 2) {
        node = framework::SpawnTask(nullptr, 0, 0, 0, GUEST_ADDRESS_OF(text::BeginPresentationTwo),
                                    GUEST_ADDRESS_OF(text::RunPresentationTwo),
                                    GUEST_ADDRESS_OF(text::EndPresentationTwo));
    }
    if (node) node->descriptor = guest::GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    if (screen == 3) {
        const GuestAddress popup = progress::ShowUnlockMessage(12, popupMode, 0);
        node = guest::GuestPtr<framework::TaskNode>(popup);
    }
    fuzz::Expect(static_cast<bool>(node));
    for (int f = 0; f < 40; ++f) {
        manager->laterPass = 0;
        framework::RunTaskList(manager);
        framework::Scheduler()->current = nullptr;
    }
    if (!framework::IsFreeTask(node)) node->command = framework::kTaskCommandEnd;
    manager->laterPass = 0;
    framework::RunTaskList(manager);

    for (uint32_t i = 0; i < kGuard; ++i) {
        fuzz::Expect(guest::Load8(kPoolEnd + i) == kGuardByte);
        fuzz::Expect(guest::Load8(kArena + kArenaBytes + i) == kGuardByte);
        fuzz::Expect(guest::Load8(kArena14 + kArena14Bytes + i) == kGuardByte);
    }
    return 0;
}
