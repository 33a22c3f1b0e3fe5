#include "game/platform/word_vector.h"

#include <cstring>
#include <stdexcept>

#include "game/platform/memory.h"

namespace game::platform {

namespace {

void Reallocate(GuestPtr<WordVector> vector, uint32_t count) {
    GuestAddress oldBegin = vector->begin;
    uint32_t size = (vector->end - oldBegin) / 4;
    GuestAddress block = platform::OperatorNew(count * 4);
    if (size != 0) std::memmove(HostPtr(block), HostPtr(oldBegin), size * 4);
    if (oldBegin != 0) platform::OperatorDelete(oldBegin);
    vector->begin = block;
    vector->end = block + size * 4;
    vector->capacity = block + count * 4;
}

}  // namespace

void VectorReserveWords(GuestPtr<WordVector> vector, uint32_t count) {
    if (count > 0x3FFFFFFFu) throw std::length_error("vector<T> too long");
    uint32_t capacity = (vector->capacity - vector->begin) / 4;
    if (capacity < count) Reallocate(vector, count);
}
GUEST_ROUTINE_AT(0x822AD068, VectorReserveWords);

void VectorPushBackWord(GuestPtr<WordVector> vector, GuestAddress value) {
    uint32_t word = Load32(value);  // read first: the value may live in the array
    if (vector->end == vector->capacity) {
        uint32_t size = (vector->end - vector->begin) / 4;
        uint32_t grown = size + size / 2;
        if (grown < size + 1) grown = size + 1;
        if (grown > 0x3FFFFFFFu) grown = 0x3FFFFFFFu;
        if (grown <= size) throw std::length_error("vector<T> too long");
        Reallocate(vector, grown);
    }
    Store32(vector->end, word);
    vector->end = vector->end + 4;
}
GUEST_ROUTINE_AT(0x822AD9C0, VectorPushBackWord);

GuestAddress VectorEraseRange(GuestAddress result, GuestPtr<WordVector> vector, GuestAddress first, GuestAddress last) {
    if (first != last) {
        GuestAddress end = vector->end;
        uint32_t tail = end - last;
        if (tail != 0) std::memmove(HostPtr(first), HostPtr(last), tail);
        vector->end = first + tail;
    }
    Store32(result, first);
    return result;
}
GUEST_ROUTINE_AT(0x822BA200, VectorEraseRange);

void VectorResizeWords(GuestPtr<WordVector> vector, uint32_t count) {
    const uint32_t size = (vector->end - vector->begin) / 4;
    if (count <= size) {
        vector->end = vector->begin + 4 * count;
        return;
    }
    if (count > 0x3FFFFFFFu) throw std::length_error("vector<T> too long");
    const uint32_t capacity = (vector->capacity - vector->begin) / 4;
    if (count > capacity) {
        uint32_t grown = capacity + capacity / 2;
        if (grown > 0x3FFFFFFFu || grown < count) grown = count;
        Reallocate(vector, grown);
    }
    std::memset(HostPtr(vector->end), 0, 4 * (count - size));
    vector->end = vector->begin + 4 * count;
}
GUEST_ROUTINE_AT(0x822B6E80, VectorResizeWords);

void VectorAppendWord(GuestPtr<WordVector> vector, GuestAddress value) {
    GuestStackFrame frame(4);
    const GuestAddress word = frame.Take(4, 4);
    Store32(word, value);
    VectorPushBackWord(vector, word);
}

void VectorEraseAll(GuestPtr<WordVector> vector) {
    GuestStackFrame frame(4);
    const GuestAddress result = frame.Take(4, 4);
    VectorEraseRange(result, vector, vector->begin, vector->end);
}

}  // namespace game::platform
