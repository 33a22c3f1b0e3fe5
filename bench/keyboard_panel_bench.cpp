// One frame of the on-screen keyboard panel while it takes input (the keys'
// characters, labels and captions printed, the key under the cursor enlarged
// and tinted, the cursor placed, sized and pulsing, the texture bits of the 50
// sprites marked), set against host-native code making the same print calls
// and the same sprite writes. Goal: at most 3 times the baseline; and the
// frame allocates nothing.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench/allocations.h"
#include "bench/ratio.h"
#include "fuzz/debug_text_world.h"
#include "game/camera/camera_node.h"
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/lobby/message_text.h"
#include "game/render/draw/command_list.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"

namespace keyboard_panel_bench {
using namespace guest;
using namespace game::frontend;
using game::framework::kTaskWorkOffset;
using game::framework::TaskNode;

constexpr GuestAddress kTables = 0x20000000;
constexpr GuestAddress kLayout = 0x20008000;
constexpr GuestAddress kImage = 0x20009000;
constexpr GuestAddress kView = 0x2000C000;
constexpr GuestAddress kCommandBuffer = 0x20100000;
constexpr GuestAddress kData = 0x20400000;
constexpr GuestAddress kCaptionWord = 0x203FFFF0;
constexpr uint32_t kNodes = 80;
constexpr int32_t kCursorKey = 13;

void AnswerCaption(GuestContext& context, uint8_t*) { context.r3 = Load32(kCaptionWord); }
void AnswerHolder(GuestContext& context, uint8_t*) { context.r3 = kData + 0x3F000; }

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    ScopedContextBinding binding{context};
    GuestAddress next = kData;
    GuestPtr<game::framework::TaskManager> manager;
    GuestPtr<KeyboardPanel> panel;
    GuestPtr<TextEntry> entry;
    GuestPtr<TextureResource> resource;

    GuestAddress Take(uint32_t size) {
        GuestAddress at = next;
        std::memset(HostPtr(at), 0, size);
        next += (size + 15) & ~15u;
        return at;
    }
    GuestAddress String(const std::string& s) {
        const GuestAddress at = Take(uint32_t(s.size() + 1));
        std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
        return at;
    }
    GuestPtr<TaskNode> Plain(GuestPtr<TaskNode> parent) {
        GuestPtr<TaskNode> n = game::framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
        n->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
        return n;
    }
    World() {
        using namespace game::framework;
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        fuzz::SetUpDebugTextWorld({kTables, kLayout, kImage, kView, kCommandBuffer});
        manager = InitTaskManager(Take(sizeof(TaskManager) + kNodes * sizeof(TaskNode) + 16), 0, kNodes);
        Scheduler()->manager = manager;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        // The screen that holds the texture resource, four levels above the panel.
        GuestPtr<TaskNode> owner = Plain(GuestPtr<TaskNode>());
        GuestPtr<TaskNode> entryNode = Plain(Plain(Plain(owner)));
        resource = CreateTextureResource(owner, 0, 0);
        resource->data = Take(64);
        Store32(owner.Address() + uint32_t(kTaskWorkOffset) + 36, resource.Address());
        entry = GuestPtr<TextEntry>(entryNode.Address() + uint32_t(kTaskWorkOffset));
        entry->cursor = kCursorKey, entry->previousCursor = kCursorKey;
        KeyboardPanelImageData& d = g_keyboardPanelImageData;
        d.fadeMax = 1.0f, d.fadeStep = 0.25f;
        d.backgroundWidth = 560, d.backgroundHeight = 200, d.gridX = 40, d.gridY = 40, d.keyStep = 40;
        d.keyDepth = 0.01f, d.specialColumnX = 20, d.endKeyY = 4, d.endMarkerX = 8, d.endMarkerY = 12;
        d.keySize = 36, d.wideKeyWidth = 90, d.endKeyHeight = 76;
        d.highlightScale = 1.2f, d.wideHighlightScale = 1.1f, d.tallHighlightScale = 1.05f, d.highlightTint = 0.6f;
        d.cursorWidthCharacter = 40, d.cursorWidthSpecial = 96, d.cursorHeightEnd = 2, d.cursorHeightOther = 1;
        d.cursorSizeScale = 1.0f, d.cursorDepth = 0.02f, d.labelX = 8, d.captionX = 100;
        d.captionOffset1 = 10, d.captionOffset2 = 20;
        d.styleValue1 = 1.0, d.styleValue2 = 0.5, d.styleValue3 = 1.0;
        d.listTable = Take(16);
        for (int i = 0; i < 6; ++i) d.formats[i] = String("");
        d.characterFormat = String("%c");
        d.backspaceFormat = String("BS"), d.spaceFormat = String("SP"), d.endFormat = String("END");
        d.stringFormat = String("%s");
        g_textEntryImageData.keyCharacterTable = String("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@");
        Store32(kCaptionWord, String("Caption"));
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::frontend::LookupTextOrNull), &AnswerCaption);
        const auto load = zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::LoadTextureSet), &AnswerHolder);
        panel = GuestPtr<KeyboardPanel>(CreateKeyboardPanel(entryNode.Address(), 1, 0, 0.0f, 300.0f, 1.0f));
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::LoadTextureSet), load);
        SetKeyboardState(panel.Address(), 1);
        SetKeyboardState(panel.Address(), 3);
        Scheduler()->current = GuestPtr<TaskNode>(panel->node);
        Scheduler()->currentWork = panel.Address();
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_KeyboardPanelFrame(benchmark::State& state) {
    World& world = GetWorld();
    GuestPtr<TaskNode> node(world.panel->node);
    UpdateKeyboardPanel(node);  // the run's first frame
    zuk::bench::AllocationCounter allocations;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        UpdateKeyboardPanel(node);
    }
    state.counters["allocations per frame"] = allocations.StopPerIteration(state);
    if (GuestPtr<ScreenSprite>(world.panel->sprites[KeyDisplayIndex(kCursorKey) + 1])->entry.scaleX != 1.2f)
        state.SkipWithError("the key under the cursor was not highlighted");
}
BENCHMARK(BM_KeyboardPanelFrame);

// ---- host-native: the same prints and sprite writes ---------------------------------

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

void BM_NativeKeyboardPanelFrame(benchmark::State& state) {
    World& world = GetWorld();
    const KeyboardPanelImageData& d = g_keyboardPanelImageData;
    GuestPtr<KeyboardPanel> p = world.panel;
    const GuestAddress print = GUEST_ADDRESS_OF(game::render::DebugPrint);
    const GuestAddress printAt = GUEST_ADDRESS_OF(game::render::DebugPrintAt);
    const GuestAddress keys = g_textEntryImageData.keyCharacterTable;
    GuestPtr<ScreenSprite> sprites[kKeyboardSprites];
    for (int i = 0; i < kKeyboardSprites; ++i) sprites[i] = GuestPtr<ScreenSprite>(p->sprites[i]);
    const float x0 = 0.0f + d.gridX, y0 = 300.0f + d.gridY, s = d.keyStep;
    const float special = x0 + 11 * s, endY = y0 + 2 * s + d.endKeyY;
    float timer = 0.0f;
    for (auto _ : state) {
        game::render::ResetCommandList(game::render::CommandList());
        CallRegistered<&game::render::ResetDebugText>(0);
        CallGuest<void>(print, d.formats[0], uint64_t(1));
        CallGuest<void>(print, d.formats[1], Bits(1.0));
        CallGuest<void>(print, d.formats[2], Bits(1.0));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 11; ++column)
                CallGuest<void>(printAt, x0 + float(column) * s, y0 + float(row) * s, d.characterFormat,
                                uint64_t(Load8(keys + uint32_t(row * 11 + column))));
        CallGuest<void>(print, d.formats[3], Bits(d.styleValue1), Bits(d.styleValue1), Bits(d.styleValue2));
        CallGuest<void>(printAt, special + d.labelX, y0, d.backspaceFormat);
        CallGuest<void>(printAt, special + d.labelX, y0 + s, d.spaceFormat);
        CallGuest<void>(printAt, special + d.labelX, endY + d.endMarkerY, d.endFormat);
        CallGuest<void>(print, d.formats[4]);
        CallGuest<void>(print, d.formats[5], Bits(d.styleValue3), Bits(d.styleValue3));
        const float cy[4] = {y0, y0 + s, endY - d.captionOffset1, endY + d.captionOffset2};
        for (int i = 0; i < 4; ++i)
            CallGuest<void>(printAt, special + d.captionX, cy[i], d.stringFormat,
                            CallRegistered<&game::frontend::LookupTextOrNull>(kKeyboardCaptionTexts[i]));
        // The key under the cursor, the cursor sprite and the texture bits.
        game::effects::SpriteEntry& key = sprites[KeyDisplayIndex(kCursorKey) + 1]->entry;
        key.scaleX = d.highlightScale, key.scaleY = d.highlightScale;
        key.colour.x = 1.0f, key.colour.y = d.highlightTint, key.colour.z = d.highlightTint;
        game::effects::SpriteEntry& cursor = sprites[kKeyboardCursor]->entry;
        cursor.position.x = key.position.x, cursor.position.y = key.position.y;
        cursor.position.z = key.position.z - d.cursorDepth;
        cursor.sizeX = d.cursorSizeScale * d.cursorWidthCharacter;
        cursor.sizeY = d.cursorSizeScale * d.highlightScale * d.cursorHeightOther;
        const int w = int(timer) & 63;
        cursor.colour.w = float(w < 32 ? w : 64 - w) * (1.0f / 32.0f);
        uint64_t bits = 0;
        for (int i = 0; i < kKeyboardSprites; ++i)
            if (sprites[i]->entry.visible != 0) bits |= uint64_t(1) << sprites[i]->textureIndex;
        world.resource->usedTextures[0] = uint64_t(world.resource->usedTextures[0]) | bits;
        timer += 1.0f;
        benchmark::DoNotOptimize(timer);
    }
}
BENCHMARK(BM_NativeKeyboardPanelFrame);

}  // namespace keyboard_panel_bench

ZUK_BENCH_RATIO(BM_KeyboardPanelFrame, BM_NativeKeyboardPanelFrame, 3.0);
// A frame of the keyboard allocates nothing.
ZUK_BENCH_COUNT(BM_KeyboardPanelFrame, "allocations per frame", 0);
