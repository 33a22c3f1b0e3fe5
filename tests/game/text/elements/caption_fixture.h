// The caption tests' world: the captions' and the word row's game data with
// distinct sentinels, measured words, character names, and the sounds, the
// reward line and the game-state gate faked and recorded.
#pragma once

#include <string>
#include <vector>

#include "game/flow/scenes/scene_support.h"
#include "game/render/debugtext/debug_text.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/caption_gate.h"
#include "game/text/elements/captions.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/elements/text_popup.h"
#include "../popup_fixture.h"
#include "support/fake_routine.h"

namespace game::text::testing {

class CaptionTest : public PopupTest {
protected:
    CaptionTest() : PopupTest(32) {
        CaptionImageData& k = g_captionImageData;
        k.captionKindField = Alloc(4);
        k.modeByteField = Alloc(4);
        k.selectedFighterField = Alloc(4);
        k.nameVariantField = Alloc(4);
        k.buttonWordField = Alloc(4);
        k.buttonMask1Field = Place(uint32_t{0x10});
        k.buttonMask2Field = Place(uint32_t{0x4});
        Store8(k.selectedFighterField, 255);
        k.centreX = 641.0f;
        k.captionY[0] = 501.0f;
        k.captionY[1] = 502.0f;
        k.captionY[2] = 503.0f;
        words_ = {PlaceString("AA"), PlaceString("BBBB"), PlaceString("C"), PlaceString("DDDDDD")};
        k.wordTexts = PlaceVtable({words_[0], words_[1], words_[2], words_[3]});
        k.wordFormat = PlaceString("%s");
        k.firstWordDelay = 2.0f;
        k.wordDelay = 1.0f;
        k.ownFormat = PlaceString("OWN");
        k.otherFormat = PlaceString("OTHER");
        k.nameFormat = PlaceString("NAME[%s]");
        k.ownDrift = 0.011f;
        k.otherDrift = 0.012f;
        k.nameDrift = 0.013f;
        k.nameSoundDelay = 3.0f;
        k.nameSoundDelay23 = 5.0f;
        k.nameShowTime = 1.5f;
        k.sceneCaptionTexts = PlaceVtable({PlaceString("ZERO"), PlaceString("ONE 50%%")});
        k.sceneCaptionCount = 2;
        k.sceneShowDelay = 2.0f;
        k.sceneY = 561.0f;
        k.sceneAltY = 601.0f;
        k.sceneDriftSpeed = 0.021f;
        k.scenePopHeight = 0.031f;
        std::vector<GuestAddress> reveal;
        for (int i = 0; i < 9; ++i) reveal.push_back(PlaceString(std::string(static_cast<size_t>(i + 1), 'a' + i)));
        k.revealWords = PlaceVtable(
            {reveal[0], reveal[1], reveal[2], reveal[3], reveal[4], reveal[5], reveal[6], reveal[7], reveal[8]});
        k.revealFormat = PlaceString("%s");
        k.revealInterval = 2.5f;
        k.revealY = 361.0f;
        k.revealValueY = 421.0f;
        names_ = PlaceVtable({PlaceString("N0"), PlaceString("N1"), 0u});
        g_debugLabelImageData.characterNames = names_;
        // Each character measures 10 wide.
        extent_.Invokes([](GuestAddress w, GuestAddress h, GuestAddress text) {
            StoreFloat(w, 10.0f * static_cast<float>(Text(text).size()));
            StoreFloat(h, 20.0f);
        });
        category3_.Invokes([this](int32_t id, int32_t) {
            sounds_.push_back(id);
            return 0;
        });
        player_.Invokes([this](GuestAddress f, int32_t s) {
            playerSounds_.push_back(f);
            return s;
        });
        flow::GetGameState()->sceneState = 5;
        flow::GetGameState()->gameMode = 1;
        framework::Scheduler()->current = nullptr;
    }
    ~CaptionTest() override {
        g_captionImageData = CaptionImageData{};
        g_debugLabelImageData = DebugLabelImageData{};
    }
    std::vector<GuestPtr<framework::TaskNode>> Popups() {
        std::vector<GuestPtr<framework::TaskNode>> out;
        for (int i = 0; GuestPtr<framework::TaskNode> n = FindTask(GUEST_ADDRESS_OF(UpdateTextPopup), 1, i); ++i)
            out.push_back(n);
        return out;
    }
    std::vector<GuestAddress> words_;
    GuestAddress names_ = 0;
    std::vector<int32_t> sounds_;
    std::vector<GuestAddress> playerSounds_;
    guest::testing::FakeRoutine<decltype(render::DebugTextExtentStyledText)> extent_{
        &render::DebugTextExtentStyledText};
    guest::testing::FakeRoutine<decltype(sound::PlayCategory3Sound)> category3_{&sound::PlayCategory3Sound};
    guest::testing::FakeRoutine<decltype(sound::PlayPlayerCategorySound)> player_{&sound::PlayPlayerCategorySound};
    guest::testing::FakeRoutine<decltype(CheckGameStateForEffects)> effects_{&CheckGameStateForEffects};
    guest::testing::FakeRoutine<decltype(flow::DrawModeReward)> reward_{&flow::DrawModeReward};
};

}  // namespace game::text::testing
