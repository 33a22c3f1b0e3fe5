// libFuzzer options: -max_len=8192
// Menu pages built from random bytes: row counts and kinds, availability
// codes, text ids, flags and item fields. Every address an item holds is
// put inside the page's own area (or 0); routines are 0. The page is opened
// (placing and measuring with reset), measured, run for a frame of the menu
// with random buttons, and drawn: each ends, and nothing outside the page's
// area and its variables is written.
#include <algorithm>
#include <cstring>

#include "fuzz/debug_text_world.h"
#include "fuzz/guest_world.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_draw.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/screens.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kTasks = 0x20300000;  // the task manager and its nodes
constexpr uint32_t kNodes = 64;
constexpr GuestAddress kPad = 0x20340000;
// The page's area between two guard bands, then the variables between two more.
constexpr uint32_t kGuard = 0x1000;
constexpr GuestAddress kArea = 0x20400000;
constexpr uint32_t kAreaSize = 0x8000;
constexpr GuestAddress kPage = kArea + kGuard;
constexpr GuestAddress kEntries = kPage + 0x100;
constexpr GuestAddress kItems = kPage + 0x1000;
constexpr uint32_t kItemSize = 0x100;
constexpr uint32_t kMaxRows = 24;
constexpr GuestAddress kVariables = kPage + kAreaSize + kGuard;
constexpr uint32_t kVariablesSize = 0x100;
constexpr GuestAddress kEnd = kVariables + kVariablesSize + kGuard;
// Texts the items name: letters from the input, nothing writes them.
constexpr GuestAddress kTexts = 0x20480000;
constexpr uint32_t kTextsSize = 0x400;

struct World {
    fuzz::GuestWorld guest;
    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        for (const char* category : {"cpu", "game", "io"}) fuzz::SilenceLogCategory(category);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        // Distinct, ordinary layout constants.
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007C8, 1.0f},  {0x820007D0, 0.5f},   {0x820007D8, 2.0f},  {0x82000958, 1.0f},
            {0x82006808, 12.0f}, {0x8200680C, 20.0f},  {0x82006804, 4.0f},  {0x8200DED4, 10.0f},
            {0x82004194, 8.0f},  {0x820067F8, 30.0f},  {0x820067FC, 40.0f}, {0x82006800, 50.0f},
            {0x820067B8, 16.0f}, {0x820067AC, 100.0f}, {0x820067B0, 2.0f},  {0x820067B4, 0.5f},
        };
        for (const auto& [at, value] : floats) StoreFloat(at, value);
        const std::pair<GuestAddress, const char*> strings[] = {
            {0x8200552C, "%s"}, {0x820067DC, "%s%s"}, {0x820067E4, "%s%d"}, {0x82006820, "%s"}};
        for (const auto& [at, text] : strings) std::memcpy(HostPtr(at), text, std::strlen(text) + 1);
        Store32(0x82577CD4, 1);
    }
    // A fresh task list and screen stack.
    void Reset() {
        GuestPtr<game::framework::TaskManager> manager = game::framework::InitTaskManager(kTasks, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->current = GuestPtr<TaskNode>();
        game::framework::Scheduler()->currentLevel = 0xFF;
        game::framework::InstallGenericTaskDescriptor();
        std::memset(HostPtr(kScreenManagerBlockAddress), 0, sizeof(ScreenManagerBlock));
        StartScreenManager(0, kPad);
        game::render::ResetCommandList(game::render::CommandList());
        using namespace game::framework;
        std::memcpy(HostPtr(game::render::kDebugTextSettingsAddress),
                    HostPtr(game::render::g_debugTextImageData.defaults), sizeof(game::render::DebugTextSettings));
        game::render::DebugItems()->count = 0u;
    }
};

// An address inside the page's area, or 0.
uint32_t Inside(uint32_t word, uint32_t span = kAreaSize - 0x40) {
    if ((word & 0xF) == 0) return 0;
    return kPage + (word % span & ~3u);
}

uint32_t Variable(uint32_t word) { return kVariables + (word % (kVariablesSize - 8) & ~3u); }

// A text of the text area, or 0.
uint32_t Text(uint32_t word) { return (word & 0xF) == 0 ? 0u : kTexts + word % (kTextsSize - 1); }

// Puts every address field of the item of `kind` at `item` inside the areas.
void TameItem(uint32_t kind, GuestAddress item) {
    auto word = [&](uint32_t offset) { return Load32(item + offset); };
    switch (kind) {
        case kRowSpinner:
            Store32(item, Variable(word(0)));
            break;
        case kRowSwitch:
            Store32(item, Variable(word(0)));
            break;
        case kRowOption:
            Store32(item + 76, Inside(word(76)));
            Store32(item + 80, (word(80) & 7) == 0 ? 0u : Variable(word(80)));
            Store32(item + 92, 0);
            Store32(item + 124, 0);
            break;
        case kRowCommand:
            Store32(item, 0), Store32(item + 4, 0);
            break;
        case kRowCall:
            Store32(item, 0), Store32(item + 4, 0);
            break;
        case kRowTask:
            Store32(item, 0), Store32(item + 4, 0), Store32(item + 8, 0);
            break;
        case kRowList: {
            Store32(item, Text(word(0)));
            // The string table lies in the item's own last 64 bytes and names strings in the area.
            GuestAddress table = item + kItemSize - 64;
            Store32(item + 28, (word(28) & 1) != 0 ? table : 0u);
            Store32(item + 4, static_cast<uint32_t>(static_cast<int32_t>(word(4) % 18) - 2));  // items -2 .. 15
            for (uint32_t i = 0; i < 16; ++i) Store32(table + 4 * i, Text(Load32(table + 4 * i)));
            Store32(item + 32, 0), Store32(item + 36, 0);
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 16) return 0;
    world.Reset();
    // The area and the variables come from the input (repeated), the guards are a pattern.
    uint8_t* area = HostPtr(kArea);
    std::memset(area, 0xA5, kEnd - kArea);
    for (uint32_t i = 0; i < kAreaSize; ++i) area[kGuard + i] = data[i % size];
    for (uint32_t i = 0; i < kVariablesSize; ++i) HostPtr(kVariables)[i] = data[(i * 7 + 3) % size];
    Store8(kPage + kAreaSize - 1, 0);
    // Texts carry the debug layer's escape codes, which take the print's
    // arguments; a page's texts are the image's, so the random ones here are
    // letters only (and a command row's own label in its item, likewise).
    for (uint32_t i = 0; i < kTextsSize; ++i)
        Store8(kTexts + i,
               i % 13 == 12 || i == kTextsSize - 1 ? 0 : static_cast<uint8_t>('A' + data[(i * 5 + 1) % size] % 26));

    const uint32_t rows = data[0] % (kMaxRows + 1);
    GuestPtr<ScreenDescriptor> page(kPage);
    page->entries = kEntries;
    page->rowCount = static_cast<int32_t>(Load32(kPage + 116) % 40) - 4;
    page->routine = 0;
    page->routine2 = 0;
    page->openFrames = 1;
    page->closeFrames = 1;
    for (uint32_t r = 0; r < rows; ++r) {
        GuestPtr<MenuEntry> e(kEntries + 32 * r);
        uint32_t kind = e->kind % 17;
        GuestAddress item = kItems + kItemSize * r;
        e->kind = kind;
        // A sub-page row opens this page again; the other rows their own item (or none).
        e->item = kind == kRowSubPage ? kPage : ((e->item & 7) == 0 ? 0u : item);
        if (e->item == item) TameItem(kind, item);
        if (kind == kRowCommand)
            for (uint32_t i = 12; i < 28; ++i)
                Store8(item + i, i == 27 ? 0 : static_cast<uint8_t>('a' + Load8(item + i) % 26));
    }
    GuestPtr<MenuEntry>(kEntries + 32 * rows)->kind = kRowEnd;

    std::memcpy(HostPtr(kPad), data, std::min<size_t>(size, 16));
    int32_t id = OpenScreenWithSound(page, kPad);
    if (id >= 0) {
        GuestPtr<ScreenWork> screen(Screens()->workAreas[id]);
        std::memcpy(HostPtr(kScreenPadCopyAddress), data, 16);
        screen->inputEnable = 1;
        MeasureMenuScreen(screen, 0);
        UpdateMenuScreen(screen);
        DrawMenuScreen(screen);
        MeasureMenuScreen(screen, 1);
    }
    // Nothing outside the page's area and the variables was written.
    for (GuestAddress at : {kArea, kPage + kAreaSize, kVariables + kVariablesSize})
        for (uint32_t i = 0; i < kGuard; ++i)
            if (Load8(at + i) != 0xA5) __builtin_trap();
    return 0;
}
