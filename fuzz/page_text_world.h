// Recorders for the front end's page drawing in a harness: the debug prints,
// the text measures and the text draws are replaced in the function table by
// routines that only check what they are given. Every string they receive
// must end within its bytes and lie in one of the areas the harness allows
// (its texts, and the guest stack frames above the stack's guard band);
// every place they write (a measure's width and height) must lie in those
// frames. A measure answers the width the harness set per byte.
#pragma once

#include <cstring>
#include <initializer_list>

#include "fuzz/guest_world.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"
#include "runtime/function_table.h"

namespace fuzz {

struct PageTextArea {
    guest::GuestAddress begin = 0, end = 0;
};

struct PageTextRecorder {
    // The stack's guard band lies below the frames the routines may use.
    static constexpr uint32_t kFrameRoom = 0x4000, kStackGuard = 0x4000;
    static constexpr uint8_t kStackFill = 0x5A;
    static constexpr uint32_t kLongestString = 4096;

    PageTextArea areas[6];
    int areaCount = 0;
    float widthPerByte = 8.0f;
    float lineHeight = 16.0f;
    guest::GuestAddress twoStringFormat = 0;  // a draw format followed by two strings
    uint32_t calls = 0;

    void Allow(guest::GuestAddress begin, uint32_t bytes) { areas[areaCount++] = {begin, begin + bytes}; }
    static guest::GuestAddress FramesBegin() { return GuestWorld::kStackTop - kFrameRoom; }

    bool InArea(guest::GuestAddress at, uint32_t bytes) const {
        if (at >= FramesBegin() && at + bytes <= GuestWorld::kStackTop) return true;
        for (int i = 0; i < areaCount; ++i)
            if (at >= areas[i].begin && at + bytes <= areas[i].end) return true;
        return false;
    }
    // The length of the string at `at`, checked to lie in one area.
    uint32_t String(guest::GuestAddress at) const {
        Expect(at != 0 && InArea(at, 1));
        uint32_t n = 0;
        while (guest::Load8(at + n) != 0) {
            ++n;
            Expect(n < kLongestString && InArea(at + n, 1));
        }
        return n;
    }
    void Measure(guest::GuestAddress w, guest::GuestAddress h, guest::GuestAddress text) {
        Expect(InArea(w, 4) && InArea(h, 4));
        guest::StoreFloat(w, widthPerByte * static_cast<float>(String(text)));
        guest::StoreFloat(h, lineHeight);
    }

    // The pattern below the frames, checked after a run.
    void FillStackGuard() const { std::memset(guest::HostPtr(FramesBegin() - kStackGuard), kStackFill, kStackGuard); }
    void CheckStackGuard() const {
        const uint8_t* p = guest::HostPtr(FramesBegin() - kStackGuard);
        for (uint32_t i = 0; i < kStackGuard; ++i) Expect(p[i] == kStackFill);
    }
};

inline PageTextRecorder& PageText() {
    static PageTextRecorder recorder;
    return recorder;
}

// Argument `n` (from 0) of a call: every argument takes a register slot.
inline uint32_t Arg(const guest::GuestContext& c, int n) { return static_cast<uint32_t>(c.r(3 + n)); }

// Replaces `routine`'s table entry by `answer`.
inline void Record(guest::GuestAddress address, guest::GuestRoutine answer) {
    zuk::runtime::ReplaceRoutine(address, answer);
}

// The recorders of the debug prints (the format's arguments are not read:
// the formats are the image's), the measures, the line height and the text
// draws (x, y, format, string[, string]).
inline void RecordPageText() {
    using namespace game;
    Record(GUEST_ADDRESS_OF(render::DebugPrint), [](guest::GuestContext&, uint8_t*) { ++PageText().calls; });
    Record(GUEST_ADDRESS_OF(render::DebugPrintAt), [](guest::GuestContext&, uint8_t*) { ++PageText().calls; });
    Record(GUEST_ADDRESS_OF(render::ResetDebugText), [](guest::GuestContext&, uint8_t*) {});
    Record(GUEST_ADDRESS_OF(render::DebugTextExtent), [](guest::GuestContext& c, uint8_t*) {
        ++PageText().calls;
        PageText().Measure(Arg(c, 0), Arg(c, 1), Arg(c, 3));
    });
    Record(GUEST_ADDRESS_OF(render::DebugTextExtentText), [](guest::GuestContext& c, uint8_t*) {
        ++PageText().calls;
        PageText().Measure(Arg(c, 0), Arg(c, 1), Arg(c, 2));
    });
    Record(GUEST_ADDRESS_OF(text::GetTextLineHeight),
           [](guest::GuestContext& c, uint8_t*) { c.f[1] = PageText().lineHeight; });
    const guest::GuestRoutine draw = [](guest::GuestContext& c, uint8_t*) {
        ++PageText().calls;
        PageText().String(Arg(c, 3));
        if (Arg(c, 2) == PageText().twoStringFormat) PageText().String(Arg(c, 4));
        c.f[1] = 0.0;
    };
    Record(GUEST_ADDRESS_OF(text::DrawTextLines), draw);
    Record(GUEST_ADDRESS_OF(text::DrawTextLinesRight), draw);
}

}  // namespace fuzz
