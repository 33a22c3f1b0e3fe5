// The front-end item list's state words, the record class flag and the
// printed number width.
#include "game/frontend/menus/object_lists.h"

#include "game/camera/camera_node.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/image_constants.h"

namespace game::frontend {

namespace {

constexpr uint32_t kNextItem = 160, kItemState = 200;
constexpr GuestAddress kCharacterWidth = image::kAt82006F84;

// Writes each item's state word, following the chain for as many items as
// the count says (read again before each item).
// Departure: the walk stops at an item of 0 too (the console took a non-zero
// count to promise a first item).
template <typename Write>
void WalkItems(Write write) {
    const GuestPtr<frontend::SecondScreenList> list = frontend::SecondScreens();
    GuestAddress item = list->first;
    for (uint32_t done = 0; item != 0 && done < list->openCount; ++done) {
        if (const GuestAddress state = Load32(item + kItemState)) write(state + 4);
        item = Load32(item + kNextItem);
    }
}

}  // namespace

void ClearObjectListFlags() {
    WalkItems([](GuestAddress word) { Store32(word, 0x100); });
    frontend::SecondScreens()->closingWord = 8;
    frontend::SecondScreens()->padRecord = 0;
}
GUEST_ROUTINE_AT(0x8210DDB8, ClearObjectListFlags);

void SetObjectListFlags20() {
    WalkItems([](GuestAddress word) { Store32(word, 0x20); });
}
GUEST_ROUTINE_AT(0x8210DE80, SetObjectListFlags20);

void MarkObjectListFlags10() {
    WalkItems([](GuestAddress word) { Store32(word, (Load32(word) & ~0x2u) | 0x10u); });
}
GUEST_ROUTINE_AT(0x8210DE18, MarkObjectListFlags10);

void ClassifyRecordKind(GuestAddress record) {
    uint32_t flag = 1;
    switch (Load16(record + 90)) {
        case 0:
        case 7:
        case 8:
        case 9:
        case 10:
        case 14:
        case 16:
        case 19:
        case 24:
        case 30:
        case 31:
        case 32:
            flag = 0;
            break;
        default:
            break;
    }
    Store32(kRecordKindClassWord, flag);
}
GUEST_ROUTINE_AT(0x82108BC8, ClassifyRecordKind);

float GetNumberTextWidth(int32_t n) {
    return static_cast<float>(CallRegistered<&camera::CountDecimalChars>(n)) * LoadFloat(kCharacterWidth);
}
GUEST_ROUTINE_AT(0x8210DD78, GetNumberTextWidth);

}  // namespace game::frontend
