// The voice-line records and the mouth shapes read from them.
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/fighter_captions.h"
#include "game/effects/stage/stage_effects.h"

#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_banks.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "game/sound/voice_slots.h"
#include "game/text/text_tables.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/layout_builder.h"
#include "support/log_capture.h"
#include "support/sound_request_probe.h"
#include "sound_request_fixture.h"

using namespace game::sound;
using Named = guest::testing::SoundRequestProbe::Named;
using namespace guest;
using guest::testing::FakeRoutine;

using game::sound::testing::SoundRequestTest;

// ---- voice-line records and mouth shapes ----------------------------------------------------

class VoiceLineTest : public SoundRequestTest {
protected:
    VoiceLineTest() {
        g_voiceLineImageData.byteLevelScale = 1.0f / 256.0f;
        g_voiceLineImageData.lineStartPosition = 0.0f;
        fighter_ = game::fight::GetFighterRecord(0);
        fighter_->fighterIndex = 0;
        fighter_->bodyNumber = 7;
        fighter_->voiceData = 0x1234;
    }
    // A record holding `lines` lines of one variant each, every line one entry of `frames` frames from frame 0.
    void Load(uint32_t part, int32_t lines, int16_t frames, const std::vector<std::pair<int8_t, uint16_t>>& shapes) {
        GuestPtr<VoiceLineRecord> r = VoiceLineRecordOf(0, part);
        uint32_t entries = static_cast<uint32_t>(lines);
        GuestAddress file = Alloc(64 + 84 * entries + 14 * static_cast<uint32_t>(shapes.size()));
        Store32(file + 28, static_cast<uint32_t>(lines));
        for (int32_t i = 0; i < lines && i < 8; ++i) Store32(file + 32 + 4 * i, 1);
        for (uint32_t e = 0; e < entries; ++e) {
            Store16(file + 64 + 84 * e, 0);
            Store16(file + 64 + 84 * e + 2, static_cast<uint16_t>(frames));
        }
        GuestAddress table = file + 64 + 84 * entries;
        for (size_t f = 0; f < shapes.size(); ++f) {
            Store8(table + 14 * f, static_cast<uint8_t>(shapes[f].first));
            Store8(table + 14 * f + 2, static_cast<uint8_t>(shapes[f].second));
            Store8(table + 14 * f + 3, static_cast<uint8_t>(shapes[f].second >> 8));
        }
        r->file = file;
        r->entryTable = file + 64;
        r->frameTable = table;
        for (int32_t i = 0; i < 8; ++i) r->firstEntry[i] = i;
        r->state = 1;
        r->characterId = 7;
        r->fileBytes = 64 + 84 * entries + 14 * static_cast<uint32_t>(shapes.size());
        r->frameCount = static_cast<uint32_t>(shapes.size());
        r->endRoutine = 0;
    }
    GuestPtr<game::fight::FighterRecord> fighter_;
};

TEST_F(VoiceLineTest, LinesNumberAcrossBothRecords) {
    Load(0, 5, 4, {{0, 0}});
    Load(1, 3, 4, {{0, 0}});
    StartFighterVoiceLine(fighter_.Address(), 7, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->line, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    StartFighterVoiceLine(fighter_.Address(), 1, 0, 2.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 2);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->step, 1.0f) << "frame step 0.5 x rate 2";
    EXPECT_EQ(VoiceLineRecordOf(0, 1)->state, 1);
    // Line 5 with B holding no data stops A and starts nothing.
    VoiceLineRecordOf(0, 1)->state = 0;
    VoiceLineRecordOf(0, 1)->file = 0;
    StartFighterVoiceLine(fighter_.Address(), 5, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    // Another character, a variant past the line: ignored.
    fighter_->bodyNumber = 8;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
    fighter_->bodyNumber = 7;
    StartFighterVoiceLine(fighter_.Address(), 0, 1, 1.0f);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
}

TEST_F(VoiceLineTest, MouthShapesFollowTheLineToItsEnd) {
    std::vector<std::pair<int8_t, uint16_t>> frames;
    for (int i = 0; i < 10; ++i) frames.push_back({static_cast<int8_t>(i == 3 ? 7 : i == 4 ? -3 : 1), 128});
    frames[5].second = 1000;  // above 1 / scale: 1.0
    Load(0, 1, 10, frames);
    GuestAddress end = GUEST_ADDRESS_OF(StopFighterVoiceLines);
    VoiceLineRecordOf(0, 0)->endRoutine = end;
    GuestAddress shape = Alloc(4), level = Alloc(4);
    ReadFighterMouthShape(fighter_.Address(), shape, level);
    EXPECT_EQ(Load32(shape), 0u);
    EXPECT_EQ(LoadFloat(level), 0.0f) << "no record plays";
    game::input::PadTime()->frameStep = 1.0f;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(VoiceLineRecordOf(0, 0)->state, 2) << i;
        ReadFighterMouthShape(fighter_.Address(), shape, level);
        int32_t expectShape = i == 3 ? 2 : i == 4 ? -3 : 1;
        EXPECT_EQ(static_cast<int32_t>(Load32(shape)), expectShape) << i;
        EXPECT_FLOAT_EQ(LoadFloat(level), i == 5 ? 1.0f : 0.5f) << i;
    }
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1) << "ended on the tenth call";
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->position, 0.0f);
    // A record playing for another character reads a closed mouth and stays where it is.
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    fighter_->bodyNumber = 9;
    Store32(shape, 77);
    ReadVoiceLineMouthShape(VoiceLineRecordOf(0, 0), fighter_.Address(), shape, level);
    EXPECT_EQ(Load32(shape), 0u);
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->position, 0.0f);
}

TEST_F(VoiceLineTest, AFrameOutsideTheCheckedDataReadsAClosedMouth) {
    Load(0, 1, 50, {{2, 200}, {2, 200}});  // the entry claims 50 frames, the table holds 2
    game::input::PadTime()->frameStep = 1.0f;
    StartFighterVoiceLine(fighter_.Address(), 0, 0, 1.0f);
    GuestAddress shape = Alloc(4), level = Alloc(4);
    for (int i = 0; i < 50; ++i) {
        ReadFighterMouthShape(fighter_.Address(), shape, level);
        EXPECT_EQ(Load32(shape), i < 2 ? 2u : 0u) << i;
    }
    EXPECT_EQ(VoiceLineRecordOf(0, 0)->state, 1);
}
