#include "programs/matchrun/match_world.h"
#include "programs/matchrun/fight_summary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <fmt/format.h>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/spawned/emitter.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/sound/sound_manager.h"

namespace matchrun {

namespace {

using game::framework::TaskManager;
using game::framework::TaskNode;
using guest::GuestAddress;

// The lowest address a record read here may start at: below it lies the
// guard page, and a word that small is no record's address.
constexpr GuestAddress kLowestRecord = 0x10000;
bool Plausible(GuestAddress a) { return a >= kLowestRecord && a < 0xFFFF0000u; }

// The byte variables of a fighter that mean it falls or lies down.
constexpr int kFallingVariable = 32;
constexpr int kDownVariable = 4;

// How far up a node's parents are followed to find an object pool root.
constexpr int kMostParents = 16;

const char* RoundResultName(int32_t result) {
    using namespace game::flow;
    switch (result) {
        case kRoundResultEndOne:
            return "a fighter lost (end code 1)";
        case kRoundResultEndOneHealthy:
            return "a fighter lost (end code 1, life above the threshold)";
        case kRoundResultEndThree:
            return "a fighter lost (end code 3)";
        case kRoundResultTimeUp:
            return "time up";
        case kRoundResultForcedFirst:
            return "forced for the first side";
        case kRoundResultForcedSecond:
            return "forced for the second side";
        case kRoundResultDrawEndOne:
            return "a draw (both end code 1)";
        case kRoundResultDrawEndThree:
            return "a draw (both end code 3)";
        case kRoundResultDrawTimeUp:
            return "a draw at time up";
        default:
            return "another result";
    }
}

}  // namespace

bool FightSummary::InMatch() {
    return game::flow::GetModeControl()->currentMode == game::flow::kFlowModeMatch &&
           game::flow::GetGameState()->sceneState != game::flow::kSceneStateIdle;
}

void FightSummary::Observe() {
    ++frames_;
    const bool counting = InMatch();
    ObserveTasks(counting);
    ObserveSound(counting);
    ObserveRounds(counting);
    if (!counting) {
        ForgetFrameBefore();
        return;
    }
    ++matchFrames_;
    ObserveFighters();
    ObserveHud();
    ObserveCamera();
    ObserveSpace();
    ObserveOpponents();
}

void FightSummary::ForgetFrameBefore() {
    for (int i = 0; i < 2; ++i) {
        fighterSeen_[i] = false;
        lifeFalling_[i] = false;
        sequenceRunning_[i] = false;
    }
    cameraSeen_ = false;
    spaceSeen_ = false;
    lookAtSeen_ = false;
}

void FightSummary::ObserveOpponents() {
    // The movement toward the opponent and the guard bit of the generated pad word.
    constexpr int32_t kTowardOpponent = 4;
    constexpr uint32_t kGuardBit = 0x0040;
    for (int i = 0; i < 2; ++i) {
        const game::fight::FighterRecord& f = *game::fight::GetFighterRecord(i);
        const game::opponent::CpuControlRecord& r = *game::opponent::CpuRecordOf(i);
        if (f.cpuDataLoaded == 0u) {
            sequenceRunning_[i] = false;
            continue;
        }
        Side& s = sides_[i];
        ++s.opponentFrames;
        const bool running = r.sequencePhase != 0;
        if (running && !sequenceRunning_[i]) ++s.actionsStarted;
        sequenceRunning_[i] = running;
        if (r.moveDirection == kTowardOpponent) ++s.walkingIn;
        if ((f.rawPadWords[0] & kGuardBit) != 0u) ++s.guarding;
    }
}

void FightSummary::ObserveFighters() {
    float lifeNow[2];
    bool falling[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const game::fight::FighterRecord& f = *game::fight::GetFighterRecord(i);
        lifeNow[i] = f.health;
        const bool down = f.byteVariables[kFallingVariable] != 0 || f.byteVariables[kDownVariable] != 0;
        const float x = f.position[0], z = f.position[2];
        if (fighterSeen_[i]) {
            falling[i] = lifeNow[i] < life_[i];
            if (falling[i]) sides_[i].lifeLost += life_[i] - lifeNow[i];
            if (down && !down_[i]) ++sides_[i].falls;
            const float step = std::hypot(x - position_[i][0], z - position_[i][1]);
            if (!down && !down_[i] && std::isfinite(step) && step <= kPlacementStep) sides_[i].distanceWalked += step;
        }
        position_[i][0] = x;
        position_[i][1] = z;
        down_[i] = down;
    }
    // A hit is a fall of the opponent's life that did not go on from the frame before.
    for (int i = 0; i < 2; ++i) {
        if (fighterSeen_[1 - i] && falling[1 - i] && !lifeFalling_[1 - i]) ++sides_[i].hitsLanded;
    }
    for (int i = 0; i < 2; ++i) {
        life_[i] = lifeNow[i];
        lifeFalling_[i] = falling[i];
        fighterSeen_[i] = true;
    }
}

void FightSummary::ObserveTasks(bool counting) {
    const GuestAddress manager = guest::Load32(game::framework::kMainTaskManagerWord);
    if (!Plausible(manager)) return;
    const GuestAddress nodes = guest::Load32(manager + offsetof(TaskManager, nodes));
    const uint32_t count = guest::Load16(manager + offsetof(TaskManager, nodeCount));
    if (nodes != manager + sizeof(TaskManager)) return;
    if (nodes != poolNodes_ || nodes_.size() != count) {
        poolNodes_ = nodes;
        nodes_.assign(count, NodeSeen{});
    }
    const game::fight::ObjectControlBlock& control = *game::fight::ObjectControl();
    constexpr size_t kRoots = sizeof(control.poolTable) / sizeof(control.poolTable[0]);
    GuestAddress roots[kRoots];
    for (size_t r = 0; r < kRoots; ++r) roots[r] = control.poolTable[r];
    const auto underPoolRoot = [&](const TaskNode& node) {
        GuestAddress parent = node.parent.Address();
        for (int depth = 0; depth < kMostParents && Plausible(parent); ++depth) {
            for (GuestAddress root : roots)
                if (root != 0 && parent == root) return true;
            parent = guest::GuestPtr<TaskNode>(parent)->parent.Address();
        }
        return false;
    };
    const GuestAddress hud = game::frontend::HudTaskPointer();
    const auto underHud = [&](const TaskNode& node) {
        GuestAddress parent = node.parent.Address();
        for (int depth = 0; depth < kMostParents && Plausible(parent); ++depth) {
            if (parent == hud) return true;
            parent = guest::GuestPtr<TaskNode>(parent)->parent.Address();
        }
        return false;
    };
    uint32_t pieces = 0;
    const uint32_t emitter = GUEST_ADDRESS_OF(game::effects::RunEmitterTask);
    const uint32_t spray = GUEST_ADDRESS_OF(game::effects::UpdateParticleSpray);
    const uint32_t sprayIdle = GUEST_ADDRESS_OF(game::effects::IdleParticleSpray);
    const uint32_t texture = GUEST_ADDRESS_OF(game::fight::UpdateEffectTextureTask);
    const uint32_t burst = GUEST_ADDRESS_OF(game::effects::UpdateParticleBurst);
    for (uint32_t k = 0; k < count; ++k) {
        const GuestAddress at = nodes + k * static_cast<uint32_t>(sizeof(TaskNode));
        const TaskNode& node = *guest::GuestPtr<TaskNode>(at);
        NodeSeen& seen = nodes_[k];
        if (game::framework::IsFreeTask(node)) {
            seen.live = false;
            continue;
        }
        if (counting && Plausible(hud) && underHud(node)) ++pieces;
        const uint32_t serial = node.serial;
        const bool fresh = !seen.live || seen.serial != serial;
        if (fresh) {
            seen = NodeSeen{serial, true, 0};
            if (counting && tasksSeen_ && node.wordB != texture && underPoolRoot(node)) ++effects_;
        }
        const uint32_t update = node.wordB;
        int32_t emitted = seen.count;
        if (update == emitter) {
            emitted =
                guest::GuestPtr<game::effects::ObjectEmitter>(at + game::framework::kTaskWorkOffset)->emittedCount;
        } else if (update == spray || update == sprayIdle) {
            emitted = guest::GuestPtr<game::effects::ParticleSpray>(at + game::framework::kTaskWorkOffset)->entryCount;
        } else if (update == burst) {
            // A burst's particles all start with it.
            const game::effects::EffectKindTask& b = *guest::GuestPtr<game::effects::EffectKindTask>(at);
            if (b.ready != 0) emitted = b.count;
        }
        if (counting && emitted > seen.count) particles_ += static_cast<uint32_t>(emitted - seen.count);
        seen.count = emitted;
    }
    tasksSeen_ = true;
    if (counting && Plausible(hud) && hud >= nodes && hud < nodes + count * static_cast<uint32_t>(sizeof(TaskNode))) {
        ++hudFrames_;
        if (pieces > hudPieces_) hudPieces_ = pieces;
    }
}

void FightSummary::ObserveHud() {
    using game::frontend::HudTask;
    using game::frontend::SidePanel;
    using game::frontend::SpriteTask;
    const GuestAddress hud = game::frontend::HudTaskPointer();
    if (!Plausible(hud)) return;
    const HudTask& h = *guest::GuestPtr<HudTask>(hud);
    float bars[2];
    for (int i = 0; i < 2; ++i) {
        const GuestAddress panel = h.sidePanels[i].Address();
        if (!Plausible(panel)) return;
        const GuestAddress bar = guest::GuestPtr<SidePanel>(panel)->bar.Address();
        if (!Plausible(bar)) return;
        bars[i] = guest::GuestPtr<SpriteTask>(bar)->bar.end;
    }
    const GuestAddress timer = h.timer.Address();
    if (!Plausible(timer)) return;
    hudTimer_ = guest::GuestPtr<SpriteTask>(timer)->timer.value;
    for (int i = 0; i < 2; ++i) {
        hudBars_[i] = bars[i];
        hudShown_[i] = game::fight::GetFighterRecord(i)->shownLife;
        hudWins_[i] = h.winCount[i];
    }
    hudSeen_ = true;
}

void FightSummary::ObserveSound(bool counting) {
    const game::sound::SoundManager& m = *game::sound::TheSoundManager();
    if (m.magic != game::sound::kSoundManagerMagic) return;
    const uint32_t slots = game::sound::kSoundChannelCount * game::sound::kVoicesPerChannel;
    if (!soundSeen_) {
        // From the manager's start on: its channels start empty, its serial
        // counts what was asked of it before the fight as well.
        soundSeen_ = true;
        soundSerial_ = m.serial;
        soundStartsSeen_ = SoundStartRequestsServed();
        voiceIds_.assign(slots, game::platform::kNoVoice);
    }
    const uint64_t starts = SoundStartRequestsServed();
    if (counting) soundStarts_ += static_cast<uint32_t>(starts - soundStartsSeen_);
    soundStartsSeen_ = starts;
    const int32_t serial = m.serial;
    if (counting && serial > soundSerial_) soundRequests_ += static_cast<uint32_t>(serial - soundSerial_);
    soundSerial_ = serial;
    for (uint32_t c = 0; c < game::sound::kSoundChannelCount; ++c) {
        for (uint32_t v = 0; v < game::sound::kVoicesPerChannel; ++v) {
            const uint32_t id = m.channels[c].voices[v].voiceId;
            uint32_t& before = voiceIds_[c * game::sound::kVoicesPerChannel + v];
            if (counting && id != before && id != game::platform::kNoVoice) ++voices_;
            before = id;
        }
    }
}

void FightSummary::ObserveCamera() {
    const GuestAddress controller = guest::Load32(game::camera::kActiveCameraControllerAddress);
    if (!Plausible(controller)) return;
    const GuestAddress set = guest::GuestPtr<game::camera::CameraController>(controller)->blendSet.Address();
    if (!Plausible(set)) return;
    const game::camera::CameraBlendSet& blend = *guest::GuestPtr<game::camera::CameraBlendSet>(set);
    const float eye[3] = {blend.eyePosition.x, blend.eyePosition.y, blend.eyePosition.z};
    if (cameraSeen_) {
        const float step = std::sqrt((eye[0] - eye_[0]) * (eye[0] - eye_[0]) + (eye[1] - eye_[1]) * (eye[1] - eye_[1]) +
                                     (eye[2] - eye_[2]) * (eye[2] - eye_[2]));
        if (std::isfinite(step)) cameraTravel_ += step;
    }
    for (int k = 0; k < 3; ++k) eye_[k] = eye[k];
    cameraSeen_ = true;
    cameraFound_ = true;
}

void FightSummary::ObserveSpace() {
    float at[2][2];
    bool placed = false;
    for (int i = 0; i < 2; ++i) {
        const game::fight::FighterRecord& f = *game::fight::GetFighterRecord(i);
        at[i][0] = f.position[0];
        at[i][1] = f.position[2];
        if (!spaceSeen_ ||
            !(std::hypot(at[i][0] - spacePosition_[i][0], at[i][1] - spacePosition_[i][1]) <= kPlacementStep))
            placed = true;
        const float out = std::max(std::fabs(at[i][0]), std::fabs(at[i][1]));
        if (std::isfinite(out) && out > furthestOut_) furthestOut_ = out;
    }
    const float apart = std::hypot(at[0][0] - at[1][0], at[0][1] - at[1][1]);
    if (!placed && std::isfinite(apart) && (!nearestSeen_ || apart < nearest_)) {
        nearest_ = apart;
        nearestSeen_ = true;
    }
    for (int i = 0; i < 2; ++i)
        for (int a = 0; a < 2; ++a) spacePosition_[i][a] = at[i][a];

    const auto step = [](const float a[3], const float b[3]) {
        const float d =
            std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
        return std::isfinite(d) ? d : 0.0f;
    };
    const auto& mid = game::flow::GetGameState()->pairMidpoint;
    const float midpoint[3] = {mid[0], mid[1], mid[2]};
    if (spaceSeen_ && !placed) midpointTravel_ += step(midpoint, midpoint_);
    for (int a = 0; a < 3; ++a) midpoint_[a] = midpoint[a];
    spaceSeen_ = true;

    const GuestAddress controller = guest::Load32(game::camera::kActiveCameraControllerAddress);
    if (!Plausible(controller)) return;
    const GuestAddress set = guest::GuestPtr<game::camera::CameraController>(controller)->blendSet.Address();
    if (!Plausible(set)) return;
    const game::camera::CameraBlendSet& blend = *guest::GuestPtr<game::camera::CameraBlendSet>(set);
    const float lookAt[3] = {blend.lookAt.x, blend.lookAt.y, blend.lookAt.z};
    if (lookAtSeen_) lookAtTravel_ += step(lookAt, lookAt_);
    for (int a = 0; a < 3; ++a) lookAt_[a] = lookAt[a];
    lookAtSeen_ = true;
}

void FightSummary::ObserveRounds(bool counting) {
    const int32_t result = game::flow::GetGameState()->roundResult;
    if (counting && result != 0 && result != lastRoundResult_) {
        Round r;
        r.frame = frames_;  // the run's frame
        r.result = result;
        for (int i = 0; i < 2; ++i) r.life[i] = game::fight::GetFighterRecord(i)->health;
        rounds_.push_back(r);
    }
    lastRoundResult_ = result;
}

std::string FightSummary::Format(bool withRounds) const {
    std::string out = fmt::format("summary: frames {}", frames_);
    // A run that is not all match (the road): only the match's frames count.
    if (matchFrames_ != frames_)
        out += fmt::format(", {} of them in a match (only those are counted{})", matchFrames_,
                           matchFrames_ == 0 ? ": no match ran" : "");
    out += '\n';
    for (int i = 0; i < 2; ++i) {
        const Side& s = sides_[i];
        out += fmt::format("summary: side {}: hits landed {}, life lost {:.1f}, distance walked {:.2f}, falls {}\n",
                           i + 1, s.hitsLanded, s.lifeLost, s.distanceWalked, s.falls);
    }
    for (int i = 0; i < 2; ++i) {
        const Side& s = sides_[i];
        if (s.opponentFrames == 0) continue;
        out += fmt::format(
            "summary: side {} computer opponent: data bound {} frames, actions started {}, walking in {} frames, "
            "guarding {} frames\n",
            i + 1, s.opponentFrames, s.actionsStarted, s.walkingIn, s.guarding);
    }
    out += fmt::format("summary: effects spawned {}, particles spawned {}\n", effects_, particles_);
    out += fmt::format("summary: sound requests {}, voices started {}{}\n", soundRequests_, voices_,
                       soundSeen_ ? "" : " (the sound manager never started)");
    out += fmt::format("summary: sounds the engine was asked to start {}\n", soundStarts_);
    out += fmt::format("summary: HUD frames {}, most HUD pieces {}\n", hudFrames_, hudPieces_);
    if (hudSeen_) {
        out += fmt::format("summary: HUD life bars {:.3f} and {:.3f}, timer {:.0f}, wins shown {} and {}\n",
                           hudBars_[0], hudBars_[1], hudTimer_, hudWins_[0], hudWins_[1]);
        out += fmt::format("summary: the shown life the bars were fed then {:.1f} and {:.1f}\n", hudShown_[0],
                           hudShown_[1]);
    } else out += "summary: HUD life bars and timer not shown (no HUD with both panels and its timer)\n";
    out += fmt::format("summary: camera travel {:.2f}{}\n", cameraTravel_, cameraFound_ ? "" : " (no active camera)");
    if (nearestSeen_)
        out += fmt::format("summary: fighters nearest {:.2f} apart, furthest {:.2f} from the centre along x or z\n",
                           nearest_, furthestOut_);
    else
        out += fmt::format(
            "summary: fighters nearest not measured (no frame of a match after their placement), furthest {:.2f} "
            "from the centre along x or z\n",
            furthestOut_);
    out += fmt::format("summary: camera look-at travel {:.2f}, fighters' midpoint travel {:.2f}\n", lookAtTravel_,
                       midpointTravel_);
    if (withRounds) {
        out += fmt::format("summary: rounds {}\n", rounds_.size());
        for (size_t n = 0; n < rounds_.size(); ++n) {
            const Round& r = rounds_[n];
            out += fmt::format("summary: round {} at frame {}: result {} ({}), life {:.1f} and {:.1f}\n", n + 1,
                               r.frame, r.result, RoundResultName(r.result), r.life[0], r.life[1]);
        }
    }
    return out;
}

}  // namespace matchrun
