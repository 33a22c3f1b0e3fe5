// A light environment in a fresh guest world: the environment placed where the
// image keeps it, a link pool, the type-to-class table, a current view with an
// identity view matrix, a task manager in the game heap, and every image
// constant of the lights set to a distinct sentinel.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/framework/framework_data.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/render/view_records.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::render::light_testing {

// Distance curves (a, b, k2, unused).
inline constexpr float kCurves[2][4] = {{0.0f, 0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f}};

inline LightImageData SentinelLightData() {
    LightImageData d;
    d.fogLower = 1.0f;
    d.fogUpper = 100.0f;
    d.lightLevel = 0.625f;
    d.shadeStrengthCeiling = 0.75f;
    d.facingMaxStart = 0.0625f;
    d.facingThreshold = 0.25f;
    d.yawOffsetFactor = 0.125f;
    d.scaleFactor = 0.5f;
    d.renderObjectFogSlot = 6;
    d.flickerRates[0] = 0.0101f;
    d.flickerRates[1] = 0.0103f;
    d.flickerRates[2] = 0.0107f;
    d.flickerPitch = 0.0109f;
    d.flickerYaw = 0.0113f;
    d.cameraRates[0] = 0.0127f;
    d.cameraRates[1] = 0.0131f;
    d.cameraRates[2] = 0.0137f;
    d.cameraPitch = 0.0139f;
    d.cameraYaw = 0.0149f;
    d.modulation = 0.151f;
    d.saturationOffset = 0.875f;
    d.pointRates[0] = 0.0157f;
    d.pointRates[1] = 0.0163f;
    d.pointRates[2] = 0.0167f;
    d.pointAmplitude = 0.173f;
    d.pointUp1 = 0.179f;
    d.pointDown1 = 0.181f;
    d.pointUp2 = 0.191f;
    d.pointDown2 = 0.193f;
    d.pointValueLimit = 1.5f;
    d.viewForwardAxis[0] = 0.0f;
    d.viewForwardAxis[1] = 0.0f;
    d.viewForwardAxis[2] = -1.0f;
    d.viewForwardAxis[3] = 0.0f;
    d.distanceCurves = kCurves;
    d.distanceCurveCount = 2;
    d.defaultLevel = 0.3125f;
    d.colourFallback = 0.197f;
    d.directionFallback = 0.199f;
    d.setColourFallback = 0.211f;
    d.unmergedWeight = 0.9f;
    d.attenuationMax = 4.0f;
    d.sectorBase = 0.223f;
    d.sectorSlope = 0.227f;
    d.fadeStep0 = 0.229f;
    d.stepFactor = 0.233f;
    d.stepOffset = 0.1f;
    d.stepTarget = 0.239f;
    d.stepRate = 0.241f;
    d.backFactor = -0.5f;
    d.deadY = 0.001f;
    d.mainWeight0 = 0.0f;
    d.rampPhase = 0.251f;
    d.combineFactor = 0.257f;
    d.combineOffset = 0.263f;
    d.mainStep0 = 0.269f;
    d.mainStepFactor = 0.271f;
    d.mainStepOffset = 0.277f;
    d.elevationLimit = -0.01f;
    d.cutStep = 0.05f;
    d.facingFloor = -0.5f;
    d.facingTerms[0] = 0.281f;
    d.facingTerms[1] = 0.283f;
    d.facingTerms[2] = 0.293f;
    d.facingTerms[3] = 0.307f;
    d.elevationFactor = 0.311f;
    d.restartLevel = 0.313f;
    d.keyIntensity = 0.6f;
    d.keyBlendCeiling = 0.317f;
    d.keyElevation = 0.331f;
    d.keyHalf = 0.337f;
    d.overbrightCeiling = 1.5f;
    d.keyTurnLimit = 0.347f;
    d.colourDifference = 0.05f;
    const float shade[7] = {0, 2.0f, 0.353f, 0.359f, 0.367f, 1.0f, 2.0f};
    const float rim[7] = {0.373f, 0.379f, 0.0f, 0.383f, 1.0f, 1.0f, 0.9f};
    const float exposure[11] = {0.8f, 1.2f, 0.5f, 0.389f, 0.397f, 1.0f, 0, 0, 1.0f, 0.401f, 0.409f};
    std::memcpy(d.shade, shade, sizeof(shade));
    std::memcpy(d.rim, rim, sizeof(rim));
    std::memcpy(d.exposure, exposure, sizeof(exposure));
    return d;
}

class LightTest : public guest::testing::GuestTest {
protected:
    static constexpr GuestAddress kTaskBlock = 0x00200000;  // the game heap
    static constexpr uint32_t kTaskNodes = 16;

    explicit LightTest(int32_t links = 80) {
        g_lightImageData = SentinelLightData();
        StoreFloat(image::kRadiansToAngle, static_cast<float>(1.0 / (2.0 * 3.14159265358979323846)));
        StoreFloat(framework::kColourFullScaleAddress, 255.0f);
        StoreFloat(framework::kColourUnitAddress, 1.0f / 255.0f);
        PlaceLightEnvironment();
        env_ = LightEnvironmentPointer();
        InitLightEnvironment(env_);
        // Classes by type: type t has class t, except 6 -> 2 (directional),
        // 9 and 10 -> 3, 7 and 8 -> 4.
        const uint8_t classes[11] = {0, 1, 2, 3, 4, 5, 2, 4, 4, 3, 3};
        for (uint32_t t = 0; t < 11; ++t) Store16(kLightTypeClassTableAddress + 2 * t, 0xAB00 | classes[t]);
        StoreFloat(kDefaultLightReferenceAddress, 0.5f);
        StoreFloat(kDefaultLightReferenceAddress + 4, 1.5f);
        StoreFloat(kDefaultLightReferenceAddress + 8, -2.0f);
        pool_ = Alloc(64 * (links > 0 ? links : 1), 16);
        AttachLightLinkPool(env_, pool_, links);
        view_ = Alloc(sizeof(render::ViewRecord), 16);
        Store32(render::kCurrentViewAddress, view_.Address());
        GuestPtr<framework::Matrix44> identity = Alloc(sizeof(framework::Matrix44), 16);
        Mat44Identity(identity);
        view_->viewMatrix = identity;
        framework::ResetRandomState();
        framework::SeedRandomGenerators(12345);
    }
    ~LightTest() override { g_lightImageData = {}; }

    GuestPtr<LightRecord> Light(uint8_t type, uint8_t lightClass, uint32_t level = 0, uint8_t keyLow = 0) {
        GuestPtr<LightRecord> l = Alloc(sizeof(LightRecord), 16);
        ClearLightRecord(l);
        l->type = type;
        l->lightClass = lightClass;
        l->level = level;
        l->keyLow = keyLow;
        l->flags = kLightEnabled | kLightActive;
        return l;
    }

    // The lights of a set list in order, by the names given to them.
    std::string SetOrder(uint32_t set) {
        std::string s;
        for (GuestPtr<LightLink> n = env_->heads[set]; n; n = n->next) {
            if (!s.empty()) s += " ";
            s += std::string(n->light->name);
        }
        return s;
    }

    GuestPtr<framework::TaskManager> StartTaskManager() {
        GuestPtr<framework::TaskManager> manager = framework::InitTaskManager(kTaskBlock, 0, kTaskNodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        return manager;
    }

    GuestPtr<LightEnvironment> env_;
    GuestPtr<LightLink> pool_;
    GuestPtr<render::ViewRecord> view_;
};

inline float F(const be<float>& f) { return static_cast<float>(f); }

}  // namespace game::render::light_testing
