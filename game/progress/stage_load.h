// The stage: which stage is selected, the load of its data file into the
// stage arena over several frames by the stage task, the hand-over of the
// file's entries to their owners (model, ground, environment, sounds, camera)
// and the stage model task that draws it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/progress.h"
#include "game/camera/stage_files.h"
#include "game/framework/math/math_routines.h"
#include "game/records/named_arenas.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
struct NamedArena;
}  // namespace game::framework

namespace game::progress {

inline constexpr int32_t kStageArchive = 4;
inline constexpr int32_t kStageArenaIndex = 7;
inline constexpr int32_t kStageBufferArenaIndex = 8;
inline constexpr int32_t kStageCameraArenaIndex = 2;
inline constexpr uint32_t kStageExtrasOffset = 0x2ED000;  // into arena 8
inline constexpr int32_t kModeTextArchive = 3;
inline constexpr int32_t kStageTextTable = 10;
// The stage file's entries: model, ground, opponent data, opponent
// parameters, three not read here, and the sound data, always the last.
inline constexpr int32_t kStageModelEntry = 0;
inline constexpr int32_t kStageGroundEntry = 1;
inline constexpr int32_t kStageEnvironmentEntry = 2;
inline constexpr int32_t kStageOverrideEntry = 3;
inline constexpr int32_t kStageSoundEntry = 7;

enum StageLoadState : int16_t {
    kStageIdle = 0,
    kStageRequested = 1,
    kStageLoadingFile = 2,
    kStagePreparingModel = 3,
    kStageFileLoaded = 4,
    kStageReady = 5,
    kStageLoadingExtras = 7,
};

// What a file-load task reports into (the read's completion record).
struct FileLoadRecord {
    be<uint32_t> word0;     // +0x00
    be<uint32_t> word4;     // +0x04
    be<int32_t> loaded;     // +0x08  positive once the read is complete
    be<int32_t> byteCount;  // +0x0C  the bytes read
};
static_assert(offsetof(FileLoadRecord, loaded) == 8 && sizeof(FileLoadRecord) == 16);

// The stage model task's work area.
struct StageDrawWork {
    GuestPtr<render::ModelInstance> model;        // +0x00  &stageModel
    GuestPtr<framework::Matrix44> matrixPointer;  // +0x04  its own matrix below
    be<int16_t> half08;                           // +0x08  0
    be<int16_t> half0A;                           // +0x0A  -1
    be<int16_t> half0C;                           // +0x0C  0
    uint8_t byte0E;                               // +0x0E  0
    uint8_t visible;                              // +0x0F  drawn while non-zero
    framework::Matrix44 matrix;                   // +0x10  identity
};
static_assert(offsetof(StageDrawWork, visible) == 0x0F && offsetof(StageDrawWork, matrix) == 0x10);
static_assert(sizeof(StageDrawWork) == 0x50);

// The stage's words whose place in the game image is not known, in the
// progress data page; with them the game-state words the stage code tests
// whose place in the game state is not known either.
inline constexpr GuestAddress kStageGlobalsAddress = 0x1BF30500;
inline constexpr uint32_t kStageArenaNameSize = 16;
struct StageGlobals {
    FileLoadRecord stageLoadRecord;                // +0x00  also the extra text table's load
    GuestPtr<framework::TaskNode> stageTask;       // +0x10  0 when none could be spawned
    GuestPtr<framework::TaskNode> stageModelTask;  // +0x14
    be<GuestAddress> stageModelData;               // +0x18  entry 0 of the stage block
    be<int32_t> stageSoundHandle;                  // +0x1C
    be<int32_t> stageSelected;                     // +0x20
    uint8_t stageViewByte;                         // +0x24  stageViewHalf != 0, for other parts
    uint8_t pad_25;                                // +0x25
    be<int16_t> presentationKind;                  // +0x26  game state: 2 changes the stage loading
    be<int16_t> frontEndHalf;                      // +0x28  game state: the front-end object is consulted
    be<int16_t> stageViewHalf;                     // +0x2A  game state
    be<int32_t> stageBlockBytes;                   // +0x2C  the bytes the stage file's read gave, once checked
    char stageArenaName[kStageArenaNameSize];      // +0x30
    render::ModelInstance stageModel;              // +0x40
};
static_assert(offsetof(StageGlobals, stageTask) == 0x10 && offsetof(StageGlobals, stageSelected) == 0x20);
static_assert(offsetof(StageGlobals, presentationKind) == 0x26 && offsetof(StageGlobals, stageArenaName) == 0x30);
static_assert(offsetof(StageGlobals, stageModel) == 0x40 && sizeof(StageGlobals) == 0x40 + 56);
inline GuestPtr<StageGlobals> Stage() { return GuestPtr<StageGlobals>(kStageGlobalsAddress); }

// ---- game-image data named by its role (host memory) -----------------------
struct StageImageData {
    GuestAddress threeColumnTable = 0;  // signed bytes, three per stage row
    GuestAddress stageNameFormat = 0;   // the stage arena's name (one number)
    float stageMusicVolume = 0.0f;      // the music's volume when another stage is selected
    float frontEndRenderScale = 0.0f;   // the render scale while a front-end page option is held
    float gridScaleK1 = 0.0f;           // the map cell's factors of the environment's remembered items
    float gridScaleK2 = 0.0f;
    // The word that holds the scene settings block (whose stageOptionWord,
    // after its magic word, the stage set-up clears); 0 while not known.
    GuestAddress sceneSettingsPointerWord = 0;
};
inline StageImageData g_stageImageData;

// ---- routines ----------------------------------------------------------------------

// Selects another stage while the stage task runs: the arena is emptied, the
// old model destroyed and the load starts again.
void SelectStage(int32_t code, int32_t variant);  // guest 0x821DFD28
// Spawns the stage task under `parent` (0: the running task) and requests
// stage `code` (a code of 256 or more carries its variant in bits 8..11).
void StartStageLoad(int32_t code, int32_t priority, int32_t variant,
                    GuestPtr<framework::TaskNode> parent);  // guest 0x821E0958
// 1 once the stage is loaded. Also called IsStageLoaded.
int32_t IsStageReady();  // guest 0x821E0020
int32_t GetStageSelected();
void ClearStageSelected();
void NameStageArena(GuestPtr<framework::NamedArena> arena, int32_t stage);
void StageTaskUpdate(GuestPtr<framework::TaskNode> node);  // guest 0x821E0920
void StageTaskEnd(GuestPtr<framework::TaskNode> node);     // guest 0x821DFE18
void StageModelTaskUpdate(GuestPtr<framework::TaskNode> node);
void StageLoadStep();
void StageSetup();
// Column `column` of stage row `row`; a non-zero entry of columns 1 and 2
// also needs the row's menu item unlocked unless `raw` is set.
int32_t GetThreeColumnEntry(int32_t row, int32_t column, int32_t raw);  // guest 0x821E00D8
// LoadOffsetTableFloats: in the progress door (game/doors/progress.h), which lower rooms call it through.

}  // namespace game::progress
