// The blocked-word check. The text and the lists are read with bounds: a
// list is walked for at most kBlockedListMaxEntries pointers, an entry that
// does not end within kBlockedEntryMaxLength bytes never matches, and a text
// is read for at most kBlockedTextMaxScan bytes.
#include "game/frontend/text_entry/blocked_words.h"

#include <cstring>

namespace game::frontend {

using namespace guest;

namespace {

// A list entry copied to the host, or none when it does not end in bounds.
struct Entry {
    char bytes[kBlockedEntryMaxLength + 1];
    uint32_t length;
};

bool ReadEntry(GuestAddress at, Entry& out) {
    for (uint32_t i = 0; i <= kBlockedEntryMaxLength; ++i) {
        const char c = char(Load8(at + i));
        out.bytes[i] = c;
        if (c == 0) {
            out.length = i;
            return true;
        }
    }
    return false;
}

// Calls visit(entry) for each readable entry of the list until it answers true.
template <class Visit>
bool AnyEntry(GuestAddress list, Visit visit) {
    if (list == 0) return false;
    Entry entry;
    for (uint32_t i = 0; i < kBlockedListMaxEntries; ++i) {
        const GuestAddress at = Load32(list + 4 * i);
        if (at == 0) return false;
        if (ReadEntry(at, entry) && visit(entry)) return true;
    }
    return false;
}

bool ListHasWord(const char* word, uint32_t length, GuestAddress list) {
    return AnyEntry(list,
                    [&](const Entry& e) { return e.length == length && std::memcmp(e.bytes, word, length) == 0; });
}

bool ListFoundIn(const char* text, uint32_t length, GuestAddress list) {
    return AnyEntry(list, [&](const Entry& e) {
        if (e.length > length) return false;
        for (uint32_t at = 0; at + e.length <= length; ++at)
            if (std::memcmp(text + at, e.bytes, e.length) == 0) return true;
        return false;
    });
}

template <class Word>
bool EachWord(const char* text, uint32_t length, Word word) {
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != ' ') continue;
        if (i > start && word(text + start, i - start)) return true;
        start = i + 1;
    }
    return false;
}

bool HostHasListedWord(const char* text, uint32_t length, GuestAddress list) {
    return EachWord(text, length, [&](const char* w, uint32_t n) { return ListHasWord(w, n, list); });
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Removes the spaces of text[0..length) in place; answers the new length.
uint32_t RemoveSpaces(char* text, uint32_t length) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] != ' ') text[out++] = text[i];
    text[out] = 0;
    return out;
}

void LettersOnly(char* text, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (!IsUpper(text[i])) text[i] = ' ';
}

// Copies a host text with its terminator into a guest buffer of at least
// length + 1 bytes; answers the buffer.
GuestAddress ToGuest(GuestAddress buffer, const char* text, uint32_t length) {
    std::memcpy(HostPtr(buffer), text, length + 1);
    return buffer;
}

}  // namespace

uint32_t IsListedWord(GuestAddress text, GuestAddress list) {
    if (text == 0) return 0;
    // No entry is longer than kBlockedEntryMaxLength, so a longer text matches none.
    char word[kBlockedEntryMaxLength + 1];
    for (uint32_t i = 0; i <= kBlockedEntryMaxLength; ++i) {
        word[i] = char(Load8(text + i));
        if (word[i] == 0) return ListHasWord(word, i, list) ? 1 : 0;
    }
    return 0;
}
GUEST_ROUTINE(IsListedWord);

uint32_t HasListedWord(GuestAddress text, GuestAddress list) {
    if (text == 0) return 0;
    // Words are compared where they stand, a run of kBlockedTextMaxScan bytes at a time.
    char chunk[kBlockedTextMaxScan];
    uint32_t length = 0;
    while (length < kBlockedTextMaxScan && (chunk[length] = char(Load8(text + length))) != 0) ++length;
    return HostHasListedWord(chunk, length, list) ? 1 : 0;
}
GUEST_ROUTINE(HasListedWord);

uint32_t IsTextBlocked(GuestAddress text) {
    if (text == 0) return 1;
    uint32_t skip = 0;
    while (skip < kBlockedTextMaxScan && Load8(text + skip) == ' ') ++skip;
    if (skip == kBlockedTextMaxScan) return 1;
    // Buffer A: the text after its leading spaces. One that does not fit is
    // rejected without being copied: it cannot be checked whole.
    char a[kBlockedTextMaxLength + 1];
    uint32_t length = 0;
    for (;; ++length) {
        const char c = char(Load8(text + skip + length));
        if (c == 0) break;
        if (length == kBlockedTextMaxLength) return 1;
        a[length] = c;
    }
    a[length] = 0;
    if (length == 0) return 1;
    while (length > 0 && a[length - 1] == ' ') a[--length] = 0;

    uint32_t run = 1;
    while (run < length && a[run] == a[0]) ++run;
    if (run == length && run >= 4) return 1;

    // The word tests go through the word routines, on guest copies of the
    // buffers (buffer B's 64 bytes after buffer A's 32).
    GuestStackFrame frame(32 + 64);
    const GuestAddress guestA = frame.Take(32);
    const GuestAddress guestB = frame.Take(64);
    char b[kBlockedTextMaxLength + 1];
    std::memcpy(b, a, length + 1);
    if (CallRegistered<&HasListedWord>(ToGuest(guestB, b, length), kBlockedWordList2Address) != 0) return 1;
    LettersOnly(b, length);
    if (CallRegistered<&HasListedWord>(ToGuest(guestB, b, length), kBlockedWordList4Address) != 0) return 1;

    length = RemoveSpaces(a, length);
    if (ListFoundIn(a, length, kBlockedWordList1Address)) return 1;
    LettersOnly(a, length);
    length = RemoveSpaces(a, length);
    if (CallRegistered<&IsListedWord>(ToGuest(guestA, a, length), kBlockedWordList4Address) != 0) return 1;
    if (ListFoundIn(a, length, kBlockedWordList3Address)) return 1;
    return 0;
}
GUEST_ROUTINE_AT(0x8218AC60, IsTextBlocked);

}  // namespace game::frontend
