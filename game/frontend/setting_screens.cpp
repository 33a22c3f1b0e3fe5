// The setting screens and their building blocks.
#include "game/frontend/setting_screens.h"

#include <cstring>

#include "game/framework/task.h"
#include "game/frontend/menu_screens.h"

namespace game::frontend {

namespace {

using framework::TaskNode;

GuestPtr<HeadingTask> Heading(GuestAddress node) { return GuestPtr<HeadingTask>(node); }

// Copies a text of fewer than 64 characters with its terminator into `field`;
// the length byte keeps the full length modulo 256. Departure from the
// console: the copy is decided by the full length, so a text of 256..319
// characters (whose length byte reads below 64) is not copied either.
void CopyPanelText(GuestAddress text, GuestAddress field, GuestAddress lengthByte) {
    Store8(lengthByte, 0);
    if (text == 0) return;
    uint32_t length = 0;
    while (length < 0x10000u && Load8(text + length) != 0) ++length;
    Store8(lengthByte, static_cast<uint8_t>(length & 0xFF));
    if (length >= kHeadingTextBytes) return;
    for (uint32_t k = 0; k <= length; ++k) Store8(field + k, Load8(text + k));
}

}  // namespace

void SetHeadingText(GuestAddress node, GuestAddress text) {
    CopyPanelText(text, node + offsetof(HeadingTask, text), node + offsetof(HeadingTask, textLength));
}
GUEST_ROUTINE_AT(0x82170200, SetHeadingText);

void SetHeadingSubtext(GuestAddress node, GuestAddress text) {
    CopyPanelText(text, node + offsetof(HeadingTask, subtext), node + offsetof(HeadingTask, subtextLength));
}
GUEST_ROUTINE_AT(0x82170260, SetHeadingSubtext);

GuestAddress StartTextPanelTask(GuestAddress node, GuestAddress text, GuestAddress subtext, uint32_t /*unused4*/,
                                uint32_t /*unused5*/, uint32_t elementWord, float openFrames, float closeFrames) {
    GuestPtr<HeadingTask> h = Heading(node);
    Store32(node, kTextPanelDescriptorAddress);
    SetHeadingText(node, text);
    SetHeadingSubtext(node, subtext);
    const float x = LoadFloat(0x8200E2F0), y = LoadFloat(0x82006808), z = LoadFloat(0x8200E24C);
    h->position[0] = x;
    h->position[1] = y;
    h->position[2] = z;
    h->headingX = LoadFloat(0x820068D0);
    h->element =
        CallRegistered<&SpawnScreenElementTask>(GuestPtr<TaskNode>(node), x, y, z, LoadFloat(0x8200E2EC),
                                                LoadFloat(0x82004D54), openFrames, closeFrames, 0, 0, 0, elementWord);
    return node;
}
GUEST_ROUTINE_AT(0x821702C0, StartTextPanelTask);

GuestAddress SpawnTextPanel(GuestAddress parent, GuestAddress text) {
    GuestPtr<TaskNode> child = framework::SpawnTask(GuestPtr<TaskNode>(parent), 0, 0, kTextPanelTaskName, 0, 0, 0);
    if (!child) return 0;
    return StartTextPanelTask(child.Address(), text, 0, 0, 0, 1, LoadFloat(kPanelOpenFramesAddress),
                              LoadFloat(kPanelCloseFramesAddress));
}

}  // namespace game::frontend
