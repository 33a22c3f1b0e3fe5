// The system job wait modes A to F and the forward to mode 40.
#include "game/flow/modes/job_modes.h"

#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/picture_sequence.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
#include "game/progress/storage_job.h"
#include "game/progress/system_jobs.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::flow {

using framework::TaskNode;

namespace {

GuestAddress DoneByte(int8_t ModeWorkBlock::*field) { return GuestAddressOf(&(GetModeWorkBlock().Get()->*field)); }

// The memory layout, fade preset and fade of modes C, D and E.
void LayOutAndFade(GuestPtr<TaskNode> node, int32_t kind, int32_t frames, bool preset) {
    FrontWork(node)->arena = SetupModeMemoryLayout(1);
    const float black = LoadFloat(kZeroFloatAddress);
    if (preset) PresetFadeColour(black, black, black, LoadFloat(image::kOne));
    framework::FadeStart(kind, frames, black, black, black);
}

// The job task under the mode task; 0 when no node is free (the mode then
// waits, as the console's did).
GuestPtr<TaskNode> SpawnJob(GuestPtr<TaskNode> node, GuestAddress name) {
    return framework::SpawnTask(node, 0, 0, name, 0, 0, 0);
}

// Departure: a done byte that is negative names a job that failed; the next step is the
// same either way (the console did not tell them apart here), but it is said.
bool JobDone(int8_t ModeWorkBlock::*field, char mode) {
    const int8_t done = GetModeWorkBlock().Get()->*field;
    if (done < 0) ZUK_LOG_WARN("core", "System job of mode {} failed ({}); the flow goes on", mode, done);
    return done != 0;
}

}  // namespace

void StartSystemJobModeA(GuestPtr<TaskNode> node) {
    GetModeWorkBlock()->jobDoneA = 0;
    input::PadTime()->frameHoldRequest = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameA))
        CallRegistered<&progress::InitRatingCheckJob>(job, DoneByte(&ModeWorkBlock::jobDoneA));
}
GUEST_ROUTINE_AT(0x821D0B48, StartSystemJobModeA);

void UpdateSystemJobModeA(GuestPtr<TaskNode>) {
    if (JobDone(&ModeWorkBlock::jobDoneA, 'A')) RequestModeChange(kFlowModeAfterJobA, 30);
}
GUEST_ROUTINE_AT(0x821D2280, UpdateSystemJobModeA);

void StartSystemJobModeB(GuestPtr<TaskNode> node) {
    GetModeWorkBlock()->jobDoneB = 0;
    input::PadTime()->frameHoldRequest = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameB))
        CallRegistered<&progress::InitStorageJob>(job, 2u, DoneByte(&ModeWorkBlock::jobDoneB));
}
GUEST_ROUTINE_AT(0x821D0BC8, StartSystemJobModeB);

void UpdateSystemJobModeB(GuestPtr<TaskNode>) {
    if (JobDone(&ModeWorkBlock::jobDoneB, 'B')) RequestModeChange(kFlowModeAfterJobB, 30);
}
GUEST_ROUTINE_AT(0x821D0C48, UpdateSystemJobModeB);

void StartSystemJobModeC(GuestPtr<TaskNode> node) {
    LayOutAndFade(node, 1, 10, true);
    GetModeWorkBlock()->jobDoneC = 0;
    input::PadTime()->frameHoldRequest = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameC))
        CallRegistered<&frontend::CreateStartMenuTask>(job, DoneByte(&ModeWorkBlock::jobDoneC));
}
GUEST_ROUTINE_AT(0x821D0C68, StartSystemJobModeC);

void UpdateSystemJobModeC(GuestPtr<TaskNode>) {
    if (JobDone(&ModeWorkBlock::jobDoneC, 'C')) EndModeTask(0);
}
GUEST_ROUTINE_AT(0x821D0D40, UpdateSystemJobModeC);

void StartSystemJobModeD(GuestPtr<TaskNode> node) {
    LayOutAndFade(node, 2, 10, true);
    GetModeWorkBlock()->jobDoneD = 0;
    input::PadTime()->frameHoldRequest = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameD))
        CallRegistered<&progress::InitStorageJob>(job, 1u, DoneByte(&ModeWorkBlock::jobDoneD));
    CallRegistered<&progress::DownloadTitleStorageBlock>();
}
GUEST_ROUTINE_AT(0x821D0D60, StartSystemJobModeD);

void UpdateSystemJobModeD(GuestPtr<TaskNode> node) {
    const int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    const int8_t done = GetModeWorkBlock()->jobDoneD;
    if (done != 0) {
        if (counter > 30 && counter % 60 >= 30) {
            CallRegistered<&render::ResetDebugText>(0);
            const GuestAddress text =
                CallRegistered<&text::LookupText>(kJobNoticeTextId, int32_t(Load32(flow::kLanguageWordAddress)));
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kJobNoticeFormatAddress,
                            Load64(kJobNoticeFirstDoubleAddress), Load64(image::kJobNoticeSecondDouble), int32_t{-1},
                            text);
        }
        if (CallRegistered<&progress::IsStorageRequestPending>() == 0u) {
            JobDone(&ModeWorkBlock::jobDoneD, 'D');
            EndModeTask(0);
        }
    }
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D0E40, UpdateSystemJobModeD);

void StartSystemJobModeE(GuestPtr<TaskNode> node) {
    LayOutAndFade(node, 1, 30, false);  // mode E presets only the fade's colour arguments
    GetModeWorkBlock()->jobDoneE = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameE))
        CallRegistered<&progress::MakeSystemJobC>(job, DoneByte(&ModeWorkBlock::jobDoneE));
}
GUEST_ROUTINE_AT(0x821D13A8, StartSystemJobModeE);

void UpdateSystemJobModeE(GuestPtr<TaskNode>) {
    if (JobDone(&ModeWorkBlock::jobDoneE, 'E')) EndModeTask(30);
}
GUEST_ROUTINE_AT(0x821D1450, UpdateSystemJobModeE);

void StartSystemJobModeF(GuestPtr<TaskNode> node) {
    GetModeWorkBlock()->jobDoneF = 0;
    input::PadTime()->frameHoldRequest = 0;
    if (GuestPtr<TaskNode> job = SpawnJob(node, image::kJobNameF))
        CallRegistered<&StartPictureSequence>(job, DoneByte(&ModeWorkBlock::jobDoneF));
}
GUEST_ROUTINE_AT(0x821D1470, StartSystemJobModeF);

void UpdateSystemJobModeF(GuestPtr<TaskNode>) {
    if (JobDone(&ModeWorkBlock::jobDoneF, 'F')) EndModeTask(60);
}
GUEST_ROUTINE_AT(0x821D14D8, UpdateSystemJobModeF);

void RequestModeForty(GuestPtr<TaskNode>) { RequestModeChange(kFlowModeFrontEndEntry, 0); }
GUEST_ROUTINE_AT(0x821D14F8, RequestModeForty);

}  // namespace game::flow
