// A fixture for the result screens' tests: every text lookup answers a
// distinct text ("t" and the id in decimal, or a text the test names) and
// every counted print is recorded with its argument slots.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend::testing {

class ResultTextTest : public guest::testing::GuestTest {
protected:
    struct Printed {
        float x, y;
        GuestAddress format;
        std::vector<uint64_t> slots;
    };

    ResultTextTest() {
        lookup_.Invokes([this](uint32_t id, int32_t) {
            const auto named = namedTexts_.find(id);
            const GuestAddress text =
                PlaceString(named != namedTexts_.end() ? named->second : "t" + std::to_string(id));
            texts_[text] = id;
            return text;
        });
        print_.Invokes([this](float x, float y, GuestAddress format, GuestAddress args, uint32_t n) {
            Printed p{x, y, format, {}};
            for (uint32_t i = 0; i < n; ++i) p.slots.push_back(Load64(args + 8 * i));
            // The text of slot 1 as it was when printed (its buffer is reused).
            if (format == capturedFormat_ && n >= 2)
                captured_.push_back(reinterpret_cast<const char*>(HostPtr(static_cast<GuestAddress>(p.slots[1]))));
            printed_.push_back(p);
        });
    }

    std::vector<const Printed*> PrintedWith(GuestAddress format) const {
        std::vector<const Printed*> out;
        for (const Printed& p : printed_)
            if (p.format == format) out.push_back(&p);
        return out;
    }
    const Printed* FirstPrinted(GuestAddress format) const {
        const auto all = PrintedWith(format);
        return all.empty() ? nullptr : all[0];
    }
    // The id a looked-up text was answered for (0 for another address).
    uint32_t TextId(uint64_t text) const {
        const auto found = texts_.find(static_cast<GuestAddress>(text));
        return found == texts_.end() ? 0u : found->second;
    }

    std::map<uint32_t, std::string> namedTexts_;
    GuestAddress capturedFormat_ = 0;
    std::vector<std::string> captured_;
    std::map<GuestAddress, uint32_t> texts_;
    std::vector<Printed> printed_;
    guest::testing::FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    guest::testing::FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print_{
        GUEST_ADDRESS_OF(render::DebugPrintAtCounted)};
};

}  // namespace game::frontend::testing
