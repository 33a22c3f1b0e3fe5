// The quick match of two programs with a headset on each console: the
// session's talkers registered on both, each player's speech taken from its
// headset, sent to the other console in the session's voice messages and
// handed to the voice engine there, the name plates showing who talks, and a
// mute in mid-bout that stops the voice both ways.
#include "programs/matchrun/road_plan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/flow/match_records.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/online/session/session_record.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/roads/online_walk.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/voice.h"
#include "tools/fixture_game/online_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using online_walk::Once;

// The voice watch's memory, past the walk's: its step, the lines it noted,
// frames counted in a step.
constexpr size_t kVoiceStep = online_walk::kWalkWords, kVoiceNoted = kVoiceStep + 1, kVoiceFrames = kVoiceStep + 2;
constexpr int32_t kNotedTalkers = 1, kNotedAllTaken = 2, kNotedHeard = 4, kNotedPlate = 8, kNotedMuted = 16,
                  kNotedAtWrapUp = 32, kNotedSilent = 64, kNotedTalkingAgain = 128;
// The voice watch's steps.
constexpr int32_t kBeforeTheFight = 0, kSpoke = 1, kSpeaksAgain = 2, kDone = 3;
// What each player says at a time, in bytes of the engine's chat data: five
// of the session's voice messages' worth (the voice sends once 294 bytes wait).
constexpr uint32_t kSpeechBytes = 2100;
// The frames after the other player's speech was heard before each speaks again.
constexpr int32_t kSecondSpeechFrames = 60;
// The console's user whose headset is plugged in: the player, on pad 0.
constexpr uint32_t kHeadsetUser = 0;
constexpr uint32_t kNotifyMuteListChanged = 0x00000011;

// A player's speech: the road's own fixed bytes, by side and by time.
std::vector<uint8_t> Speech(bool host, uint32_t time) {
    std::vector<uint8_t> bytes(kSpeechBytes);
    const uint32_t seed = (host ? 0x11u : 0x5Au) + 0x80u * time;
    for (uint32_t i = 0; i < kSpeechBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 37u + seed + (i >> 8));
    return bytes;
}

// Whether the name plate of the session's other player shows that player
// talking (the icon's second picture up, its first down).
bool PlateShowsTheOtherTalking() {
    for (const GuestAddress slot : flow::kPeerDisplayAddress) {
        const GuestPtr<fe::NamePlate> plate(guest::Load32(slot));
        if (!plate || plate->icon == 0u) continue;
        const GuestPtr<fe::TwoStateIcon> icon(plate->icon);
        const GuestPtr<game::online::PeerEntry> entry(icon->creatorWord);
        if (!entry || entry->local != 0 || icon->shown == 0 || icon->elementA == 0u || icon->elementB == 0u) continue;
        const GuestPtr<fe::SpriteElement> a(icon->elementA), b(icon->elementB);
        if (!a->record || !b->record) continue;
        if (a->record->visible == 0 && b->record->visible != 0) return true;
    }
    return false;
}

// One side's voice: the talkers registered; at the fight the player says its
// speech into the headset, which the voice takes and sends; the other
// player's speech reaches the engine, bytes as said, and the plate shows the
// other talking; the joiner's player then mutes the host's (the console's
// mute list changes and the system says so), and some frames later both
// speak again: the host's speech goes out and is not heard, the joiner's is
// not taken. At the wrap-up each notes what it heard and what it said.
void WatchTheVoice(RoadWatch& w, bool host) {
    const xapi::VoiceEngineRecord engine = xapi::GetVoiceEngineRecord();
    const uint64_t other = engine.remotes.empty() ? 0 : engine.remotes.front();
    if ((engine.localMask & (1u << kHeadsetUser)) != 0 && other != 0)
        Once(w, kNotedTalkers, true,
             fmt::format("voice: the session's talkers are registered: the player with a headset and {} other",
                         engine.remotes.size()),
             kVoiceNoted);
    if ((w.memory[kVoiceNoted] & kNotedTalkers) == 0 || w.now.mode != flow::kFlowModeMatch) return;
    const std::vector<uint8_t> heard = xapi::SubmittedVoice(other);
    switch (w.memory[kVoiceStep]) {
        case kBeforeTheFight:
            if (w.now.sceneState != flow::kSceneStateFight) break;
            xapi::ScriptLocalChat(kHeadsetUser, Speech(host, 0));
            w.Note(fmt::format("voice: the player speaks into the headset ({} bytes)", kSpeechBytes));
            w.memory[kVoiceStep] = kSpoke;
            break;
        case kSpoke:
            if (xapi::ScriptedLocalChatLeft(kHeadsetUser) == 0)
                Once(w, kNotedAllTaken, true, fmt::format("voice: all {} bytes said were taken", engine.takenBytes),
                     kVoiceNoted);
            if (heard.size() >= kSpeechBytes) {
                const std::vector<uint8_t> said = Speech(!host, 0);
                const bool asSaid = std::equal(said.begin(), said.end(), heard.begin());
                Once(w, kNotedHeard, true,
                     fmt::format("voice: the other player's speech reached the engine: {} bytes, {}", heard.size(),
                                 asSaid ? "as said" : "not as said"),
                     kVoiceNoted);
            }
            if (PlateShowsTheOtherTalking())
                Once(w, kNotedPlate, true, "voice: the other player's name plate shows them talking", kVoiceNoted);
            else if ((w.memory[kVoiceNoted] & kNotedPlate) != 0)
                Once(w, kNotedSilent, true, "voice: the other player's name plate shows them silent again",
                     kVoiceNoted);
            if ((w.memory[kVoiceNoted] & kNotedHeard) == 0) break;
            if (!host && (w.memory[kVoiceNoted] & kNotedMuted) == 0) {
                xapi::SetVoiceMuteList({other});
                xapi::PostNotification(kNotifyMuteListChanged, 0);
                Once(w, kNotedMuted, true, "voice: the player mutes the other player", kVoiceNoted);
            }
            if (++w.memory[kVoiceFrames] < kSecondSpeechFrames) break;
            xapi::ScriptLocalChat(kHeadsetUser, Speech(host, 1));
            w.Note(fmt::format("voice: the player speaks again ({} bytes)", kSpeechBytes));
            w.memory[kVoiceStep] = kSpeaksAgain;
            break;
        case kSpeaksAgain:
            if (PlateShowsTheOtherTalking())
                Once(w, kNotedTalkingAgain, true, "voice: the other player's name plate shows them talking again",
                     kVoiceNoted);
            if (w.now.sceneState != flow::kSceneStateOnlineWrapUp) break;
            Once(w, kNotedAtWrapUp, true,
                 fmt::format("voice: at the wrap-up: {} bytes heard, {} taken of the player's own, {} left unsaid",
                             heard.size(), engine.takenBytes, xapi::ScriptedLocalChatLeft(kHeadsetUser)),
                 kVoiceNoted);
            w.memory[kVoiceStep] = kDone;
            break;
        default:
            break;
    }
}

// A console of the road: signed in as the quick match's, with a headset
// plugged into its player's pad.
void PlugInTheHeadset(const std::function<void()>& signIn) {
    if (signIn) signIn();
    xapi::SetVoiceHeadsets(1u << kHeadsetUser);
}

RoadPlan VoiceSide(bool host) {
    RoadPlan plan = online_walk::OnlineMatchSide("online-quick-voice", host, fixture::kQuickMatchKind);
    plan.consoleSettings = [signIn = plan.consoleSettings]() { PlugInTheHeadset(signIn); };
    plan.watch = [walk = plan.watch, host](RoadWatch& w) {
        walk(w);
        WatchTheVoice(w, host);
    };
    plan.stopGoal = "the voice both ways, the mute, the online wrap-up and the mode after the teardown";
    for (const char* line :
         {"voice: the session's talkers are registered", "voice: the player speaks into the headset",
          "voice: all 2100 bytes said were taken", "voice: the other player's speech reached the engine",
          "voice: the other player's name plate shows them talking", "voice: the player speaks again",
          "voice: at the wrap-up"})
        plan.expect.notes.push_back(line);
    if (!host) plan.expect.notes.push_back("voice: the player mutes the other player");
    return plan;
}

}  // namespace

void AddRoads_online_voice(RoadList& roads) {
    roads.Add(VoiceSide(true));
    roads.Add(VoiceSide(false));
    RoadPlan voice;
    voice.name = "online-quick-voice";
    voice.about =
        "as online-quick-match with a headset on each console: the session's talkers registered on both, each "
        "player's speech at the fight taken from its headset, sent in the session's voice messages and handed to "
        "the other console's voice engine as said, the name plates showing the talker, then the joiner's player "
        "mutes the host's and the voice stops both ways";
    voice.pairHost = "online-quick-voice-host";
    voice.pairJoiner = "online-quick-voice-joiner";
    voice.stopGoal = "the mode after the online match's teardown on one side";
    voice.pairUserData = false;
    voice.frameBound = 12'000;
    roads.Add(std::move(voice));
}

}  // namespace matchrun
