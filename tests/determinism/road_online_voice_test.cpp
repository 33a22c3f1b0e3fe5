// The quick match of two programs with a headset on each console: each road
// runs twice at once, one run per heap and stack fill (each run a pair of
// processes of its own), shared by the suite's checks: both fills must give
// the same two streams, and the voice each side hears is the other's speech
// byte for byte, until the joiner's player mutes the host's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace online_voice_road_testing {

using namespace road_kit;

constexpr uint32_t kMaxFrames = 4'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 112;

// What a child hands back: the host's record with the joiner's notes in it
// behind "joiner: ", the joiner's hashes (their low 32 bits), how many of the
// match's frames carry a shared hash and on how many of them the sides differ.
struct VoiceSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120>, PeerSeen<kMaxFrames> {};

constexpr RoadRunner<VoiceSeen> RunVoiceRoad = RunRoadKept<VoiceSeen>;

class QuickVoicePairRoad : public RoadSuite<VoiceSeen, RunVoiceRoad> {
protected:
    static void SetUpTestSuite() { Run("online-quick-voice"); }
};

const std::string kSides[] = {"", "joiner: "};

// Both fills give the same two streams (the voice messages between the two
// included), and the sides agree on every state of the match.
TEST_F(QuickVoicePairRoad, BothFillsGiveTheSameTwoStreamsAndTheSidesAgreeOnTheMatch) {
    ExpectTheSameTwoStreams(A(), B());
    for (const VoiceSeen* s : {&A(), &B()}) EXPECT_GT(s->matchFrames, 0u);
}

// On each console the session's start registers its player (a headset on
// pad 0) and the other console's; at the fight each player's speech is taken
// from the headset and sent, reaches the other console's engine byte for
// byte, and the other's name plate shows the talker talking, then silent.
TEST_F(QuickVoicePairRoad, EachPlayersSpeechReachesTheOtherConsoleAsSaid) {
    for (const std::string& side : kSides) {
        EXPECT_TRUE(NotedInOrder(
            A(), {side + "online: session state 11",
                  side + "voice: the session's talkers are registered: the player with a headset and 1 other",
                  side + "voice: the player speaks into the headset (2100 bytes)",
                  side + "voice: all 2100 bytes said were taken",
                  side + "voice: the other player's speech reached the engine: 2100 bytes, as said",
                  side + "voice: the player speaks again (2100 bytes)", side + "online: session state 12"}))
            << (side.empty() ? "the host" : "the joiner");
        EXPECT_TRUE(NotedInOrder(A(), {side + "voice: the player speaks into the headset",
                                       side + "voice: the other player's name plate shows them talking",
                                       side + "voice: the other player's name plate shows them silent again"}))
            << (side.empty() ? "the host" : "the joiner");
    }
}

// The joiner's player mutes the host's once it has heard it: from then on the
// joiner takes none of its own speech and hears none of the host's, which the
// host still sends; neither plate shows the other talking again.
TEST_F(QuickVoicePairRoad, AMuteInMidBoutStopsTheVoiceBothWays) {
    EXPECT_TRUE(NotedInOrder(
        A(), {"joiner: voice: the other player's speech reached the engine",
              "joiner: voice: the player mutes the other player", "joiner: voice: the player speaks again"}));
    EXPECT_FALSE(Noted(A(), "voice: the player mutes")) << "the host mutes nobody";
    EXPECT_EQ(NoteOf(A(), "voice: at the wrap-up"),
              "voice: at the wrap-up: 2100 bytes heard, 4200 taken of the player's own, 0 left unsaid");
    EXPECT_EQ(NoteOf(A(), "joiner: voice: at the wrap-up"),
              "joiner: voice: at the wrap-up: 2100 bytes heard, 2100 taken of the player's own, 2100 left unsaid");
    for (const std::string& side : kSides)
        EXPECT_FALSE(Noted(A(), side + "voice: the other player's name plate shows them talking again"));
}

}  // namespace online_voice_road_testing
