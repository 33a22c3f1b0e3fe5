// The system services behind saves and the system UI: users and sign-in,
// the one storage device, content packages kept in the crash-safe content
// store (zuk/content_store.h), message boxes, the device selector, content
// restrictions and the title launch.
//
// Content lives under <user-data>/<profile>/<device>/<content>/. A package
// created for writing is mapped as the guest device of its root name onto a
// staging folder; CloseContent commits every file written there through the
// store (temporary file, flush, .bak, rename) and reports a failed commit as
// the close's error. A package opened for reading is unpacked from the store
// (the .bak when the current file is damaged, and the log says so); with no
// good copy the open fails with 1393, when a copy cannot be read or unpacked
// with the I/O error (112 for a full disk, 5 for a read-only folder, ...),
// never as damage. Every file operation is checked and a failure logged with
// its cause.
//
// Overlapped blocks are 28 bytes: +0 the status (997 while pending, then 0 or
// an error), +4 the result, +12 the event, +24 the extended error. Every
// operation here completes at once except a message box that waits for its
// answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "standins/xapi/kernel.h"

namespace zuk::content {
class ContentStore;
}

namespace xapi {

inline constexpr uint32_t kErrorCancelled = 1223;
inline constexpr uint32_t kErrorFunctionFailed = 1627;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorNoSuchUser = 1317;
inline constexpr uint32_t kErrorBusy = 5;
inline constexpr uint32_t kErrorDeviceNotConnected = 1167;
inline constexpr uint32_t kContentDataSize = 308;
inline constexpr uint32_t kStorageDeviceId = 1;

// ---- host set-up ------------------------------------------------------------------

// The user-data folder saves live under; empty: no storage device.
void SetContentRoot(std::filesystem::path root);
// The store, for tests (its inject and cut_at); null without a root.
zuk::content::ContentStore* ContentStoreForTests();
// The profile signed in locally in each user slot (empty: nobody); by default
// one local profile, "Player", in slot 0.
void SetProfiles(std::vector<std::string> slots);
// Resets every scripted answer, record and open package (tests).
void ResetSystemServices();

// ---- scripted answers (tests and unattended runs) --------------------------------------

struct MessageBoxShown {
    std::u16string title, text;
    std::vector<std::u16string> buttons;
    uint32_t style = 0;
};
// Answers of the next boxes in order: the button pressed, or 1223 for a
// cancelled box. Without one a box is cancelled. With `interactive` the box
// stays pending until AnswerMessageBox.
void ScriptMessageBoxAnswers(std::vector<int32_t> buttons);
void SetMessageBoxesInteractive(bool interactive);
// May be called from any thread (the host's dialog answers from the UI thread).
void AnswerMessageBox(int32_t button);
// Who shows a box to the player (the host's overlay dialog); while one is set,
// boxes without a scripted answer wait for AnswerMessageBox.
void SetMessageBoxPresenter(std::function<void(const MessageBoxShown&)> presenter);
// The next ShowMessageBox calls answer 5 (system UI busy) this many times.
void ScriptMessageBoxBusy(uint32_t count);
std::vector<MessageBoxShown> ShownMessageBoxes();
// The device selector's answer: 0 chooses the device, else the error.
void ScriptDeviceSelector(uint32_t result);
// The free bytes the device reports (UINT64_MAX: the folder's real free space).
void ScriptDeviceFreeBytes(uint64_t bytes);
// The next content call fails with `code` (112, 1167, 1392, 1393, ...).
void FailNextContentCall(uint32_t code);
// Content restrictions: on with a rating limit, and the access answer.
void SetContentRestrictions(bool on, uint32_t system, uint32_t limit, bool allowed);
std::vector<std::string> LaunchedTitles();
// What ends the title when the game asks to launch another (the host's
// runtime); called once per launch request.
void SetTitleEndHook(std::function<void()> hook);
// What shows the player's achievements when the game asks (the host's overlay);
// called with the asking user once per request.
void SetAchievementsUiHook(std::function<void(uint32_t user)> hook);

// ---- the services ---------------------------------------------------------------------

// 0 no profile, 1 signed in locally, 2 signed in to the online service (SetOnlineProfiles).
uint32_t GetSigninState(uint32_t user);
// The profile name of a user slot ("" when none).
std::string ProfileName(uint32_t user);
uint32_t ShowSigninUI(uint32_t panes, uint32_t flags);
// Shows the achievements of the title to `user` (0..3): the system UI opens and
// closes around it; 0, or 1317 for a user outside 0..3.
uint32_t ShowAchievementsUI(uint32_t user);
uint32_t ShowMessageBox(uint32_t user, GuestAddress title, GuestAddress text, uint32_t buttonCount,
                        GuestAddress buttons, uint32_t focus, uint32_t style, GuestAddress buttonOut,
                        GuestAddress overlapped);
uint32_t GetOverlappedResultXam(GuestAddress overlapped, GuestAddress resultOut, uint32_t wait);
uint32_t ShowDeviceSelector(uint32_t user, uint32_t type, uint32_t flags, uint64_t bytesNeeded, GuestAddress deviceOut,
                            GuestAddress overlapped);
// The device's 24-byte record (+8 and +16 the free bytes); 1167 without a
// storage device, or the error of a user-data folder that cannot be made or
// looked at (named in the log when a record is asked for), never a device
// with no room.
uint32_t GetContentDeviceData(uint32_t device, GuestAddress record);
uint64_t CalculateContentSize(uint64_t bytes, uint32_t files);
uint32_t CreateContentEnumerator(uint32_t user, uint32_t device, uint32_t type, uint32_t flags, uint32_t count,
                                 GuestAddress sizeOut, GuestAddress handleOut);
uint32_t EnumerateItems(Handle handle, GuestAddress buffer, uint32_t size, GuestAddress countOut,
                        GuestAddress overlapped);
uint32_t GetContentCreator(uint32_t user, GuestAddress contentData, GuestAddress isCreatorOut, GuestAddress userIdOut,
                           GuestAddress overlapped);
uint32_t CreateContent(uint32_t user, GuestAddress rootName, GuestAddress contentData, uint32_t disposition,
                       GuestAddress disposition2, GuestAddress license, GuestAddress overlapped);
uint32_t CloseContent(GuestAddress rootName, GuestAddress overlapped);
// Not a console service: for a game whose own check refused the save it read
// from the package opened for reading under `rootName`, unpacks the package's
// files again from their previous saves (the store's .bak). 0, or the error
// (1393 when there is no good previous save).
uint32_t OpenContentBackup(GuestAddress rootName);
uint32_t GetContentRestrictionFlags(uint32_t user, GuestAddress flagsOut);
uint32_t GetContentRestrictionRating(uint32_t user, GuestAddress systemOut, GuestAddress limitOut);
uint32_t CheckContentRestrictionAccess(uint32_t user, uint32_t kind, uint32_t id, uint32_t system, uint32_t rating,
                                       GuestAddress accessOut, GuestAddress overlapped);
uint32_t LaunchTitle(GuestAddress path, uint32_t flags);
// The accepted invitation into `record` (no sessions here: the record is left
// as it is); 0.
uint32_t CallSystemMessage(uint32_t user, GuestAddress record);
// Title storage is off: no server path is built (the answer is not 0), and
// an upload or download never starts.
uint32_t CallSystemMessageB(uint32_t user, uint32_t facility, uint32_t a, uint32_t b, GuestAddress itemName,
                            GuestAddress pathBuffer, GuestAddress lengthWord);
uint32_t UploadTitleStorage(uint32_t user, GuestAddress path, uint32_t size, GuestAddress block,
                            GuestAddress overlapped);
uint32_t DownloadTitleStorage(uint32_t user, GuestAddress path, uint32_t size, GuestAddress block, uint32_t resultsSize,
                              GuestAddress results, GuestAddress overlapped);

// ---- achievements ----------------------------------------------------------------------
// The title's achievements (platform ids 1..29 by default). An accepted write
// is kept per profile in the content store (crash-safe, under
// <profile>/System/Achievements/) and handed to the unlock hook, which the host
// points at its achievement manager (overlay and toast). A write stays pending
// for a number of polls of GetOverlappedResultXam.

inline constexpr uint32_t kAchievementDetailSize = 36;
inline constexpr uint32_t kAchievedFlag = 0x20000;

void SetAchievementIds(std::vector<uint32_t> ids);
void SetAchievementUnlockHook(std::function<void(uint32_t user, uint32_t id)> hook);
void SetAchievementWritePolls(uint32_t polls);
// The next write is refused by the service (a negative extended error), or
// cannot even start (1627, the request block untouched).
void FailNextAchievementWrite();
void FailNextAchievementWriteStart();
// The ids accepted for a user's profile so far (read back from the store).
std::vector<uint32_t> AwardedAchievements(uint32_t user);
// The creator query's answer for the award task (default: the store's).
void ScriptContentCreator(int32_t isCreator);

uint32_t CreateAchievementEnumerator(uint32_t title, uint32_t user, uint32_t userId, uint32_t flags, uint32_t first,
                                     uint32_t count, GuestAddress sizeOut, GuestAddress handleOut);
uint32_t WriteAchievements(uint32_t count, GuestAddress records, GuestAddress overlapped);
uint32_t GetOverlappedExtendedError(GuestAddress overlapped);

}  // namespace xapi
