// The presentation screens' tests: a task pool, named arena 0, archive 3's
// members as byte strings of the test's own (their sizes answered by the
// member-size query, their bytes copied in when a queued load "arrives"), and
// fakes at the music, fade, texture and test-word routines.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../element_fixture.h"
#include "../text_table_builder.h"
#include "game/render/materials/texture_sets.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/fade.h"
#include "game/framework/file_load_task.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/platform/memory.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/text/presentations/presentation_files.h"
#include "game/text/presentations/screen_support.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "game/sound/music.h"

namespace game::text::testing {

// A block that begins with a table of big-endian offsets: a count word, then
// one offset per entry and one for the end of the last.
inline std::vector<uint8_t> OffsetTableFile(const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(entries.size()));
    uint32_t at = 4 + 4 * static_cast<uint32_t>(entries.size() + 1);
    for (const auto& e : entries) {
        put(at);
        at += static_cast<uint32_t>(e.size());
    }
    put(at);
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

class PresentationTest : public ElementTest {
protected:
    using Address = GuestAddress;
    struct Load {
        int32_t file;
        Address buffer, counter;
        bool arrived;
    };

    static constexpr uint32_t kArenaBytes = 1u << 20;

    PresentationTest() : ElementTest(96) {
        input::PadTime()->frameStepFactor = 0.5f;  // frames(t) = 2t
        arena_ = Alloc(kArenaBytes, 16);
        GuestPtr<framework::NamedArena> a = flow::GetNamedArena(0);
        a->base = arena_;
        a->current = arena_;
        a->capacity = static_cast<int32_t>(kArenaBytes);
        size_.Invokes([this](int32_t archive, int32_t member) -> uint32_t {
            if (archive != kPresentationArchive) return 0;
            auto it = files_.find(member);
            return it == files_.end() ? 0u : static_cast<uint32_t>(it->second.size());
        });
        spawn_.Invokes([this](int32_t, int32_t archive, int32_t entry, Address buffer, Address counter, Address handle,
                              int32_t, uint32_t, int32_t, int32_t, uint32_t) {
            EXPECT_EQ(archive, kPresentationArchive);
            if (refuseSpawns_) return;
            if (handle != 0) Store64(handle, 0x1234000000000000ull + loads_.size() + 1);
            loads_.push_back({entry, buffer, counter, false});
            if (arriveAtOnce_) Arrive(loads_.size() - 1);
        });
        texture_.Invokes([this](Address, uint32_t) {
            return GuestPtr<render::TextureSetHolder>(Alloc(sizeof(render::TextureSetHolder), 16));
        });
        for (uint32_t i = 0; i < kPresentationLanguages; ++i)
            g_presentationFilesImageData.textFileByLanguage[i] = 900 + static_cast<int32_t>(i);
        flow::GetGameState()->textLanguage = 1;
    }
    ~PresentationTest() override { g_presentationFilesImageData = PresentationFilesImageData{}; }

    // Copies the file's bytes into its buffer and counts it, as a finished read does.
    void Arrive(size_t i) {
        Load& l = loads_[i];
        if (l.arrived) return;
        l.arrived = true;
        const std::vector<uint8_t>& bytes = files_[l.file];
        if (!bytes.empty()) std::memcpy(HostPtr(l.buffer), bytes.data(), bytes.size());
        Store32(l.counter, Load32(l.counter) + 1);
    }
    void ArriveAll() {
        for (size_t i = 0; i < loads_.size(); ++i) Arrive(i);
    }
    // The language-1 text file with these texts (1-based).
    void PlaceTexts(const std::vector<std::string>& texts) { files_[901] = TextTableBytes(1, texts); }
    // A picture file: entry 0 a texture set's bytes, entry 1 optional.
    static std::vector<uint8_t> Picture(uint8_t fill, size_t bytes = 64, std::vector<uint8_t> second = {}) {
        std::vector<std::vector<uint8_t>> entries{std::vector<uint8_t>(bytes, fill)};
        if (!second.empty()) entries.push_back(second);
        return OffsetTableFile(entries);
    }
    std::string Line(Address slots, uint32_t i) const {
        const Address at = Load32(slots + 4 * i);
        return at == 0 ? std::string("<null>") : std::string(reinterpret_cast<const char*>(HostPtr(at)));
    }
    void Press(uint32_t pad, uint32_t bits) { input::PadTime()->input.slots[pad].pressed = bits; }

    Address arena_ = 0;
    std::map<int32_t, std::vector<uint8_t>> files_;
    std::vector<Load> loads_;
    bool arriveAtOnce_ = false;
    bool refuseSpawns_ = false;
    guest::testing::FakeRoutine<decltype(platform::GetArchiveMemberSize)> size_{&platform::GetArchiveMemberSize};
    guest::testing::FakeRoutine<decltype(framework::SpawnCountedFileLoadTask)> spawn_{
        &framework::SpawnCountedFileLoadTask};
    guest::testing::FakeRoutine<decltype(render::LoadTextureSet)> texture_{&render::LoadTextureSet};
    guest::testing::FakeRoutine<decltype(render::ReleaseTextureSet)> release_{&render::ReleaseTextureSet};
    guest::testing::FakeRoutine<decltype(platform::OperatorDelete)> delete_{&platform::OperatorDelete};
    guest::testing::FakeRoutine<decltype(sound::PlayMusicTrack)> music_{&sound::PlayMusicTrack};
    guest::testing::FakeRoutine<decltype(sound::StopMusic)> stop_{&sound::StopMusic};
    guest::testing::FakeRoutine<decltype(framework::FadeStart)> fade_{&framework::FadeStart};
    guest::testing::FakeRoutine<decltype(framework::DimUpdate)> dim_{&framework::DimUpdate};
    guest::testing::FakeRoutine<decltype(framework::TestRecordFlags120)> testWord_{&framework::TestRecordFlags120};
    guest::testing::FakeRoutine<decltype(ResetPresentationView)> view_{&ResetPresentationView};
};

}  // namespace game::text::testing
