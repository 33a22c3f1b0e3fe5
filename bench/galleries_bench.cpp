// One steady frame of the picture gallery's group-1 grid (45 thumbnails with
// their highlight, the pulsing cursor, the title band and title, the help
// line) and one steady frame of the item gallery's list (six rows, the
// cursor, the title band, the help panel, the scroll markers and the item
// caption with its text-table lookups), each run through the task runner,
// against host-native code doing the same work on host records. The drawing
// and text services are one stand-in on both sides, called by address, so
// the ratio is the galleries' own work. Goal: at most 3 times the baseline;
// and the frames allocate nothing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "bench/task_floor.h"
#include "game/render/debugtext/debug_print.h"
#include "game/framework/task_runner.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/gallery_row.h"
#include "game/frontend/galleries/item_gallery.h"
#include "game/frontend/galleries/picture_gallery.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/progress/slot_maps.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/screens/pulse_rect.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "tests/game/text/text_table_builder.h"

namespace galleries_bench {
using namespace guest;
using namespace game;
using game::framework::TaskNode;

constexpr GuestAddress kTasks = 0x20000000;
constexpr GuestAddress kTasks2 = 0x20080000;
constexpr uint32_t kNodes = 96;
constexpr GuestAddress kData = 0x20100000;  // tables, descriptors, holder, empty text
constexpr GuestAddress kScreen = 0x20110000;
constexpr GuestAddress kArena = 0x21000000;
constexpr uint32_t kArenaBytes = 0x300000;
constexpr GuestAddress kEmptyText = kData + 0x3000;
constexpr GuestAddress kHolder = kData + 0x3100;
constexpr GuestAddress kFormat = kData + 0x3200;
// The floors' task pools (below) and the descriptor of their do-nothing routines.
constexpr GuestAddress kFloorTasks = 0x20200000;
constexpr GuestAddress kFloorTasks2 = 0x20280000;
constexpr GuestAddress kFloorDescriptor = kData + 0x3300;

std::vector<uint8_t> g_textFile;
uint64_t g_serviceCalls = 0;

uint64_t Arg(GuestContext& c, int slot) { return slot == 0 ? c.r3 : c.r4_31[slot - 1]; }
// Every drawing and text service: counts and answers 0.
void Service(GuestContext& c, uint8_t*) {
    ++g_serviceCalls;
    c.r3 = 0;
    c.f[1] = 0.0;
}
void TextService(GuestContext& c, uint8_t*) {
    ++g_serviceCalls;
    c.r3 = kEmptyText;
}
void ItemStatus(GuestContext& c, uint8_t*) { c.r3 = Arg(c, 1) < 5 ? 1 : 0; }
void Available(GuestContext& c, uint8_t*) { c.r3 = 1; }
void Holder(GuestContext& c, uint8_t*) { c.r3 = kHolder; }
void MemberSize(GuestContext& c, uint8_t*) {
    const int32_t member = static_cast<int32_t>(Arg(c, 1));
    c.r3 = member == 901 ? g_textFile.size() : member == 18 || member == 19 ? 4000u : 2000u;
}
void ArrivedLoad(GuestContext& c, uint8_t*) {
    const int32_t member = static_cast<int32_t>(Arg(c, 2));
    const GuestAddress buffer = static_cast<GuestAddress>(Arg(c, 3));
    const GuestAddress counter = static_cast<GuestAddress>(Arg(c, 4));
    const GuestAddress handle = static_cast<GuestAddress>(Arg(c, 5));
    if (member == 901) std::memcpy(HostPtr(buffer), g_textFile.data(), g_textFile.size());
    if (handle) Store64(handle, 1);
    Store32(counter, Load32(counter) + 1);
}

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestPtr<framework::TaskManager> pictureTasks, itemTasks;
    GuestPtr<TaskNode> picture, items;

    World() {
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (GuestAddress at :
             {GUEST_ADDRESS_OF(render::DrawPolygonFloatColours), GUEST_ADDRESS_OF(render::DrawScreenRectColour),
              GUEST_ADDRESS_OF(render::DebugPrint), GUEST_ADDRESS_OF(render::DebugPrintAt),
              GUEST_ADDRESS_OF(render::DebugTextExtent), GUEST_ADDRESS_OF(render::SetScreenTextDepth),
              GUEST_ADDRESS_OF(frontend::DrawInfoPanelText), GUEST_ADDRESS_OF(framework::DimUpdate),
              GUEST_ADDRESS_OF(framework::FadeStart), GUEST_ADDRESS_OF(sound::PlaySoundEffect),
              GUEST_ADDRESS_OF(input::SetInputRepeatTiming), GUEST_ADDRESS_OF(text::ResetPresentationView),
              GUEST_ADDRESS_OF(frontend::SpawnScreenElementTask), GUEST_ADDRESS_OF(fight::LayoutBufferSlots),
              GUEST_ADDRESS_OF(framework::RequestFileLoadEnd)})
            zuk::runtime::ReplaceRoutine(at, &Service);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText), &TextService);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(progress::GetMappedSlotStatus), &ItemStatus);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(progress::GetCharacterUnlockStatus), &Available);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(render::LoadTextureSet), &Holder);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(platform::GetArchiveMemberSize), &MemberSize);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(framework::SpawnCountedFileLoadTask), &ArrivedLoad);
        // The quad hooks draw the sprites and rows; the frames measured here leave the drawing out.
        for (uint32_t kind = 0; kind < 32; ++kind) Store32(framework::kTaskHookTableAddress + 4 * kind, 0);
        std::memset(HostPtr(kScreen), 0, 256);
        Store32(framework::kScreenEffectPointerAddress, kScreen);
        std::memcpy(HostPtr(kFormat), "%s", 3);
        Store8(kEmptyText, 0);
        GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(0);
        arena->base = kArena;
        arena->current = kArena;
        arena->capacity = static_cast<int32_t>(kArenaBytes);
        flow::GetGameState()->textLanguage = 1;
        flow::GetGameState()->controllingPlayer = kData + 0x2000;
        Store8(kData + 0x2000 + flow::kFighterPadOffset, 0);
        Store32(0x82577CD4, 1);
        std::vector<std::string> texts(520);
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = "text " + std::to_string(i + 1);
        g_textFile = text::testing::TextTableBytes(1, texts);
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i)
            text::g_presentationFilesImageData.textFileByLanguage[i] = 900 + int32_t(i);

        // Descriptors: the pulse rectangle updates (its draw is the renderer's).
        Store32(kData + 0x1000 + 4, GUEST_ADDRESS_OF(text::UpdatePulseRect));
        text::g_pulseRectImageData.routineTable = kData + 0x1000;
        text::g_pulseRectImageData.reversalFactor = -1.0f;
        Store32(kData + 0x1010 + 8, GUEST_ADDRESS_OF(frontend::EndGalleryRow));
        frontend::g_galleryRowImageData.routineTable = kData + 0x1010;

        frontend::PictureGalleryImageData& p = frontend::g_pictureGalleryImageData;
        p.pictureTable = kData;
        for (uint32_t g = 0; g < 3; ++g)
            for (uint32_t k = 0; k < 45; ++k) {
                Store32(kData + 360 * g + 8 * k, k);
                Store32(kData + 360 * g + 8 * k + 4, 600 + k);
            }
        p.screenCentreX = 640.0f, p.screenCentreY = 360.0f, p.pictureDepth = 0.5f, p.startScale = 0.75f;
        p.screenWidth = 1280.0f, p.screenHeight = 720.0f, p.highlightLarge = 112.0f, p.highlightSmall = 84.0f;
        p.cursorFirst = 0.2f, p.cursorSecond = 0.8f, p.cursorFrames = 30.0f, p.thumbLarge = 96.0f;
        p.thumbSmall = 72.0f, p.pitchLarge = 128.0f, p.pitchSmall = 100.0f, p.highlightScale = 1.25f;
        p.gap = 28.0f, p.gridCentreX = 650.0f, p.gridCentreY = 370.0f, p.bandX1 = 500.0f, p.bandX2 = 800.0f;
        p.bandY1 = 40.0f, p.bandY2 = 90.0f, p.bandDepth = 0.1f, p.titleX = 60.0, p.titleY = 50.0;
        p.titleFormat = kFormat;

        frontend::ItemGalleryImageData& k = frontend::g_itemGalleryImageData;
        k.characterTable = kData + 0x1800;
        for (uint32_t i = 0; i < frontend::kGalleryCharacters; ++i) {
            Store16(kData + 0x1800 + 8 * i + 4, static_cast<uint16_t>(i));
            Store16(kData + 0x1800 + 8 * i + 6, static_cast<uint16_t>(12 * i));
        }
        for (uint32_t i = 0; i < text::kPresentationLanguages; ++i) k.textFileByLanguage[i] = 900 + int32_t(i);
        k.bounceTable = kData + 0x1900;
        for (uint32_t i = 0; i < 16; ++i) Store8(kData + 0x1900 + i, static_cast<uint8_t>(i < 8 ? i : 15 - i));
        k.rowX = 100.0f, k.firstRowY = 120.0f, k.rowSpacing = 80.0f, k.rowZ = 0.5f, k.iconX = 120.0f;
        k.highlightHalf = 24.0f, k.highlightZ = 0.2f, k.bandMiddleX = 500.0f, k.bandRightX = 800.0f;
        k.bandTopY = 40.0f, k.bandBottomY = 90.0f, k.bandZ = 0.1f, k.bandAlpha = 0.75f, k.titleFormat = kFormat;
        k.listMarkerX = 60.0f, k.listUpY = 100.0f, k.listDownY = 600.0f, k.listUpFormat = kFormat;
        k.listDownFormat = kFormat, k.captionTextSize = 0.5f, k.captionStyleFormat = kFormat;
        k.itemFormat = kFormat, k.lockedFormat = kFormat, k.nameFormat = kFormat;
        k.cursorSide = 48.0f, k.cursorFirst = 0.2f, k.cursorSecond = 0.8f, k.cursorFrames = 30.0f;
        frontend::g_galleryRowImageData.iconSpacing = 56.0f;
        frontend::g_galleryRowImageData.iconWidth = 48.0f;
        frontend::g_galleryRowImageData.textureExtent = 1.0f;

        // Each gallery runs in a task pool of its own.
        framework::InstallGenericTaskDescriptor();
        pictureTasks = Use(framework::InitTaskManager(kTasks, 0, kNodes));
        picture =
            Spawn(GUEST_ADDRESS_OF(frontend::StartPictureGalleryGroup1),
                  GUEST_ADDRESS_OF(frontend::UpdatePictureGallery), GUEST_ADDRESS_OF(frontend::EndPictureGallery));
        for (int f = 0; f < 80; ++f) framework::RunTaskList(pictureTasks);
        itemTasks = Use(framework::InitTaskManager(kTasks2, 0, kNodes));
        items = Spawn(GUEST_ADDRESS_OF(frontend::StartItemGallery), GUEST_ADDRESS_OF(frontend::UpdateItemGallery),
                      GUEST_ADDRESS_OF(frontend::EndItemGallery));
        for (int f = 0; f < 4; ++f) framework::RunTaskList(itemTasks);

        // The floors' pools: as many tasks as each gallery runs (the gallery
        // first, the others its children), every routine a do-nothing one.
        GuestPtr<framework::TaskDescriptor> empty(kFloorDescriptor);
        empty->start = GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0);
        empty->update = GUEST_ADDRESS_OF(framework::TaskEmptyRoutine1);
        empty->end = GUEST_ADDRESS_OF(framework::TaskEmptyRoutine2);
        empty->hook = GUEST_ADDRESS_OF(framework::TaskEmptyRoutine3);
        pictureFloorTasks = FloorPool(kFloorTasks, CountTasks(pictureTasks));
        itemFloorTasks = FloorPool(kFloorTasks2, CountTasks(itemTasks));
    }
    static uint32_t CountTasks(GuestPtr<framework::TaskManager> m) {
        uint32_t count = 0;
        for (GuestPtr<TaskNode> n = m->firstActive; n; n = n->next) ++count;
        return count;
    }
    GuestPtr<framework::TaskManager> FloorPool(GuestAddress at, uint32_t tasks) {
        GuestPtr<framework::TaskManager> m = Use(framework::InitTaskManager(at, 0, kNodes));
        GuestPtr<TaskNode> first;
        for (uint32_t i = 0; i < tasks; ++i) {
            GuestPtr<TaskNode> n = framework::SpawnTask(first, 0, 0, 0, 0, 0, 0);
            n->descriptor = GuestPtr<framework::TaskDescriptor>(kFloorDescriptor);
            if (i == 0) first = n;
        }
        framework::RunTaskList(m);  // every task started: the floor's runs are updates
        return m;
    }
    GuestPtr<framework::TaskManager> pictureFloorTasks, itemFloorTasks;
    static GuestPtr<framework::TaskManager> Use(GuestPtr<framework::TaskManager> m) {
        framework::Scheduler()->manager = m;
        framework::Scheduler()->currentLevel = 0xFF;
        return m;
    }
    GuestPtr<TaskNode> Spawn(GuestAddress start, GuestAddress update, GuestAddress end) {
        GuestPtr<TaskNode> n = framework::SpawnTask(nullptr, 0, 0, 0, start, update, end);
        n->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return n;
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_PictureGridFrame(benchmark::State& state) {
    World& w = GetWorld();
    World::Use(w.pictureTasks);
    const frontend::PictureGallery& g = *frontend::PictureGalleryOf(w.picture);
    if (g.phase != frontend::kPictureGalleryGrid || g.pending != 0u || g.cells != 45 ||
        Load32(g.thumbnailNodes + 44 * 4) == 0) {
        state.SkipWithError("the group-1 grid was not built");
        return;
    }
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        framework::RunTaskList(w.pictureTasks);
        benchmark::DoNotOptimize(g_serviceCalls);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_PictureGridFrame);

void BM_ItemListFrame(benchmark::State& state) {
    World& w = GetWorld();
    World::Use(w.itemTasks);
    const frontend::GalleryWork& g = *frontend::GalleryWorkOf(w.items);
    if (g.phase != frontend::kItemGalleryList || g.rows[5] == 0u || g.count != 20) {
        state.SkipWithError("the item gallery's list was not opened");
        return;
    }
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        framework::RunTaskList(w.itemTasks);
        benchmark::DoNotOptimize(g_serviceCalls);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
}
BENCHMARK(BM_ItemListFrame);

// ---- host-native: the same work on host records -------------------------------

struct NativeSprite {
    float base[3];
    float colour[4];
    float scaleX, scaleY;
    uint8_t enabled;
};
struct NativePulse {
    float position[3];
    float alpha, step, upper, lower, reversal;
};
struct NativeGrid {
    NativeSprite thumbnails[45];
    int32_t thumbnail[45];
    NativePulse cursor;
    int32_t current, columns, rows;
    float originX, originY;
};

// The task walk, natively: a list of task records visited in order, each
// one's routine called when it has one.
struct NativeTask {
    NativeTask* next;
    uint16_t flags;
    uint8_t state;
    void (*update)(void*);
    void* work;
};
void WalkTasks(NativeTask* first) {
    for (NativeTask* t = first; t; t = t->next) {
        benchmark::DoNotOptimize(t->flags);
        if (t->state == 3 && t->update) t->update(t->work);
    }
}
std::vector<NativeTask> TaskList(size_t count) {
    std::vector<NativeTask> tasks(count);
    for (size_t i = 0; i < count; ++i)
        tasks[i] = NativeTask{i + 1 < count ? &tasks[i + 1] : nullptr, 2, 3, nullptr, nullptr};
    return tasks;
}

// What the stand-in services are called with, natively: the same address.
template <class... A>
void CallService(GuestAddress at, A... args) {
    CallGuest<void>(at, args...);
}

void NativePulseStep(NativePulse& p) {
    float value = p.alpha + p.step;
    if (value > p.upper) {
        value = p.upper;
        p.step *= p.reversal;
    }
    if (value < p.lower) {
        value = p.lower;
        p.step *= p.reversal;
    }
    p.alpha = value;
}

void NativeBand(float x1, float x2, float y1, float y2, float z, float alpha, float* vertices, float* colours) {
    const float xs[6] = {0.0f, 0.0f, x1, x1, x2, x2};
    const float ys[6] = {y1, y2, y1, y2, y1, y2};
    for (int v = 0; v < 6; ++v) {
        vertices[4 * v] = xs[v], vertices[4 * v + 1] = ys[v], vertices[4 * v + 2] = z, vertices[4 * v + 3] = 1.0f;
        colours[4 * v] = colours[4 * v + 1] = colours[4 * v + 2] = 0.0f;
        colours[4 * v + 3] = v < 4 ? alpha : 0.0f;
    }
    benchmark::DoNotOptimize(vertices);
    CallService(GUEST_ADDRESS_OF(render::DrawPolygonFloatColours), 6, 0u, 0u, 1u, 1.0f);
}

uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

void NativeGridFrame(NativeGrid& grid, const frontend::PictureGalleryImageData& k, uint32_t repeat) {
    if (CallGuest<uint32_t>(GUEST_ADDRESS_OF(framework::DimUpdate)) != 0) return;
    // The cursor: no buttons, no move.
    benchmark::DoNotOptimize(repeat);
    const float h = 42.0f, q = k.pitchSmall;
    grid.cursor.position[0] = static_cast<float>(grid.current % grid.columns) * q + grid.originX - h * k.highlightScale;
    grid.cursor.position[1] = static_cast<float>(grid.current / grid.columns) * q + grid.originY - h * k.highlightScale;
    grid.cursor.position[2] = 1.0f;
    for (int c = 0; c < 45; ++c) {
        NativeSprite& s = grid.thumbnails[c];
        const bool selected = c == grid.current;
        const float v = selected ? 1.0f : 0.5f, scale = selected ? k.highlightScale : 1.0f;
        s.colour[0] = s.colour[1] = s.colour[2] = v;
        s.scaleX = s.scaleY = scale;
    }
    float vertices[24], colours[24];
    NativeBand(k.bandX1, k.bandX2, k.bandY1, k.bandY2, k.bandDepth, k.startScale, vertices, colours);
    const GuestAddress group = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(text::LookupText), 0x01000024u, 1);
    const GuestAddress title = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(text::LookupText), 0x01000022u, 1);
    CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.titleFormat, -1, Bits(k.titleX), Bits(k.titleY), title, group);
    CallService(GUEST_ADDRESS_OF(frontend::DrawInfoPanelText), 0x0100007Au, 0u, 1u, 0u);
}

// The native grid both grid benchmarks run: 9 x 5 thumbnails and the cursor.
void SetUpNativeGrid(NativeGrid& grid) {
    std::memset(&grid, 0, sizeof grid);
    grid.columns = 9, grid.rows = 5, grid.originX = 100.0f, grid.originY = 80.0f;
    grid.cursor = NativePulse{{0, 0, 0}, 0.5f, 0.02f, 0.8f, 0.2f, -1.0f};
    for (int c = 0; c < 45; ++c) grid.thumbnail[c] = c;
}

void BM_NativePictureGridFrame(benchmark::State& state) {
    GetWorld();
    std::vector<NativeGrid> grids(1);
    NativeGrid& grid = grids[0];
    SetUpNativeGrid(grid);
    // The gallery, its background, 45 thumbnails and the cursor.
    std::vector<NativeTask> tasks = TaskList(48);
    tasks[0].update = [](void* g) {
        NativeGridFrame(*static_cast<NativeGrid*>(g), frontend::g_pictureGalleryImageData, 0);
    };
    tasks[0].work = &grid;
    tasks[47].update = [](void* p) { NativePulseStep(*static_cast<NativePulse*>(p)); };
    tasks[47].work = &grid.cursor;
    for (auto _ : state) {
        WalkTasks(&tasks[0]);
        benchmark::DoNotOptimize(grid.thumbnails[44].scaleX);
    }
}
BENCHMARK(BM_NativePictureGridFrame);

// The floor of the grid frame: the native frame's work, with the walk over
// its tasks done in guest records by the least any runner that keeps the
// game's records does (bench/task_floor.h), over as many tasks as the
// gallery runs, each a do-nothing routine called by address. No gallery
// frame in guest memory does less than this.
void BM_PictureGridFloor(benchmark::State& state) {
    World& w = GetWorld();
    World::Use(w.pictureFloorTasks);
    std::vector<NativeGrid> grids(1);
    NativeGrid& grid = grids[0];
    SetUpNativeGrid(grid);
    for (auto _ : state) {
        zuk::bench::RunTaskListFloor(w.pictureFloorTasks, 0);
        NativeGridFrame(grid, frontend::g_pictureGalleryImageData, 0);
        NativePulseStep(grid.cursor);
        benchmark::DoNotOptimize(grid.thumbnails[44].scaleX);
    }
}
BENCHMARK(BM_PictureGridFloor);

struct NativeEntry {
    int16_t code, textBase;
};
struct NativeList {
    NativeEntry list[20];
    NativePulse cursor;
    int16_t cursorIndex, top, count, item, bounce, transition;
    int8_t bounceTable[16];
};

// The entry `index` (1-based) of a little-endian text table on the host.
const char* NativeTableText(const std::vector<uint8_t>& table, int32_t index) {
    uint32_t count;
    std::memcpy(&count, table.data() + 4, 4);
    if (index < 1 || static_cast<uint32_t>(index) > count) return "";
    uint32_t offset;
    std::memcpy(&offset, table.data() + 8 + 4 * (index - 1), 4);
    return reinterpret_cast<const char*>(table.data() + 8 + 4 * count + offset);
}

void NativeListFrame(NativeList& l, const frontend::ItemGalleryImageData& k, const std::vector<uint8_t>& table) {
    if (CallGuest<uint32_t>(GUEST_ADDRESS_OF(framework::DimUpdate)) != 0) return;
    float vertices[24], colours[24];
    NativeBand(k.bandMiddleX, k.bandRightX, k.bandTopY, k.bandBottomY, k.bandZ, k.bandAlpha, vertices, colours);
    const GuestAddress title = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(text::LookupText), 0x0100002Fu, 1);
    CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.titleFormat, -1, Bits(k.titleX), Bits(k.titleY), title);
    CallService(GUEST_ADDRESS_OF(frontend::DrawInfoPanelText), 0x01000088u, 0u, 1u, 0u);
    const float b = static_cast<float>(l.bounceTable[l.bounce / 2]);
    if (l.top != 0)
        CallService(GUEST_ADDRESS_OF(render::DebugPrintAt), k.listMarkerX, k.listUpY + b, k.listUpFormat, -1);
    if (l.top < l.count - 6)
        CallService(GUEST_ADDRESS_OF(render::DebugPrintAt), k.listMarkerX, k.listDownY - b, k.listDownFormat, -1);
    l.bounce = static_cast<int16_t>(l.bounce + 1 >= 32 ? 0 : l.bounce + 1);
    const NativeEntry& e = l.list[l.cursorIndex];
    CallService(GUEST_ADDRESS_OF(render::SetScreenTextDepth), k.captionTextSize);
    CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.captionStyleFormat, -1);
    const bool open =
        CallGuest<int32_t>(GUEST_ADDRESS_OF(progress::GetMappedSlotStatus), int32_t{e.code}, int32_t{l.item}) != 0;
    if (open) {
        const char* name = NativeTableText(table, e.textBase + l.item);
        benchmark::DoNotOptimize(name);
        CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.itemFormat, -1, Bits(k.itemX), Bits(k.itemY), kEmptyText);
    } else {
        CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.lockedFormat, -1, Bits(k.lockedX), Bits(k.lockedY));
    }
    const char* label = NativeTableText(table, 506);
    benchmark::DoNotOptimize(label);
    const GuestAddress name = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(text::LookupText), 0x0500009Cu + e.code, 1);
    CallService(GUEST_ADDRESS_OF(render::DebugPrint), k.nameFormat, -1, Bits(k.nameX), Bits(k.nameY), kEmptyText, name);
    CallService(GUEST_ADDRESS_OF(render::SetScreenTextDepth), 0.0f);
    if (l.transition == 0) {
        // No buttons: no step, no move, no scroll.
        l.cursor.position[0] = static_cast<float>(l.item) * 56.0f + k.iconX - k.highlightHalf;
        l.cursor.position[1] = static_cast<float>(l.cursorIndex - l.top) * k.rowSpacing + k.firstRowY - k.highlightHalf;
        l.cursor.position[2] = k.highlightZ;
    }
}

// The native list both list benchmarks run: twenty entries and the cursor.
void SetUpNativeList(NativeList& l) {
    std::memset(&l, 0, sizeof l);
    for (int i = 0; i < 20; ++i) l.list[i] = NativeEntry{static_cast<int16_t>(i), static_cast<int16_t>(12 * i)};
    for (int i = 0; i < 16; ++i) l.bounceTable[i] = static_cast<int8_t>(i < 8 ? i : 15 - i);
    l.count = 20;
    l.cursor = NativePulse{{0, 0, 0}, 0.5f, 0.02f, 0.8f, 0.2f, -1.0f};
}

void BM_NativeItemListFrame(benchmark::State& state) {
    GetWorld();
    std::vector<NativeList> lists(1);
    NativeList& l = lists[0];
    SetUpNativeList(l);
    // The gallery, its background, the cursor and six rows.
    std::vector<NativeTask> tasks = TaskList(9);
    tasks[0].update = [](void* g) {
        NativeListFrame(*static_cast<NativeList*>(g), frontend::g_itemGalleryImageData, g_textFile);
    };
    tasks[0].work = &l;
    tasks[2].update = [](void* p) { NativePulseStep(*static_cast<NativePulse*>(p)); };
    tasks[2].work = &l.cursor;
    for (auto _ : state) {
        WalkTasks(&tasks[0]);
        benchmark::DoNotOptimize(l.cursor.alpha);
    }
}
BENCHMARK(BM_NativeItemListFrame);

// The floor of the list frame, as the grid's: the native frame's work with
// the walk over its tasks at the least a runner does in guest records.
void BM_ItemListFloor(benchmark::State& state) {
    World& w = GetWorld();
    World::Use(w.itemFloorTasks);
    std::vector<NativeList> lists(1);
    NativeList& l = lists[0];
    SetUpNativeList(l);
    for (auto _ : state) {
        zuk::bench::RunTaskListFloor(w.itemFloorTasks, 0);
        NativeListFrame(l, frontend::g_itemGalleryImageData, g_textFile);
        NativePulseStep(l.cursor);
        benchmark::DoNotOptimize(l.cursor.alpha);
    }
}
BENCHMARK(BM_ItemListFloor);

}  // namespace galleries_bench

ZUK_BENCH_RATIO(BM_PictureGridFrame, BM_NativePictureGridFrame, 3.0);
ZUK_BENCH_RATIO(BM_ItemListFrame, BM_NativeItemListFrame, 3.0);
// For information (no goal): each frame's floor (the native work walked by
// the least a runner does in guest records) against the native frame, and
// each frame against its floor.
ZUK_BENCH_RATIO(BM_PictureGridFloor, BM_NativePictureGridFrame, 0.0);
ZUK_BENCH_RATIO(BM_PictureGridFrame, BM_PictureGridFloor, 0.0);
ZUK_BENCH_RATIO(BM_ItemListFloor, BM_NativeItemListFrame, 0.0);
ZUK_BENCH_RATIO(BM_ItemListFrame, BM_ItemListFloor, 0.0);
// A steady gallery frame allocates nothing.
ZUK_BENCH_COUNT(BM_PictureGridFrame, "allocations per frame", 0);
ZUK_BENCH_COUNT(BM_ItemListFrame, "allocations per frame", 0);
