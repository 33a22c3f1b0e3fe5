// A growable array of 32-bit guest words in the runtime library's layout:
// three words {begin, end, capacity}, the elements on the game heap.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::platform {

struct WordVector {
    be<GuestAddress> begin;     // +0x00
    be<GuestAddress> end;       // +0x04
    be<GuestAddress> capacity;  // +0x08  address one past the allocated words
};
static_assert(sizeof(WordVector) == 0x0C);

// Makes room for `count` words (guest 0x822AD068). A count above 0x3FFFFFFF
// throws std::length_error; a capacity already large enough changes nothing.
void VectorReserveWords(GuestPtr<WordVector> vector, uint32_t count);
// Appends the word at `value`, growing the array when it is full; a value
// inside the array itself is read before the array moves (guest 0x822AD9C0).
void VectorPushBackWord(GuestPtr<WordVector> vector, GuestAddress value);
// Removes the words [first, last), moving the tail down, and sets the new
// end; stores `first` (now the position after the removed range) to the word
// at `result` and returns `result` (guest 0x822BA200). A record embedding a
// vector keeps a fourth word after the three, which this leaves alone.
GuestAddress VectorEraseRange(GuestAddress result, GuestPtr<WordVector> vector, GuestAddress first, GuestAddress last);
// Sets the length to `count`: a longer vector loses its tail, a shorter one
// grows (as VectorPushBackWord grows) and gets zero words; the capacity never
// shrinks (guest 0x822B6E80).
void VectorResizeWords(GuestPtr<WordVector> vector, uint32_t count);

// Host helpers over the routines above: append a value (through a guest word
// on the guest stack that holds it) and erase the whole range (capacity kept).
void VectorAppendWord(GuestPtr<WordVector> vector, GuestAddress value);
void VectorEraseAll(GuestPtr<WordVector> vector);
// Number of words between begin and end.
inline uint32_t VectorWordCount(const WordVector& vector) { return (vector.end - vector.begin) / 4u; }

}  // namespace game::platform
