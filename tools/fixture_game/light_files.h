// The stage's further lights in the fixture game: items of the stage file's
// environment record after its two steady lights, one of each kind whose
// set-up has its own routine (a turned key light, a light that follows the
// camera, a tinted sector light, a point light, a pair of paired lights),
// each linked to the fighters' two light sets. Only the light that follows
// the camera has animation kind 1, a task under the scene that makes it
// waver every frame: an animation draws from the game's shared random
// generators each frame, so every animated light changes the computer's play,
// and with the flickering and the wandering light animated too the arcade
// course's special bout goes to the computer. One stage no course fights on,
// the lit stage (stage_data.h), animates those two as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/render/lights/stage_environment.h"
#include "tools/fixture_game/bytes.h"

namespace fixture {

// Writes the moving lights into the record `b` from item `first` on and
// answers how many it wrote. With `animateAll` the flickering and the
// wandering light are animated too (the lit stage's record, which only the
// lit-stage road fights on).
inline uint32_t PutStageMovingLights(Bytes& b, uint32_t first, bool animateAll = false) {
    using game::render::EnvironmentItem;
    using game::render::EnvironmentRecord;
    struct Light {
        const char* name;
        uint8_t kind;
        uint8_t animation;  // 1: a task moves it (see above)
        uint32_t orderWord;
        float firstAngle, secondAngle;
        float colour[3];  // hue, saturation, value
        float position[3];
        float amplitude;
        float valueF;
        uint32_t valueG;
    };
    static constexpr float kPairSpread = 0.25f;
    // The light sets the two fighters are lit by (sets 1 and 2), which the
    // frame evaluates: these lights reach the fighters' slots, and the sector
    // and point lights fade with each fighter's distance.
    static constexpr uint32_t kFighterSets = 0x6;
    uint32_t spreadBits;
    std::memcpy(&spreadBits, &kPairSpread, 4);
    const Light lights[] = {
        {"flicker", 2, 0, 0, 0.1f, 0.3f, {0.08f, 0.6f, 0.8f}, {5.0f, 12.0f, -4.0f}, 0.2f, 1.0f, 0},
        {"follow", 6, 1, 0x40, 0.05f, 0.2f, {0.6f, 0.3f, 0.5f}, {0.0f, 8.0f, 10.0f}, 0.15f, 0.0f, 0},
        {"sector", 7, 0, 2, 0.2f, 0.6f, {0.3f, 0.5f, 0.6f}, {-6.0f, 9.0f, 3.0f}, 0.1f, 1.0f, 0},
        {"wander", 8, 0, 3, 0.0f, 0.0f, {0.12f, 0.7f, 0.9f}, {2.0f, 4.0f, 2.0f}, 0.3f, 6.0f, spreadBits},
        {"pair", 9, 0, 0, 0.15f, 0.4f, {0.5f, 0.2f, 0.4f}, {0.0f, 15.0f, 0.0f}, 0.0f, 1.0f, spreadBits},
    };
    const auto put32 = [&b](size_t at, uint32_t v) { SetBe32(b, at, v); };
    const auto putFloat = [&b](size_t at, float v) { SetBeFloat(b, at, v); };
    uint32_t i = first;
    for (const Light& l : lights) {
        const size_t at = offsetof(EnvironmentRecord, items) + sizeof(EnvironmentItem) * i;
        putFloat(at + offsetof(EnvironmentItem, firstAngle), l.firstAngle);
        putFloat(at + offsetof(EnvironmentItem, secondAngle), l.secondAngle);
        for (int k = 0; k < 3; ++k) putFloat(at + offsetof(EnvironmentItem, v) + 4 * k, l.colour[k]);
        putFloat(at + offsetof(EnvironmentItem, v) + 12, 1.0f);
        put32(at + offsetof(EnvironmentItem, layerMask), kFighterSets);
        b[at + offsetof(EnvironmentItem, kind)] = l.kind;
        const bool alsoAnimated = animateAll && (l.kind == 2 || l.kind == 8);
        b[at + offsetof(EnvironmentItem, byteA)] = alsoAnimated ? uint8_t{1} : l.animation;
        for (int k = 0; k < 3; ++k) putFloat(at + offsetof(EnvironmentItem, w) + 4 * k, l.position[k]);
        putFloat(at + offsetof(EnvironmentItem, valueF), l.valueF);
        put32(at + offsetof(EnvironmentItem, orderWord), l.orderWord);
        put32(at + offsetof(EnvironmentItem, valueG), l.valueG);
        putFloat(at + offsetof(EnvironmentItem, valueE), l.amplitude);
        std::memcpy(&b[at + offsetof(EnvironmentItem, name)], l.name, std::strlen(l.name) + 1);
        ++i;
    }
    return i - first;
}

}  // namespace fixture
