// What the road tests share. A road runs from the fixture game's image entry
// point to its plan's end with a heap and stack fill byte, in a child process
// of its own, which hands back a record of what the run saw; the suite runs a
// road once with each of the two fills, at once, for all of its checks, and
// the two records are compared frame by frame.
//
// A road test's record derives from the parts it keeps (RunSeen always, then
// any of ModesSeen, SceneStatesSeen, SelectionStatesSeen, NotesSeen,
// NoteTextSeen, BoutsSeen), each part bounded by its own counts: the record
// goes through a pipe in one piece, so it holds only fixed arrays (each
// frame's hash cut to its low 32 bits). Keep copies the parts a record has
// from the run's result; what a test keeps beyond them it copies itself.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tests/determinism/image_file.h"

namespace road_kit {

// The two runs' heap and stack fills, the bytes nobody wrote: the hash marks both.
inline constexpr int kFills[2] = {0xA5, 0x5A};

// The run of road `name` (empty: the versus road) to its plan's end, for at
// most `frames` frames, on memory filled with `fill`, both fills marked.
matchrun::RunOptions RoadOptions(const std::string& name, int fill, uint32_t frames, uint32_t seed = 3);

// The fixture game's image as the data folder's file holds it, read once.
const fixture_image::ImageFile& FixtureImage();

// ---- the parts of a record ----------------------------------------------------------------

struct ModesPart {};
struct SceneStatesPart {};
struct SelectionStatesPart {};
struct NotesPart {};
struct NoteTextPart {};
struct BoutsPart {};
struct GameModePart {};
struct FirstOutcomePart {};
struct PeerPart {};

// Whether the run started and reached its end (why not, when it did not), and
// its frames' hashes.
template <uint32_t kFrames, size_t kFailure = 160>
struct RunSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[kFailure] = {};
    uint32_t frames = 0;
    uint32_t hashes[kFrames] = {};
};

// The modes started, and the frame each started in.
template <uint32_t kSteps>
struct ModesSeen : ModesPart {
    int32_t modes[kSteps] = {};
    uint32_t modeFrames[kSteps] = {};
    uint32_t modeCount = 0;
};

// The scene states entered, and the frame each was entered in.
template <uint32_t kSteps>
struct SceneStatesSeen : SceneStatesPart {
    int32_t sceneStates[kSteps] = {};
    uint32_t sceneStateFrames[kSteps] = {};
    uint32_t sceneStateCount = 0;
};

// The selection screen's states, in order.
template <uint32_t kSteps>
struct SelectionStatesSeen : SelectionStatesPart {
    int32_t selectionStates[kSteps] = {};
    uint32_t selectionStateFrames[kSteps] = {};
    uint32_t selectionStateCount = 0;
};

// The watch's notes, a line each (cut to `kLength` - 1 characters), and
// the frame each was noted in.
template <uint32_t kNotes, uint32_t kLength = 160>
struct NotesSeen : NotesPart {
    char notes[kNotes][kLength] = {};
    uint32_t noteFrames[kNotes] = {};
    uint32_t noteCount = 0;
};

// The watch's notes as one text, each note ended by a new line, without
// their frames.
template <uint32_t kBytes>
struct NoteTextSeen : NoteTextPart {
    char notes[kBytes] = {};
};

// A bout on the road: its opening frame, its fighters and stage, who played
// them, its game mode, its rounds' results and its outcome.
template <uint32_t kRounds = 4>
struct BoutSeen {
    uint32_t frame = 0;
    int32_t characters[2] = {-1, -1};
    int32_t stage = -1;
    bool computer[2] = {false, false};
    int32_t gameMode = 0, attract = 0;
    int32_t rounds[kRounds] = {};
    uint32_t roundCount = 0;
    int32_t firstRound = 0;  // the first round's result even when no round is kept
    int32_t outcome = 0;
};

template <uint32_t kBouts, uint32_t kRounds = 4>
struct BoutsSeen : BoutsPart {
    BoutSeen<kRounds> bouts[kBouts];
    uint32_t boutCount = 0;
};

// The game mode as the road ended.
struct GameModeSeen : GameModePart {
    int32_t gameMode = -1;
};

// The first bout's outcome (0: no bout, or none decided).
struct FirstOutcomeSeen : FirstOutcomePart {
    int32_t outcome = 0;
};

// A road played by two programs (the record is the host's): the joiner's
// hashes (their low 32 bits, as the host's are kept), how many of the match's
// frames carry the sides' shared hash, and on how many of the match's states
// the two sides differ.
template <uint32_t kFrames>
struct PeerSeen : PeerPart {
    uint32_t peerFrames = 0;
    uint32_t peerHashes[kFrames] = {};
    uint32_t matchFrames = 0;
    uint32_t sharedDesyncs = 0;
};

namespace detail {

void KeepRun(const matchrun::RoadResult& road, bool& ran, bool& reachedEnd, char* failure, size_t failureSize,
             uint32_t* hashes, uint32_t most, uint32_t& frames);
// The first `most` steps; returns how many.
uint32_t KeepSteps(const std::vector<matchrun::RoadStep>& from, int32_t* values, uint32_t* frames, uint32_t most);
// The first `most` notes that begin with `prefix`, each in `length` bytes; returns how many.
uint32_t KeepNotes(const std::vector<std::pair<uint32_t, std::string>>& from, const std::string& prefix, char* lines,
                   size_t length, uint32_t* frames, uint32_t most);
void KeepNoteText(const std::vector<std::pair<uint32_t, std::string>>& from, char* text, size_t size);
void KeepBout(const matchrun::RoadBout& from, uint32_t& frame, int32_t* characters, int32_t& stage, bool* computer,
              int32_t& gameMode, int32_t& attract, int32_t* rounds, uint32_t mostRounds, uint32_t& roundCount,
              int32_t& firstRound, int32_t& outcome);

}  // namespace detail

template <class Seen, class Part>
inline constexpr bool kHas = std::is_base_of_v<Part, Seen>;
template <class Seen>
concept KeepsModes = kHas<Seen, ModesPart>;
template <class Seen>
concept KeepsSceneStates = kHas<Seen, SceneStatesPart>;
template <class Seen>
concept KeepsSelectionStates = kHas<Seen, SelectionStatesPart>;
template <class Seen>
concept KeepsNotes = kHas<Seen, NotesPart>;

// Copies every part `s` keeps from the run's result; with `notePrefix`, only
// the notes that begin with it.
template <class Seen>
void Keep(const matchrun::RoadResult& road, Seen& s, const std::string& notePrefix = {}) {
    detail::KeepRun(road, s.ran, s.reachedEnd, s.failure, sizeof s.failure, s.hashes,
                    static_cast<uint32_t>(std::size(s.hashes)), s.frames);
    if constexpr (kHas<Seen, ModesPart>)
        s.modeCount = detail::KeepSteps(road.modes, s.modes, s.modeFrames, static_cast<uint32_t>(std::size(s.modes)));
    if constexpr (kHas<Seen, SceneStatesPart>)
        s.sceneStateCount = detail::KeepSteps(road.sceneStates, s.sceneStates, s.sceneStateFrames,
                                              static_cast<uint32_t>(std::size(s.sceneStates)));
    if constexpr (kHas<Seen, SelectionStatesPart>)
        s.selectionStateCount = detail::KeepSteps(road.selectionStates, s.selectionStates, s.selectionStateFrames,
                                                  static_cast<uint32_t>(std::size(s.selectionStates)));
    if constexpr (kHas<Seen, NotesPart>)
        s.noteCount = detail::KeepNotes(road.notes, notePrefix, &s.notes[0][0], sizeof s.notes[0], s.noteFrames,
                                        static_cast<uint32_t>(std::size(s.notes)));
    if constexpr (kHas<Seen, NoteTextPart>) detail::KeepNoteText(road.notes, s.notes, sizeof s.notes);
    if constexpr (kHas<Seen, BoutsPart>) {
        s.boutCount = static_cast<uint32_t>(std::min<size_t>(road.bouts.size(), std::size(s.bouts)));
        for (uint32_t i = 0; i < s.boutCount; ++i) {
            auto& b = s.bouts[i];
            detail::KeepBout(road.bouts[i], b.frame, b.characters, b.stage, b.computer, b.gameMode, b.attract, b.rounds,
                             static_cast<uint32_t>(std::size(b.rounds)), b.roundCount, b.firstRound, b.outcome);
        }
    }
    if constexpr (kHas<Seen, GameModePart>) s.gameMode = road.gameMode;
    if constexpr (kHas<Seen, FirstOutcomePart>) s.outcome = road.bouts.empty() ? 0 : road.bouts.front().outcome;
    if constexpr (kHas<Seen, PeerPart>) {
        s.peerFrames = static_cast<uint32_t>(std::min<size_t>(road.peerHashes.size(), std::size(s.peerHashes)));
        for (uint32_t i = 0; i < s.peerFrames; ++i) s.peerHashes[i] = static_cast<uint32_t>(road.peerHashes[i]);
        s.matchFrames = 0;
        for (const uint64_t h : road.sharedHashes[0])
            if (h != 0) ++s.matchFrames;
        s.sharedDesyncs = road.sharedDesyncs;
    }
}

// The road `name` with fill `fill` for as many frames as the record keeps
// hashes of, with every part the record has kept.
template <class Seen>
Seen RunRoadKept(const char* name, int fill) {
    Seen s;
    Keep(matchrun::RunRoad(RoadOptions(name, fill, static_cast<uint32_t>(std::size(s.hashes)))), s);
    return s;
}

// ---- look-ups over a record ---------------------------------------------------------------

template <KeepsModes Seen>
std::vector<int32_t> Modes(const Seen& s) {
    return {s.modes, s.modes + s.modeCount};
}
template <KeepsSceneStates Seen>
std::vector<int32_t> SceneStates(const Seen& s) {
    return {s.sceneStates, s.sceneStates + s.sceneStateCount};
}
template <KeepsSelectionStates Seen>
std::vector<int32_t> SelectionStates(const Seen& s) {
    return {s.selectionStates, s.selectionStates + s.selectionStateCount};
}
template <KeepsNotes Seen>
std::vector<std::string> Notes(const Seen& s) {
    return {s.notes, s.notes + s.noteCount};
}

bool StartsWith(const std::string& line, const std::string& text);
// The number after `key` in `line` (e.g. "page " in "... page 2, ..."), or -1.
double NumberAfter(const std::string& line, const std::string& key);

namespace detail {
testing::AssertionResult NotedInOrder(const std::vector<std::string>& notes, const std::vector<std::string>& texts);
std::string NoteOf(const std::vector<std::string>& notes, const std::string& text);
bool Noted(const std::vector<std::string>& notes, const std::string& text);
}  // namespace detail

// The frame of the first note that begins with `text`, or 0.
template <KeepsNotes Seen>
uint32_t NoteFrame(const Seen& s, std::string_view text) {
    for (uint32_t i = 0; i < s.noteCount; ++i)
        if (StartsWith(s.notes[i], std::string(text))) return s.noteFrames[i];
    return 0;
}
// Whether a note begins with `text`.
template <KeepsNotes Seen>
bool Noted(const Seen& s, const std::string& text) {
    return detail::Noted(Notes(s), text);
}
// The notes beginning with each of `texts`, in that order (others between them).
template <KeepsNotes Seen>
testing::AssertionResult NotedInOrder(const Seen& s, const std::vector<std::string>& texts) {
    return detail::NotedInOrder(Notes(s), texts);
}
// The first note beginning with `text`, or empty.
template <KeepsNotes Seen>
std::string NoteOf(const Seen& s, const std::string& text) {
    return detail::NoteOf(Notes(s), text);
}

// ---- both fills ---------------------------------------------------------------------------

template <class Seen>
using RoadRunner = Seen (*)(const char* name, int fill);

// The roads `names` with both fills, all at once, each run in a process of
// its own (ended after `limitSeconds`: a hang guard only): a road's two runs
// one after the other, the roads in their order.
template <class Seen>
std::vector<Seen> RunWithBothFills(RoadRunner<Seen> run, const std::vector<const char*>& names,
                                   unsigned limitSeconds = 240) {
    std::vector<std::function<Seen()>> runs;
    for (const char* name : names)
        for (int fill : kFills) runs.push_back([run, name, fill] { return run(name, fill); });
    return guest::testing::RunInChildProcessesAtOnce<Seen>(runs, limitSeconds);
}
template <class Seen>
std::vector<Seen> RunWithBothFills(RoadRunner<Seen> run, const char* name, unsigned limitSeconds = 240) {
    return RunWithBothFills<Seen>(run, std::vector<const char*>{name}, limitSeconds);
}

// A suite whose checks share one road's two runs, made as the suite starts
// (its SetUpTestSuite calls Run with the road's name).
template <class Seen, RoadRunner<Seen> kRun, unsigned kLimitSeconds = 240>
class RoadSuite : public ::testing::Test {
protected:
    static void Run(const char* name) {
        runs_ = new std::vector<Seen>(RunWithBothFills<Seen>(kRun, name, kLimitSeconds));
    }
    static void RunOnce(const char* name) {
        if (!runs_) Run(name);
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const Seen& A() { return (*runs_)[0]; }
    static const Seen& B() { return (*runs_)[1]; }
    static inline std::vector<Seen>* runs_ = nullptr;
};

// What else two fills' records must agree on, beyond their hashes.
struct Compared {
    bool reachedEnd = false;  // both reached the road's end
    bool modes = false, sceneStates = false, notes = false;
};

// Both fills' runs: both ran, with one hash stream all the way, and the
// parts `also` names alike. `label` names the road in each message.
template <class Seen>
void ExpectTheFillsAgree(const Seen& a, const Seen& b, Compared also = {}, const std::string& label = {}) {
    ASSERT_TRUE(a.ran && b.ran) << label;
    if (also.reachedEnd) {
        EXPECT_TRUE(a.reachedEnd) << a.failure;
        EXPECT_TRUE(b.reachedEnd) << b.failure;
    }
    ASSERT_EQ(a.frames, b.frames) << label;
    for (uint32_t f = 0; f < a.frames; ++f)
        ASSERT_EQ(a.hashes[f], b.hashes[f]) << label << (label.empty() ? "" : " ") << "frame " << f + 1;
    if (also.modes) {
        if constexpr (kHas<Seen, ModesPart>) EXPECT_EQ(Modes(a), Modes(b)) << label;
        else ADD_FAILURE() << "the record keeps no modes";
    }
    if (also.sceneStates) {
        if constexpr (kHas<Seen, SceneStatesPart>) EXPECT_EQ(SceneStates(a), SceneStates(b)) << label;
        else ADD_FAILURE() << "the record keeps no scene states";
    }
    if (also.notes) {
        if constexpr (kHas<Seen, NotesPart>) EXPECT_EQ(Notes(a), Notes(b)) << label;
        else ADD_FAILURE() << "the record keeps no notes";
    }
}

// Both fills' runs of a road played by two programs: the host's stream,
// modes and both sides' notes alike, the joiner's stream alike frame by
// frame, the two sides in lock step (the joiner's frames are the host's, or
// one fewer when the host's stop ended both), and no state of the match on
// which they differ.
template <class Seen>
requires(kHas<Seen, PeerPart>) void ExpectTheSameTwoStreams(const Seen& a, const Seen& b) {
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .modes = true, .notes = true});
    ASSERT_EQ(a.peerFrames, b.peerFrames);
    for (uint32_t f = 0; f < a.peerFrames; ++f) ASSERT_EQ(a.peerHashes[f], b.peerHashes[f]) << "joiner frame " << f + 1;
    for (const Seen* s : {&a, &b}) {
        EXPECT_GE(s->peerFrames + 1, s->frames);
        EXPECT_LE(s->peerFrames, s->frames);
        EXPECT_EQ(s->sharedDesyncs, 0u);
    }
}

}  // namespace road_kit
