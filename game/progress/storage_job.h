// The storage job: a task that carries one save, load or notice through to
// its end, and the save content it owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/task_header.h"

namespace game::framework {
struct TaskNode;
}

namespace game::progress {

inline constexpr uint32_t kStorageJobSave = 0;
inline constexpr uint32_t kStorageJobLoad = 1;
inline constexpr uint32_t kStorageJobNotice = 2;
inline constexpr int32_t kStorageJobStateCount = 22;

// ---- records ----------------------------------------------------------------------

// The platform's content-data record of the save.
struct SaveContentData {
    be<uint32_t> deviceId;          // +0x000  0: none chosen
    be<uint32_t> contentType;       // +0x004  1: saved game
    be<uint16_t> displayName[128];  // +0x008
    char fileName[42];              // +0x108
    uint8_t pad_132[2];             // +0x132
};
static_assert(sizeof(SaveContentData) == 308 && offsetof(SaveContentData, fileName) == 264);

inline constexpr GuestAddress kActiveUserIndexAddress = 0x825A0D54;
inline constexpr GuestAddress kUserSigninStatesAddress = 0x825A0D58;  // four words
inline constexpr GuestAddress kSaveContentDataAddress = 0x825A0D68;
inline constexpr GuestAddress kOnlineFlagAddress = 0x825A0EF0;
inline constexpr GuestAddress kSavingDisabledAddress = 0x825A0EF2;

// What a storage job owns: the device selector's state and the two buffers.
struct SaveContent {
    be<uint32_t> listener;           // +0x000
    uint8_t selectorOverlapped[28];  // +0x004
    be<uint32_t> userIndexWord;      // +0x020
    be<uint32_t> contentData;        // +0x024
    be<uint32_t> savesFound;         // +0x028
    be<uint32_t> writeBuffer;        // +0x02C
    be<uint32_t> writeSize;          // +0x030
    be<uint32_t> writeBufferSize;    // +0x034  writeSize rounded up to 2048
    be<uint16_t> displayName[128];   // +0x038
    be<uint32_t> readBuffer;         // +0x138
    be<uint32_t> readSize;           // +0x13C
    be<uint32_t> readBufferSize;     // +0x140
    uint8_t selectorPending;         // +0x144
    uint8_t selectorCancelled;       // +0x145
    uint8_t pad_146[2];              // +0x146
};
static_assert(offsetof(SaveContent, userIndexWord) == 32 && offsetof(SaveContent, savesFound) == 40);
static_assert(offsetof(SaveContent, displayName) == 56 && offsetof(SaveContent, readBuffer) == 312);
static_assert(offsetof(SaveContent, selectorPending) == 324 && sizeof(SaveContent) == 328);

// The job's fields in its task node (from the node's start).
struct StorageJob {
    framework::TaskHeader header;    // +0x000  the task node's own words: wordC 1 (end at release) from state 0
    be<uint32_t> kind;               // +0x050
    be<int32_t> state;               // +0x054
    uint8_t entered;                 // +0x058
    uint8_t deviceChosen;            // +0x059
    uint8_t pad_05A[2];              // +0x05A
    be<int32_t> noticeFrames;        // +0x05C
    uint8_t pad_060[4];              // +0x060
    GuestPtr<SaveContent> content;   // +0x064
    uint8_t overlapped[28];          // +0x068
    be<uint32_t> button;             // +0x084
    uint8_t pad_088[4];              // +0x088
    be<int32_t> lastError;           // +0x08C
    be<uint32_t> image;              // +0x090
    be<uint32_t> imageSize;          // +0x094
    be<uint32_t> doneByte;           // +0x098
    uint8_t failed;                  // +0x09C
    uint8_t pad_09D[0xB];            // +0x09D
    uint8_t newSave;                 // +0x0A8
    uint8_t pad_0A9[3];              // +0x0A9
    be<uint32_t> stateRoutines[22];  // +0x0AC
};
static_assert(offsetof(StorageJob, header) == 0);
static_assert(offsetof(StorageJob, kind) == 80 && offsetof(StorageJob, entered) == 88);
static_assert(offsetof(StorageJob, noticeFrames) == 92 && offsetof(StorageJob, content) == 100);
static_assert(offsetof(StorageJob, overlapped) == 104 && offsetof(StorageJob, button) == 132);
static_assert(offsetof(StorageJob, lastError) == 140 && offsetof(StorageJob, doneByte) == 152);
static_assert(offsetof(StorageJob, failed) == 156 && offsetof(StorageJob, newSave) == 168);
static_assert(offsetof(StorageJob, stateRoutines) == 172 && sizeof(StorageJob) == 260);

// One entry of the image's save block table; the table ends at a data address of 0.
struct SaveBlock {
    be<uint32_t> kind;         // +0x00  0 option values, 1 a memory block, others skipped
    be<uint32_t> elementSize;  // +0x04
    be<uint32_t> count;        // +0x08
    be<uint32_t> data;         // +0x0C
    be<uint32_t> saveRoutine;  // +0x10
    be<uint32_t> loadRoutine;  // +0x14
};
static_assert(sizeof(SaveBlock) == 24 && offsetof(SaveBlock, saveRoutine) == 16);

inline constexpr GuestAddress kSaveBlockTableAddress = 0x8251D7B8;
inline constexpr uint32_t kOptionRecordSize = 88;
inline constexpr GuestAddress kSaveRootNameWordAddress = 0x825270A8;
inline constexpr GuestAddress kSavingNoticeFormatAddress = image::kAt82006DC4;
inline constexpr GuestAddress kSavingNoticeValuesAddress = image::kAt82011D20;  // two doubles

// ---- the job ----------------------------------------------------------------------------

void InitStorageJob(GuestPtr<framework::TaskNode> node, uint32_t kind, GuestAddress doneByte);  // guest 0x821A9A18
void UpdateStorageJob(GuestPtr<StorageJob> job);                                                // guest 0x821A86C8
void EndStorageJob(GuestPtr<StorageJob> job);                                                   // guest 0x821A9958
void ReleaseStorageJob(GuestPtr<StorageJob> job);                                               // guest 0x821A98F0

void StorageJobBegin(GuestPtr<StorageJob> job);               // guest 0x821A86E8
void StorageJobBuildImage(GuestPtr<StorageJob> job);          // guest 0x821A8838
void StorageJobWrite(GuestPtr<StorageJob> job);               // guest 0x821A8950
void StorageJobSavingNotice(GuestPtr<StorageJob> job);        // guest 0x821A89F8
void StorageJobSelectDevice(GuestPtr<StorageJob> job);        // guest 0x821A8AC0
void StorageJobNoDeviceBox(GuestPtr<StorageJob> job);         // guest 0x821A8B98
void StorageJobWaitNoDeviceBox(GuestPtr<StorageJob> job);     // guest 0x821A8CF8
void StorageJobNoticeBox(GuestPtr<StorageJob> job);           // guest 0x821A8DA8
void StorageJobWaitNoticeBox(GuestPtr<StorageJob> job);       // guest 0x821A8EC0
void StorageJobRead(GuestPtr<StorageJob> job);                // guest 0x821A8F40
void StorageJobNoSaveBox(GuestPtr<StorageJob> job);           // guest 0x821A8FA0
void StorageJobWaitNoSaveBox(GuestPtr<StorageJob> job);       // guest 0x821A90D8
void StorageJobApplyImage(GuestPtr<StorageJob> job);          // guest 0x821A91A0
void StorageJobSaveErrorBox(GuestPtr<StorageJob> job);        // guest 0x821A9290
void StorageJobWaitSaveErrorBox(GuestPtr<StorageJob> job);    // guest 0x821A9410
void StorageJobCreateErrorBox(GuestPtr<StorageJob> job);      // guest 0x821A9498
void StorageJobWaitCreateErrorBox(GuestPtr<StorageJob> job);  // guest 0x821A9628
void StorageJobLoadErrorBox(GuestPtr<StorageJob> job);        // guest 0x821A96B0
void StorageJobWaitLoadErrorBox(GuestPtr<StorageJob> job);    // guest 0x821A9840
void StorageJobFinish(GuestPtr<StorageJob> job);              // guest 0x821A99A8

// The text of a failed save, new save or load by the error code.
uint32_t StorageErrorText(int32_t state, int32_t error);

// ---- the save content -------------------------------------------------------------------

void InitSaveContent(GuestPtr<SaveContent> content);                        // guest 0x821AA210
void SetSaveContentName(GuestPtr<SaveContent> content, GuestAddress name);  // guest 0x821AA200
void BindSaveContentData(GuestPtr<SaveContent> content, GuestAddress userIndexWord,
                         GuestAddress contentData);                                      // guest 0x821AA298
void DestroySaveContent(GuestPtr<SaveContent> content);                                  // guest 0x821A9CF8
void SetSaveWriteData(GuestPtr<SaveContent> content, GuestAddress data, uint32_t size);  // guest 0x821AA3B0
void PrepareSaveReadBuffer(GuestPtr<SaveContent> content, uint32_t size);                // guest 0x821AA438
void ShowSaveDeviceSelector(GuestPtr<SaveContent> content, uint32_t size);               // guest 0x821AA328
uint32_t PollSaveDeviceSelector(GuestPtr<SaveContent> content, uint32_t size);           // guest 0x821AA4B0
uint32_t FindSaveContent(GuestPtr<SaveContent> content);                                 // guest 0x821AA0F8
int32_t WriteSaveContent(GuestPtr<SaveContent> content);                                 // guest 0x821A9DA8
int32_t ReadSaveContent(GuestPtr<SaveContent> content);                                  // guest 0x821A9F70
uint32_t IsSaveDeviceMissing(GuestPtr<SaveContent> content);                             // guest 0x821A9D58

// ---- title storage ----------------------------------------------------------------------

inline constexpr GuestAddress kTitleStorageOverlappedAddress = 0x8257D118;
inline constexpr GuestAddress kTitleStoragePathAddress = 0x8257D138;
// The download's 20-byte results record, in the progress data page.
inline constexpr GuestAddress kTitleStorageResultsAddress = 0x1BF30300;

// Also called StartSessionStatsWrite.
uint32_t UploadOnlineRecord();  // guest 0x821A9BA8
// Also called FinishStorageJobKindOne.
uint32_t DownloadTitleStorageBlock();  // guest 0x821A9C40
uint32_t IsStorageRequestPending();    // guest 0x821A9CE0

// The save image: the blocks of the save block table, in table order.
uint32_t SaveImageSize();
void WriteSaveImage(GuestAddress image);
void ReadSaveImage(GuestAddress image);

}  // namespace game::progress
