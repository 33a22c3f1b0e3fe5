// Roads of two programs over a network that is not the quiet loopback of the
// others: the quick match of online_pairs.cpp, both sides as they are there,
// with what each side sends delayed, lost and duplicated, or with a third
// party on the network and in the service's folder.
#include "programs/matchrun/road_plan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/records/game_state.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_pair.h"
#include "runtime/net/datagram_socket.h"
#include "runtime/net/session_seal.h"
#include "standins/xapi/net.h"

namespace matchrun {

namespace {

// The network of online-quick-lossy, each side's sends drawn from a seed of
// its own: a datagram in twenty lost, one in fifty sent twice, and each held
// back up to three frames.
constexpr uint32_t kLossPercent = 5, kDuplicatePercent = 2, kMostDelayFrames = 3;
constexpr uint32_t kRunOnFrames = 120;

void ALossyNetwork() {
    const bool host = xapi::OnlineLocalAddress() == kPairHostAddress;
    xapi::SetNetImpairment(host ? 0x10551 : 0x10552, kLossPercent, kDuplicatePercent);
    xapi::SetNetDelay(host ? 0xDE1A1 : 0xDE1A2, kMostDelayFrames);
}

// The third party of online-quick-attacked: a program on the loopback net
// (127.0.0.4) that hears what the host sends, and from its frame 300 on,
// every other frame, sends both sides on their session-message port (and on
// their game-data port while the host is in the match), from the session's
// ports and from one of its own:
//  - garbage (random bytes of random length, an empty datagram among them),
//  - datagrams sealed well with a key of its own (forged),
//  - copies of what the host sent the joiner in earlier frames (replayed to
//    the joiner, and reflected back to the host),
//  - and every 300 frames a flood of 40 garbage datagrams on each port.
// Into the service's folder it writes, as the host signs in, entries at the
// names of sessions: garbage, a file past the size a session file has, a link
// to a file outside the folder and a named pipe. At the end that file must be
// as it was, the entries as it left them, and nothing else written beside
// the folder.
constexpr uint32_t kThirdPartyAddress = 0x7F000004;
constexpr uint32_t kFirstAttackFrame = 300, kFolderFrame = 700, kFloodEvery = 300, kFloodCount = 40;
constexpr size_t kCaptured = 32;
constexpr char kOutsideText[] = "a file outside the service's folder\n";

class ThirdParty {
public:
    static ThirdParty& Of() {
        static ThirdParty party;
        return party;
    }

    std::string Act(uint32_t frame, bool last, const std::string& folder, uint16_t portBase) {
        if (frame == 1) Start(portBase);
        if (last) return End(folder);
        // A host datagram is kept for a replay only on a channel on which the
        // joiner has been heard: its socket there is bound, so the original
        // reached it before any copy.
        const xapi::NetPeerTally tally = xapi::GetNetPeerTally(kPairJoinerAddress);
        for (int c = 0; c < 2; ++c) joinerHeard_[c] = tally.taken[c] != 0;
        if (frame == kFolderFrame) WriteHostileEntries(folder);
        if (frame >= kFirstAttackFrame && frame % 2 == 0) Attack(frame, portBase);
        return {};
    }

private:
    struct Captured {
        uint16_t hostPort = 0;
        size_t length = 0;
        std::array<uint8_t, 2048 + zuk::net::kSealOverhead> bytes;
    };

    // Everything from the road's first frame afresh (a run before it in
    // this program left its sockets and what it heard).
    void Start(uint16_t portBase) {
        xapi::SetNetWireTap(nullptr, nullptr);
        for (auto& socket : onPort_) socket.Close();
        stray_.Close();
        capturedNext_ = capturedCount_ = 0;
        wrote_ = false;
        joinerHeard_[0] = joinerHeard_[1] = false;
        portBase_ = portBase;
        draw_.seed(0xA77AC4);
        for (int c = 0; c < 2; ++c) onPort_[c].Bind(kThirdPartyAddress, static_cast<uint16_t>(portBase + c));
        stray_.Bind(kThirdPartyAddress, 0);
        uint8_t key[zuk::net::kSessionKeyBytes];
        for (uint8_t& b : key) b = static_cast<uint8_t>(draw_());
        for (int c = 0; c < 2; ++c) {
            uint8_t channelKey[zuk::net::kSessionKeyBytes];
            zuk::net::DeriveChannelKey(key, static_cast<uint32_t>(c), channelKey);
            forger_[c].Close();
            forger_[c].Open(channelKey, 0);
        }
        xapi::SetNetWireTap(&ThirdParty::Hear, this);
    }

    // What the host sends, as it leaves (under the stand-in's lock).
    static void Hear(void* context, uint32_t address, uint16_t hostPort, const uint8_t* bytes, size_t length) {
        auto& party = *static_cast<ThirdParty*>(context);
        const int channel = hostPort == party.portBase_ ? 0 : 1;
        if (address != kPairJoinerAddress || !party.joinerHeard_[channel] || length > party.captured_[0].bytes.size())
            return;
        Captured& slot = party.captured_[party.capturedNext_++ % kCaptured];
        slot.hostPort = hostPort;
        slot.length = length;
        std::memcpy(slot.bytes.data(), bytes, length);
        party.capturedCount_ = std::min(party.capturedCount_ + 1, kCaptured);
    }

    void Garbage(zuk::net::DatagramSocket& from, uint32_t to, uint16_t port) {
        const size_t length = draw_() % 8 == 0 ? 0 : draw_() % 1500;
        for (size_t i = 0; i < length; ++i) scratch_[i] = static_cast<uint8_t>(draw_());
        from.SendTo(to, port, scratch_.data(), length);
    }

    void Attack(uint32_t frame, uint16_t portBase) {
        // The game-data port only in the match, where the game reads it every
        // frame: a socket the game leaves unread for a while would fill up
        // with the flood, and the host's network would lose the sides' own
        // datagrams there, as a network under a flood does.
        const int channels = game::flow::GetModeControl()->currentMode == game::flow::kFlowModeMatch ? 2 : 1;
        for (const uint32_t side : {kPairHostAddress, kPairJoinerAddress})
            for (int c = 0; c < channels; ++c) {
                const uint16_t port = static_cast<uint16_t>(portBase + c);
                Garbage(onPort_[c], side, port);
                Garbage(stray_, side, port);
                uint8_t payload[64];
                for (uint8_t& b : payload) b = static_cast<uint8_t>(draw_());
                const size_t n =
                    forger_[c].Seal(payload, 1 + draw_() % sizeof payload, scratch_.data(), scratch_.size());
                if (n != 0) onPort_[c].SendTo(side, port, scratch_.data(), n);
                if (frame % kFloodEvery == 0)
                    for (uint32_t i = 0; i < kFloodCount; ++i) Garbage(onPort_[c], side, port);
            }
        // Three of the host's datagrams again to the joiner, one back to the host.
        for (size_t i = 0; i < 3 && capturedCount_ != 0; ++i) {
            const Captured& again = captured_[draw_() % capturedCount_];
            const int c = again.hostPort == portBase_ ? 0 : 1;
            onPort_[c].SendTo(kPairJoinerAddress, again.hostPort, again.bytes.data(), again.length);
            if (i == 0) onPort_[c].SendTo(kPairHostAddress, again.hostPort, again.bytes.data(), again.length);
        }
    }

    // The entries at the names of sessions, and the file outside the folder
    // that the link names.
    void WriteHostileEntries(const std::string& folder) {
        const std::filesystem::path online(folder);
        outside_ = (online.parent_path() / "outside").string();
        std::ofstream(outside_) << kOutsideText;
        std::vector<char> garbage(600);
        for (char& c : garbage) c = static_cast<char>(draw_());
        std::ofstream(online / "session-DEADBEEF00000001", std::ios::binary).write(garbage.data(), garbage.size());
        std::vector<char> large(64 * 1024, 'S');
        std::ofstream(online / "session-DEADBEEF00000002", std::ios::binary).write(large.data(), large.size());
        std::error_code ec;
        std::filesystem::create_symlink("../outside", online / "session-DEADBEEF00000003", ec);
        mkfifo((online / "session-DEADBEEF00000004").c_str(), 0600);
        std::filesystem::create_symlink("../outside", online / "presence-7f000009", ec);
        wrote_ = true;
    }

    std::string End(const std::string& folder) {
        xapi::SetNetWireTap(nullptr, nullptr);
        // A road cut short (`--frames`) may end before the entries are written.
        if (!wrote_) return {};
        const std::filesystem::path online(folder);
        std::ifstream in(outside_, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text != kOutsideText) return "the file outside the folder was written through the link";
        struct stat st {};
        if (lstat((online / "session-DEADBEEF00000003").c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return "the link in the folder was replaced";
        if (lstat((online / "session-DEADBEEF00000004").c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return "the named pipe in the folder was replaced";
        if (lstat((online / "session-DEADBEEF00000002").c_str(), &st) != 0 || st.st_size != 64 * 1024)
            return "the oversized entry was changed";
        // Beside the folder only what the run itself keeps there: the joiner's result and the file the link names.
        const std::set<std::string> expected = {"online", "outside", "joiner-result"};
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(online.parent_path(), ec))
            if (!expected.count(entry.path().filename().string()))
                return fmt::format("{} was written beside the folder", entry.path().filename().string());
        return {};
    }

    bool wrote_ = false;
    bool joinerHeard_[2] = {false, false};
    uint16_t portBase_ = 0;
    std::mt19937 draw_;
    zuk::net::DatagramSocket onPort_[2];
    zuk::net::DatagramSocket stray_;
    zuk::net::SessionSeal forger_[2];
    std::array<uint8_t, 2048> scratch_{};
    std::array<Captured, kCaptured> captured_{};
    size_t capturedNext_ = 0, capturedCount_ = 0;
    std::string outside_;
};

}  // namespace

void AddRoads_online_attacks(RoadList& roads) {
    RoadPlan lossy;
    lossy.name = "online-quick-lossy";
    lossy.about =
        "online-quick-match over a network that delays what each side sends by up to three frames, loses one "
        "datagram in twenty and sends one in fifty twice (a seeded pattern each side's own): the lobby, the card "
        "and selection exchanges and the bout in lock step still agree, to the mode after the teardown";
    lossy.pairHost = "online-quick-match-host";
    lossy.pairJoiner = "online-quick-match-joiner";
    lossy.consoleSettings = ALossyNetwork;
    // A side the network put a frame or two behind reaches the teardown's
    // mode after the other: it runs on to it.
    lossy.pairRunOn = kRunOnFrames;
    lossy.stopGoal = "the mode after the online match's teardown on one side";
    lossy.pairUserData = false;
    lossy.frameBound = 12'000;
    roads.Add(std::move(lossy));

    // The ranked match over the same network: its bout opens with the
    // screen wipe running while the lock step waits for the datagrams the
    // network held back.
    RoadPlan rankedLossy;
    rankedLossy.name = "online-ranked-lossy";
    rankedLossy.about =
        "online-ranked-match over the network of online-quick-lossy: the ranked search and registration, the card "
        "and selection exchanges and the bout in lock step, whose opening wipe runs while a side waits for the "
        "other's input, still agree, to the mode after the teardown";
    rankedLossy.pairHost = "online-ranked-match-host";
    rankedLossy.pairJoiner = "online-ranked-match-joiner";
    rankedLossy.consoleSettings = ALossyNetwork;
    rankedLossy.pairRunOn = kRunOnFrames;
    rankedLossy.stopGoal = "the mode after the online match's teardown on one side";
    rankedLossy.pairUserData = false;
    rankedLossy.frameBound = 12'000;
    roads.Add(std::move(rankedLossy));

    RoadPlan attacked;
    attacked.name = "online-quick-attacked";
    attacked.about =
        "online-quick-match with a third party on the network and in the service's folder: garbage, forged, "
        "replayed, reflected and flooded datagrams at both sides' ports through the lobby and the bout, hostile "
        "entries at session names (garbage, oversized, a link out of the folder, a named pipe); both sides refuse "
        "them all and play as without it, and nothing outside the folder is written";
    attacked.pairHost = "online-quick-match-host";
    attacked.pairJoiner = "online-quick-match-joiner";
    attacked.pairThirdParty = [](uint32_t frame, bool last, const std::string& folder, uint16_t portBase) {
        return ThirdParty::Of().Act(frame, last, folder, portBase);
    };
    attacked.stopGoal = "the mode after the online match's teardown on one side";
    attacked.pairUserData = false;
    attacked.frameBound = 12'000;
    roads.Add(std::move(attacked));
}

}  // namespace matchrun
