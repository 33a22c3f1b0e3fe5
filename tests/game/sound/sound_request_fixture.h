// The sound request tests' world: a manager whose banks all wait in pending
// slots (no engine below), the frame step at one half, and a probe that
// takes what the requests asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/pad_state.h"
#include "game/sound/sound_requests.h"
#include "support/guest_fixture.h"
#include "support/sound_request_probe.h"

namespace game::sound::testing {

class SoundRequestTest : public guest::testing::GuestTest {
protected:
    SoundRequestTest() : probe_([this](uint32_t bytes) { return Alloc(bytes, 16); }) {
        game::input::PadTime()->frameStep = 0.5f;
        g_soundRequestImageData.soundEffectScale = 1.0f;
    }
    std::vector<guest::testing::SoundRequestProbe::Named> Take() { return probe_.Take(); }
    guest::testing::SoundRequestProbe probe_;
};

}  // namespace game::sound::testing
