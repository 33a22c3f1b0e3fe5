// The sound engine's 3D-audio manager.
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/spatial_audio.h"
#include "sound_fixture.h"

using namespace guest;
using namespace game::platform;

class SoundSpatialTest : public SoundTest {
protected:
    SoundSpatialTest() {
        g_spatialImageData = SpatialImageData{};
        g_spatialImageData.speedOfSound = 340.0f;
        g_spatialImageData.curveDistanceScaler = 2.0f;
        g_spatialImageData.zAxisFactor = -1.0f;
    }
    ~SoundSpatialTest() override {
        if (spatial_) DestroySpatialAudio(spatial_);
        DestroyAudioDevice();
        g_spatialImageData = SpatialImageData{};
    }
    void Open(uint16_t channels, uint32_t mask) {
        xaudio::SetDevices({{u"Speakers", channels, mask}});
        CreateAudioDevice();
        ASSERT_EQ(OpenAudioDevice(GuestPtr<AudioDevice>(GetAudioDevice())), 1u);
        spatial_ = GuestPtr<SpatialAudio>(Alloc(sizeof(SpatialAudio)));
        ConstructSpatialAudio(spatial_);
        EXPECT_FLOAT_EQ(spatial_->speedOfSound, 340.0f);
        EXPECT_EQ(spatial_->listenerCount, 1u);
        EXPECT_EQ(spatial_->emitterCount, 128u);
        ASSERT_EQ(InitSpatialAudio(spatial_, 1, 4, 330.0f, 0x00020021), 1u);
    }
    void Place(uint32_t emitter, float x, float y, float z) {
        GuestAddress p = Alloc(12);
        StoreFloat(p, x);
        StoreFloat(p + 4, y);
        StoreFloat(p + 8, z);
        EXPECT_EQ(SetEmitterPosition(spatial_, emitter, p), 1u);
    }
    float Coefficient(uint32_t i) { return LoadFloat(spatial_->matrix + 4 * i); }

    GuestPtr<SpatialAudio> spatial_;
};

TEST_F(SoundSpatialTest, InitialisationFollowsTheOutputDevice) {
    struct Case {
        uint16_t channels;
        uint32_t mask, flags, matrixCount;
    } cases[] = {{2, 0x3, 0x21, 16}, {6, 0x3F, 0x20021, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        Open(c.channels, c.mask);
        EXPECT_EQ(spatial_->calculateFlags, c.flags);
        EXPECT_EQ(spatial_->matrixCount, c.matrixCount);
        EXPECT_EQ(spatial_->dspSettings.DstChannelCount, c.channels);
        EXPECT_EQ(spatial_->dspSettings.pMatrixCoefficients, spatial_->matrix);
        EXPECT_EQ(spatial_->instance.speakerMask, 0x3Fu);
        EXPECT_EQ(spatial_->listeners[0].pCone, spatial_.Address() + offsetof(SpatialAudio, listenerCone));
        const xaudio::X3DAUDIO_EMITTER& e = spatial_->emitters[3];
        EXPECT_FLOAT_EQ(e.OrientFront.z, 1.0f);
        EXPECT_EQ(e.ChannelCount, 1u);
        EXPECT_FLOAT_EQ(e.CurveDistanceScaler, 2.0f);
        EXPECT_EQ(e.pLFECurve, spatial_.Address() + offsetof(SpatialAudio, lfeCurve));
        EXPECT_EQ(e.pChannelAzimuths, spatial_->azimuths);
        EXPECT_EQ(InitSpatialAudio(spatial_, 2, 8, 1.0f, 0), 0u);  // a second one changes nothing
        EXPECT_EQ(spatial_->emitterCount, 4u);
        DestroySpatialAudio(spatial_);
        EXPECT_EQ(spatial_->initialised, 0u);
        EXPECT_EQ(spatial_->shutDown, 1u);
        EXPECT_EQ(spatial_->emitters, nullptr);
        EXPECT_EQ(spatial_->matrix, 0u);
        spatial_ = nullptr;
        DestroyAudioDevice();
    }
}

TEST_F(SoundSpatialTest, PositionsAndCalculations) {
    Open(2, 0x3);
    Place(1, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(spatial_->emitters[1].Position.x, 1.0f);
    EXPECT_FLOAT_EQ(spatial_->emitters[1].Position.y, 2.0f);
    EXPECT_FLOAT_EQ(spatial_->emitters[1].Position.z, -3.0f);  // z times the axis factor
    EXPECT_FLOAT_EQ(spatial_->emitters[1].OrientTop.y, 1.0f);
    EXPECT_EQ(SetEmitterPosition(spatial_, 4, Alloc(12)), 0u);

    for (uint32_t i = 0; i < 16; ++i) StoreFloat(spatial_->matrix + 4 * i, 9.0f);
    struct Refused {
        uint32_t listener, emitter, channels;
    } refused[] = {{0, 4, 1}, {1, 0, 1}, {0, 0, 9}};
    for (const Refused& r : refused) {
        EXPECT_EQ(CalculateEmitter3D(spatial_, r.listener, r.emitter, r.channels), 0u);
        EXPECT_FLOAT_EQ(Coefficient(0), 9.0f);
    }

    // Within the squared scaler (4) the calculation stands; beyond it, silence.
    struct Case {
        float x;
        bool silent;
    } cases[] = {{3.0f, false}, {4.0f, false}, {4.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Place(0, c.x, 0.0f, 0.0f);
        GuestAddress dsp = CalculateEmitter3D(spatial_, 0, 0, 0x10002);  // low 16 bits: 2 channels
        ASSERT_EQ(dsp, spatial_.Address() + offsetof(SpatialAudio, dspSettings));
        EXPECT_EQ(spatial_->dspSettings.SrcChannelCount, 2u);
        EXPECT_EQ(spatial_->emitters[0].ChannelCount, 2u);
        EXPECT_FLOAT_EQ(spatial_->dspSettings.EmitterToListenerDistance, c.x);
        float expected = c.silent ? 0.0f : 2.0f / c.x;  // 1/distance past the scaler
        EXPECT_NEAR(Coefficient(2), expected, 1e-6f);   // right speaker, first source
        EXPECT_NEAR(Coefficient(3), expected, 1e-6f);
        EXPECT_NEAR(Coefficient(0), 0.0f, 1e-6f);
        for (uint32_t i = 4; i < 16; ++i) EXPECT_FLOAT_EQ(Coefficient(i), c.silent ? 0.0f : 9.0f);
    }
}
