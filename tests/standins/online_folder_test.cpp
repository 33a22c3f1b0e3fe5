// The online service's shared folder against what another program or user
// may put in it: pipes, folders, links (to a device, to a file elsewhere)
// and oversized files where the service reads, links, pipes and folders
// where it writes its temporary and lock files, and a folder that is not the
// user's alone. Nothing there may stop the service, nor make it write outside the
// folder. Each run is a child process of its own, with an alarm as its hang
// guard: a reader that waited on a pipe would otherwise wait for ever.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/online/online_service.h"
#include "support/child_run.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using zuk::online::ServiceFolder;
using zuk::online::ServiceSession;

constexpr uint32_t kAddress = 0x7F000002;
constexpr char kPresenceName[] = "presence-7f000002";
constexpr char kBlobName[] = "stats-00000001";
constexpr char kVictimText[] = "the user's own file, outside the folder";

ServiceSession SomeSession() {
    ServiceSession s;
    for (size_t i = 0; i < zuk::online::kSessionIdBytes; ++i) s.id[i] = static_cast<uint8_t>(0x10 + i);
    for (size_t i = 0; i < zuk::online::kSessionKeyBytes; ++i) s.key[i] = static_cast<uint8_t>(0xA0 + i);
    s.hostAddress = kAddress;
    std::strcpy(s.hostName, "Host");
    return s;
}

std::string SessionName() { return "session-" + zuk::online::SessionIdText(SomeSession().id); }

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What may stand at a name of the folder.
enum class Hostile { kPipe, kFolder, kDeviceLink, kLinkToFile, kOversized, kPlainReadableFile };

const char* NameOf(Hostile h) {
    switch (h) {
        case Hostile::kPipe:
            return "a pipe";
        case Hostile::kFolder:
            return "a folder";
        case Hostile::kDeviceLink:
            return "a link to a device";
        case Hostile::kLinkToFile:
            return "a link to a file outside";
        case Hostile::kOversized:
            return "an oversized file";
        case Hostile::kPlainReadableFile:
            return "a plain file others may read";
    }
    return "?";
}

class OnlineFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "online-folder-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        top_ = pattern;
        folder_ = top_ / "online";
        victim_ = top_ / "victim";
        WriteText(victim_, kVictimText);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(top_ / "shared", fs::perms::owner_all, ec);
        fs::remove_all(top_, ec);
    }
    // Puts `h` at `name` in the folder (the folder made first, as the service makes it).
    void Place(Hostile h, const std::string& name, const std::vector<uint8_t>& content = {}) const {
        ::mkdir(folder_.c_str(), 0700);
        const fs::path at = folder_ / name;
        switch (h) {
            case Hostile::kPipe:
                ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
                break;
            case Hostile::kFolder:
                ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
                break;
            case Hostile::kDeviceLink:
                ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0);
                break;
            case Hostile::kLinkToFile: {
                // The file elsewhere holds what a good file at the name would.
                if (!content.empty()) {
                    std::ofstream(victim_, std::ios::binary)
                        .write(reinterpret_cast<const char*>(content.data()),
                               static_cast<std::streamsize>(content.size()));
                }
                ASSERT_EQ(::symlink(victim_.c_str(), at.c_str()), 0);
                break;
            }
            case Hostile::kOversized:
                WriteText(at, std::string(64 * 1024, 'x'));
                break;
            case Hostile::kPlainReadableFile:
                WriteText(at, "old");
                ::chmod(at.c_str(), 0644);
                break;
        }
    }
    fs::path top_, folder_, victim_;
};

// ---- where the service reads ---------------------------------------------------------------

struct ReadOutcome {
    bool found = false;     // the read took the file
    bool refused = false;   // the folder counted it as refused
    bool finished = false;  // the child got this far
};

struct ReadPlace {
    const char* what;
    std::string name;
    std::vector<uint8_t> good;  // what a good file there holds
    std::function<bool(ServiceFolder&)> read;
};

std::vector<ReadPlace> ReadPlaces() {
    const ServiceSession s = SomeSession();
    std::vector<uint8_t> stamp(8, 0);
    return {
        {"a session's load", SessionName(), zuk::online::EncodeSession(s),
         [](ServiceFolder& f) {
             ServiceSession out;
             return f.Load(SomeSession().id, &out);
         }},
        {"the session list", SessionName(), zuk::online::EncodeSession(s),
         [](ServiceFolder& f) { return !f.List().empty(); }},
        {"a presence stamp", kPresenceName, stamp, [](ServiceFolder& f) { return f.IsPresent(kAddress, 100, 1000); }},
        {"a statistics board",
         kBlobName,
         {'S', 'T', 'B', '1'},
         [](ServiceFolder& f) {
             std::vector<uint8_t> bytes;
             return f.ReadBlob(kBlobName, &bytes, 4096);
         }},
    };
}

TEST_F(OnlineFolderTest, WhatIsNoPlainFileOfTheUsersIsRefusedWhereverTheServiceReads) {
    for (const ReadPlace& place : ReadPlaces()) {
        for (Hostile h :
             {Hostile::kPipe, Hostile::kFolder, Hostile::kDeviceLink, Hostile::kLinkToFile, Hostile::kOversized}) {
            SCOPED_TRACE(std::string(place.what) + " finds " + NameOf(h));
            std::error_code ec;
            fs::remove_all(folder_, ec);
            Place(h, place.name, place.good);
            const auto results =
                guest::testing::RunInChildProcessesAtOnce<ReadOutcome>({[&] {
                                                                           ServiceFolder folder;
                                                                           ReadOutcome r;
                                                                           if (!folder.Open(folder_.string())) return r;
                                                                           r.found = place.read(folder);
                                                                           r.refused = folder.refusedFiles() > 0;
                                                                           r.finished = true;
                                                                           return r;
                                                                       }},
                                                                       20);
            EXPECT_TRUE(results[0].finished) << "the read did not come back";
            EXPECT_FALSE(results[0].found);
            EXPECT_TRUE(results[0].refused);
        }
    }
}

TEST_F(OnlineFolderTest, AGoodFileIsStillReadAndARefusalIsLoggedOnce) {
    ServiceFolder folder;
    ASSERT_TRUE(folder.Open(folder_.string()));
    const ServiceSession s = SomeSession();
    ASSERT_TRUE(folder.Publish(s));
    ServiceSession back;
    EXPECT_TRUE(folder.Load(s.id, &back));
    EXPECT_EQ(std::memcmp(back.key, s.key, sizeof s.key), 0);
    EXPECT_EQ(folder.refusedFiles(), 0u);

    ASSERT_EQ(::mkfifo((folder_ / kPresenceName).c_str(), 0600), 0);
    guest::testing::LogCapture log("online");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(folder.IsPresent(kAddress, 100, 1000));
    EXPECT_EQ(folder.refusedFiles(), 5u);
    size_t named = 0;
    for (const auto& line : log.CategoryLines())
        if (line.text.find(kPresenceName) != std::string::npos && line.text.find("pipe") != std::string::npos) ++named;
    EXPECT_EQ(named, 1u) << "the refusal is said once";
}

// ---- where the service writes ---------------------------------------------------------------

struct WriteOutcome {
    bool written = false;
    bool finished = false;
    bool regular = false;  // what stands at the written name is a plain file
    uint32_t mode = 0;     // its permission bits
};

struct WritePlace {
    const char* what;
    std::string target;                                       // the file written
    std::function<std::string(pid_t)> hostileName;            // where the hostile thing stands
    std::function<bool(ServiceFolder&, const fs::path&)> op;  // the folder and its path
    bool lockFile = false;  // the target is a lock file: a plain one of the user's is used as it stands
};

std::vector<WritePlace> WritePlaces() {
    const std::string session = SessionName();
    auto publish = [](ServiceFolder& f, const fs::path&) { return f.Publish(SomeSession()); };
    auto blob = [](ServiceFolder& f, const fs::path&) { return f.WriteBlob(kBlobName, {'S', 'T', 'B', '1'}); };
    auto presence = [](ServiceFolder& f, const fs::path&) {
        f.ShowPresence(kAddress, 100);
        return f.IsPresent(kAddress, 100, 1000);
    };
    auto update = [](ServiceFolder& f, const fs::path&) {
        return f.Publish(SomeSession()) && f.Update(SomeSession().id, [](ServiceSession& s) { s.started = 1; });
    };
    auto claim = [](ServiceFolder&, const fs::path& path) {
        int held = -1;
        const bool claimed = zuk::online::ClaimLoopbackAddress(path.string(), &held) == kAddress;
        if (held >= 0) ::close(held);
        return claimed;
    };
    auto pidName = [](std::string base) { return [base](pid_t pid) { return base + std::to_string(pid); }; };
    auto fixed = [](std::string name) { return [name](pid_t) { return name; }; };
    return {
        {"a session's temporary file", session, pidName(session + ".tmp"), publish},
        {"the folder's lock, publishing", session, fixed("lock"), publish},
        {"the lock's own temporary file", session, pidName("lock.new"), publish},
        {"the folder's lock, updating", session, fixed("lock"), update},
        {"a board's temporary file", kBlobName, pidName(std::string(kBlobName) + ".tmp"), blob},
        {"the folder's lock, writing a board", kBlobName, fixed("lock"), blob},
        {"a presence stamp's temporary file", kPresenceName, pidName(std::string(kPresenceName) + ".tmp"), presence},
        {"a presence stamp", kPresenceName, fixed(kPresenceName), presence},
        {"a session's file", session, fixed(session), publish},
        {"an address lock", "address-7f000002.lock", fixed("address-7f000002.lock"), claim, true},
        {"an address lock's temporary file", "address-7f000002.lock", pidName("address-7f000002.lock.new"), claim},
    };
}

TEST_F(OnlineFolderTest, LinksAndPipesAtTemporaryAndLockNamesAreNeverWrittenThrough) {
    for (const WritePlace& place : WritePlaces()) {
        for (Hostile h : {Hostile::kLinkToFile, Hostile::kDeviceLink, Hostile::kPipe, Hostile::kPlainReadableFile}) {
            SCOPED_TRACE(std::string(place.what) + " holds " + NameOf(h));
            std::error_code ec;
            fs::remove_all(folder_, ec);
            WriteText(victim_, kVictimText);
            const auto results = guest::testing::RunInChildProcessesAtOnce<WriteOutcome>(
                {[&] {
                    WriteOutcome r;
                    Place(h, place.hostileName(::getpid()));
                    ServiceFolder folder;
                    if (!folder.Open(folder_.string())) return r;
                    r.written = place.op(folder, folder_);
                    struct stat st {};
                    if (::lstat((folder_ / place.target).c_str(), &st) == 0) {
                        r.regular = S_ISREG(st.st_mode);
                        r.mode = st.st_mode & 07777;
                    }
                    r.finished = true;
                    return r;
                }},
                20);
            EXPECT_TRUE(results[0].finished) << "the write did not come back";
            EXPECT_TRUE(results[0].written);
            EXPECT_TRUE(results[0].regular);
            if (!place.lockFile || h != Hostile::kPlainReadableFile) {
                EXPECT_EQ(results[0].mode, 0600u) << "only the user may read what holds a session's key";
            }
            EXPECT_EQ(ReadText(victim_), kVictimText) << "the file outside the folder was written";
        }
    }
}

// A folder where the service writes (its lock, a presence stamp, a session's or a board's file,
// their temporary names): an empty one is nobody's file and is replaced; one with something in
// it is left as it is, and the write is refused with the reason, which the folder keeps as what
// blocks the service until the name works again. An address lock's folder passes the address
// over, as anything else there does.
TEST_F(OnlineFolderTest, AFolderWhereTheServiceWritesIsReplacedWhenEmptyAndElseRefusedWithTheReason) {
    struct Outcome {
        bool finished = false;
        bool written = false;
        bool regular = false;     // a plain file stands at the written name
        bool blocked = false;     // the folder says what blocks it
        bool blockNamed = false;  // naming the folder's name and that it holds files
        bool kept = false;        // the file inside the folder is still there
    };
    for (const WritePlace& place : WritePlaces()) {
        for (const bool holdsFile : {false, true}) {
            SCOPED_TRACE(std::string(place.what) +
                         (holdsFile ? " is a folder with a file in it" : " is an empty folder"));
            std::error_code ec;
            fs::remove_all(folder_, ec);
            const auto results = guest::testing::RunInChildProcessesAtOnce<Outcome>(
                {[&] {
                    Outcome r;
                    const std::string name = place.hostileName(::getpid());
                    Place(Hostile::kFolder, name);
                    if (holdsFile) WriteText(folder_ / name / "kept", kVictimText);
                    ServiceFolder folder;
                    if (!folder.Open(folder_.string())) return r;
                    r.written = place.op(folder, folder_);
                    struct stat st {};
                    r.regular = ::lstat((folder_ / place.target).c_str(), &st) == 0 && S_ISREG(st.st_mode);
                    const std::string& blocked = folder.blocked();
                    r.blocked = !blocked.empty();
                    r.blockNamed =
                        blocked.find((folder_ / name).string() + " is a folder with files in it") != std::string::npos;
                    r.kept = ReadText(folder_ / name / "kept") == kVictimText;
                    r.finished = true;
                    return r;
                }},
                20);
            ASSERT_TRUE(results[0].finished) << "the write did not come back";
            const Outcome& r = results[0];
            if (!holdsFile) {
                EXPECT_TRUE(r.written);
                EXPECT_TRUE(r.regular);
                EXPECT_FALSE(r.blocked);
                continue;
            }
            EXPECT_FALSE(r.written);
            EXPECT_TRUE(r.kept) << "what the folder held is gone";
            const bool addressLock = place.target.rfind("address-", 0) == 0;
            EXPECT_EQ(r.blocked, !addressLock) << "an address lock's folder only passes its address over";
            if (!addressLock) EXPECT_TRUE(r.blockNamed);
        }
    }
}

// A presence stamp that cannot be read (something else at its name) is told apart from a host
// that is not there, with the reason; once a stamp stands there again, it is read.
TEST_F(OnlineFolderTest, APresenceThatCannotBeReadIsToldApartFromAnAbsentOne) {
    ServiceFolder folder;
    ASSERT_TRUE(folder.Open(folder_.string()));
    std::string why;
    EXPECT_EQ(folder.PresenceOf(kAddress, 100, 1000, &why), ServiceFolder::Presence::kNone);
    EXPECT_EQ(why, "");
    for (Hostile h : {Hostile::kFolder, Hostile::kPipe, Hostile::kOversized}) {
        SCOPED_TRACE(NameOf(h));
        std::error_code ec;
        fs::remove_all(folder_ / kPresenceName, ec);
        Place(h, kPresenceName);
        why.clear();
        EXPECT_EQ(folder.PresenceOf(kAddress, 100, 1000, &why), ServiceFolder::Presence::kUnreadable);
        EXPECT_EQ(why.rfind((folder_ / kPresenceName).string() + " is ", 0), 0u) << why;
        EXPECT_FALSE(folder.IsPresent(kAddress, 100, 1000));
    }
    fs::remove_all(folder_ / kPresenceName);
    folder.ShowPresence(kAddress, 100);
    EXPECT_EQ(folder.PresenceOf(kAddress, 100, 1000), ServiceFolder::Presence::kShown);
    EXPECT_EQ(folder.PresenceOf(kAddress, 2000, 1000), ServiceFolder::Presence::kNone) << "a stamp past the lapse";
}

// ---- the folder itself ------------------------------------------------------------------------

TEST_F(OnlineFolderTest, AFolderThatIsNotTheUsersAloneIsRefusedWithTheWayOut) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool opens;
        const char* said;  // part of the log line, for a refusal
        uint32_t modeAfter;
    };
    const Case cases[] = {
        {"made by the service", [](const fs::path&) {}, true, nullptr, 0700},
        {"the user's, readable by others", [](const fs::path& p) { ::mkdir(p.c_str(), 0755); }, true, nullptr, 0700},
        {"writable by everyone",
         [](const fs::path& p) {
             ::mkdir(p.c_str(), 0777);
             ::chmod(p.c_str(), 0777);
         },
         false, "chmod 700", 0777},
        {"writable by the group",
         [](const fs::path& p) {
             ::mkdir(p.c_str(), 0770);
             ::chmod(p.c_str(), 0770);
         },
         false, "chmod 700", 0770},
        {"of another owner",
         [](const fs::path& p) {
             ::mkdir(p.c_str(), 0700);
             ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0) << "the tests run as root";
         },
         false, "another user", 0700},
        {"a file, not a folder", [](const fs::path& p) { WriteText(p, "x"); }, false, "not a folder", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = top_ / "shared";
        std::error_code ec;
        fs::remove_all(path, ec);
        c.make(path);
        guest::testing::LogCapture log("online");
        ServiceFolder folder;
        EXPECT_EQ(folder.Open(path.string()), c.opens);
        EXPECT_EQ(folder.IsOpen(), c.opens);
        if (c.said) {
            bool said = false;
            for (const auto& line : log.CategoryLines()) said |= line.text.find(c.said) != std::string::npos;
            EXPECT_TRUE(said) << "the log says why and how to fix it";
            EXPECT_FALSE(folder.Publish(SomeSession()));
        } else {
            EXPECT_TRUE(folder.Publish(SomeSession()));
        }
        struct stat st {};
        if (c.modeAfter != 0) {
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
        }
        EXPECT_FALSE(fs::exists(path / SessionName()) && !c.opens) << "nothing is written into a refused folder";
    }
}

}  // namespace
