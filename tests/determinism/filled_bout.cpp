#include "determinism/filled_bout.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "support/child_run.h"

namespace filled_bout {

BoutSummary Summarise(const matchrun::BoutResult& r) {
    BoutSummary s;
    std::memset(&s, 0, sizeof s);
    s.ran = r.ran;
    s.frames = static_cast<uint32_t>(std::min<size_t>(r.hashes.size(), 4096));
    std::copy(r.hashes.begin(), r.hashes.begin() + s.frames, s.hashes);
    s.trailLength = static_cast<uint32_t>(std::min<size_t>(r.trail.size(), 32));
    std::copy(r.trail.begin(), r.trail.begin() + s.trailLength, s.trail);
    s.roundCount = static_cast<uint32_t>(std::min<size_t>(r.rounds.size(), 8));
    std::copy(r.rounds.begin(), r.rounds.begin() + s.roundCount, s.rounds);
    s.outcome = r.outcome;
    s.standIns = static_cast<uint32_t>(r.standIns.size());
    return s;
}

matchrun::RunOptions FilledBoutOptions(int fill) {
    matchrun::RunOptions run;
    run.seed = 47;
    run.frames = 3000;
    run.world.fillByte = fill;
    run.marks = {0xA5, 0x5A};
    return run;
}

namespace {

FilledBoutSeen RunFilledBoutInChild(int fill) {
    return guest::testing::RunInChildProcess<FilledBoutSeen>([fill] {
        FilledBoutSeen seen{};
        matchrun::RunOptions run = FilledBoutOptions(fill);
        std::optional<fixture_hud_testing::HudRunWatch> hud;
        if (fill == 0xA5) {
            hud.emplace(seen.hud);
            run.afterFrame = [&hud](uint32_t frame) { hud->AfterFrame(frame); };
        }
        const matchrun::BoutResult r = matchrun::RunBout(run);
        seen.summary = Summarise(r);
        seen.hud.started = fill == 0xA5 && r.ran;
        return seen;
    });
}

}  // namespace

const FilledBoutSeen& FilledBout(int fill) {
    static std::optional<FilledBoutSeen> a5, x5a;
    std::optional<FilledBoutSeen>& seen = fill == 0xA5 ? a5 : x5a;
    if (!seen) seen = RunFilledBoutInChild(fill == 0xA5 ? 0xA5 : 0x5A);
    return *seen;
}

}  // namespace filled_bout
