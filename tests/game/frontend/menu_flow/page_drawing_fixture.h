// Recorders for the front end's page drawing: every print, measure and text
// draw the routines make, faked at their addresses, in one event list. A
// measured text is 8 units per byte wide; a line is 16 high.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/markup_text.h"
#include "game/records/image_constants.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "../pages/page_layer_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::testing {

inline double AsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct PageEvent {
    std::string what;  // "print", "draw", "colour"
    GuestAddress format = 0;
    std::string text;
    float x = 0.0f, y = 0.0f;
    uint32_t word = 0;
};

class PageDrawingTest : public PageLayerTest {
protected:
    PageDrawingTest() {
        StoreFloat(kMarkupAlphaScale, 255.0f);
        print_.Invokes([this](GuestAddress format, uint64_t a, uint64_t b, uint64_t c) {
            PageEvent e;
            e.what = "print";
            e.format = format;
            if (format == kMarkupColourFormat) {
                e.what = "colour";
                e.word = static_cast<uint32_t>(a);
            } else if (format == image::kMarkupPlacedFormat) {
                e.x = static_cast<float>(AsDouble(a));
                e.y = static_cast<float>(AsDouble(b));
                e.text = String(static_cast<GuestAddress>(c));
            }
            events_.push_back(e);
        });
        extent_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress text) {
            StoreFloat(w, 8.0f * static_cast<float>(String(text).size()));
            StoreFloat(h, 16.0f);
        });
        extentText_.Invokes([this](GuestAddress w, GuestAddress h, GuestAddress text) {
            measured_.push_back(String(text));
            StoreFloat(w, 8.0f * static_cast<float>(String(text).size()));
            StoreFloat(h, 16.0f);
        });
        draw_.Invokes([this](float x, float y, GuestAddress format, GuestAddress text) {
            events_.push_back(PageEvent{"draw", format, String(text), x, y});
            return 0.0f;
        });
        lineHeight_.Returns(16.0f);
    }
    void PlaceStringAt(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i) Store8(at + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
    }
    std::string String(GuestAddress at) {
        std::string s;
        if (at == 0) return s;
        for (uint8_t c = Load8(at); c != 0 && s.size() < 4096; c = Load8(at + static_cast<uint32_t>(s.size())))
            s.push_back(static_cast<char>(c));
        return s;
    }
    std::vector<PageEvent> Of(const std::string& what) const {
        std::vector<PageEvent> out;
        for (const PageEvent& e : events_)
            if (e.what == what) out.push_back(e);
        return out;
    }

    std::vector<PageEvent> events_;
    std::vector<std::string> measured_;
    guest::testing::FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress)> extent_{
        GUEST_ADDRESS_OF(render::DebugTextExtent)};
    guest::testing::FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extentText_{
        GUEST_ADDRESS_OF(render::DebugTextExtentText)};
    guest::testing::FakeRoutine<float(float, float, GuestAddress, GuestAddress)> draw_{
        GUEST_ADDRESS_OF(text::DrawTextLines)};
    guest::testing::FakeRoutine<float()> lineHeight_{GUEST_ADDRESS_OF(text::GetTextLineHeight)};
    guest::testing::FakeRoutine<void(int32_t)> reset_{GUEST_ADDRESS_OF(render::ResetDebugText)};
};

}  // namespace game::frontend::testing
