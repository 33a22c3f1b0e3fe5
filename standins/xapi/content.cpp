// The system services behind saves and the system UI.
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "guest/kit.h"
#include "runtime/vfs.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/objects.h"
#include "zuk/content_store.h"
#include "zuk/log.h"

namespace xapi {

namespace {

using namespace ::guest;
namespace fs = std::filesystem;

constexpr const char* kDeviceName = "Storage";
constexpr const char* kSaveFolder = ".save";  // where a package's files are gathered before their commit

struct OpenPackage {
    std::string profile, content;
    fs::path staging;                // a package for writing: where its files are gathered
    std::vector<std::string> files;  // a package for reading: its saves, unpacked into memory
    bool forWriting = false;
};

std::vector<uint32_t> DefaultAchievementIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= 29; ++id) ids.push_back(id);
    return ids;
}

struct Services {
    std::mutex mutex;
    std::unique_ptr<zuk::content::ContentStore> store;
    std::vector<std::string> profiles{"Player"};
    std::deque<int32_t> boxAnswers;
    bool interactive = false;
    std::mutex boxMutex;  // the pending box: answered from the UI thread
    std::function<void(const MessageBoxShown&)> presenter;
    uint32_t busy = 0;
    GuestAddress pendingBox = 0, pendingButton = 0;
    std::vector<MessageBoxShown> shown;
    uint32_t selectorResult = 0;
    uint64_t freeBytes = UINT64_MAX;  // scripted free space; UINT64_MAX: the folder's own
    uint32_t failNext = 0;
    bool restricted = false;
    uint32_t ratingSystem = 0, ratingLimit = 0;
    bool accessAllowed = true;
    std::vector<std::string> launched;
    std::function<void()> endTitle;
    std::function<void(uint32_t)> achievementsUi;
    std::map<std::string, OpenPackage> packages;  // by root name
    std::vector<uint32_t> achievementIds = DefaultAchievementIds();
    std::function<void(uint32_t, uint32_t)> unlockHook;
    uint32_t writePolls = 2;
    bool failNextWrite = false;
    bool failNextStart = false;
    int32_t scriptedCreator = -1;
    struct PendingWrite {
        uint32_t pollsLeft;
        uint32_t user;
        std::vector<uint32_t> ids;
        bool fail;
    };
    std::map<GuestAddress, PendingWrite> writes;  // by request block
};

Services& S() {
    static Services services;
    return services;
}

uint32_t TakeInjected() {
    uint32_t code = S().failNext;
    S().failNext = 0;
    return code;
}

std::string GuestString(GuestAddress at, uint32_t limit) {
    if (at == 0) return {};
    uint32_t n = GuestStrLen(at, limit);
    return std::string(reinterpret_cast<const char*>(HostPtr(at)), n);
}

std::u16string GuestWide(GuestAddress at, uint32_t limit) {
    std::u16string out;
    for (uint32_t i = 0; at != 0 && i < limit; ++i) {
        char16_t c = static_cast<char16_t>(Load16(at + 2 * i));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

void Complete(GuestAddress overlapped, uint32_t status, uint32_t result = 0) {
    if (overlapped == 0) return;
    Store32(overlapped + 0, status);
    Store32(overlapped + 4, result);
    Store32(overlapped + 24, status == 0 ? 0 : 0x80070000u | status);
    if (Handle event = Load32(overlapped + 12)) SetEvent(event);
}

std::string ProfileOf(uint32_t user) {
    if (user < S().profiles.size()) return S().profiles[user];
    return {};
}

// The content folder name a content-data record names (its file name, at
// most 42 characters); empty when it is not allowed.
std::string ContentNameOf(GuestAddress record) {
    std::string name = GuestString(record + 264, zuk::content::kMaxContentName);
    return zuk::content::ContentStore::IsValidName(name) ? name : std::string();
}

class ContentEnumerator final : public detail::Object {
public:
    std::vector<std::string> names;
    size_t next = 0;
};

class AchievementEnumerator final : public detail::Object {
public:
    std::vector<std::pair<uint32_t, bool>> items;  // id, achieved
    size_t next = 0;
    uint32_t perCall = 1;
};

constexpr const char* kSystemDevice = "System";
constexpr const char* kAchievementsContent = "Achievements";
constexpr const char* kAchievementsFile = "awarded";

std::vector<uint32_t> LoadAwarded(const std::string& profile) {
    std::vector<uint32_t> ids;
    if (!S().store || profile.empty()) return ids;
    zuk::content::ReadResult r = S().store->Read(profile, kSystemDevice, kAchievementsContent, kAchievementsFile);
    for (size_t i = 0; i + 4 <= r.data.size(); i += 4) {
        uint32_t id = 0;
        std::memcpy(&id, &r.data[i], 4);
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------

void SetContentRoot(fs::path root) {
    std::lock_guard lock(S().mutex);
    if (root.empty()) S().store.reset();
    else S().store = std::make_unique<zuk::content::ContentStore>(std::move(root));
}

zuk::content::ContentStore* ContentStoreForTests() { return S().store.get(); }

void SetProfiles(std::vector<std::string> slots) { S().profiles = std::move(slots); }

void ResetSystemServices() {
    Services& s = S();
    for (auto& [root, package] : s.packages) zuk::vfs::SetDeviceRoot(root, {});
    s.packages.clear();
    s.profiles = {"Player"};
    s.boxAnswers.clear();
    s.interactive = false;
    s.busy = 0;
    s.pendingBox = s.pendingButton = 0;
    s.presenter = nullptr;
    s.shown.clear();
    s.selectorResult = 0;
    s.freeBytes = UINT64_MAX;
    s.failNext = 0;
    s.restricted = false;
    s.ratingSystem = s.ratingLimit = 0;
    s.accessAllowed = true;
    s.launched.clear();
    s.achievementIds = DefaultAchievementIds();
    s.writePolls = 2;
    s.failNextWrite = false;
    s.failNextStart = false;
    s.scriptedCreator = -1;
    s.writes.clear();
    if (s.store) {
        s.store->inject = nullptr;
        s.store->cut_at = zuk::content::Step::Count;
    }
}

void ScriptMessageBoxAnswers(std::vector<int32_t> buttons) { S().boxAnswers.assign(buttons.begin(), buttons.end()); }
void SetMessageBoxesInteractive(bool interactive) { S().interactive = interactive; }
void ScriptMessageBoxBusy(uint32_t count) { S().busy = count; }
std::vector<MessageBoxShown> ShownMessageBoxes() { return S().shown; }
void ScriptDeviceSelector(uint32_t result) { S().selectorResult = result; }
void ScriptDeviceFreeBytes(uint64_t bytes) { S().freeBytes = bytes; }
void FailNextContentCall(uint32_t code) { S().failNext = code; }
void SetContentRestrictions(bool on, uint32_t system, uint32_t limit, bool allowed) {
    S().restricted = on;
    S().ratingSystem = system;
    S().ratingLimit = limit;
    S().accessAllowed = allowed;
}
std::vector<std::string> LaunchedTitles() { return S().launched; }
void SetTitleEndHook(std::function<void()> hook) { S().endTitle = std::move(hook); }
void SetAchievementsUiHook(std::function<void(uint32_t)> hook) { S().achievementsUi = std::move(hook); }

void SetMessageBoxPresenter(std::function<void(const MessageBoxShown&)> presenter) {
    std::lock_guard lock(S().boxMutex);
    S().presenter = std::move(presenter);
}

void AnswerMessageBox(int32_t button) {
    Services& s = S();
    std::lock_guard lock(s.boxMutex);
    if (s.pendingBox == 0) return;
    if (button < 0) {
        Complete(s.pendingBox, kErrorCancelled);
    } else {
        if (s.pendingButton) Store32(s.pendingButton, static_cast<uint32_t>(button));
        Complete(s.pendingBox, 0);
    }
    s.pendingBox = s.pendingButton = 0;
}

void FinishAchievementWrite(GuestAddress overlapped);

// ---- users and the system UI ---------------------------------------------------------

std::string ProfileName(uint32_t user) { return ProfileOf(user); }

uint32_t GetSigninState(uint32_t user) {
    if (ProfileOf(user).empty()) return 0;
    return IsOnlineProfile(user) ? 2 : 1;
}
GUEST_ROUTINE_AT(0x82208A68, GetSigninState);

uint32_t ShowSigninUI(uint32_t, uint32_t) {
    // The profiles come from the configuration: the UI opens, nothing changes,
    // it closes.
    PostNotification(9, 1);
    PostNotification(10, 0);
    PostNotification(9, 0);
    return 0;
}
GUEST_ROUTINE_AT(0x82208D18, ShowSigninUI);

uint32_t ShowAchievementsUI(uint32_t user) {
    if (user > 3) return kErrorNoSuchUser;
    PostNotification(9, 1);
    if (S().achievementsUi) S().achievementsUi(user);
    PostNotification(9, 0);
    return 0;
}
GUEST_ROUTINE(ShowAchievementsUI);

uint32_t ShowMessageBox(uint32_t, GuestAddress title, GuestAddress text, uint32_t buttonCount, GuestAddress buttons,
                        uint32_t, uint32_t style, GuestAddress buttonOut, GuestAddress overlapped) {
    Services& s = S();
    if (s.busy > 0) {
        --s.busy;
        return kErrorBusy;
    }
    std::function<void(const MessageBoxShown&)> presenter;
    {
        std::lock_guard lock(s.boxMutex);
        if (s.pendingBox != 0) return kErrorBusy;
        presenter = s.presenter;
    }
    MessageBoxShown box;
    box.title = GuestWide(title, 256);
    box.text = GuestWide(text, 1024);
    box.style = style;
    for (uint32_t i = 0; i < buttonCount && i < 3; ++i) box.buttons.push_back(GuestWide(Load32(buttons + 4 * i), 256));
    ZUK_LOG_INFO("core", "message box shown ({} buttons)", box.buttons.size());
    s.shown.push_back(box);
    {
        std::lock_guard lock(s.boxMutex);
        if (overlapped) Store32(overlapped, kErrorIoPending);
        s.pendingBox = overlapped;
        s.pendingButton = buttonOut;
    }
    if (!s.boxAnswers.empty()) {
        int32_t answer = s.boxAnswers.front();
        s.boxAnswers.pop_front();
        AnswerMessageBox(answer == static_cast<int32_t>(kErrorCancelled) ? -1 : answer);
    } else if (presenter) {
        presenter(box);  // answered later through AnswerMessageBox
    } else if (!s.interactive) {
        AnswerMessageBox(-1);  // unattended: cancelled
    }
    return kErrorIoPending;
}
GUEST_ROUTINE_AT(0x82208D50, ShowMessageBox);

uint32_t GetOverlappedResultXam(GuestAddress overlapped, GuestAddress resultOut, uint32_t) {
    if (overlapped == 0) return kErrorFunctionFailed;
    if (auto it = S().writes.find(overlapped); it != S().writes.end()) {
        if (it->second.pollsLeft > 0) --it->second.pollsLeft;
        if (it->second.pollsLeft > 0) return kErrorIoIncomplete;
        FinishAchievementWrite(overlapped);
    }
    uint32_t status = Load32(overlapped);
    if (status == kErrorIoPending) return kErrorIoIncomplete;
    if (resultOut) Store32(resultOut, Load32(overlapped + 4));
    return status;
}
GUEST_ROUTINE_AT(0x82208D78, GetOverlappedResultXam);

// ---- the storage device -----------------------------------------------------------------

uint32_t ShowDeviceSelector(uint32_t, uint32_t, uint32_t, uint64_t, GuestAddress deviceOut, GuestAddress overlapped) {
    Services& s = S();
    uint32_t result = s.selectorResult;
    if (result == 0 && !s.store) result = kErrorCancelled;  // no device to choose
    if (result == 0 && deviceOut) Store32(deviceOut, kStorageDeviceId);
    Complete(overlapped, result);
    return kErrorIoPending;
}
GUEST_ROUTINE_AT(0x82208D48, ShowDeviceSelector);

uint32_t GetContentDeviceData(uint32_t device, GuestAddress record) {
    if (uint32_t code = TakeInjected()) return code;
    Services& s = S();
    if (device != kStorageDeviceId || !s.store) return kErrorDeviceNotConnected;
    std::error_code ec;
    fs::create_directories(s.store->root(), ec);
    struct statvfs st {};
    if (::statvfs(s.store->root().c_str(), &st) != 0) {
        // A folder that cannot be made or looked at is not a full device: its
        // own error, named in the log when the device's data is asked for (the
        // presence poll, without a record, stays quiet).
        int e = ec ? ec.value() : errno;
        if (record)
            ZUK_LOG_ERROR("io", "content: the user-data folder {} cannot be used: {}; nothing is saved there",
                          s.store->root().string(), std::strerror(e));
        return zuk::content::ErrorFromErrno(e);
    }
    uint64_t free = s.freeBytes != UINT64_MAX ? s.freeBytes : static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    if (record) {
        Store32(record, device);
        Store64(record + 8, free);
        Store64(record + 16, free);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x82209800, GetContentDeviceData);

uint64_t CalculateContentSize(uint64_t bytes, uint32_t files) {
    // The data rounded up to 4 KiB blocks, a block per file's header and one
    // for the package.
    return ((bytes + 4095) & ~uint64_t{4095}) + 4096ull * (files + 1);
}
GUEST_ROUTINE_AT(0x82209808, CalculateContentSize);

uint32_t CreateContentEnumerator(uint32_t user, uint32_t device, uint32_t, uint32_t, uint32_t, GuestAddress sizeOut,
                                 GuestAddress handleOut) {
    if (uint32_t code = TakeInjected()) return code;
    Services& s = S();
    if (device != kStorageDeviceId || !s.store) return kErrorDeviceNotConnected;
    auto enumerator = std::make_shared<ContentEnumerator>();
    enumerator->names = s.store->List(ProfileOf(user), kDeviceName);
    if (sizeOut) Store32(sizeOut, kContentDataSize);
    if (handleOut) Store32(handleOut, detail::InsertObject(enumerator));
    return 0;
}
GUEST_ROUTINE_AT(0x822097F8, CreateContentEnumerator);

uint32_t EnumerateItems(Handle handle, GuestAddress buffer, uint32_t size, GuestAddress countOut,
                        GuestAddress overlapped) {
    if (uint32_t code = TakeInjected()) return code;
    uint32_t online = 0;
    if (EnumerateOnlineHandle(handle, buffer, size, countOut, overlapped, &online)) return online;
    if (auto achievements = detail::LookupAs<AchievementEnumerator>(handle)) {
        uint32_t n = 0;
        while (achievements->next < achievements->items.size() && (n + 1) * kAchievementDetailSize <= size &&
               n < achievements->perCall) {
            auto [id, achieved] = achievements->items[achievements->next++];
            GuestAddress at = buffer + n * kAchievementDetailSize;
            std::memset(HostPtr(at), 0, kAchievementDetailSize);
            Store32(at, id);
            Store32(at + 32, achieved ? kAchievedFlag : 0);
            ++n;
        }
        if (countOut) Store32(countOut, n);
        return n > 0 ? 0 : kErrorNoMoreFiles;
    }
    auto enumerator = detail::LookupAs<ContentEnumerator>(handle);
    if (!enumerator) return 6;  // invalid handle
    if (enumerator->next >= enumerator->names.size() || size < kContentDataSize) {
        if (countOut) Store32(countOut, 0);
        return kErrorNoMoreFiles;
    }
    const std::string& name = enumerator->names[enumerator->next++];
    std::memset(HostPtr(buffer), 0, kContentDataSize);
    Store32(buffer, kStorageDeviceId);
    Store32(buffer + 4, 1);
    for (size_t i = 0; i < name.size() && i < 127; ++i) Store16(buffer + 8 + 2 * static_cast<uint32_t>(i), name[i]);
    std::memcpy(HostPtr(buffer + 264), name.data(), name.size());
    if (countOut) Store32(countOut, 1);
    return 0;
}
GUEST_ROUTINE_AT(0x82209740, EnumerateItems);

uint32_t GetContentCreator(uint32_t user, GuestAddress contentData, GuestAddress isCreatorOut, GuestAddress,
                           GuestAddress overlapped) {
    if (uint32_t code = TakeInjected()) return code;
    Services& s = S();
    std::string content = ContentNameOf(contentData);
    // Packages live under their creator's profile folder.
    bool creator =
        s.scriptedCreator >= 0 ? s.scriptedCreator != 0 : s.store && !content.empty() && !ProfileOf(user).empty();
    if (isCreatorOut) Store32(isCreatorOut, creator ? 1 : 0);
    Complete(overlapped, 0);
    return overlapped ? kErrorIoPending : 0;
}
GUEST_ROUTINE_AT(0x822097E8, GetContentCreator);

namespace {

// Makes an empty staging folder; 0 or the error (logged).
uint32_t MakeStaging(const fs::path& staging) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (!ec) fs::create_directories(staging, ec);
    if (ec) {
        ZUK_LOG_ERROR("io", "content: the staging folder {} could not be made: {}", staging.string(), ec.message());
        return zuk::content::ErrorFromErrno(ec.value());
    }
    return 0;
}

void RemoveStaging(const fs::path& staging) {
    std::error_code ec;
    fs::remove_all(staging, ec);
    if (ec)
        ZUK_LOG_WARN("io", "content: the staging folder {} could not be removed: {}", staging.string(), ec.message());
}

// Unpacks a package's saves into memory, each from its current file or,
// with `backups`, from its previous save; 0 or the error (the store logged
// why). Nothing is written: a full disk or a read-only folder still loads.
uint32_t Unpack(const OpenPackage& package, bool backups, zuk::vfs::MemoryFiles* out) {
    zuk::content::ContentStore& store = *S().store;
    for (const std::string& name : package.files) {
        zuk::content::ReadResult read = backups ? store.ReadBackup(package.profile, kDeviceName, package.content, name)
                                                : store.Read(package.profile, kDeviceName, package.content, name);
        if (read.error != 0) return read.error;
        (*out)[name] = std::make_shared<const std::vector<uint8_t>>(std::move(read.data));
    }
    return 0;
}

}  // namespace

uint32_t CreateContent(uint32_t user, GuestAddress rootName, GuestAddress contentData, uint32_t disposition,
                       GuestAddress, GuestAddress, GuestAddress overlapped) {
    Services& s = S();
    auto finish = [&](uint32_t code) {
        if (overlapped == 0) return code;
        Complete(overlapped, code);
        return kErrorIoPending;
    };
    if (uint32_t code = TakeInjected()) return finish(code);
    std::string root = GuestString(rootName, 64);
    std::string content = ContentNameOf(contentData);
    std::string profile = ProfileOf(user);
    if (!s.store || Load32(contentData) != kStorageDeviceId) return finish(kErrorDeviceNotConnected);
    if (root.empty() || content.empty() || profile.empty()) return finish(87);
    fs::path folder = s.store->ContentFolder(profile, kDeviceName, content);
    if (folder.empty()) return finish(87);
    OpenPackage package{profile, content, {}, {}, disposition != 3};
    if (package.forWriting) {
        // Files are gathered apart from the saved ones: nothing the game
        // writes touches the current save before the commit.
        package.staging = folder / kSaveFolder;
        if (uint32_t code = MakeStaging(package.staging)) return finish(code);
        zuk::vfs::SetDeviceRoot(root, package.staging);
    } else {
        // A read sees only checked data, copied into memory: loading needs
        // no room on the disk and no right to write there.
        package.files = s.store->SaveFiles(profile, kDeviceName, content);
        zuk::vfs::MemoryFiles files;
        uint32_t code = package.files.empty() ? zuk::content::kErrorNotFound : Unpack(package, false, &files);
        if (code != 0) return finish(code);
        ZUK_LOG_INFO("io", "content {}: {}'s save read ({} files)", content, profile, files.size());
        zuk::vfs::SetDeviceFiles(root, std::move(files));
    }
    s.packages[root] = std::move(package);
    return finish(0);
}
GUEST_ROUTINE_AT(0x82209888, CreateContent);

uint32_t OpenContentBackup(GuestAddress rootName) {
    Services& s = S();
    auto it = s.packages.find(GuestString(rootName, 64));
    if (it == s.packages.end() || it->second.forWriting || !s.store) return 6;
    zuk::vfs::MemoryFiles files;
    uint32_t code = Unpack(it->second, true, &files);
    if (code == 0) {
        zuk::vfs::SetDeviceFiles(it->first, std::move(files));
        ZUK_LOG_WARN("io", "content {}: the game refused its save; the previous save (.bak) was loaded instead",
                     it->second.content);
    }
    return code;
}

uint32_t CloseContent(GuestAddress rootName, GuestAddress overlapped) {
    Services& s = S();
    std::string root = GuestString(rootName, 64);
    auto it = s.packages.find(root);
    uint32_t result = 0;
    if (it == s.packages.end()) {
        result = 6;
    } else {
        OpenPackage package = std::move(it->second);
        s.packages.erase(it);
        zuk::vfs::SetDeviceRoot(root, {});
        std::error_code ec;
        if (uint32_t code = TakeInjected()) result = code;
        if (package.forWriting && result == 0 && s.store) {
            for (auto f = fs::directory_iterator(package.staging, ec); !ec && f != fs::directory_iterator();
                 f.increment(ec)) {
                std::error_code kind;
                if (!f->is_regular_file(kind)) continue;
                std::string name = f->path().filename().string();
                std::vector<uint8_t> data;
                std::string problem;
                uint32_t code = 0;
                if (int e = zuk::content::ReadRegularFile(f->path(), zuk::content::kMaxSaveBytes, data, problem)) {
                    ZUK_LOG_ERROR("io", "content {}: the written {} {}; the previous save is kept", package.content,
                                  name, problem);
                    code = zuk::content::ErrorFromErrno(e);
                } else {
                    code = s.store->Write(package.profile, kDeviceName, package.content, name, data);
                }
                if (code != 0 && result == 0) result = code;
            }
            if (ec) {
                ZUK_LOG_ERROR("io", "content {}: its written files cannot be listed: {}; the previous save is kept",
                              package.content, ec.message());
                if (result == 0) result = zuk::content::ErrorFromErrno(ec.value());
            }
            if (result == 0) ZUK_LOG_INFO("io", "content {}: {}'s save written", package.content, package.profile);
        }
        if (package.forWriting) RemoveStaging(package.staging);
    }
    if (overlapped == 0) return result;
    Complete(overlapped, result);
    return kErrorIoPending;
}
GUEST_ROUTINE_AT(0x822097E0, CloseContent);

// ---- restrictions and the title launch -------------------------------------------------

uint32_t GetContentRestrictionFlags(uint32_t, GuestAddress flagsOut) {
    if (flagsOut) Store32(flagsOut, S().restricted ? 0x80 : 0);
    return 0;
}
GUEST_ROUTINE_AT(0x82209D70, GetContentRestrictionFlags);

uint32_t GetContentRestrictionRating(uint32_t, GuestAddress systemOut, GuestAddress limitOut) {
    if (!S().restricted) return kErrorNoSuchUser;
    if (systemOut) Store32(systemOut, S().ratingSystem);
    if (limitOut) Store32(limitOut, S().ratingLimit);
    return 0;
}
GUEST_ROUTINE_AT(0x82209D78, GetContentRestrictionRating);

uint32_t CheckContentRestrictionAccess(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress accessOut,
                                       GuestAddress overlapped) {
    if (accessOut) Store32(accessOut, S().accessAllowed ? 1 : 0);
    Complete(overlapped, 0);
    return kErrorIoPending;
}
GUEST_ROUTINE_AT(0x82209D80, CheckContentRestrictionAccess);

uint32_t LaunchTitle(GuestAddress path, uint32_t) {
    std::string text = GuestString(path, 260);
    if (S().launched.empty() || S().launched.back() != text) {
        ZUK_LOG_INFO("core", "the game asked to launch {}; nothing is run and the game ends", text);
        S().launched.push_back(text);
        if (S().endTitle) S().endTitle();
    }
    return 0;
}
GUEST_ROUTINE_AT(0x82208E10, LaunchTitle);

uint32_t CallSystemMessage(uint32_t, GuestAddress) { return 0; }
GUEST_ROUTINE_AT(0x82234840, CallSystemMessage);

uint32_t CallSystemMessageB(uint32_t, uint32_t, uint32_t, uint32_t, GuestAddress, GuestAddress, GuestAddress) {
    return kErrorFunctionFailed;
}
GUEST_ROUTINE_AT(0x82234F28, CallSystemMessageB);

uint32_t UploadTitleStorage(uint32_t, GuestAddress, uint32_t, GuestAddress, GuestAddress overlapped) {
    Complete(overlapped, kErrorFunctionFailed);
    return kErrorFunctionFailed;
}
GUEST_ROUTINE_AT(0x82234C50, UploadTitleStorage);

uint32_t DownloadTitleStorage(uint32_t, GuestAddress, uint32_t, GuestAddress, uint32_t, GuestAddress,
                              GuestAddress overlapped) {
    Complete(overlapped, kErrorFunctionFailed);
    return kErrorFunctionFailed;
}
GUEST_ROUTINE_AT(0x82234970, DownloadTitleStorage);

// ---- achievements ------------------------------------------------------------------------

void SetAchievementIds(std::vector<uint32_t> ids) { S().achievementIds = std::move(ids); }
void SetAchievementUnlockHook(std::function<void(uint32_t, uint32_t)> hook) { S().unlockHook = std::move(hook); }
void SetAchievementWritePolls(uint32_t polls) { S().writePolls = polls; }
void FailNextAchievementWrite() { S().failNextWrite = true; }
void FailNextAchievementWriteStart() { S().failNextStart = true; }
void ScriptContentCreator(int32_t isCreator) { S().scriptedCreator = isCreator; }
std::vector<uint32_t> AwardedAchievements(uint32_t user) { return LoadAwarded(ProfileOf(user)); }

uint32_t CreateAchievementEnumerator(uint32_t, uint32_t user, uint32_t, uint32_t, uint32_t first, uint32_t count,
                                     GuestAddress sizeOut, GuestAddress handleOut) {
    Services& s = S();
    std::string profile = ProfileOf(user);
    if (profile.empty()) return kErrorNoSuchUser;
    std::vector<uint32_t> awarded = LoadAwarded(profile);
    auto enumerator = std::make_shared<AchievementEnumerator>();
    for (size_t i = first; i < s.achievementIds.size() && enumerator->items.size() < count; ++i) {
        uint32_t id = s.achievementIds[i];
        enumerator->items.push_back({id, std::find(awarded.begin(), awarded.end(), id) != awarded.end()});
    }
    enumerator->perCall = count == 0 ? 1 : count;
    if (sizeOut) Store32(sizeOut, kAchievementDetailSize * enumerator->perCall);
    if (handleOut) Store32(handleOut, detail::InsertObject(enumerator));
    return 0;
}
GUEST_ROUTINE(CreateAchievementEnumerator);

uint32_t WriteAchievements(uint32_t count, GuestAddress records, GuestAddress overlapped) {
    Services& s = S();
    if (overlapped == 0 || count == 0 || count > 64 || s.failNextStart) {
        s.failNextStart = false;
        return kErrorFunctionFailed;
    }
    Services::PendingWrite write{s.writePolls, Load32(records), {}, s.failNextWrite};
    s.failNextWrite = false;
    for (uint32_t i = 0; i < count; ++i) write.ids.push_back(Load32(records + 8 * i + 4));
    Store32(overlapped, kErrorIoPending);
    s.writes[overlapped] = std::move(write);
    if (s.writes[overlapped].pollsLeft == 0) FinishAchievementWrite(overlapped);
    return kErrorIoPending;
}
GUEST_ROUTINE(WriteAchievements);

void FinishAchievementWrite(GuestAddress overlapped) {
    Services& s = S();
    auto it = s.writes.find(overlapped);
    if (it == s.writes.end()) return;
    Services::PendingWrite write = std::move(it->second);
    s.writes.erase(it);
    std::string profile = ProfileOf(write.user);
    if (write.fail || profile.empty() || !s.store) {
        Store32(overlapped, kErrorFunctionFailed);
        Store32(overlapped + 24, 0x80004005u);
        return;
    }
    std::vector<uint32_t> awarded = LoadAwarded(profile);
    std::vector<uint32_t> fresh;
    for (uint32_t id : write.ids) {
        if (std::find(s.achievementIds.begin(), s.achievementIds.end(), id) == s.achievementIds.end()) continue;
        if (std::find(awarded.begin(), awarded.end(), id) != awarded.end()) continue;
        awarded.push_back(id);
        fresh.push_back(id);
    }
    std::vector<uint8_t> bytes(awarded.size() * 4);
    if (!awarded.empty()) std::memcpy(bytes.data(), awarded.data(), bytes.size());
    if (uint32_t code = s.store->Write(profile, kSystemDevice, kAchievementsContent, kAchievementsFile, bytes)) {
        Store32(overlapped, code);
        Store32(overlapped + 24, 0x80070000u | code);
        return;
    }
    Store32(overlapped, 0);
    Store32(overlapped + 24, 0);
    for (uint32_t id : fresh)
        if (s.unlockHook) s.unlockHook(write.user, id);
}

uint32_t GetOverlappedExtendedError(GuestAddress overlapped) { return overlapped ? Load32(overlapped + 24) : 0; }
GUEST_ROUTINE(GetOverlappedExtendedError);

}  // namespace xapi
