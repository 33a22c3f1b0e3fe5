// The storage job and the save content it owns.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/list_records.h"
#include "game/records/online_match_state.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"

#include "game/progress/session.h"

#include <cstring>

#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/pages/character_tables.h"
#include "game/platform/empty_routines.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/text/text_tables.h"
#include "standins/xapi/content.h"
#include "standins/xapi/file.h"
#include "standins/xapi/kernel.h"
#include "standins/xapi/memory.h"
#include "standins/xapi/multibyte.h"
#include "standins/xapi/notify.h"
#include "zuk/log.h"

namespace game::progress {

namespace {

constexpr uint32_t kSectorBytes = 2048;
constexpr int32_t kShortTransfer = 1392;
constexpr uint32_t kDamagedSave = 1393;
constexpr uint32_t RoundToSector(uint32_t n) { return (n + kSectorBytes - 1) & ~(kSectorBytes - 1); }

int32_t Language() { return static_cast<int32_t>(Load32(flow::kLanguageWordAddress)); }

void SetState(GuestPtr<StorageJob> job, int32_t state) {
    job->state = state;
    job->entered = 1;
}

// The text of `id`, widened into `units` wide characters at `buffer`.
void WideText(uint32_t id, GuestAddress buffer, int32_t units) {
    GuestAddress text = text::LookupText(id, Language());
    xapi::MultiByteToWideChar(0, 0, text, -1, buffer, units);
}

GuestPtr<SaveContentData> ContentDataOf(GuestPtr<SaveContent> content) {
    return GuestPtr<SaveContentData>(content->contentData);
}
uint32_t UserOf(GuestPtr<SaveContent> content) { return Load32(content->userIndexWord); }

// Waits for an overlapped block the content services complete.
uint32_t WaitOverlapped(GuestAddress overlapped) { return xapi::GetOverlappedResultXam(overlapped, 0, 1); }

}  // namespace

// ---- the save image ---------------------------------------------------------------------

namespace {
GuestPtr<SaveBlock> BlockAt(uint32_t i) { return GuestPtr<SaveBlock>(kSaveBlockTableAddress + sizeof(SaveBlock) * i); }
GuestPtr<SaveBlock> Next(GuestPtr<SaveBlock> b) { return GuestPtr<SaveBlock>(b.Address() + sizeof(SaveBlock)); }
}  // namespace

uint32_t SaveImageSize() {
    uint32_t size = 0;
    for (GuestPtr<SaveBlock> b = BlockAt(0); b->data != 0u; b = Next(b)) size += b->elementSize * b->count;
    return size;
}

void WriteSaveImage(GuestAddress image) {
    GuestAddress at = image;
    for (GuestPtr<SaveBlock> b = BlockAt(0); b->data != 0u; b = Next(b)) {
        if (b->saveRoutine != 0u) {
            CallGuest<void>(b->saveRoutine, at);
            at += b->elementSize * b->count;
        } else if (b->kind == 0u) {
            for (uint32_t k = 0; k < b->count; ++k)
                Store8(at++,
                       static_cast<uint8_t>(Load32(frontend::kOptionRecordTableAddress + kOptionRecordSize * k + 8)));
        } else if (b->kind == 1u) {
            xapi::XMemCpy(at, b->data, b->elementSize * b->count);
            at += b->elementSize * b->count;
        }
    }
}
GUEST_ROUTINE(WriteSaveImage);

void ReadSaveImage(GuestAddress image) {
    GuestAddress at = image;
    for (GuestPtr<SaveBlock> b = BlockAt(0); b->data != 0u; b = Next(b)) {
        if (b->loadRoutine != 0u) {
            CallGuest<void>(b->loadRoutine, at);
            at += b->elementSize * b->count;
        } else if (b->kind == 0u) {
            for (uint32_t k = 0; k < b->count; ++k)
                Store32(frontend::kOptionRecordTableAddress + kOptionRecordSize * k + 8,
                        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(Load8(at++)))));
        } else if (b->kind == 1u) {
            xapi::XMemCpy(b->data, at, b->elementSize * b->count);
            at += b->elementSize * b->count;
        }
    }
}
GUEST_ROUTINE(ReadSaveImage);

// ---- title storage ------------------------------------------------------------------------

namespace {
// Builds the server path of the user's title-storage item; 0 when it was built.
uint32_t BuildTitleStoragePath() {
    GuestStackFrame frame(8);
    GuestAddress length = frame.Take(4);
    Store32(length, 128);
    return xapi::CallSystemMessageB(Load32(kActiveUserIndexAddress), 3, 0, 0, image::kTitleStorageItemName,
                                    kTitleStoragePathAddress, length);
}
}  // namespace

uint32_t UploadOnlineRecord() {
    if (Load8(kOnlineFlagAddress) == 0) return 0;
    uint32_t r = BuildTitleStoragePath();
    if (r != 0) return r;
    std::memset(HostPtr(kTitleStorageOverlappedAddress), 0, 28);
    return xapi::UploadTitleStorage(Load32(kActiveUserIndexAddress), kTitleStoragePathAddress, 52,
                                    online::kOnlineMatchStateAddress, kTitleStorageOverlappedAddress);
}
GUEST_ROUTINE_AT(0x821A9BA8, UploadOnlineRecord);

uint32_t DownloadTitleStorageBlock() {
    uint32_t r = BuildTitleStoragePath();
    if (r != 0) return r;
    // Departure: the console took the results record on its stack and returned
    // while the request still ran, so the platform wrote into a frame long
    // gone. The record is a fixed one here.
    std::memset(HostPtr(kTitleStorageOverlappedAddress), 0, 28);
    return xapi::DownloadTitleStorage(Load32(kActiveUserIndexAddress), kTitleStoragePathAddress, 52,
                                      online::kOnlineMatchStateAddress, 20, kTitleStorageResultsAddress,
                                      kTitleStorageOverlappedAddress);
}
GUEST_ROUTINE_AT(0x821A9C40, DownloadTitleStorageBlock);

uint32_t IsStorageRequestPending() { return Load32(kTitleStorageOverlappedAddress) == xapi::kErrorIoPending ? 1 : 0; }
GUEST_ROUTINE_AT(0x821A9CE0, IsStorageRequestPending);

// ---- the save content ------------------------------------------------------------------

void DestroySaveContent(GuestPtr<SaveContent> content) {
    if (content->writeBuffer != 0u) platform::OperatorDelete(content->writeBuffer);
    content->writeBuffer = 0;
    if (content->readBuffer != 0u) platform::OperatorDelete(content->readBuffer);
    content->readBuffer = 0;
}
GUEST_ROUTINE_AT(0x821A9CF8, DestroySaveContent);

uint32_t IsSaveDeviceMissing(GuestPtr<SaveContent> content) {
    return xapi::GetContentDeviceData(ContentDataOf(content)->deviceId, 0) == xapi::kErrorDeviceNotConnected ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821A9D58, IsSaveDeviceMissing);

namespace {

// The shared part of a write and a read: the package is created (or opened),
// the file moved through `transfer`, and the package closed; the close's
// result (the commit of a write) counts as the transfer's.
int32_t MoveSaveFile(GuestPtr<SaveContent> content, bool writing) {
    uint32_t user = UserOf(content);
    GuestAddress record = content->contentData;
    xapi::Handle event = xapi::CreateEvent(0, false, false, 0);
    GuestStackFrame frame(96);
    GuestAddress overlapped = frame.Take(28, 8);
    GuestAddress count = frame.Take(4);
    Store32(overlapped + 12, event);
    auto done = [&](int32_t result) {
        xapi::CloseHandle(event);
        return result;
    };
    if (!writing || content->savesFound != 0u) {
        GuestAddress isCreator = frame.Take(4);
        uint32_t r = xapi::GetContentCreator(user, record, isCreator, 0, 0);
        if (r != 0) return done(static_cast<int32_t>(r));
        if (Load32(isCreator) == 0) return done(-1);
    }
    GuestAddress root = Load32(kSaveRootNameWordAddress);
    uint32_t r = xapi::CreateContent(user, root, record, writing ? 2 : 3, 0, 0, overlapped);
    if (r != xapi::kErrorIoPending) return done(static_cast<int32_t>(r));
    int32_t result = static_cast<int32_t>(WaitOverlapped(overlapped));
    if (result != 0)
        ZUK_LOG_ERROR("io", "save: the content could not be {} (error {})", writing ? "created" : "opened", result);
    std::string path(reinterpret_cast<const char*>(HostPtr(image::kSaveFilePath)),
                     GuestStrLen(image::kSaveFilePath, 260));
    auto transfer = [&]() -> int32_t {
        xapi::Handle file = writing ? xapi::CreateFile(path, xapi::kGenericWrite, 0, 0, xapi::kCreateAlways, 0x80, 0)
                                    : xapi::CreateFile(path, xapi::kGenericRead, 1, 0, xapi::kOpenExisting, 0x80, 0);
        if (file == xapi::kInvalidHandleValue) {
            uint32_t e = xapi::GetLastError();
            ZUK_LOG_ERROR("io", "save: {} could not be opened (error {})", path, e);
            return static_cast<int32_t>(e);
        }
        uint32_t moved = 0;
        bool ok = writing ? xapi::WriteFile(file, content->writeBuffer, content->writeBufferSize, &moved, 0)
                          : xapi::ReadFile(file, content->readBuffer, content->readBufferSize, &moved, 0);
        uint32_t needed = writing ? uint32_t{content->writeSize} : uint32_t{content->readSize};
        int32_t moveResult = 0;
        if (!ok) {
            moveResult = static_cast<int32_t>(xapi::GetLastError());
            ZUK_LOG_ERROR("io", "save: {} {} failed (error {})", writing ? "writing" : "reading", path, moveResult);
        } else if (moved < needed) {
            moveResult = kShortTransfer;
            ZUK_LOG_ERROR("io", "save: {} {} moved {} of the save's {} bytes", writing ? "writing" : "reading", path,
                          moved, needed);
        }
        xapi::CloseHandle(file);
        return moveResult;
    };
    if (result == 0) result = transfer();
    // Departure: the console had only the one file: a save shorter than the
    // game's was damage. Here the previous save is read before damage is
    // reported.
    if (!writing && result == kShortTransfer) {
        uint32_t backup = xapi::OpenContentBackup(root);
        if (backup == 0) {
            std::memset(HostPtr(content->readBuffer), 0, content->readBufferSize);
            result = transfer();
        } else if (backup != kDamagedSave) {
            result = static_cast<int32_t>(backup);
        }
    }
    Store32(count, 0);
    std::memset(HostPtr(overlapped), 0, 28);
    Store32(overlapped + 12, event);
    uint32_t closed = xapi::CloseContent(root, overlapped);
    if (closed == xapi::kErrorIoPending) closed = WaitOverlapped(overlapped);
    // Departure: the console ignored the close's result, so a save whose commit
    // failed was reported as written. A failed close is the transfer's error
    // here.
    if (result == 0 && closed != 0) {
        ZUK_LOG_ERROR("io", "save: closing the content failed with {}", closed);
        result = static_cast<int32_t>(closed);
    }
    return done(result);
}

}  // namespace

int32_t WriteSaveContent(GuestPtr<SaveContent> content) {
    GuestStackFrame frame(32);
    GuestAddress device = frame.Take(24, 8);
    uint32_t r = xapi::GetContentDeviceData(ContentDataOf(content)->deviceId, device);
    if (r != 0) return static_cast<int32_t>(r);
    uint64_t needed = xapi::CalculateContentSize(content->writeBufferSize, 1);
    if (needed > Load64(device + 16)) {
        ZUK_LOG_ERROR("io", "save: the device has {} bytes free and the save needs {}; the previous save is kept",
                      Load64(device + 16), needed);
        return -2;
    }
    return MoveSaveFile(content, true);
}
GUEST_ROUTINE_AT(0x821A9DA8, WriteSaveContent);

int32_t ReadSaveContent(GuestPtr<SaveContent> content) { return MoveSaveFile(content, false); }
GUEST_ROUTINE_AT(0x821A9F70, ReadSaveContent);

uint32_t FindSaveContent(GuestPtr<SaveContent> content) {
    GuestStackFrame frame(32);
    GuestAddress size = frame.Take(4);
    GuestAddress handle = frame.Take(4);
    GuestAddress count = frame.Take(4);
    uint32_t r =
        xapi::CreateContentEnumerator(UserOf(content), ContentDataOf(content)->deviceId, 1, 0, 1, size, handle);
    if (r != 0) return r;
    if (Load32(size) != sizeof(SaveContentData)) {
        xapi::CloseHandle(Load32(handle));
        return 0x80070057;
    }
    GuestAddress buffer = platform::OperatorNewAligned(sizeof(SaveContentData), 16);
    std::memset(HostPtr(buffer), 0, sizeof(SaveContentData));
    r = xapi::EnumerateItems(Load32(handle), buffer, sizeof(SaveContentData), count, 0);
    if (r == 0 && Load32(count) > 0)
        std::memcpy(HostPtr(content->contentData), HostPtr(buffer), sizeof(SaveContentData));
    platform::OperatorDelete(buffer);
    if (r == 0) content->savesFound = Load32(count);
    if (r == xapi::kErrorNoMoreFiles) content->savesFound = 0;
    xapi::CloseHandle(Load32(handle));
    return r;
}
GUEST_ROUTINE_AT(0x821AA0F8, FindSaveContent);

void SetSaveContentName(GuestPtr<SaveContent> content, GuestAddress name) {
    std::memcpy(HostPtr(content.Address() + offsetof(SaveContent, displayName)), HostPtr(name), 256);
}
GUEST_ROUTINE_AT(0x821AA200, SetSaveContentName);

void InitSaveContent(GuestPtr<SaveContent> content) {
    std::memset(HostPtr(content.Address()), 0, 56);
    content->readBuffer = 0;
    content->readSize = 0;
    content->readBufferSize = 0;
    content->selectorPending = 0;
    content->selectorCancelled = 0;
    SetSaveContentName(content, image::kDefaultDisplayName);
}
GUEST_ROUTINE_AT(0x821AA210, InitSaveContent);

void BindSaveContentData(GuestPtr<SaveContent> content, GuestAddress userIndexWord, GuestAddress contentData) {
    content->listener = xapi::CreateNotificationListener(1);
    content->userIndexWord = userIndexWord;
    content->contentData = contentData;
    content->selectorPending = 0;
    GuestPtr<SaveContentData> record(contentData);
    uint32_t device = record->deviceId;
    std::memset(HostPtr(contentData), 0, sizeof(SaveContentData));
    record->deviceId = device;
    uint32_t n = GuestStrLen(image::kDefaultFileName, 42);
    std::memcpy(record->fileName, HostPtr(image::kDefaultFileName), n);
    std::memcpy(record->displayName, content->displayName, 256);
    record->contentType = 1;
}
GUEST_ROUTINE_AT(0x821AA298, BindSaveContentData);

void ShowSaveDeviceSelector(GuestPtr<SaveContent> content, uint32_t size) {
    std::memset(content->selectorOverlapped, 0, 28);
    uint64_t needed = xapi::CalculateContentSize(RoundToSector(size), 1);
    ContentDataOf(content)->deviceId = 0;
    xapi::ShowDeviceSelector(UserOf(content), 1, 256, needed, content->contentData,
                             content.Address() + offsetof(SaveContent, selectorOverlapped));
    content->selectorCancelled = 0;
    content->selectorPending = 1;
}
GUEST_ROUTINE_AT(0x821AA328, ShowSaveDeviceSelector);

void SetSaveWriteData(GuestPtr<SaveContent> content, GuestAddress data, uint32_t size) {
    content->writeSize = size;
    content->writeBufferSize = RoundToSector(size);
    if (content->writeBuffer != 0u) platform::OperatorDelete(content->writeBuffer);
    GuestAddress buffer = platform::OperatorNewAligned(content->writeBufferSize, 16);
    std::memset(HostPtr(buffer), 0, content->writeBufferSize);
    std::memcpy(HostPtr(buffer), HostPtr(data), size);
    content->writeBuffer = buffer;
}
GUEST_ROUTINE_AT(0x821AA3B0, SetSaveWriteData);

void PrepareSaveReadBuffer(GuestPtr<SaveContent> content, uint32_t size) {
    content->readSize = size;
    content->readBufferSize = RoundToSector(size);
    if (content->readBuffer != 0u) platform::OperatorDelete(content->readBuffer);
    GuestAddress buffer = platform::OperatorNewAligned(content->readBufferSize, 16);
    std::memset(HostPtr(buffer), 0, content->readBufferSize);
    content->readBuffer = buffer;
}
GUEST_ROUTINE_AT(0x821AA438, PrepareSaveReadBuffer);

// Also answers the search's result once the device was chosen (0 when no
// search ran), so the job can tell a failed search from "no save".
uint32_t PollSaveDeviceSelector(GuestPtr<SaveContent> content, uint32_t size) {
    GuestAddress overlapped = content.Address() + offsetof(SaveContent, selectorOverlapped);
    if (content->selectorPending == 0 || Load32(overlapped) == xapi::kErrorIoPending) return 0;
    if (ContentDataOf(content)->deviceId != 0u) {
        uint32_t found = FindSaveContent(content);
        content->selectorPending = 0;
        return found;
    }
    uint32_t r = xapi::GetOverlappedResultXam(overlapped, 0, 1);
    if (r == xapi::kErrorCancelled || r == xapi::kErrorFunctionFailed) {
        content->selectorCancelled = 1;
        content->selectorPending = 0;
    } else {
        ShowSaveDeviceSelector(content, size);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821AA4B0, PollSaveDeviceSelector);

// ---- the job ------------------------------------------------------------------------------

void ReleaseStorageJob(GuestPtr<StorageJob> job) {
    if (job->image != 0u) platform::OperatorDelete(job->image);
    job->image = 0;
    if (job->content) {
        DestroySaveContent(job->content);
        platform::OperatorDelete(job->content.Address());
    }
    job->content = GuestPtr<SaveContent>(0u);
}
GUEST_ROUTINE_AT(0x821A98F0, ReleaseStorageJob);

namespace {
void Report(GuestPtr<StorageJob> job) {
    if (job->doneByte != 0u) Store8(job->doneByte, job->failed == 0 ? 1 : 255);
    // The progress data are ready once the load job has ended, whatever its
    // outcome (the defaults stand when there was no save or it failed): the
    // match preparation waits on this word, which nothing else sets.
    if (job->kind == kStorageJobLoad) Store32(kProgressReadyAddress, 1);
}
}  // namespace

void EndStorageJob(GuestPtr<StorageJob> job) {
    ReleaseStorageJob(job);
    if (job->state != 20 && job->state != 21) {
        // Departure: ended by its parent before it finished: the console
        // reported success and left the system sub-state pushed. It is a
        // failure here, and the sub-state is restored.
        job->failed = 1;
        flow::PopSystemSubState();
        job->state = 21;
    }
    Report(job);
}
GUEST_ROUTINE_AT(0x821A9958, EndStorageJob);

void UpdateStorageJob(GuestPtr<StorageJob> job) {
    int32_t state = job->state;
    if (state < 0 || state >= kStorageJobStateCount) return;
    CallGuest<void>(job->stateRoutines[state], job.Address());
}
GUEST_ROUTINE_AT(0x821A86C8, UpdateStorageJob);

void StorageJobBegin(GuestPtr<StorageJob> job) {
    GuestAddress memory = platform::OperatorNew(sizeof(SaveContent));
    GuestPtr<SaveContent> content(memory);
    if (memory != 0) InitSaveContent(content);
    job->content = content;
    {
        GuestStackFrame frame(256);
        GuestAddress name = frame.Take(256, 8);
        WideText(0x100000AD, name, 128);
        SetSaveContentName(content, name);
    }
    BindSaveContentData(content, kActiveUserIndexAddress, kSaveContentDataAddress);
    job->imageSize = SaveImageSize();
    job->header.wordC = 1;
    switch (job->kind) {
        case kStorageJobSave:
            SetState(job, Load8(kSavingDisabledAddress) ? 20 : 1);
            break;
        case kStorageJobLoad:
            SetState(job, 3);
            break;
        default:
            framework::FadeStart(2, 30, 0.0f, 0.0f, 0.0f);
            SetState(job, 6);
            break;
    }
}
GUEST_ROUTINE_AT(0x821A86E8, StorageJobBegin);

void StorageJobBuildImage(GuestPtr<StorageJob> job) {
    if (job->image != 0u) platform::OperatorDelete(job->image);
    GuestAddress image = platform::OperatorNew(job->imageSize);
    std::memset(HostPtr(image), 0, job->imageSize);
    job->image = image;
    WriteSaveImage(image);
    SetState(job, 2);
}
GUEST_ROUTINE_AT(0x821A8838, StorageJobBuildImage);

void StorageJobWrite(GuestPtr<StorageJob> job) {
    SetSaveWriteData(job->content, job->image, job->imageSize);
    int32_t r = static_cast<int32_t>(FindSaveContent(job->content));
    job->lastError = r;
    if (r == 0 || r == static_cast<int32_t>(xapi::kErrorNoMoreFiles)) {
        r = WriteSaveContent(job->content);
        job->lastError = r;
        job->noticeFrames = 0;
    }
    if (r == 0) {
        Progress()->saveCreatedByUser = 1;
        SetState(job, 5);
    } else {
        SetState(job, job->newSave ? 12 : 9);
    }
}
GUEST_ROUTINE_AT(0x821A8950, StorageJobWrite);

void StorageJobSavingNotice(GuestPtr<StorageJob> job) {
    int32_t n = job->noticeFrames;
    if (n < 20 || n >= 40) {
        render::ResetDebugText(0);
        GuestAddress text = text::LookupText(job->newSave ? 0x1000000Au : 0x100000A9u, Language());
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kSavingNoticeFormatAddress,
                        Load64(kSavingNoticeValuesAddress), Load64(kSavingNoticeValuesAddress + 8), int32_t{-1}, text);
    }
    if (n >= 60) SetState(job, 20);
    job->noticeFrames = n + 1;
}
GUEST_ROUTINE_AT(0x821A89F8, StorageJobSavingNotice);

void StorageJobSelectDevice(GuestPtr<StorageJob> job) {
    uint32_t user = Load32(kActiveUserIndexAddress);
    // Departure: the console read only the game's copy of the sign-in states,
    // which the start menu's sign-in refresh writes; the start-up's load runs
    // before it, so a player signed in on the console before the game started
    // was never seen there: the progress saved in an earlier run was not
    // loaded and, with no device chosen, no later save reached it. A copy that
    // says nobody is taken from the console here, as the refresh would.
    if (job->entered && user <= 3 && Load32(kUserSigninStatesAddress + 4 * user) == 0)
        Store32(kUserSigninStatesAddress + 4 * user, xapi::GetSigninState(user));
    if (user > 3 || Load32(kUserSigninStatesAddress + 4 * user) == 0) {
        SetState(job, 20);
        return;
    }
    GuestPtr<SaveContent> content = job->content;
    uint32_t found = 0;
    if (job->entered) {
        job->entered = 0;
        job->deviceChosen = 0;
        job->lastError = 0;
        ShowSaveDeviceSelector(content, job->imageSize);
        found = PollSaveDeviceSelector(content, job->imageSize);
    } else if (content->selectorPending) {
        found = PollSaveDeviceSelector(content, job->imageSize);
    }
    if (content->selectorPending) return;
    if (content->selectorCancelled) {
        SetState(job, 4);
        return;
    }
    // Departure: the console dropped the search's error, read it as "no save"
    // and went on to write a new save over the real one. A failed search is a
    // load error here.
    if (found != 0 && found != xapi::kErrorNoMoreFiles) {
        job->lastError = static_cast<int32_t>(found);
        SetState(job, 10);
        return;
    }
    job->deviceChosen = 1;
    SetState(job, content->savesFound != 0u ? 7 : 8);
}
GUEST_ROUTINE_AT(0x821A8AC0, StorageJobSelectDevice);

// ---- message boxes -------------------------------------------------------------------------

uint32_t StorageErrorText(int32_t state, int32_t error) {
    int column = state == 9 ? 0 : state == 12 ? 1 : 2;
    static constexpr uint32_t kGone[3] = {0x100000BD, 0x1000001B, 0x10000011};
    static constexpr uint32_t kNotCreator[3] = {0x10000005, 0x10000019, 0x10000005};
    static constexpr uint32_t kNoSpace[3] = {0x1000001F, 0x100000BC, 0x10000010};
    static constexpr uint32_t kDenied[3] = {0x10000091, 0x10000091, 0x10000091};
    static constexpr uint32_t kDamaged[3] = {0x100000C0, 0x1000000F, 0x1000000F};
    static constexpr uint32_t kOther[3] = {0x1000001F, 0x10000019, 0x10000010};
    switch (error) {
        case 1110:
        case 1167:
        case 1617:
            return kGone[column];
        case -1:
            return kNotCreator[column];
        case -2:
            return kNoSpace[column];
        case 5:
            return kDenied[column];
        case 123:
        case 1392:
        case 1393:
            return kDamaged[column];
        default:
            return kOther[column];
    }
}

namespace {

struct Box {
    uint32_t title, text;
    uint32_t buttons[2];
    uint32_t buttonCount;
    uint32_t style;
};

void ShowBox(GuestPtr<StorageJob> job, const Box& box, int32_t waitState) {
    GuestStackFrame frame(4 * 512 + 64);
    GuestAddress title = frame.Take(512, 8);
    GuestAddress text = frame.Take(512, 8);
    GuestAddress buttons[2] = {frame.Take(512, 8), frame.Take(512, 8)};
    GuestAddress list = frame.Take(8);
    WideText(box.title, title, 256);
    WideText(box.text, text, 256);
    for (uint32_t i = 0; i < box.buttonCount; ++i) {
        WideText(box.buttons[i], buttons[i], 256);
        Store32(list + 4 * i, buttons[i]);
    }
    GuestAddress overlapped = job.Address() + offsetof(StorageJob, overlapped);
    std::memset(HostPtr(overlapped), 0, 28);
    uint32_t r = xapi::ShowMessageBox(255, title, text, box.buttonCount, list, 0, box.style,
                                      job.Address() + offsetof(StorageJob, button), overlapped);
    if (r == xapi::kErrorBusy) return;  // the system UI is busy: again next frame
    SetState(job, waitState);
}

// The result of the job's box: -1 while it is open, else the overlapped result.
int32_t BoxResult(GuestPtr<StorageJob> job) {
    GuestAddress overlapped = job.Address() + offsetof(StorageJob, overlapped);
    if (Load32(overlapped) == xapi::kErrorIoPending) return -1;
    return static_cast<int32_t>(xapi::GetOverlappedResultXam(overlapped, 0, 1));
}

bool Cancelled(int32_t r) { return r == 1223 || r == 1627; }

// The errors that mean the save itself is damaged.
bool IsDamage(int32_t e) { return e == 123 || e == 1392 || e == 1393; }

}  // namespace

void StorageJobNoDeviceBox(GuestPtr<StorageJob> job) {
    ShowBox(job, {0x10000025, job->deviceChosen ? 0x100000C3u : 0x1000001Au, {0x1000002A, 0x100000B9}, 2, 2}, 14);
}
GUEST_ROUTINE_AT(0x821A8B98, StorageJobNoDeviceBox);

void StorageJobWaitNoDeviceBox(GuestPtr<StorageJob> job) {
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (Cancelled(r)) {
        job->failed = 1;
        SetState(job, 20);
    } else if (r != 0) {
        SetState(job, 4);
    } else if (job->button == 0u) {
        Store8(kSavingDisabledAddress, 1);
        job->failed = 0;
        SetState(job, 20);
    } else {
        job->failed = 1;
        SetState(job, 20);
    }
}
GUEST_ROUTINE_AT(0x821A8CF8, StorageJobWaitNoDeviceBox);

void StorageJobNoticeBox(GuestPtr<StorageJob> job) {
    ShowBox(job, {0x10000024, 0x10000001, {0x1000002E, 0}, 1, 0}, 11);
}
GUEST_ROUTINE_AT(0x821A8DA8, StorageJobNoticeBox);

void StorageJobWaitNoticeBox(GuestPtr<StorageJob> job) {
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (Cancelled(r)) SetState(job, 20);
    else if (r != 0) SetState(job, 6);
    else if (job->button == 0u) SetState(job, 20);
}
GUEST_ROUTINE_AT(0x821A8EC0, StorageJobWaitNoticeBox);

void StorageJobRead(GuestPtr<StorageJob> job) {
    PrepareSaveReadBuffer(job->content, job->imageSize);
    int32_t r = ReadSaveContent(job->content);
    job->lastError = r;
    SetState(job, r == 0 ? 19 : 10);
}
GUEST_ROUTINE_AT(0x821A8F40, StorageJobRead);

void StorageJobNoSaveBox(GuestPtr<StorageJob> job) {
    job->newSave = 1;
    ShowBox(job, {0x10000028, 0x1000000D, {0x10000030, 0x10000031}, 2, 2}, 13);
}
GUEST_ROUTINE_AT(0x821A8FA0, StorageJobNoSaveBox);

void StorageJobWaitNoSaveBox(GuestPtr<StorageJob> job) {
    if (IsSaveDeviceMissing(job->content)) job->lastError = 1167;
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (Cancelled(r) || (r == 0 && job->button == 1u)) {
        job->failed = 1;
        SetState(job, 4);
    } else if (r != 0) {
        SetState(job, 8);
    } else {
        SetState(job, job->lastError != 0 ? 12 : 1);
    }
}
GUEST_ROUTINE_AT(0x821A90D8, StorageJobWaitNoSaveBox);

void StorageJobApplyImage(GuestPtr<StorageJob> job) {
    ReadSaveImage(job->content->readBuffer);
    Progress()->saveCreatedByUser = 1;
    frontend::RepublishOptionRecords();
    UnpackStatusTable();
    SetState(job, 20);
}
GUEST_ROUTINE_AT(0x821A91A0, StorageJobApplyImage);

void StorageJobSaveErrorBox(GuestPtr<StorageJob> job) {
    ShowBox(job, {0x10000027, StorageErrorText(9, job->lastError), {0x1000002E, 0}, 1, 1}, 15);
    if (job->state == 15) Store8(kSavingDisabledAddress, 1);
}
GUEST_ROUTINE_AT(0x821A9290, StorageJobSaveErrorBox);

void StorageJobWaitSaveErrorBox(GuestPtr<StorageJob> job) {
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (r != 0 && !Cancelled(r)) {
        SetState(job, 9);
    } else if (Cancelled(r) || job->button == 0u) {
        job->failed = 1;
        SetState(job, 20);
    }
}
GUEST_ROUTINE_AT(0x821A9410, StorageJobWaitSaveErrorBox);

void StorageJobCreateErrorBox(GuestPtr<StorageJob> job) {
    ShowBox(job, {0x10000027, StorageErrorText(12, job->lastError), {0x100000B9, 0}, 1, 1}, 16);
}
GUEST_ROUTINE_AT(0x821A9498, StorageJobCreateErrorBox);

void StorageJobWaitCreateErrorBox(GuestPtr<StorageJob> job) {
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (r != 0 && !Cancelled(r)) {
        SetState(job, 12);
    } else if (Cancelled(r) || job->button == 0u) {
        job->failed = 1;
        SetState(job, 20);
    }
}
GUEST_ROUTINE_AT(0x821A9628, StorageJobWaitCreateErrorBox);

// Departure: the console's load-error box had one button, and it (or a cancel)
// sent the player back to the device selector after any error but damage, so an
// error that stays (a full or read-only disk) held the game in the box for
// ever. Such an error also offers to go on without saving, as the no-device box
// does, and a cancel takes that way; the save on the device is left as it is.
void StorageJobLoadErrorBox(GuestPtr<StorageJob> job) {
    uint32_t text = StorageErrorText(10, job->lastError);
    if (IsDamage(job->lastError)) ShowBox(job, {0x10000026, text, {0x100000B9, 0}, 1, 1}, 17);
    else ShowBox(job, {0x10000026, text, {0x100000B9, 0x1000002A}, 2, 1}, 17);
}
GUEST_ROUTINE_AT(0x821A96B0, StorageJobLoadErrorBox);

void StorageJobWaitLoadErrorBox(GuestPtr<StorageJob> job) {
    int32_t r = BoxResult(job);
    if (r == -1) return;
    if (r != 0 && !Cancelled(r)) {
        SetState(job, 10);
        return;
    }
    int32_t e = job->lastError;
    if (IsDamage(e)) {
        if (!Cancelled(r) && job->button != 0u) return;
        job->failed = 1;
        SetState(job, 20);
    } else if (!Cancelled(r) && job->button == 0u) {
        SetState(job, 3);
    } else {
        ZUK_LOG_WARN("io",
                     "load: the save could not be read (error {}); the game goes on without saving and the "
                     "save is kept as it is",
                     e);
        Store8(kSavingDisabledAddress, 1);
        job->failed = 0;
        SetState(job, 20);
    }
}
GUEST_ROUTINE_AT(0x821A9840, StorageJobWaitLoadErrorBox);

void StorageJobFinish(GuestPtr<StorageJob> job) {
    ReleaseStorageJob(job);
    Report(job);
    flow::PopSystemSubState();
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    if (current) current->command = 1;
    SetState(job, 21);
}
GUEST_ROUTINE_AT(0x821A99A8, StorageJobFinish);

void InitStorageJob(GuestPtr<framework::TaskNode> node, uint32_t kind, GuestAddress doneByte) {
    GuestPtr<StorageJob> job(node.Address());
    std::memset(HostPtr(node.Address() + offsetof(StorageJob, kind)), 0,
                offsetof(StorageJob, stateRoutines) - offsetof(StorageJob, kind));
    job->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kStorageJobDescriptor);
    job->kind = kind;
    job->doneByte = doneByte;
    job->entered = 1;
    static constexpr void (*kRoutines[kStorageJobStateCount])(GuestPtr<StorageJob>) = {StorageJobBegin,
                                                                                       StorageJobBuildImage,
                                                                                       StorageJobWrite,
                                                                                       StorageJobSelectDevice,
                                                                                       StorageJobNoDeviceBox,
                                                                                       StorageJobSavingNotice,
                                                                                       StorageJobNoticeBox,
                                                                                       StorageJobRead,
                                                                                       StorageJobNoSaveBox,
                                                                                       StorageJobSaveErrorBox,
                                                                                       StorageJobLoadErrorBox,
                                                                                       StorageJobWaitNoticeBox,
                                                                                       StorageJobCreateErrorBox,
                                                                                       StorageJobWaitNoSaveBox,
                                                                                       StorageJobWaitNoDeviceBox,
                                                                                       StorageJobWaitSaveErrorBox,
                                                                                       StorageJobWaitCreateErrorBox,
                                                                                       StorageJobWaitLoadErrorBox,
                                                                                       nullptr,
                                                                                       StorageJobApplyImage,
                                                                                       StorageJobFinish,
                                                                                       nullptr};
    for (int32_t s = 0; s < kStorageJobStateCount; ++s)
        job->stateRoutines[s] = kRoutines[s] ? AddressOf(kRoutines[s]) : GUEST_ADDRESS_OF(platform::DoNothing);
    flow::PushSystemSubState();
}
GUEST_ROUTINE_AT(0x821A9A18, InitStorageJob);

}  // namespace game::progress
