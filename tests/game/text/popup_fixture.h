// The text elements' tests: the pop-up's game data with distinct sentinels,
// the debug text's print routines faked and recorded, a watched int.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/text/elements/text_popup.h"
#include "element_fixture.h"
#include "support/fake_routine.h"

namespace game::text::testing {

inline double AsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

class PopupTest : public ElementTest {
protected:
    explicit PopupTest(uint32_t nodes = 24) : ElementTest(nodes) {
        input::PadTime()->frameStepFactor = 1.0f;
        TextPopupImageData& k = g_textPopupImageData;
        k.setUpFormat = PlaceString("<%s>");
        k.openingFormat = PlaceString("OPEN");
        k.lookFormat = PlaceString("LOOK");
        k.stayingFormat = PlaceString("STAY");
        k.appearRate = 0.25f;
        k.settleRate = 0.5f;
        k.driftLimit = 0.375f;
        k.growth = 0.3125f;
        k.angleScale = 0.4375f;
        k.angleOffset = 0.1875f;
        watched_ = Alloc(4);
        print_.Invokes([this](GuestAddress format, uint64_t a0, uint64_t b, uint64_t c) {
            controls_.push_back({Text(format), a0, AsDouble(a0), AsDouble(b), AsDouble(c)});
        });
        styledAt_.Invokes([this](float x, float y, GuestAddress text) { texts_.push_back({x, y, Text(text)}); });
    }
    ~PopupTest() override { g_textPopupImageData = TextPopupImageData{}; }

    struct Control {
        std::string format;
        uint64_t a0;
        double a, b, c;
    };
    struct Print {
        float x, y;
        std::string text;
    };

    static std::string Text(GuestAddress at) {
        return at == 0 ? std::string() : std::string(reinterpret_cast<const char*>(HostPtr(at)));
    }
    // One frame; then, as outside the runner, no task is current (the
    // spawners called from the test make top-level tasks).
    void Frame() {
        ElementTest::Frame();
        framework::Scheduler()->current = nullptr;
    }
    void SetWatched(int32_t v) { Store32(watched_, static_cast<uint32_t>(v)); }
    void ClearPrints() {
        controls_.clear();
        texts_.clear();
    }
    // A top-level pop-up of "LINE" at (100, 200) watching watched_.
    GuestPtr<framework::TaskNode> Spawn(float growX = 0.0f, float growY = 0.0f) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        SetUpTextPopup(node, 8, PlaceString("LINE"), watched_, 100.0f, 200.0f, growX, growY, 0.125f, 0.0f);
        return node;
    }
    // The live task whose descriptor slot `slot` names `routine`.
    GuestPtr<framework::TaskNode> FindTask(GuestAddress routine, uint32_t slot, int skip = 0) const {
        for (uint32_t i = 0; i < nodeCount_; ++i) {
            GuestPtr<framework::TaskNode> n = Node(i);
            if (framework::IsFreeTask(n) || framework::TaskSlotRoutine(*n, slot) != routine) continue;
            if (skip-- == 0) return n;
        }
        return GuestPtr<framework::TaskNode>(nullptr);
    }
    int CountTasks(GuestAddress routine, uint32_t slot) const {
        int n = 0;
        while (FindTask(routine, slot, n)) ++n;
        return n;
    }

    GuestAddress watched_ = 0;
    std::vector<Control> controls_;
    std::vector<Print> texts_;
    guest::testing::FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint64_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrint)};
    guest::testing::FakeRoutine<decltype(render::DebugPrintAtStyledText)> styledAt_{&render::DebugPrintAtStyledText};
    guest::testing::FakeRoutine<decltype(render::ResetDebugText)> reset_{&render::ResetDebugText};
};

}  // namespace game::text::testing
