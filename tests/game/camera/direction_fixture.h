// Guest world for the camera commands, the directed works and the shots: the
// work fixture plus seeded random sources, distinct tuning values in every
// role, the child names, bone matrices for both fighters, the match intro's
// phase word and recording fakes of the neighbours the camera reaches by
// address.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "camera_work_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/camera_shots.h"
#include "game/camera/directed_works.h"
#include "game/camera/mounted_cameras.h"
#include "game/flow/match_records.h"
#include "game/framework/random.h"
#include "game/opponent/cpu_records.h"
#include "game/camera/view_sides.h"
#include "game/records/image_constants.h"
#include "game/platform/mersenne_twister.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/opponent/cpu_session.h"

namespace game::camera::testing {

// Fills every float of a tuning struct with distinct values base, base + step, ...
template <class T>
void FillDistinct(T& data, float base, float step) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    float* f = reinterpret_cast<float*>(&data);
    for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i) f[i] = base + step * static_cast<float>(i);
}

class DirectionTest : public WorkTest {
protected:
    DirectionTest() {
        framework::ResetRandomState();
        StoreFloat(image::kUnitScale23, 1.0f / 8388608.0f);
        StoreFloat(framework::kUnitScale15Address, 1.0f / 32768.0f);
        platform::ConstructGlobalMersenneTwister();
        platform::SeedMersenneTwister(4357);
        FillDistinct(g_cameraCommandImageData, 0.11f, 0.013f);
        FillDistinct(g_cameraSetupImageData, 2.5f, 0.25f);
        g_introCameraImageData = {9.0f, 3.0f, 1.25f, 0.05f, 0.25f, 6.0f};
        FillDistinct(g_approachWorkImageData, 4.0f, 0.5f);
        FillDistinct(g_sideDollyImageData, 3.0f, 0.125f);
        FillDistinct(g_presetOrbitImageData, 0.2f, 0.05f);
        FillDistinct(g_swayWorkImageData, 0.3f, 0.07f);
        FillDistinct(g_directorWorkImageData, 0.05f, 0.031f);
        FillDistinct(g_cameraShotImageData, 0.01f, 0.017f);
        for (int32_t n = 1; n <= static_cast<int32_t>(kCameraChildNameCount); ++n) {
            std::string text = "N" + std::to_string(n);
            for (size_t i = 0; i <= text.size(); ++i) Store8(CameraChildNameText(n) + i, text.c_str()[i]);
        }
        flow::CurrentStage()->stageKind = 0x1203;
        flow::GetGameState()->gameMode = 1;
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
            for (int bone = 0; bone < 8; ++bone) SetBone(f, bone, 1.0f + i + 0.1f * bone, 0.5f * bone, -1.0f + i);
            f->position[0] = i == 0 ? -1.0f : 1.5f;
            f->position[1] = i == 0 ? 0.25f : 0.5f;
            f->position[2] = i == 0 ? 2.0f : -2.0f;
            f->facingYaw = i == 0 ? 0.125f : -0.375f;
        }
        SetIntroPhase(-1);
    }

    static void SetBone(GuestPtr<fight::FighterRecord> f, int bone, float x, float y, float z) {
        const uint32_t bank = static_cast<uint32_t>(static_cast<int32_t>(f->boneSetIndex));
        GuestPtr<Matrix44> m(f.Address() + static_cast<GuestAddress>(offsetof(fight::FighterRecord, boneSets)) +
                             (bank << 14) + static_cast<uint32_t>(bone) * 64u);
        m->m[3][0] = x;
        m->m[3][1] = y;
        m->m[3][2] = z;
    }

    // Builds the match layout the commands start from.
    void MatchLayout() {
        InitCameraWorkTable(GetCameraWorkTable());
        SetupMatchCamera(1);
    }
    int32_t Class(int32_t slot) { return GetCameraChildClass(controller_, slot); }
    std::string NameOf(int32_t slot) {
        NodePtr node = CameraGetChild(controller_, slot);
        return node ? std::string(node->name, strnlen(node->name, 16)) : std::string();
    }
    // The child shown alone (weight 1.0, every other 0.0), or -1.
    int32_t Shown() {
        int32_t shown = -1;
        for (int32_t i = 0; i < 8; ++i) {
            float w = Weight(i);
            if (w == 1.0f && shown == -1) shown = i;
            else if (w != 0.0f) return -1;
        }
        return shown;
    }
    GuestPtr<CameraWorkTable> Table() { return GetCameraWorkTable(); }
    template <class T>
    GuestPtr<T> Work(int32_t slot) {
        return GuestPtr<T>(Table()->slots[slot].Address());
    }

    // The match intro's phase, as the scene flow's timeline writes it.
    static void SetIntroPhase(int32_t phase) {
        Store32(camera::kAttractStageWordAddress, static_cast<uint32_t>(phase));
    }
    // The opponent's integer draws, which the director shares: how many were
    // taken so far (modulo 4, the round-robin counter's turn), and the answers
    // the next two would give, the generators left as they were.
    static uint32_t RoundRobinDraws() { return static_cast<uint32_t>(opponent::CpuData()->roundRobinInt.get()) & 3u; }
    static std::pair<int32_t, int32_t> NextRoundRobinPair(int32_t a, int32_t b) {
        std::vector<uint8_t> state(sizeof(framework::RandomState)), small(16);
        std::memcpy(state.data(), HostPtr(framework::kRandomStateAddress), state.size());
        std::memcpy(small.data(), HostPtr(framework::kTausStateAddress), small.size());
        const int32_t counter = opponent::CpuData()->roundRobinInt;
        const int32_t x = opponent::RandomIntRoundRobin(a), y = opponent::RandomIntRoundRobin(b);
        std::memcpy(HostPtr(framework::kRandomStateAddress), state.data(), state.size());
        std::memcpy(HostPtr(framework::kTausStateAddress), small.data(), small.size());
        opponent::CpuData()->roundRobinInt = counter;
        return {x, y};
    }
};

}  // namespace game::camera::testing
