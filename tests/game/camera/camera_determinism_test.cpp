// Two runs of a scripted camera-command sequence from the same generator
// state give the same camera records every frame.
#include <cstring>
#include <vector>

#include "direction_fixture.h"
#include "game/camera/camera_pass.h"
#include "game/input/pad_state.h"

namespace game::camera::testing {
namespace {

class CameraDeterminismTest : public DirectionTest {
protected:
    struct Region {
        GuestAddress at;
        uint32_t size;
    };
    std::vector<Region> Regions() {
        return {
            {kCameraDataPage, 0x5000},  // work table, state words, shot words, names
            {0x82559160, 0x340},        // direction words and the five controllers
            {controller_->childNodes[0].Address(), 8 * kCameraChildStride},
            {controller_->blendSet.Address(), sizeof(CameraBlendSet) + 436},
        };
    }
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> bytes;
        for (const Region& r : Regions()) {
            const uint8_t* p = HostPtr(r.at);
            bytes.insert(bytes.end(), p, p + r.size);
        }
        return bytes;
    }
    void Restore(const std::vector<uint8_t>& bytes) {
        size_t at = 0;
        for (const Region& r : Regions()) {
            std::memcpy(HostPtr(r.at), bytes.data() + at, r.size);
            at += r.size;
        }
    }
    void Frame() {
        input::PadTime()->frameCounter = input::PadTime()->frameCounter + 1;
        UpdateBlendSet(controller_->blendSet);
        RunCameraWorkPass();
    }
    // The script: each command then some frames; every frame's records.
    std::vector<std::vector<uint8_t>> Run() {
        framework::ResetRandomState();
        framework::CrtSrand(12345);
        platform::SeedMersenneTwister(777);
        input::PadTime()->frameCounter = 0;
        std::vector<std::vector<uint8_t>> frames;
        struct Step {
            int32_t command, argument, frames;
        } script[] = {{7, 0, 40}, {3, 0, 30}, {10, 0, 20}, {8, 0, 20}, {6, 3, 20}, {11, 0, 1},
                      {5, 0, 40}, {4, 0, 10}, {17, 0, 5},  {2, 1, 10}, {2, 2, 10}, {15, 0, 5}};
        for (const Step& s : script) {
            RunCameraCommand(f0_.Address(), s.command, 0, s.argument, 0);
            for (int i = 0; i < s.frames; ++i) {
                Frame();
                frames.push_back(Snapshot());
            }
        }
        return frames;
    }
};

TEST_F(CameraDeterminismTest, TwoRunsGiveTheSameRecordsEveryFrame) {
    MatchLayout();
    input::PadTime()->frameStepFactor = 1.0f;
    input::PadTime()->passIndex = 0;
    f0_->byteVariables[28] = 1;
    f0_->slots[1].endFrame = 60.0f;
    FightCameraPtr(CameraGetChild(controller_, 0).Address())->fighterA = f0_;
    const std::vector<uint8_t> start = Snapshot();
    const std::vector<std::vector<uint8_t>> first = Run();
    Restore(start);
    const std::vector<std::vector<uint8_t>> second = Run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == second[i]) << "frame " << i;
    // The script did move the camera: the records differ between frames.
    EXPECT_FALSE(first.front() == first.back());
}

}  // namespace
}  // namespace game::camera::testing
