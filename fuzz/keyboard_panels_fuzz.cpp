// libFuzzer options: -max_len=4808
// short run: 90 s (600 frames of the keyboard's task list an input)
// replay inputs: 10
// Random pad words into an open text entry with its real keyboard and text
// field panels for 600 frames of the task list: a maximum length and a start
// text from the first bytes, then two button words a frame (repeated when the
// input runs out). Each frame the cursor stays on a key (0..46), the length
// within the maximum, the panels in their states, the cursor sprite on the key
// under the cursor, the used-texture bits in the bit set's first word; the
// buffer's bytes after it keep their guard value.
#include <cstring>

#include "fuzz/guest_world.h"
#include "game/framework/task_runner.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/lobby/message_text.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;
using namespace game::frontend;
using game::framework::kTaskWorkOffset;
using game::framework::TaskNode;

constexpr GuestAddress kTasks = 0x20000000;
constexpr uint32_t kNodes = 80;
constexpr GuestAddress kPad = 0x20080000;
constexpr GuestAddress kBuffer = 0x20081000;
constexpr GuestAddress kKeys = 0x20082000;
constexpr GuestAddress kText = 0x20083000;
constexpr GuestAddress kHolder = 0x20084000;
constexpr GuestAddress kLoaded = 0x20085000;
constexpr uint32_t kGuard = 64;

void AnswerHolder(guest::GuestContext& context, uint8_t*) { context.r3 = kHolder; }
void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

struct World {
    fuzz::GuestWorld guest;
    World() {
        fuzz::SilenceLogCategory("game");
        fuzz::SilenceLogCategory("crt");
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        // The sprites' texture sets share one holder that is never released
        // (the world's tasks are dropped with the manager, not ended).
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::render::LoadTextureSet), &AnswerHolder);
        zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::frontend::LookupTextOrNull), &AnswerZero);
        std::memcpy(guest::HostPtr(kKeys), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@", 45);
        g_textEntryImageData.keyCharacterTable = kKeys;
        g_textFieldImageData.fadeStep = 0.5f;
        g_keyboardPanelImageData.fadeMax = 1.0f, g_keyboardPanelImageData.fadeStep = 0.5f;
        g_keyboardPanelImageData.keyStep = 10.0f, g_keyboardPanelImageData.cursorDepth = 0.5f;
    }
};

GuestPtr<TaskNode> Plain(GuestPtr<TaskNode> parent) {
    GuestPtr<TaskNode> n = game::framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (n) n->descriptor = GuestPtr<game::framework::TaskDescriptor>(game::framework::kGenericTaskDescriptorAddress);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace game::framework;
    static World world;
    if (size < 3) return 0;
    const int32_t max = data[0] % 33;
    g_textEntryImageData.pressDuration = float(data[1] % 8);
    const size_t textLength = data[2] % 40;
    if (size < 3 + textLength) return 0;
    std::memset(guest::HostPtr(kTasks), 0, sizeof(TaskManager) + kNodes * sizeof(TaskNode) + 16);
    GuestPtr<TaskManager> manager = InitTaskManager(kTasks, 0, kNodes);
    Scheduler()->manager = manager;
    Scheduler()->currentLevel = 0xFF;
    InstallGenericTaskDescriptor();
    std::memset(guest::HostPtr(kBuffer), 0xEE, uint32_t(max) + 1 + kGuard);
    std::memset(guest::HostPtr(kText), 0, 64);
    std::memcpy(guest::HostPtr(kText), data + 3, textLength);
    std::memset(guest::HostPtr(kPad), 0, 16);

    GuestPtr<TaskNode> owner = Plain(GuestPtr<TaskNode>());
    GuestPtr<TaskSlotGroup> group = CreateTaskSlotGroup(owner, 0, 0, 0);
    GuestPtr<TextureResource> resource = CreateTextureResource(GetTaskSlotGroupChild(group, 2), 0, 0);
    fuzz::Expect(bool(resource));
    resource->data = kLoaded;
    guest::Store32(owner.Address() + uint32_t(kTaskWorkOffset) + 36, resource.Address());
    GuestPtr<TextEntry> e = CreateTextEntry(GetTaskSlotGroupChild(group, 0), 0, 0, max, kBuffer, kPad, data[1] & 1);
    fuzz::Expect(bool(e));
    SetTextEntryText(e, kText);
    SetTextEntryState(e, 1);
    GuestPtr<KeyboardPanel> keyboard(e->keyboard);
    const uint8_t* words = data + 3 + textLength;
    const size_t wordBytes = size - 3 - textLength;
    for (uint32_t frame = 0; frame < 600; ++frame) {
        if (e->state == 2u) SetTextEntryState(e, 3);
        if (e->state == 4u) SetTextEntryState(e, 3);  // take input again after End
        if (wordBytes >= 8) {
            const uint8_t* w = words + (8 * frame) % (wordBytes - wordBytes % 8);
            guest::Store32(kPad + 4, fuzz::InputWord(w));
            guest::Store32(kPad + 12, fuzz::InputWord(w + 4));
        }
        manager->laterPass = 0;
        RunTaskList(manager);
        fuzz::Expect(e->cursor >= 0 && e->cursor <= kKeyEnd);
        fuzz::Expect(e->length >= 0 && e->length <= max);
        fuzz::Expect(keyboard->state <= 5u && GuestPtr<TextFieldPanel>(e->field)->state <= 5u);
        if (keyboard->state == 3u) {
            const GuestPtr<ScreenSprite> key(keyboard->sprites[KeyDisplayIndex(e->cursor) + 1]);
            const GuestPtr<ScreenSprite> cursor(keyboard->sprites[kKeyboardCursor]);
            fuzz::Expect(cursor->entry.position.x == key->entry.position.x);
        }
        fuzz::Expect(uint64_t(resource->usedTextures[1]) == 0 && uint64_t(resource->usedTextures[2]) == 0 &&
                     uint64_t(resource->usedTextures[3]) == 0);
    }
    for (uint32_t i = uint32_t(max) + 1; i < uint32_t(max) + 1 + kGuard; ++i)
        fuzz::Expect(guest::Load8(kBuffer + i) == 0xEE);
    fuzz::Expect(guest::Load8(kBuffer + uint32_t(max)) == 0);
    return 0;
}
