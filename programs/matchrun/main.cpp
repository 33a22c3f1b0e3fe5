// matchrun: the headless fight. Runs a fight on the fixture game's data (or
// the data folder --data names) through the game's fight tasks and frame
// step, with both pads fed from a seeded random script through the network
// pads, and prints one state hash per frame.
//
//   matchrun [--frames N] [--seed S] [--fill B] [--data DIR]
//                                                        the hash stream, then on standard error how many
//                                                        routines not built yet the fight reached
//   matchrun --compare-fill A,B [--frames N] [--seed S] [--progress N]
//                                                        two runs, two fill bytes
//   matchrun --expect FILE [...]                         compare with a stream printed before
//   matchrun --snapshot-at F --snapshot-file PATH [...]  keep the state after frame F
//   matchrun --diff PATH PATH [--picture OUT.svg]        every place two snapshots differ
//   matchrun --peers [--frames N] [--seed S]             two peers of an online session over loopback
//   matchrun --online host|join [--online-folder DIR] [--online-wait S] [--online-port P] [--online-lag MS] [--frames N] [--seed S]
//                                                        one side of an online session, the other in another terminal
//   matchrun --scene-peers [--playback P] [--frames N] [--seed S] [--fill B]
//                                                        two peers through the scene task, then the ring
//   matchrun --bout [--series] [--second-bout] [--frames N] [--seed S] [--fill B | --compare-fill A,B] [--snapshot-at F --snapshot-file PATH]
//                                                        a bout through the round loop (with two fills: compared)
//   matchrun --road [NAME] [--road-from MODE] [--frames N] [--seed S] [--fill B | --compare-fill A,B] [--expect FILE]
//                [--user-data DIR]
//                                                        the game from its image's entry point through its own
//                                                        main loop into a game mode (NAME's road, versus when
//                                                        none is named): each mode and scene state as it
//                                                        starts, a hash per frame, the road's summary; with
//                                                        --user-data the console's saves live in DIR
//   matchrun --list-roads                                the roads' names, one a line
//   matchrun --summary [...]                             with a plain run, --bout or --road: what the fight did, on
//                                                        standard error at the end
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>

#include "programs/matchrun/agreement_picture.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/net_peers.h"
#include "programs/matchrun/bout_run.h"
#include "programs/matchrun/road_pair.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/scene_peers.h"
#include "programs/matchrun/state_hash.h"
#include "runtime/function_table.h"
#include "zuk/logging.h"
#include "zuk/logging_setup.h"
#include "zuk/process.h"

namespace {

constexpr uint32_t kMostFrames = 100'000'000;

// Two different bytes "A,B" (each decimal or 0x..), or nothing.
std::optional<std::pair<int, int>> ParseFillPair(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto byte = [](const std::string& part) -> std::optional<int> {
        uint32_t v = 0;
        if (part.empty() || part[0] == '-' || !CLI::detail::lexical_cast(part, v) || v > 255) return std::nullopt;
        return static_cast<int>(v);
    };
    const std::optional<int> a = byte(text.substr(0, comma)), b = byte(text.substr(comma + 1));
    if (!a || !b || *a == *b) return std::nullopt;
    return std::pair{*a, *b};
}

// A hash stream as printed: lines "frame N HASH", numbered from 1; other
// lines are passed over. The reason when the file is not one, a clause of
// its own ("it holds no frame lines").
std::optional<std::string> ReadStream(const std::string& path, std::vector<uint64_t>& hashes) {
    std::ifstream f(path);
    if (!f) return "it cannot be read";
    std::string line;
    size_t number = 0;
    while (std::getline(f, line)) {
        ++number;
        if (line.rfind("frame ", 0) != 0) continue;
        unsigned long long frame = 0, hash = 0;
        char hex[17] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "frame %llu %16[0-9a-fA-F]%n", &frame, hex, &used) != 2 ||
            used != static_cast<int>(line.size()))
            return "its line " + std::to_string(number) + " is not 'frame N HASH'";
        if (frame != hashes.size() + 1)
            return "its line " + std::to_string(number) + " holds frame " + std::to_string(frame) + " where frame " +
                   std::to_string(hashes.size() + 1) + " was due";
        hash = std::strtoull(hex, nullptr, 16);
        hashes.push_back(hash);
    }
    if (hashes.empty()) return "it holds no frame lines";
    return std::nullopt;
}

std::string Duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%ldh %02ldm", s / 3600, s / 60 % 60);
    else if (s >= 60) std::snprintf(text, sizeof text, "%ldm %02lds", s / 60, s % 60);
    else std::snprintf(text, sizeof text, "%lds", s);
    return text;
}

// The comparison's progress on standard error: a line every `every` frames,
// or, with none asked for and a terminal there, one line kept up to date
// below the runs' log lines (which then come through here: each is printed
// over the progress line, which is drawn again under it).
class ProgressReport {
public:
    explicit ProgressReport(uint32_t every) : every_(every), live_(every == 0 && isatty(STDERR_FILENO)) {}
    bool wanted() const { return every_ != 0 || live_; }
    // Whether the runs' log lines are to come through Log.
    bool live() const { return live_; }

    void operator()(const matchrun::CompareProgress& p) {
        if (every_ != 0) {
            if (p.done / every_ == reported_ / every_ && !(p.ended && reported_ != p.done)) return;
            reported_ = p.done;
            std::fprintf(stderr, "matchrun: %s\n", Line(p).c_str());
            return;
        }
        shown_ = p.ended ? std::string() : Line(p);
        std::fprintf(stderr, "\r\033[K%s%s", Line(p).c_str(), p.ended ? "\n" : "");
        std::fflush(stderr);
    }

    // A log line of a run: above the progress line.
    void Log(const std::string& line) {
        std::fprintf(stderr, "\r\033[K%s\n%s", line.c_str(), shown_.c_str());
        std::fflush(stderr);
    }

private:
    static std::string Line(const matchrun::CompareProgress& p) {
        const double rate = p.seconds > 0 ? p.done / p.seconds : 0;
        // A road to its end ends by itself: its frames' count is only a bound.
        std::string line = "frames " + std::to_string(p.done) +
                           (p.bounded ? std::string(" (up to the road's end)") : " of " + std::to_string(p.total)) +
                           ", desyncs so far " + std::to_string(p.desyncs);
        char tail[96];
        if (rate > 0 && p.done < p.total && !p.bounded && !p.ended)
            std::snprintf(tail, sizeof tail, ", %.1f frames/s, about %s left", rate,
                          Duration((p.total - p.done) / rate).c_str());
        else std::snprintf(tail, sizeof tail, ", %.1f frames/s", rate);
        return line + tail;
    }

    uint32_t every_;
    bool live_;
    uint32_t reported_ = 0;
    std::string shown_;  // the progress line on the terminal now
};

// Standard output, as far as it was written; false (and a message) when a
// write failed (a full disk, a closed pipe).
bool OutputWritten() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "matchrun: cannot write the output\n");
    return false;
}

int Finish(int code) { return OutputWritten() ? code : 1; }

// Why `path` cannot be written (a missing folder, no permission, a folder
// of that name), or nothing; a file made for the check is removed again.
std::optional<std::string> UnwritableReason(const std::string& path) {
    struct stat st {};
    const bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) return std::string("it is a folder");
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        const int error = errno;
        std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder.empty()) folder = ".";
        std::error_code ec;
        if (error == ENOENT && !std::filesystem::is_directory(folder, ec))
            return "the folder '" + folder + "' does not exist";
        if (error == EACCES || error == EROFS) return std::string("there is no permission to write there");
        return std::string(std::strerror(error));
    }
    std::fclose(f);
    if (!existed) std::remove(path.c_str());
    return std::nullopt;
}

// The goal of the road the options name, as its failure says it ("its second
// bout's fight").
std::string RoadGoal(const matchrun::RunOptions& options) {
    const matchrun::RoadPlan* plan =
        matchrun::FindRoad(options.roadName.empty() ? matchrun::kDefaultRoad : std::string_view(options.roadName));
    return plan ? plan->stopGoal : std::string("its end");
}

// Both fills' runs compared frame by frame (the fight's or the road's, as the
// options say), with progress lines when asked for. 0 when they ran to their
// end (their frames, or a road where its plan ends it) and agreed.
int CompareFillsCommand(const matchrun::RunOptions& options, const std::pair<int, int>& fills, uint32_t progressEvery) {
    ProgressReport report(progressEvery);
    std::function<void(const matchrun::CompareProgress&)> onProgress;
    std::function<void(const std::string&)> onLog;
    if (report.wanted()) onProgress = std::ref(report);
    if (report.live()) onLog = [&report](const std::string& line) { report.Log(line); };
    const matchrun::Comparison c = matchrun::CompareFillPatterns(options, fills.first, fills.second, onProgress, onLog);
    if (!c.report.empty()) std::printf("%s\n", c.report.c_str());
    std::printf("frames run: %u, desyncs: %u\n", c.frames, c.desyncs);
    const bool toEnd = options.road && options.roadToEnd;
    if (toEnd && !c.reachedEnd && c.desyncs == 0) {
        std::fprintf(stderr,
                     "matchrun: the roads did not reach %s in %u frames; pass --frames N to run them for N frames\n",
                     RoadGoal(options).c_str(), options.frames);
        return 1;
    }
    return c.desyncs == 0 && c.reachedEnd && (toEnd || c.frames == options.frames) ? 0 : 1;
}

// The road: with two fills both runs compared frame by frame; else one run
// printing its steps and hashes (compared with `expectPath` when given) and
// its summary. 0 when it ran its frames and all it compared agreed.
int RunRoadCommand(const matchrun::RunOptions& options, const std::optional<std::pair<int, int>>& compareFill,
                   uint32_t progressEvery, const std::string& expectPath) {
    if (compareFill) {
        return CompareFillsCommand(options, *compareFill, progressEvery);
    }
    std::vector<uint64_t> expected;
    if (!expectPath.empty()) {
        if (const std::optional<std::string> why = ReadStream(expectPath, expected)) {
            std::fprintf(stderr, "matchrun: '%s' is not a hash stream: %s\n", expectPath.c_str(), why->c_str());
            return 2;
        }
    }
    uint32_t desyncs = 0;
    std::optional<uint32_t> first;
    const matchrun::RoadResult road = matchrun::RunRoad(
        options,
        [&](uint32_t frame, uint64_t hash) {
            std::printf("frame %u %016" PRIx64 "\n", frame, hash);
            if (frame <= expected.size() && expected[frame - 1] != hash) {
                ++desyncs;
                if (!first) first = frame;
            }
        },
        [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    std::printf("%s", matchrun::FormatRoadSummary(road).c_str());
    zuk::runtime::ReportPendingRoutinesReached();
    if (!road.ran || !road.failure.empty()) {
        std::fprintf(stderr, "matchrun: the road %s: %s\n", road.ran ? "stopped" : "did not start",
                     road.failure.c_str());
        return 1;
    }
    if (options.roadToEnd && !road.reachedEnd) {
        std::fprintf(stderr,
                     "matchrun: the road did not reach %s in %u frames (%zu bout(s) opened); pass --frames N to run "
                     "it for N frames\n",
                     RoadGoal(options).c_str(), options.frames, road.bouts.size());
        return 1;
    }
    if (expectPath.empty()) return 0;
    if (first) std::printf("first desync at frame %u\n", *first);
    if (expected.size() < road.hashes.size()) {
        std::fprintf(stderr, "matchrun: '%s' covers %zu frames and the run %zu: frames %zu to %zu were not compared\n",
                     expectPath.c_str(), expected.size(), road.hashes.size(), expected.size() + 1, road.hashes.size());
        return 1;
    }
    std::printf("frames run: %zu, desyncs: %u\n", road.hashes.size(), desyncs);
    return desyncs == 0 ? 0 : 1;
}

}  // namespace

// The folder both sides of `--online` share by default: in the user's own
// runtime folder when there is one, else under the user's data folder. Never
// a fixed name in the machine's shared temporary folder, where another user
// could make it first and have the sides write into a folder of theirs.
std::string DefaultOnlineFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/matchrun-online";
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/vostremalin2/matchrun-online";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/vostremalin2/matchrun-online";
    return "matchrun-online";  // beside the caller, in the working folder
}

int main(int argc, char** argv) {
    matchrun::RunOptions options;
    uint32_t fill = 0, snapshotAt = 0, playback = 0, progressEvery = 0;
    std::string compareFillText, expectPath, snapshotPath, picturePath;
    std::vector<std::string> diffPaths;
    bool peers = false, scenePeers = false, bout = false;
    std::string onlineRole, onlineFolder = DefaultOnlineFolder();

    CLI::App app{
        "The headless fight: runs a fight on fixture data with both pads fed from a seeded random script and prints "
        "one state hash per frame; or compares two runs, a run with a stream printed before, two peers, or two "
        "snapshots.",
        "matchrun"};
    auto* framesOpt =
        app.add_option("--frames", options.frames,
                       "Frames to run (default 600; with --bout: up to the bout's outcome, at most " +
                           std::to_string(matchrun::kBoutFrameBound) + "; with --snapshot-at: up to that frame)")
            ->check(CLI::Range(1u, kMostFrames))
            ->type_name("N");
    auto* seedOpt =
        app.add_option("--seed", options.seed, "The pad script's seed")->capture_default_str()->type_name("S");
    auto* fillOpt = app.add_option("--fill", fill,
                                   "Fill heap blocks and guest stacks with byte B (0..255, decimal or 0x..) before use")
                        ->check(CLI::Range(0u, 255u))
                        ->type_name("B");
    auto* computerOpt =
        app.add_flag("--computer", options.world.computerFighters, "Both fighters are played by the computer opponent");
    auto* compareOpt = app.add_option("--compare-fill", compareFillText,
                                      "Two runs in processes of their own with fill bytes A and B (A,B: two different "
                                      "bytes); every frame's hashes must agree")
                           ->type_name("A,B");
    auto* progressOpt = app.add_option("--progress", progressEvery,
                                       "With --compare-fill: a progress line on standard error every N frames (on a "
                                       "terminal the line is kept up to date without it)")
                            ->check(CLI::Range(1u, kMostFrames))
                            ->type_name("N");
    auto* expectOpt = app.add_option("--expect", expectPath,
                                     "Compare every frame with a hash stream printed before; it must cover every "
                                     "frame of the run")
                          ->check(CLI::ExistingFile)
                          ->type_name("FILE");
    auto* snapshotAtOpt = app.add_option("--snapshot-at", snapshotAt,
                                         "Keep the state after frame F (and the region hashes of the frames "
                                         "around it) in --snapshot-file")
                              ->check(CLI::Range(1u, kMostFrames))
                              ->type_name("F");
    auto* snapshotFileOpt =
        app.add_option("--snapshot-file", snapshotPath, "Where --snapshot-at writes the state")->type_name("PATH");
    auto* diffOpt = app.add_option("--diff", diffPaths,
                                   "List the places two snapshots differ, grouped by region (at most " +
                                       std::to_string(matchrun::kDifferencesPerRegion) +
                                       " a region, then how many more; --all lists every one); exit 1 when they do")
                        ->expected(2)
                        ->check(CLI::ExistingFile)
                        ->type_name("PATH PATH");
    auto* pictureOpt = app.add_option("--picture", picturePath,
                                      "With --diff: draw where the snapshots' runs agree, frame by frame and region by "
                                      "region, as SVG")
                           ->type_name("OUT.svg");
    bool allPlaces = false;
    auto* allOpt = app.add_flag("--all", allPlaces, "With --diff: every differing place, however many a region has");
    auto* peersOpt = app.add_flag("--peers", peers,
                                  "Two peers of an online fight: a session of the fake online service, then the lock "
                                  "step over the game-data endpoint on loopback");
    auto* onlineOpt = app.add_option("--online", onlineRole,
                                     "One side of an online fight (host or join), or with --road NAME one side of "
                                     "a road of two programs; run the other side with the same --online-folder, "
                                     "--frames and --seed (and --road) in another terminal")
                          ->check(CLI::IsMember({"host", "join"}))
                          ->type_name("host|join");
    auto* onlineFolderOpt = app.add_option("--online-folder", onlineFolder,
                                           "With --online: the folder both sides share the online service through")
                                ->capture_default_str()
                                ->type_name("DIR");
    uint32_t onlineWait = 60;
    auto* onlineWaitOpt =
        app.add_option("--online-wait", onlineWait,
                       "With --online: how long a side waits for the other to come before it gives up (seconds)")
            ->capture_default_str()
            ->check(CLI::Range(1u, 86400u))
            ->type_name("S");
    uint32_t onlinePort = matchrun::kOnlinePortBase;
    auto* onlinePortOpt =
        app.add_option("--online-port", onlinePort,
                       "With --online: the first of the two loopback ports both sides use (give both the same; two "
                       "pairs at once on one machine need different ones)")
            ->capture_default_str()
            ->check(CLI::Range(1024u, 65534u))
            ->type_name("PORT");
    uint32_t onlineLag = 0;
    auto* onlineLagOpt =
        app.add_option("--online-lag", onlineLag,
                       "With --online: this side answers late while the two sides meet, waiting MS milliseconds of "
                       "real time before each of its steps until the match's first frame, as a slow or distant "
                       "machine would (the sides then measure a longer latency, and the match takes a longer input "
                       "delay: the hash stream must stay the same)")
            ->check(CLI::Range(0u, 1000u))
            ->type_name("MS");
    auto* scenePeersOpt = app.add_flag("--scene-peers", scenePeers,
                                       "Two peers through the match's scene task over a simulated network, then the "
                                       "replay ring");
    auto* boutOpt = app.add_flag("--bout", bout,
                                 "A bout through the round loop from its preparation to its outcome: a hash per "
                                 "frame, the state trail, the rounds and the outcome");
    auto* seriesOpt =
        app.add_flag("--series", options.series,
                     "With --bout: the first round's opponent is beaten with end code 7 and the beaten-opponent series "
                     "runs before the round goes on")
            ->needs(boutOpt);
    app.add_flag("--second-bout", options.secondBout,
                 "With --bout: after the result screen and the selection mode, the next match with the same two "
                 "fighters, up to its first fight")
        ->needs(boutOpt);
    auto* playbackOpt = app.add_option("--playback", playback,
                                       "With --scene-peers: record the frames both completed and play P of them back "
                                       "twice (0..260)")
                            ->check(CLI::Range(0u, 260u))
                            ->type_name("P");
    std::string roadNames;
    for (const matchrun::RoadPlan& plan : matchrun::AllRoads())
        roadNames += (roadNames.empty() ? "" : ", ") + plan.name;
    auto* roadOpt = app.add_option("--road", options.roadName,
                                   "The road NAME (" + roadNames +
                                       "; versus when none is named): the game from its image's entry point (the "
                                       "console start-up, the static initialisers, the main routine) through its own "
                                       "main loop, the title and the hub into the road's game mode, printing each "
                                       "mode and scene state as it starts, a hash per frame and a summary (without "
                                       "--frames: to where the road ends, the versus road on the first fight frame "
                                       "of its second bout; at most the road's bound of frames)")
                        ->expected(0, 1)
                        ->check([](const std::string& name) {
                            return matchrun::FindRoad(name)
                                       ? std::string()
                                       : "there is no road named '" + name + "' (matchrun --list-roads names them)";
                        })
                        ->type_name("[NAME]");
    bool listRoads = false;
    auto* listRoadsOpt = app.add_flag("--list-roads", listRoads, "Print the roads' names, one a line, and end");
    int32_t roadFrom = 0;
    auto* roadFromOpt = app.add_option("--road-from", roadFrom,
                                       "The road from a later mode: once the title starts (after the boot, the saved "
                                       "progress's load and the opening movie) MODE is asked for as the game's "
                                       "routines ask for a mode (implies --road)")
                            ->check(CLI::Range(0, 63))
                            ->type_name("MODE");
    bool summarise = false;
    auto* summaryOpt =
        app.add_flag("--summary", summarise,
                     "With a plain run, --bout or --road: at the end, on standard error, what the fight did "
                     "(hits, life lost, distance walked, falls, effects, particles, sounds, the "
                     "camera's travel, the rounds), read from the game's records each frame");
    auto* dataOpt = app.add_option("--data", options.world.dataFolder,
                                   "The game data folder: the game image default.xex and the data files (default: "
                                   "the fixture game the build writes)")
                        ->check(CLI::ExistingDirectory)
                        ->type_name("DIR");
    auto* userDataOpt =
        app.add_option("--user-data", options.world.userData,
                       "With --road: the user-data folder the console's saves live in (made when missing): the "
                       "game's storage job loads and saves its progress there; with --compare-fill each run plays "
                       "on a copy of it and the folder is left as it was (default: no storage device)")
            ->type_name("DIR");
    std::string logLevel = "info";
    app.add_option("--log-level", logLevel,
                   "Lowest level of the log lines on standard error (debug names each routine not built yet "
                   "that the run reached)")
        ->capture_default_str()
        ->transform(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}, CLI::ignore_case))
        ->type_name("LEVEL");

    // What an option needs beside it.
    snapshotAtOpt->needs(snapshotFileOpt);
    snapshotFileOpt->needs(snapshotAtOpt);
    progressOpt->needs(compareOpt);
    pictureOpt->needs(diffOpt);
    allOpt->needs(diffOpt);
    playbackOpt->needs(scenePeersOpt);
    onlineFolderOpt->needs(onlineOpt);
    onlineWaitOpt->needs(onlineOpt);
    onlinePortOpt->needs(onlineOpt);
    onlineLagOpt->needs(onlineOpt);
    // The options that do not go together: each row's option is refused beside
    // any of the others in its row. The modes (--diff, --peers, --online,
    // --scene-peers, --bout, --compare-fill and the plain run with --expect)
    // each take only what they use: a fill is the same on both sides of an
    // online fight by design, a snapshot or an expectation belongs to one run
    // of one process, and the bout's comparison keeps no progress line.
    const std::pair<CLI::Option*, std::vector<CLI::Option*>> apart[] = {
        {diffOpt, {framesOpt,     seedOpt,         fillOpt,  computerOpt, compareOpt,      progressOpt,   expectOpt,
                   snapshotAtOpt, snapshotFileOpt, peersOpt, onlineOpt,   onlineFolderOpt, onlineWaitOpt, onlinePortOpt,
                   scenePeersOpt, playbackOpt,     boutOpt,  seriesOpt,   summaryOpt,      dataOpt}},
        {peersOpt,
         {fillOpt, compareOpt, expectOpt, snapshotAtOpt, snapshotFileOpt, onlineOpt, scenePeersOpt, boutOpt,
          summaryOpt}},
        {onlineOpt,
         {fillOpt, compareOpt, expectOpt, snapshotAtOpt, snapshotFileOpt, scenePeersOpt, boutOpt, summaryOpt}},
        {scenePeersOpt, {compareOpt, expectOpt, snapshotAtOpt, snapshotFileOpt, boutOpt, summaryOpt}},
        {boutOpt, {expectOpt, progressOpt}},
        {roadOpt, {diffOpt, peersOpt, scenePeersOpt, boutOpt, computerOpt, snapshotAtOpt, snapshotFileOpt}},
        {roadFromOpt,
         {diffOpt, peersOpt, onlineOpt, scenePeersOpt, boutOpt, computerOpt, snapshotAtOpt, snapshotFileOpt}},
        {compareOpt, {fillOpt, expectOpt, snapshotAtOpt, snapshotFileOpt}},
        {listRoadsOpt,
         {roadOpt, roadFromOpt, diffOpt, peersOpt, onlineOpt, scenePeersOpt, boutOpt, compareOpt, expectOpt,
          snapshotAtOpt, snapshotFileOpt, summaryOpt}},
    };
    for (const auto& [option, others] : apart)
        for (CLI::Option* other : others) option->excludes(other);
    app.footer(
        "Exit codes: 0 the run ended and all it compared agreed, 1 a difference, a short expectation or a failed "
        "run, 2 wrong arguments or unreadable input.");

    try {
        app.parse(argc, argv);
        if (snapshotAtOpt->count() && framesOpt->count() && snapshotAt > options.frames)
            throw CLI::ValidationError("--snapshot-at", "frame " + std::to_string(snapshotAt) +
                                                            " is after the run's last frame (--frames " +
                                                            std::to_string(options.frames) + ")");
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (listRoads) {
        // A side of a road of two programs is no road alone.
        for (const matchrun::RoadPlan& plan : matchrun::AllRoads())
            if (!plan.pairSideOnly) std::printf("%s\n", plan.name.c_str());
        return Finish(0);
    }
    if (summarise && compareOpt->count() && !bout) {
        std::fprintf(stderr,
                     "matchrun: --summary with --compare-fill needs --bout (the runs compared keep no summary)\n");
        return 2;
    }
    // The files written at the end are checked before a run that may take minutes.
    for (const auto& [option, path, what] : {std::tuple{snapshotFileOpt, snapshotPath, "the snapshot"},
                                             std::tuple{pictureOpt, picturePath, "the picture"}}) {
        if (!option->count()) continue;
        if (const std::optional<std::string> why = UnwritableReason(path)) {
            std::fprintf(stderr, "matchrun: cannot write %s to '%s': %s\n", what, path.c_str(), why->c_str());
            return 2;
        }
    }
    std::optional<std::pair<int, int>> compareFill;
    if (compareOpt->count()) {
        compareFill = ParseFillPair(compareFillText);
        if (!compareFill) {
            std::fprintf(stderr, "matchrun: --compare-fill needs two different bytes A,B, not '%s'\n",
                         compareFillText.c_str());
            return 2;
        }
    }
    if (fillOpt->count()) options.world.fillByte = static_cast<int>(fill);
    if (roadFromOpt->count()) {
        options.road = true;
        options.roadFrom = roadFrom;
    }
    if (roadOpt->count()) options.road = true;
    const matchrun::RoadPlan* roadPlan =
        options.road
            ? matchrun::FindRoad(options.roadName.empty() ? matchrun::kDefaultRoad : std::string_view(options.roadName))
            : nullptr;
    const bool pairRoad = roadPlan && !roadPlan->pairHost.empty();
    if (roadPlan && roadPlan->pairSideOnly) {
        std::fprintf(stderr, "matchrun: the road %s is one side of a road of two programs, not a road alone\n",
                     roadPlan->name.c_str());
        return 2;
    }
    if (options.road && !onlineRole.empty() && (!pairRoad || roadFromOpt->count())) {
        std::fprintf(stderr, "matchrun: --online goes with --road only for a road of two programs, from its start\n");
        return 2;
    }
    if (pairRoad && (compareFill || roadFromOpt->count() || !expectPath.empty())) {
        std::fprintf(stderr,
                     "matchrun: the road %s is played by two programs: --compare-fill, --road-from and --expect do "
                     "not go with it\n",
                     roadPlan->name.c_str());
        return 2;
    }
    if (userDataOpt->count() && !options.road) {
        std::fprintf(stderr, "matchrun: --user-data goes with --road (or --road-from)\n");
        return 2;
    }
    if (options.road && !framesOpt->count()) {
        // A road ends where its plan ends it (two fills' roads both end
        // there); the frames are only a bound.
        const matchrun::RoadPlan* plan =
            matchrun::FindRoad(options.roadName.empty() ? matchrun::kDefaultRoad : std::string_view(options.roadName));
        options.frames = plan ? plan->frameBound : matchrun::kRoadDefaultFrames;
        options.roadToEnd = true;
    }
    if (snapshotAtOpt->count()) {
        options.snapshotAt = snapshotAt;
        if (!framesOpt->count()) options.frames = snapshotAt;
    } else if (bout && !framesOpt->count()) {
        // A bout runs to its outcome; the bound only ends one that got stuck.
        options.frames = matchrun::kBoutFrameBound;
    }
    // The game's log lines (routines not built yet, bring-up steps) go to
    // standard error, once each, out of the hash stream's way.
    zuk::InitLoggingEarly();
    zuk::SetAllLogLevels(
        static_cast<spdlog::level::level_enum>(zuk::ParseLogLevel(logLevel).value_or(int(spdlog::level::info))));

    if (!diffPaths.empty()) {
        matchrun::Snapshot a, b;
        for (int k = 0; k < 2; ++k)
            if (!matchrun::ReadSnapshot(diffPaths[k], k == 0 ? a : b)) {
                std::fprintf(stderr, "matchrun: '%s' is not a snapshot\n", diffPaths[k].c_str());
                return 2;
            }
        const std::vector<matchrun::FieldDifference> differences = matchrun::ListDifferences(a, b);
        // Two frames of one run differ as the fight goes on: what follows is not a difference of two runs.
        const bool sameFrame = a.frame == b.frame;
        if (!sameFrame)
            std::printf(
                "the snapshots are of different frames: '%s' after frame %u, '%s' after frame %u (the "
                "places below changed between those frames)\n",
                diffPaths[0].c_str(), a.frame, diffPaths[1].c_str(), b.frame);
        size_t leftOut = 0;
        std::printf("%s\n",
                    matchrun::FormatDifferences(
                        a, differences, allPlaces ? differences.size() : matchrun::kDifferencesPerRegion, &leftOut)
                        .c_str());
        if (leftOut != 0)
            std::printf(
                "%zu of the %zu places are left out above (at most %zu are listed a region); --diff %s %s --all "
                "lists every one\n",
                leftOut, differences.size(), matchrun::kDifferencesPerRegion, diffPaths[0].c_str(),
                diffPaths[1].c_str());
        if (!picturePath.empty()) {
            // A snapshot without a trail still has its own frame.
            const auto trail = [](const matchrun::Snapshot& s) {
                return s.trail.empty() ? std::vector<matchrun::FrameRegions>{matchrun::HashRegions(s)} : s.trail;
            };
            if (!matchrun::WriteAgreementPicture(picturePath, trail(a), trail(b))) {
                std::fprintf(stderr, "matchrun: cannot write the picture to '%s'\n", picturePath.c_str());
                return 2;
            }
        }
        return Finish(differences.empty() && sameFrame ? 0 : 1);
    }
    // The fight summary reads the state after each frame of the run made in this process.
    matchrun::FightSummary summary;
    const auto summarised = [&](int code) {
        if (summarise) std::fprintf(stderr, "%s", summary.Format(bout).c_str());
        return code;
    };
    if (options.road) {
        // The road ends with the main guest thread parked in its last swap
        // (the game's main loop never returns): the process ends without
        // taking the runtime down under it.
        if (summarise) options.afterFrame = [&](uint32_t) { summary.Observe(); };
        const int code =
            pairRoad ? Finish(summarised(onlineRole.empty()
                                             ? matchrun::RunPairRoadCommand(options, *roadPlan)
                                             : matchrun::RunPairRoadSide(options, *roadPlan, onlineRole == "host",
                                                                         onlineFolder, static_cast<int>(onlineWait),
                                                                         static_cast<uint16_t>(onlinePort))))
                     : Finish(summarised(RunRoadCommand(options, compareFill, progressEvery, expectPath)));
        std::fflush(nullptr);
        zuk::WriteCoverageProfile();
        std::_Exit(code);
    }
    if (peers) return Finish(matchrun::RunPeers(options));
    if (!onlineRole.empty())
        return Finish(matchrun::RunOnlineSide(options, onlineRole == "host", onlineFolder, static_cast<int>(onlineWait),
                                              static_cast<uint16_t>(onlinePort), onlineLag));
    if (bout && compareFill) {
        // The bout with both fills, each in a process of its own, then its
        // trail and outcome from a run with the first fill.
        options.bout = true;
        const matchrun::Comparison c = matchrun::CompareFillPatterns(options, compareFill->first, compareFill->second);
        if (!c.report.empty()) std::printf("%s\n", c.report.c_str());
        std::printf("frames run: %u, desyncs: %u\n", c.frames, c.desyncs);
        options.world.fillByte = compareFill->first;
        options.marks = {static_cast<uint8_t>(compareFill->first), static_cast<uint8_t>(compareFill->second)};
        if (summarise) options.afterFrame = [&](uint32_t) { summary.Observe(); };
        const int result = summarised(matchrun::RunBoutCommand(options, false));
        return Finish(c.desyncs == 0 && !c.firstFrame && c.frames > 0 ? result : 1);
    }
    if (summarise) options.afterFrame = [&](uint32_t) { summary.Observe(); };
    if (bout) return Finish(summarised(matchrun::RunBoutCommand(options, true, snapshotPath)));
    if (scenePeers) return Finish(matchrun::RunScenePeersCommand(options, playback));
    if (compareFill) {
        return Finish(CompareFillsCommand(options, *compareFill, progressEvery));
    }

    std::vector<uint64_t> expected;
    if (!expectPath.empty()) {
        if (const std::optional<std::string> why = ReadStream(expectPath, expected)) {
            std::fprintf(stderr, "matchrun: '%s' is not a hash stream: %s\n", expectPath.c_str(), why->c_str());
            return 2;
        }
    }
    uint32_t desyncs = 0;
    std::optional<uint32_t> first;
    const matchrun::RunResult r = matchrun::RunMatch(options, [&](uint32_t frame, uint64_t hash) {
        std::printf("frame %u %016" PRIx64 "\n", frame, hash);
        if (frame <= expected.size() && expected[frame - 1] != hash) {
            ++desyncs;
            if (!first) first = frame;
        }
    });
    if (!r.started) return Finish(1);
    summarised(0);
    // One line for the routines not built yet that the fight reached (each is named at debug level).
    zuk::runtime::ReportPendingRoutinesReached();
    if (r.snapshot && !matchrun::WriteSnapshot(*r.snapshot, snapshotPath)) {
        std::fprintf(stderr, "matchrun: cannot write '%s'\n", snapshotPath.c_str());
        return Finish(1);
    }
    if (expectPath.empty()) {
        std::printf("frames run: %zu\n", r.hashes.size());
        return Finish(0);
    }
    if (first) std::printf("first desync at frame %u\n", *first);
    if (expected.size() < r.hashes.size()) {
        // Frames the expectation does not cover were not compared: no verdict on them.
        std::printf("frames run: %zu, frames compared: %zu, desyncs among them: %u\n", r.hashes.size(), expected.size(),
                    desyncs);
        std::fprintf(stderr, "matchrun: '%s' covers %zu frames and the run %zu: frames %zu to %zu were not compared\n",
                     expectPath.c_str(), expected.size(), r.hashes.size(), expected.size() + 1, r.hashes.size());
        return Finish(1);
    }
    std::printf("frames run: %zu, desyncs: %u\n", r.hashes.size(), desyncs);
    return Finish(desyncs == 0 ? 0 : 1);
}
