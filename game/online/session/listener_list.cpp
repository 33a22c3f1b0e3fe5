#include "game/online/session/listener_list.h"

#include "game/platform/word_vector.h"

namespace game::online {

namespace {

// Removes the value at `index` by moving the later ones down.
void EraseAt(GuestAddress owner, uint32_t index) {
    GuestAddress begin = Load32(owner + 4), end = Load32(owner + 8);
    uint32_t n = (end - begin) / 4u;
    for (uint32_t j = index + 1; j < n; ++j) Store32(begin + 4u * (j - 1), Load32(begin + 4u * j));
    Store32(owner + 8, end - 4u);
}

int64_t Find(GuestAddress owner, uint32_t value) {
    GuestAddress begin = Load32(owner + 4), end = Load32(owner + 8);
    for (uint32_t i = 0, n = (end - begin) / 4u; i < n; ++i)
        if (Load32(begin + 4u * i) == value) return i;
    return -1;
}

}  // namespace

void RemoveValueFromList(GuestAddress owner, uint32_t value) {
    if (int64_t at = Find(owner, value); at >= 0) EraseAt(owner, static_cast<uint32_t>(at));
}
GUEST_ROUTINE_AT(0x82187FF8, RemoveValueFromList);

void ToggleValueInList(GuestAddress owner, uint32_t value) {
    if (int64_t at = Find(owner, value); at >= 0) {
        EraseAt(owner, static_cast<uint32_t>(at));
        return;
    }
    GuestStackFrame frame(4);
    GuestAddress word = frame.Take(4);
    Store32(word, value);
    platform::VectorPushBackWord(GuestPtr<platform::WordVector>(owner + 4), word);
}
GUEST_ROUTINE_AT(0x82188070, ToggleValueInList);

}  // namespace game::online
