#include "programs/matchrun/world_gaps.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/sink.h>

#include "game/fight/ground/ground_contact.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "zuk/log.h"
#include "zuk/logging.h"

namespace matchrun {

namespace {

// A known gap's log line, by its category and the start of its text, and why
// the headless world has it.
struct KnownGap {
    std::string_view category;
    std::string_view text;
    std::string_view why;
};

constexpr std::string_view kNoImage = "the fixture's game image holds no code or shaders and few virtual tables";
constexpr std::string_view kNoTextures =
    "the render set-up's textures are not made: their virtual tables are in the game image, and the fixture's "
    "image holds none";
constexpr std::string_view kNoFiles =
    "the boot modes, which load the common data block and set the sound and opponent loads up, do not run before "
    "the headless fight";

constexpr KnownGap kGaps[] = {
    {"gpu", "D3DLockTextureRect called with a null resource", kNoTextures},
    {"gpu", "D3DMapResourceRange called with a null resource", kNoTextures},
    {"gpu", "D3DCreatePixelShader: ", kNoImage},
    {"gpu", "Shader microcode at ", kNoImage},
    {"video", "Video decoding is unavailable: movies are skipped",
     "the fixture's movie files hold no frames: each movie ends at its first"},
    {"core", "Demo cursor: no character is available in column ",
     "the fixture game makes only its three characters available"},
    // Not a gap: steps of the game's boot that every world runs before its fight.
    {"core", "Mode 0 starts", "the game's start-up, which the headless world runs before the fight"},
    {"core", "Mode 1 starts", "the game's start-up screen, which the headless world runs before the fight"},
    {"core", "Mode 38 starts", "the mode after the start-up screen, which the headless world's fight runs in"},
    {"core", "The opponent data directory is not resolved: the common data block is not loaded",
     "the boot load resolves the directory before the start-up screen loads the common data block, and the word "
     "the opponent reads the block through is not written by any routine built yet"},
    // The bout's preparation loads the stage, the fighters' sounds and the opponent data.
    {"io", "No common data block for its entry ", kNoFiles},
    {"io", "Read of archive 0 member ", kNoFiles},
    {"io", "Character sound pack of player ", kNoFiles},
    {"io", "opponent data file 0 of ", kNoFiles},
    // The fight HUD's texture set is entry 1 of the resident data file, which the boot load reads.
    {"io", "Front-end data: resident entry ", kNoFiles},
};

const KnownGap* FindGap(std::string_view category, std::string_view text) {
    for (const KnownGap& gap : kGaps)
        if (gap.category == category && text.substr(0, gap.text.size()) == gap.text) return &gap;
    return nullptr;
}

// Passes every line on to the sinks it took the place of, a known gap's line
// at debug level (when its category logs that level) with the reason.
class KnownGapSink final : public spdlog::sinks::sink {
public:
    explicit KnownGapSink(std::vector<std::shared_ptr<spdlog::sinks::sink>> inner) : inner_(std::move(inner)) {}

    void log(const spdlog::details::log_msg& msg) override {
        const std::string_view category(msg.logger_name.data(), msg.logger_name.size());
        const std::string_view text(msg.payload.data(), msg.payload.size());
        const KnownGap* gap = msg.level > spdlog::level::debug ? FindGap(category, text) : nullptr;
        if (!gap) {
            Pass(msg);
            return;
        }
        const spdlog::logger* logger = zuk::GetLoggerRaw(category);
        if (!logger || !logger->should_log(spdlog::level::debug)) return;
        const std::string line = std::string(text) + " (" + std::string(gap->why) + ")";
        spdlog::details::log_msg quiet = msg;
        quiet.level = spdlog::level::debug;
        quiet.payload = spdlog::string_view_t(line.data(), line.size());
        Pass(quiet);
    }
    void flush() override {
        for (auto& s : inner_) s->flush();
    }
    void set_pattern(const std::string& pattern) override {
        for (auto& s : inner_) s->set_pattern(pattern);
    }
    void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
        for (auto& s : inner_) s->set_formatter(formatter->clone());
    }

private:
    void Pass(const spdlog::details::log_msg& msg) {
        for (auto& s : inner_)
            if (s->should_log(msg.level)) s->log(msg);
    }

    std::vector<std::shared_ptr<spdlog::sinks::sink>> inner_;
};

void InstallGapSink() {
    // Every category writes to one distributing sink: the filter goes between
    // it and its outputs.
    zuk::RegisterLogCategory("core");
    spdlog::logger* core = zuk::GetLoggerRaw("core");
    if (!core || core->sinks().empty()) return;
    auto outputs = std::dynamic_pointer_cast<spdlog::sinks::dist_sink_mt>(core->sinks().front());
    if (!outputs) return;
    outputs->set_sinks({std::make_shared<KnownGapSink>(outputs->sinks())});
}

// The calls the world cannot answer get 0 in r3 and f1, as an unregistered
// call does; each kind is said once a process, at debug level.
std::atomic<bool> g_toldVirtual{false};
std::atomic<bool> g_toldGround{false};

void CallThroughEmptyTable(guest::GuestContext& context, uint8_t*) {
    if (!g_toldVirtual.exchange(true))
        ZUK_LOG_DEBUG("cpu",
                      "A call to address 0 (through a virtual table of the game image) answers 0 ({}: this slot "
                      "is empty)",
                      kNoImage);
    context.r3 = 0;
    context.f[1] = 0.0;
}

// The stage ground's update for a moved fighter (called by the pair
// placement) is declared but not written yet: nothing is registered at its
// address.
guest::GuestAddress GroundUpdateAddress() { return GUEST_ADDRESS_OF(game::fight::UpdateGroundForFighter); }

void GroundUpdateNotJoined(guest::GuestContext& context, uint8_t*) {
    if (!g_toldGround.exchange(true))
        ZUK_LOG_DEBUG("cpu",
                      "Nothing is registered at {:08X} (the stage ground's update for a moved fighter): its calls "
                      "answer 0 (the fixture world's stage ground is loaded, but this step of it is not written)",
                      GroundUpdateAddress());
    context.r3 = 0;
    context.f[1] = 0.0;
}

// Puts `routine` at `address` only where no routine is: once one is
// registered there, it is the one called.
void StandInWhereNone(guest::GuestAddress address, guest::GuestRoutine routine) {
    if (guest::GuestRoutine previous = zuk::runtime::ReplaceRoutine(address, routine))
        zuk::runtime::ReplaceRoutine(address, previous);
}

}  // namespace

void QuietenKnownGaps() {
    static std::once_flag sink;
    std::call_once(sink, InstallGapSink);
    StandInWhereNone(0, &CallThroughEmptyTable);
    StandInWhereNone(GroundUpdateAddress(), &GroundUpdateNotJoined);
}

}  // namespace matchrun
