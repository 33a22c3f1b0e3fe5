#include "tests/determinism/road_kit.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "programs/matchrun/match_world.h"

namespace road_kit {

matchrun::RunOptions RoadOptions(const std::string& name, int fill, uint32_t frames, uint32_t seed) {
    matchrun::RunOptions run;
    run.seed = seed;
    run.road = true;
    run.roadName = name;
    run.roadToEnd = true;
    run.frames = frames;
    run.world.fillByte = fill;
    run.marks = {static_cast<uint8_t>(kFills[0]), static_cast<uint8_t>(kFills[1])};
    return run;
}

const fixture_image::ImageFile& FixtureImage() {
    static const fixture_image::ImageFile image = [] {
        fixture_image::ImageFile i;
        EXPECT_TRUE(i.Load(std::filesystem::path(matchrun::DefaultDataFolder()) / "default.xex"));
        return i;
    }();
    return image;
}

namespace detail {

void KeepRun(const matchrun::RoadResult& road, bool& ran, bool& reachedEnd, char* failure, size_t failureSize,
             uint32_t* hashes, uint32_t most, uint32_t& frames) {
    ran = road.ran;
    reachedEnd = road.reachedEnd;
    road.failure.copy(failure, failureSize - 1);
    frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), most));
    for (uint32_t f = 0; f < frames; ++f) hashes[f] = static_cast<uint32_t>(road.hashes[f]);
}

uint32_t KeepSteps(const std::vector<matchrun::RoadStep>& from, int32_t* values, uint32_t* frames, uint32_t most) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(from.size(), most));
    for (uint32_t i = 0; i < n; ++i) {
        values[i] = from[i].value;
        frames[i] = from[i].frame;
    }
    return n;
}

uint32_t KeepNotes(const std::vector<std::pair<uint32_t, std::string>>& from, const std::string& prefix, char* lines,
                   size_t length, uint32_t* frames, uint32_t most) {
    uint32_t n = 0;
    for (const auto& [frame, line] : from) {
        if (n == most) break;
        if (!StartsWith(line, prefix)) continue;
        line.copy(lines + n * length, length - 1);
        frames[n++] = frame;
    }
    return n;
}

void KeepNoteText(const std::vector<std::pair<uint32_t, std::string>>& from, char* text, size_t size) {
    std::string notes;
    for (const auto& [frame, line] : from) notes += line + "\n";
    notes.copy(text, size - 1);
}

void KeepBout(const matchrun::RoadBout& from, uint32_t& frame, int32_t* characters, int32_t& stage, bool* computer,
              int32_t& gameMode, int32_t& attract, int32_t* rounds, uint32_t mostRounds, uint32_t& roundCount,
              int32_t& firstRound, int32_t& outcome) {
    frame = from.frame;
    stage = from.stage;
    gameMode = from.gameMode;
    attract = from.attract;
    for (int k = 0; k < 2; ++k) {
        characters[k] = from.characters[k];
        computer[k] = from.computer[k];
    }
    roundCount = static_cast<uint32_t>(std::min<size_t>(from.rounds.size(), mostRounds));
    std::copy(from.rounds.begin(), from.rounds.begin() + roundCount, rounds);
    firstRound = from.rounds.empty() ? 0 : from.rounds[0];
    outcome = from.outcome;
}

testing::AssertionResult NotedInOrder(const std::vector<std::string>& notes, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& t : texts) {
        while (at < notes.size() && !StartsWith(notes[at], t)) ++at;
        if (at == notes.size()) return testing::AssertionFailure() << "no note \"" << t << "\" in its place";
        ++at;
    }
    return testing::AssertionSuccess();
}

std::string NoteOf(const std::vector<std::string>& notes, const std::string& text) {
    for (const std::string& n : notes)
        if (StartsWith(n, text)) return n;
    return {};
}

bool Noted(const std::vector<std::string>& notes, const std::string& text) {
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& n) { return StartsWith(n, text); });
}

}  // namespace detail

bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }

double NumberAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + key.size());
}

}  // namespace road_kit
