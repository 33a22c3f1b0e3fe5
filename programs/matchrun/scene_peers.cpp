// Two peers through the scene task, each in a child process. Each loop frame
// both sides run their scene task (and, when the frame completed, the game's
// frame step), then move their clocks one frame on, pump the packets that
// are due on their side of the pair into a pipe to the peer, and post what
// the peer pumped in the same loop frame into their own endpoint. The pair's
// seeded script decides delay and loss; the pipes only carry the packets.
#include "programs/matchrun/scene_peers.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "game/effects/fighters/event_stream.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/framework/task.h"
#include "game/flow/match/replay.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_task.h"
#include "game/main/game_main.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/platform/memory.h"
#include "game/platform/threads.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_manager.h"
#include "guest/machine.h"
#include "programs/matchrun/fight_script.h"
#include "runtime/function_table.h"
#include "standins/graphics/d3d.h"
#include "support/online_world.h"
#include "zuk/process.h"
#include "game/sound/sound_frontend.h"

namespace matchrun {

using guest::GuestAddress;
using guest::GuestPtr;

namespace {

constexpr uint32_t kLocalPadRecords = 9;
// The word that ends a loop frame's packets: the side goes on, or it has
// completed its frames.
constexpr uint32_t kEndOfStep = 0xFFFFFFFFu;
constexpr uint32_t kEndOfStepDone = 0xFFFFFFFEu;
constexpr uint32_t kLargestPacket = 0x10000;
// A run gives up after this many loop frames per frame to complete, plus the
// handshake's.
constexpr uint32_t kStepsPerFrameLimit = 8;
constexpr uint32_t kHandshakeSteps = 600;
constexpr uint32_t kRingBytes = 0x500000;

// What the run needs of the match: the match phase runs (phase 1) and the
// restart word is 0, so both let every frame through; the session always has
// its opponent, and a wait the match asks for takes no host time.
void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

void StandInForTheMatchsNeighbours() {
    game::flow::GetGameState()->matchPhase = 1;  // the match phase runs and lets every frame through
    // The session of the match: a manager whose current record holds both consoles.
    guest::testing::PlaceOnlineWorld(2, true);
    zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(game::platform::SleepMilliseconds), &AnswerZero);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size != 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    while (size != 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteHashes(int fd, const std::vector<uint64_t>& hashes) {
    const uint32_t n = static_cast<uint32_t>(hashes.size());
    return WriteAll(fd, &n, 4) && WriteAll(fd, hashes.data(), 8 * hashes.size());
}

bool ReadHashes(int fd, std::vector<uint64_t>& hashes) {
    uint32_t n = 0;
    if (!ReadAll(fd, &n, 4) || n > 100'000'000u) return false;
    hashes.resize(n);
    return ReadAll(fd, hashes.data(), 8 * static_cast<size_t>(n));
}

struct SceneWords {
    int32_t state, frames, previous, argument;
    bool operator==(const SceneWords&) const = default;
};

SceneWords SceneNow() {
    const game::flow::GameState& g = *game::flow::GetGameState();
    return {g.sceneState, g.stateFrames, g.previousState, g.stateArgument};
}

// One side's run in its child process: packets to the peer go out on
// `toPeer`, the peer's come in on `fromPeer`; the result goes to `result`.
int RunSide(const ScenePeersOptions& o, int side, int toPeer, int fromPeer, int result) {
    ScenePeerSide out;
    MatchWorld world(o.world);
    if (!world.ok()) return 2;
    StandInForTheMatchsNeighbours();
    // The scene task runs the round loop from its start here, for fighters
    // the computer plays too (the world put those straight into the fight's
    // state, which the plain fight enters without the round's start).
    if (o.world.computerFighters) game::flow::SetSceneState(0, -1);
    // The world's start-up has already run the game's flow and its session
    // reset (which clears the local side): the online match is set up now.
    guest::testing::PlaceNetTransportConstants();

    guest::testing::ScriptedChannel channel(o.toPeer[side]);
    bool pipeOk = true;
    channel.deliver = [&](const guest::testing::NetPacket& packet) {
        const uint32_t n = static_cast<uint32_t>(packet.size());
        pipeOk = pipeOk && WriteAll(toPeer, &n, 4) && WriteAll(toPeer, packet.data(), packet.size());
    };
    const GuestAddress endpoint = guest::testing::CreateTestEndpoint(&channel);
    const GuestAddress match = guest::testing::CreateTestNetMatch(endpoint, side);
    GuestPtr<game::online::NetMatch> m(match);
    for (int p = 0; p < 4; ++p) game::online::SetNetPadMatch(GuestPtr<game::input::NetPad>(world.NetPadAddress(p)), m);
    guest::Store32(game::input::kNetMatchInstance, match);
    game::flow::GameState& game = *game::flow::GetGameState();
    game.soloFighter = static_cast<int8_t>(side);

    // The transport's objects differ between the machines by design, and so
    // do each machine's side and local pad records.
    SetTransportBlocks({endpoint, match, m->generator, m->links[0].Address(), m->links[1].Address(),
                        m->buffers[0].Address(), m->buffers[1].Address(), world.NetPadAddress(0)});
    const GuestAddress soloByte =
        game::flow::kGameStateAddress + static_cast<GuestAddress>(offsetof(game::flow::GameState, soloFighter));
    const GuestAddress phaseFrames =
        game::flow::kGameStateAddress + static_cast<GuestAddress>(offsetof(game::flow::GameState, word04));
    SetLocalRanges({{"local side", soloByte, soloByte + 1, "each machine plays its own side"},
                    {"local pad records", game::input::kPadTimeStateAddress,
                     game::input::kPadTimeStateAddress +
                         kLocalPadRecords * static_cast<GuestAddress>(sizeof(game::input::PadInputRecord)),
                     "each machine's own controllers"},
                    {"match phase frames", phaseFrames, phaseFrames + 4,
                     "the match phase counts each machine's own frames, the stalled ones too"},
                    {"frame step counter", game::flow::kFrameStepCounterAddress,
                     game::flow::kFrameStepCounterAddress + 4, "counted with the match phase's frames"}});

    if (o.playback != 0 && !StartRecordingRing()) return 4;

    MarkBytes marks;
    if (o.world.fillByte >= 0) marks.push_back(static_cast<uint8_t>(o.world.fillByte));
    FightScript script(o.seed);
    std::vector<std::array<uint32_t, 2>> words;
    auto records = GuestPtr<game::input::PadInputRecord>(game::input::kPadTimeStateAddress);
    const uint32_t stepLimit = kStepsPerFrameLimit * o.frames + kHandshakeSteps;
    bool peerDone = false;
    uint32_t step = 0;
    for (; step < stepLimit && !(out.hashes.size() >= o.frames && peerDone); ++step) {
        if (out.hashes.size() < o.frames) {
            const int32_t netFrame = m->currentFrame;
            const size_t wordFrame = netFrame < 0 ? 0 : static_cast<size_t>(netFrame);
            while (words.size() <= wordFrame) {
                uint32_t w[2];
                script.Next(w);
                words.push_back({w[0], w[1]});
            }
            const int8_t pad = game::fight::GetFighterRecord(side)->padNumber;
            if (pad >= 0 && static_cast<uint32_t>(pad) < kLocalPadRecords) records[pad].held = words[wordFrame][side];
            const SceneWords before = SceneNow();
            {
                // As in the game's frame, the scene task runs with no task
                // marked as running: what it spawns (a round's match tasks)
                // sits at the top of the task tree, not under the task the
                // last frame ran last, which may have ended since.
                game::framework::SchedulerContextSave scheduler;
                game::framework::Scheduler()->current = GuestPtr<game::framework::TaskNode>();
                game::flow::UpdateSceneTask();
            }
            if (guest::Load32(game::input::kNetMatchInstance) != match) return 5;  // the peer was dropped
            if (m->currentFrame != netFrame) {
                game::main::RunFrameStep();
                game::sound::RunSoundFrameService();
                d3d::ClearRecords();
                if (o.playback != 0) RecordReplaySlotFromFighters();
                out.hashes.push_back(StateHash(marks));
            } else {
                // The frame waits: the scene state stays and both fighters are held.
                ++out.stalls;
                const SceneWords after = SceneNow();
                const bool held =
                    game::fight::GetFighterRecord(0)->holdFlag != 0 && game::fight::GetFighterRecord(1)->holdFlag != 0;
                if ((!(after == before) || !held) && out.stallFaults++ == 0) {
                    char text[160];
                    std::snprintf(text, sizeof text, "loop frame %u: state %d->%d, frames %d->%d, held %d/%d", step,
                                  before.state, after.state, before.frames, after.frames,
                                  static_cast<int>(game::fight::GetFighterRecord(0)->holdFlag),
                                  static_cast<int>(game::fight::GetFighterRecord(1)->holdFlag));
                    out.firstStallFault = text;
                }
            }
        } else {
            // Done: the match goes on answering the peer until it is done too.
            game::online::UpdateNetMatch(m);
        }
        zuk::chrono::Clock::AdvanceVirtualTicks(kTicksPerFrame);
        // The pair's step: what is due on this side goes to the peer, then
        // what the peer sent in the same step comes in.
        channel.Pump(step + 1);
        const uint32_t end = out.hashes.size() >= o.frames ? kEndOfStepDone : kEndOfStep;
        if (!pipeOk || !WriteAll(toPeer, &end, 4)) return 6;
        for (;;) {
            uint32_t n = 0;
            if (!ReadAll(fromPeer, &n, 4)) return 6;
            if (n == kEndOfStep || n == kEndOfStepDone) {
                peerDone = n == kEndOfStepDone;
                break;
            }
            if (n > kLargestPacket) return 6;
            std::vector<uint8_t> packet(n);
            if (!ReadAll(fromPeer, packet.data(), n)) return 6;
            guest::testing::PostToEndpoint(endpoint, packet.data(), n);
        }
    }
    close(toPeer);
    out.steps = step;

    if (o.playback != 0) {
        game::flow::StopReplayRecording();
        const SavedState saved = SaveState(marks);
        for (auto& pass : out.playback) {
            RestoreState(saved);
            if (game::flow::StartReplayPlayback() <= 0) break;
            for (uint32_t f = 0; f < o.playback; ++f) {
                game::flow::StepReplayPlayback();
                pass.push_back(StateHash(marks));
            }
        }
    }
    guest::testing::ForgetTestEndpoint(endpoint);
    SetTransportBlocks({});
    SetLocalRanges({});
    const uint32_t counts[3] = {out.stalls, out.stallFaults, out.steps};
    const uint32_t faultLength = static_cast<uint32_t>(out.firstStallFault.size());
    const bool written = WriteHashes(result, out.hashes) && WriteAll(result, counts, sizeof counts) &&
                         WriteAll(result, &faultLength, 4) &&
                         WriteAll(result, out.firstStallFault.data(), faultLength) &&
                         WriteHashes(result, out.playback[0]) && WriteHashes(result, out.playback[1]);
    return written ? 0 : 3;
}

bool ReadSide(int fd, ScenePeerSide& s) {
    uint32_t counts[3] = {};
    uint32_t faultLength = 0;
    if (!ReadHashes(fd, s.hashes) || !ReadAll(fd, counts, sizeof counts) || !ReadAll(fd, &faultLength, 4) ||
        faultLength > 4096)
        return false;
    s.stalls = counts[0];
    s.stallFaults = counts[1];
    s.steps = counts[2];
    s.firstStallFault.resize(faultLength);
    return ReadAll(fd, s.firstStallFault.data(), faultLength) && ReadHashes(fd, s.playback[0]) &&
           ReadHashes(fd, s.playback[1]);
}

}  // namespace

bool StartRecordingRing() {
    guest::StoreFloat(0x82003F68, 1.0f);   // the normal speed: a slot a frame
    guest::StoreFloat(0x82003FB4, 0.25f);  // the easing toward the target speed
    guest::StoreFloat(0x820007D8, 0.5f);   // the end margin
    const GuestAddress area = game::platform::OperatorNew(kRingBytes);
    game::flow::GetNamedArena(10)->base = area;
    game::flow::GetNamedArena(14)->base = area + kRingBytes;
    game::flow::GetGameState()->gameMode = 3;
    game::flow::LayoutReplayBuffers();
    return game::flow::BeginReplayRecording() != 0;
}

void RecordReplaySlotFromFighters() {
    game::flow::GameState& g = *game::flow::GetGameState();
    const GuestAddress slot = g.replaySlots + sizeof(game::flow::ReplaySlot) * static_cast<uint32_t>(g.replayNextSlot);
    GuestPtr<game::flow::ReplaySlot> s(slot);
    const int32_t fill = game::effects::GetEventStreamFill(game::effects::GetDeferredEventStream());
    s->streamStart = g.replayStreamStart;
    s->streamEnd = fill;
    for (int i = 0; i < 2; ++i) {
        GuestPtr<game::fight::FighterRecord> f = game::fight::GetFighterRecord(i);
        s->motions[i][0] = f->slots[0].motionId;
        s->motions[i][1] = f->slots[1].motionId;
        game::flow::EncodeFighterConfigWord(slot, f.Address());
        game::fight::EncodeReplayPose(GuestPtr<game::fight::PackedBoneRecord>(
                                          slot + static_cast<GuestAddress>(offsetof(game::flow::ReplaySlot, poses[0]) +
                                                                           game::flow::kReplayPoseBytes * i)),
                                      GuestPtr<game::framework::Matrix44>(f->boneMatrices));
    }
    g.replayStreamStart = fill;
    g.replayStreamCovered = g.replayStreamCovered + 16;
    g.replayRecorded = g.replayRecorded + 1;
    g.replayNextSlot = (g.replayNextSlot + 1) % g.replaySlotCount;
}

ScenePeersResult RunScenePeers(const ScenePeersOptions& options) {
    ScenePeersResult r;
    int link[2][2];    // link[s]: side s writes [1], the peer reads [0]
    int result[2][2];  // result[s]: side s writes [1], this process reads [0]
    for (int s = 0; s < 2; ++s)
        if (pipe(link[s]) != 0 || pipe(result[s]) != 0) return r;
    std::fflush(nullptr);
    pid_t child[2] = {-1, -1};
    for (int s = 0; s < 2; ++s) {
        child[s] = fork();
        if (child[s] == 0) {
            for (int k = 0; k < 2; ++k) close(result[k][0]);
            close(result[1 - s][1]);
            close(link[s][0]);
            close(link[1 - s][1]);
            const int code = RunSide(options, s, link[s][1], link[1 - s][0], result[s][1]);
            zuk::WriteCoverageProfile();
            std::_Exit(code);
        }
    }
    for (int s = 0; s < 2; ++s) {
        close(link[s][0]);
        close(link[s][1]);
        close(result[s][1]);
    }
    for (int s = 0; s < 2; ++s) {
        r.side[s].ran = child[s] > 0 && ReadSide(result[s][0], r.side[s]);
        close(result[s][0]);
    }
    for (int s = 0; s < 2; ++s) {
        int status = 0;
        if (child[s] > 0) waitpid(child[s], &status, 0);
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            if (r.side[s].ran) r.side[s].firstStallFault += " (the side's process failed)";
            r.side[s].ran = false;
            std::fprintf(stderr, "matchrun: scene peer %d ended with %d\n", s,
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
    }
    return r;
}

ScenePeersOptions DefaultScenePeersOptions(const RunOptions& run, uint32_t playback) {
    ScenePeersOptions o;
    o.world = run.world;
    o.seed = run.seed;
    o.frames = run.frames;
    o.playback = playback;
    for (uint32_t s = 0; s < 2; ++s) {
        o.toPeer[s].seed = run.seed * 2 + s + 1;
        o.toPeer[s].lossPercent = 10;
        o.toPeer[s].maxDelaySteps = 4;
    }
    return o;
}

int RunScenePeersCommand(const RunOptions& run, uint32_t playback) {
    const ScenePeersResult r = RunScenePeers(DefaultScenePeersOptions(run, playback));
    const ScenePeerSide& a = r.side[0];
    const ScenePeerSide& b = r.side[1];
    for (size_t i = 0; i < a.hashes.size(); ++i)
        std::printf("frame %zu %016llx\n", i + 1, static_cast<unsigned long long>(a.hashes[i]));
    for (size_t i = 0; i < a.playback[0].size(); ++i)
        std::printf("playback %zu %016llx\n", i + 1, static_cast<unsigned long long>(a.playback[0][i]));

    const size_t both = std::min(a.hashes.size(), b.hashes.size());
    uint32_t desyncs = 0;
    for (size_t i = 0; i < both; ++i) desyncs += a.hashes[i] != b.hashes[i] ? 1 : 0;
    uint32_t playbackDesyncs = 0;
    for (const ScenePeerSide* s : {&a, &b}) {
        if (s->playback[0] != s->playback[1]) ++playbackDesyncs;
        if (s->playback[0] != a.playback[0]) ++playbackDesyncs;
    }
    std::printf("stalled frames: %u and %u, stalls that moved the scene or freed a fighter: %u\n", a.stalls, b.stalls,
                a.stallFaults + b.stallFaults);
    if (!a.firstStallFault.empty()) std::printf("side 0: %s\n", a.firstStallFault.c_str());
    if (!b.firstStallFault.empty()) std::printf("side 1: %s\n", b.firstStallFault.c_str());
    std::printf("frames run: %zu, desyncs: %u, playbacks that differ: %u\n", both, desyncs, playbackDesyncs);
    const bool ok = a.ran && b.ran && both == run.frames && a.hashes.size() == b.hashes.size() && desyncs == 0 &&
                    playbackDesyncs == 0 && a.stallFaults + b.stallFaults == 0 &&
                    (playback == 0 || a.playback[0].size() == playback);
    return ok ? 0 : 1;
}

}  // namespace matchrun
