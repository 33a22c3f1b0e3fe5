// The content store: saves survive cuts at every file operation, injected
// and real write failures, damaged files and a writer killed at every point
// of its progress.
#include "zuk/content_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/file_faults.h"
#include "support/log_capture.h"

namespace zuk::content {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Pattern(uint32_t generation, size_t size = 3000) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(generation * 31 + i * 7);
    std::memcpy(data.data(), &generation, sizeof generation);
    return data;
}

uint32_t GenerationOf(const std::vector<uint8_t>& data) {
    uint32_t g = 0;
    if (data.size() >= sizeof g) std::memcpy(&g, data.data(), sizeof g);
    return g;
}

class ContentStoreTest : public ::testing::Test {
public:
    ContentStoreTest() {
        root_ = fs::temp_directory_path() / ("zuk_content_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~ContentStoreTest() override { fs::remove_all(root_); }

    fs::path Folder() const { return root_ / "Player" / "hdd" / "Progress"; }
    uint32_t Save(ContentStore& store, const std::vector<uint8_t>& data) {
        return store.Write("Player", "hdd", "Progress", "save.dat", data);
    }
    ReadResult Load() const { return ContentStore(root_).Read("Player", "hdd", "Progress", "save.dat"); }
    void WriteRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path root_;
};

TEST_F(ContentStoreTest, ARoundTripIsByteEqualAndTheOldSaveBecomesTheBackup) {
    ContentStore store(root_);
    ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
    ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
    ReadResult r = Load();
    EXPECT_EQ(r.error, kErrorNone);
    EXPECT_EQ(r.data, Pattern(2));
    EXPECT_FALSE(r.fromBackup);
    EXPECT_TRUE(fs::exists(Folder() / "save.dat.bak"));
    EXPECT_FALSE(fs::exists(Folder() / "save.dat.new"));
}

TEST_F(ContentStoreTest, ACutAtEveryWritePointLeavesTheOldOrTheNewSave) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(Step::Count); ++s) {
        for (bool damagedCurrent : {false, true}) {
            fs::remove_all(root_);
            ContentStore store(root_);
            ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
            ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
            if (damagedCurrent) WriteRaw(Folder() / "save.dat", {1, 2, 3});
            store.cut_at = static_cast<Step>(s);
            Save(store, Pattern(3));
            // A fresh store, as after a restart.
            ReadResult r = Load();
            ASSERT_EQ(r.error, kErrorNone) << StepName(static_cast<Step>(s)) << " " << r.message;
            uint32_t g = GenerationOf(r.data);
            std::vector<uint32_t> allowed = damagedCurrent ? std::vector<uint32_t>{1, 3} : std::vector<uint32_t>{2, 3};
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), g), allowed.end())
                << StepName(static_cast<Step>(s)) << " damaged " << damagedCurrent << " read " << g;
            EXPECT_EQ(r.data, Pattern(g));
            // The next save goes through whatever the cut left behind.
            store.cut_at = Step::Count;
            ASSERT_EQ(Save(store, Pattern(4)), kErrorNone) << StepName(static_cast<Step>(s));
            EXPECT_EQ(Load().data, Pattern(4));
        }
    }
}

TEST_F(ContentStoreTest, AnInjectedErrorIsReportedAndKeepsTheOldSave) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(Step::Count); ++s) {
        for (uint32_t code : {kErrorDiskFull, kErrorDeviceGone, kErrorShortTransfer, kErrorCorrupt}) {
            fs::remove_all(root_);
            ContentStore store(root_);
            ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
            ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
            store.inject = [&](Step step) { return step == static_cast<Step>(s) ? code : 0u; };
            uint32_t result = Save(store, Pattern(3));
            ReadResult r = Load();
            ASSERT_EQ(r.error, kErrorNone);
            if (static_cast<Step>(s) == Step::MoveAsideBad) {
                // Only a damaged save is moved aside: this save never got there.
                EXPECT_EQ(result, kErrorNone);
                continue;
            }
            EXPECT_EQ(result, code) << StepName(static_cast<Step>(s));
            if (static_cast<Step>(s) == Step::FlushFolder) {
                EXPECT_TRUE(r.data == Pattern(3) || r.data == Pattern(2));  // in place, not known durable
            } else {
                EXPECT_EQ(r.data, Pattern(2)) << StepName(static_cast<Step>(s));
            }
            EXPECT_FALSE(fs::exists(Folder() / "save.dat.new"));
        }
    }
}

TEST_F(ContentStoreTest, DamagedFilesAreRefusedWithAClearMessageAndNeverDeleted) {
    std::vector<uint8_t> good = SealSave(Pattern(5));
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> badMagic = good;
    badMagic[0] ^= 0xFF;
    std::vector<uint8_t> badVersion = good;
    badVersion[7] = 9;
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 100);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> flipped = good;
    flipped[2000] ^= 1;
    for (const Damage& d : {Damage{"empty", {}, "shorter than its header"}, Damage{"short", {1, 2, 3}, "shorter"},
                            Damage{"magic", badMagic, "not a save file"}, Damage{"version", badVersion, "version 9"},
                            Damage{"truncated", truncated, "truncated"}, Damage{"longer", longer, "truncated"},
                            Damage{"flipped", flipped, "checksum"}}) {
        HeaderCheck check = CheckSaveFile(d.bytes);
        EXPECT_FALSE(check.ok) << d.what;
        EXPECT_NE(check.problem.find(d.says), std::string::npos) << d.what << ": " << check.problem;

        // With a good backup the backup is read and the player told.
        fs::remove_all(root_);
        ContentStore store(root_);
        ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
        ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
        WriteRaw(Folder() / "save.dat", d.bytes);
        ReadResult r = Load();
        EXPECT_EQ(r.error, kErrorNone) << d.what;
        EXPECT_TRUE(r.fromBackup);
        EXPECT_EQ(r.data, Pattern(1));
        EXPECT_NE(r.message.find("was loaded instead"), std::string::npos) << r.message;
        EXPECT_TRUE(fs::exists(Folder() / "save.dat"));  // not deleted

        // With none the read fails as damaged.
        fs::remove(Folder() / "save.dat.bak");
        r = Load();
        EXPECT_EQ(r.error, kErrorCorrupt) << d.what;
        EXPECT_TRUE(r.data.empty());
        EXPECT_NE(r.message.find("nothing was loaded"), std::string::npos) << r.message;
        EXPECT_TRUE(fs::exists(Folder() / "save.dat"));

        // The next save moves the damaged file aside and writes the new one.
        ASSERT_EQ(Save(store, Pattern(3)), kErrorNone);
        EXPECT_EQ(Load().data, Pattern(3));
        EXPECT_TRUE(fs::exists(Folder() / "save.dat.bad.1"));
    }
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Said(const guest::testing::LogCapture& log, const std::string& text) {
    for (const auto& line : log.Lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// Every damaged or unreadable generation a save sets aside is kept, each
// under a number of its own, never one over another: the 8 latest, the
// log naming each older one as it goes. An unreadable save is called the
// same by the load that refuses it and by the save that sets it aside.
TEST_F(ContentStoreTest, EveryGenerationSetAsideIsKeptUpToItsBound) {
    ContentStore store(root_);
    ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
    fs::path current = Folder() / "save.dat";
    // Two damaged saves in turn: both kept, as they were.
    std::vector<std::vector<uint8_t>> damaged;
    for (uint32_t generation = 2; generation <= 3; ++generation) {
        ASSERT_EQ(Save(store, Pattern(generation)), kErrorNone);
        std::vector<uint8_t> bytes = ReadAll(current);
        bytes[100] ^= 0x40;
        WriteRaw(current, bytes);
        damaged.push_back(bytes);
    }
    // (the save of generation 3 set the damaged 2 aside, the save of 4 the damaged 3)
    ASSERT_EQ(Save(store, Pattern(4)), kErrorNone);
    EXPECT_EQ(ReadAll(Folder() / "save.dat.bad.1"), damaged[0]);
    EXPECT_EQ(ReadAll(Folder() / "save.dat.bad.2"), damaged[1]);
    EXPECT_EQ(Load().data, Pattern(4));

    // A save the host will not hand over: the load and the save both say it
    // cannot be read, and the save keeps it aside too.
    const std::string cause = std::string("cannot be read: ") + std::strerror(EACCES);
    fs::permissions(Folder(), fs::perms::all);
    fs::remove(Folder() / "save.dat.bak");
    {
        guest::testing::LockedTree locked(current, 0);
        ReadResult r = Load();
        EXPECT_EQ(r.error, kErrorAccessDenied) << r.message;
        EXPECT_NE(r.message.find("The save " + current.string() + " " + cause), std::string::npos) << r.message;
        guest::testing::LogCapture log("io");
        ASSERT_EQ(Save(store, Pattern(5)), kErrorNone);
        EXPECT_TRUE(Said(log, "the file on disk " + cause + "; it was moved aside as save.dat.bad.3"));
    }
    EXPECT_EQ(Load().data, Pattern(5));
    EXPECT_TRUE(fs::exists(Folder() / "save.dat.bad.3"));

    // An older store's single file set aside counts as the oldest; past 8
    // the oldest go, each named.
    WriteRaw(Folder() / "save.dat.bad", {1, 2, 3});
    std::vector<std::string> removed;
    for (uint32_t generation = 6; generation <= 12; ++generation) {
        WriteRaw(current, {static_cast<uint8_t>(generation)});
        guest::testing::LogCapture log("io");
        ASSERT_EQ(Save(store, Pattern(generation)), kErrorNone);
        for (const auto& line : log.Lines())
            if (size_t at = line.text.find("the oldest, "); at != std::string::npos)
                removed.push_back(line.text.substr(at + 12, line.text.find(',', at + 12) - at - 12));
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"save.dat.bad", "save.dat.bad.1", "save.dat.bad.2"}));
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(Folder()))
        if (entry.path().filename().string().starts_with("save.dat.bad")) kept.push_back(entry.path().filename());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"save.dat.bad.10", "save.dat.bad.3", "save.dat.bad.4", "save.dat.bad.5",
                                              "save.dat.bad.6", "save.dat.bad.7", "save.dat.bad.8", "save.dat.bad.9"}));
    EXPECT_EQ(ReadAll(Folder() / "save.dat.bad.10"), std::vector<uint8_t>{12});
    EXPECT_EQ(store.SaveFiles("Player", "hdd", "Progress"), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(Load().data, Pattern(12));
}

TEST_F(ContentStoreTest, NoSaveIsNotFoundAndNamesAreChecked) {
    EXPECT_EQ(Load().error, kErrorNotFound);
    ContentStore store(root_);
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:d", "1234567890123456789012345678901234567890123"}) {
        EXPECT_FALSE(ContentStore::IsValidName(bad)) << bad;
        EXPECT_NE(store.Write("Player", "hdd", bad, "save.dat", Pattern(1)), kErrorNone);
        EXPECT_EQ(store.Read("Player", "hdd", bad, "save.dat").error, kErrorNotFound);
    }
    EXPECT_TRUE(ContentStore::IsValidName("123456789012345678901234567890123456789012"));
}

TEST_F(ContentStoreTest, TheListHoldsOnlyFoldersTheStoreMade) {
    ContentStore store(root_);
    ASSERT_EQ(store.Write("Player", "hdd", "B", "save.dat", Pattern(1)), kErrorNone);
    ASSERT_EQ(store.Write("Player", "hdd", "A", "save.dat", Pattern(1)), kErrorNone);
    fs::create_directories(root_ / "Player" / "hdd" / "Stranger");
    WriteRaw(root_ / "Player" / "hdd" / "Stranger" / "notes", {1, 2, 3});
    WriteRaw(root_ / "Player" / "hdd" / "file", {1});
    EXPECT_EQ(store.List("Player", "hdd"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(store.List("Player", "..").empty());
    EXPECT_TRUE(store.List("Nobody", "hdd").empty());
    EXPECT_FALSE(fs::exists(root_ / "Player" / "hdd" / "Stranger" / ".content"));
}

// The list says there is a save exactly when a read finds one or cannot tell
// (it fails as an I/O error, not as "none" or "damaged"): a folder that lost
// its marker beside an intact save, or beside one that cannot be read now, is
// listed (and marked again), one whose saves are gone is not, whatever a first
// save cut short left.
TEST_F(ContentStoreTest, TheListAgreesWithTheRead) {
    struct Case {
        const char* what;
        // Done before the list; what it returns lives through the list and the read.
        std::function<std::shared_ptr<void>(ContentStoreTest&, ContentStore&)> make;
    };
    std::vector<Case> cases = {
        {"marker lost",
         [](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
             EXPECT_EQ(t.Save(store, Pattern(1)), kErrorNone);
             fs::remove(t.Folder() / ".content");
             return nullptr;
         }},
        {"marker lost, only the backup left",
         [](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
             EXPECT_EQ(t.Save(store, Pattern(1)), kErrorNone);
             EXPECT_EQ(t.Save(store, Pattern(2)), kErrorNone);
             fs::remove(t.Folder() / ".content");
             fs::remove(t.Folder() / "save.dat");
             return nullptr;
         }},
        {"marker lost, the save not readable",
         [](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
             EXPECT_EQ(t.Save(store, Pattern(1)), kErrorNone);
             EXPECT_EQ(t.Save(store, Pattern(2)), kErrorNone);
             fs::remove(t.Folder() / ".content");
             return std::make_shared<guest::testing::LockedTree>(
                 std::vector<fs::path>{t.Folder() / "save.dat", t.Folder() / "save.dat.bak"}, 0);
         }},
        {"save files deleted",
         [](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
             EXPECT_EQ(t.Save(store, Pattern(1)), kErrorNone);
             EXPECT_EQ(t.Save(store, Pattern(2)), kErrorNone);
             fs::remove(t.Folder() / "save.dat");
             fs::remove(t.Folder() / "save.dat.bak");
             return nullptr;
         }},
        {"only a damaged file set aside",
         [](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
             EXPECT_EQ(t.Save(store, Pattern(1)), kErrorNone);
             fs::rename(t.Folder() / "save.dat", t.Folder() / "save.dat.bad");
             return nullptr;
         }},
    };
    for (uint32_t s = 0; s < static_cast<uint32_t>(Step::Count); ++s) {
        cases.push_back(
            {StepName(static_cast<Step>(s)), [s](ContentStoreTest& t, ContentStore& store) -> std::shared_ptr<void> {
                 store.cut_at = static_cast<Step>(s);
                 t.Save(store, Pattern(1));  // the very first save, cut there
                 return nullptr;
             }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        ContentStore store(root_);
        std::shared_ptr<void> fault = c.make(*this, store);
        bool marked = fs::exists(Folder() / ".content");
        guest::testing::LogCapture log("io");
        bool listed = store.List("Player", "hdd") == std::vector<std::string>{"Progress"};
        ReadResult r = Load();
        fault.reset();
        EXPECT_EQ(listed, r.error != kErrorNotFound && r.error != kErrorCorrupt) << r.message;
        if (listed && !marked) {
            bool said = false;
            for (const auto& line : log.Lines())
                said = said || line.text.find("had lost its .content marker") != std::string::npos;
            EXPECT_TRUE(said);
            // Put back where the folder can be written.
            if (r.error == kErrorNone) {
                EXPECT_TRUE(fs::exists(Folder() / ".content"));
            }
        }
    }
}

// A pipe or a folder where the save should be: the backup is read, and the
// read never opens it (a pipe would hold the read until a writer came).
TEST_F(ContentStoreTest, TheReadOpensOnlyRegularFiles) {
    for (bool pipe : {true, false}) {
        fs::remove_all(root_);
        ContentStore store(root_);
        ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
        ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
        fs::path current = Folder() / "save.dat";
        fs::remove(current);
        int holder = -1;
        if (pipe) {
            ASSERT_EQ(::mkfifo(current.c_str(), 0644), 0);
            holder = ::open(current.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // so that no open of it blocks
            ASSERT_GE(holder, 0);
        } else {
            fs::create_directories(current / "inside");
        }
        guest::testing::OpenWatch watch(current);
        ASSERT_TRUE(watch.Watching());
        ReadResult r = Load();
        EXPECT_EQ(r.error, kErrorNone) << r.message;
        EXPECT_EQ(r.data, Pattern(1));
        EXPECT_NE(r.message.find(pipe ? "is a named pipe, not a file" : "is a folder, not a file"), std::string::npos)
            << r.message;
        EXPECT_EQ(store.SaveFiles("Player", "hdd", "Progress"), std::vector<std::string>{"save.dat"});
        // The next save sets it aside.
        ASSERT_EQ(Save(store, Pattern(3)), kErrorNone);
        EXPECT_FALSE(watch.Opened()) << (pipe ? "pipe" : "folder");
        EXPECT_EQ(Load().data, Pattern(3));
        EXPECT_TRUE(fs::exists(Folder() / "save.dat.bad.1"));
        if (holder >= 0) ::close(holder);
    }
}

// Whatever lies at the temporary name (a pipe, a link to a file elsewhere, left
// there by damage or by hand) is replaced, never opened or written through: a
// save is written only inside its own folder, and never waits on a pipe.
TEST_F(ContentStoreTest, TheWriteNeverOpensWhatLiesAtItsTemporaryName) {
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "link");
        fs::remove_all(root_);
        ContentStore store(root_);
        ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
        fs::path temp = Folder() / "save.dat.new";
        fs::path elsewhere = root_ / "elsewhere";
        WriteRaw(elsewhere, {9, 9, 9});
        int holder = -1;
        if (pipe) {
            ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0);
            holder = ::open(temp.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // so that no open of it blocks
            ASSERT_GE(holder, 0);
        } else {
            fs::create_symlink(elsewhere, temp);
        }
        guest::testing::OpenWatch watch(pipe ? temp : elsewhere);
        ASSERT_TRUE(watch.Watching());
        EXPECT_EQ(Save(store, Pattern(2)), kErrorNone);
        EXPECT_FALSE(watch.Opened());
        EXPECT_EQ(Load().data, Pattern(2));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder() / "save.dat")));
        std::vector<uint8_t> kept;
        std::string problem;
        ASSERT_EQ(ReadRegularFile(elsewhere, 100, kept, problem), 0) << problem;
        EXPECT_EQ(kept, (std::vector<uint8_t>{9, 9, 9}));
        if (holder >= 0) ::close(holder);
    }
}

// A save that cannot be read is not a damaged one: the read fails with the
// I/O error, names the cause, and the files stay as they are.
TEST_F(ContentStoreTest, AnUnreadableSaveIsAnIoErrorNotDamage) {
    ContentStore store(root_);
    ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
    ASSERT_EQ(Save(store, Pattern(2)), kErrorNone);
    ReadResult r;
    {
        guest::testing::LockedTree locked(Folder(), 0);
        r = Load();
    }
    EXPECT_EQ(r.error, kErrorAccessDenied) << r.message;
    EXPECT_TRUE(r.data.empty());
    EXPECT_NE(r.message.find(std::strerror(EACCES)), std::string::npos) << r.message;
    EXPECT_EQ(Load().data, Pattern(2));
}

// A write that really fails (a full disk, a read-only folder) answers its
// error, names the cause in the log and keeps the previous save.
TEST_F(ContentStoreTest, AFailedWriteNamesItsCauseAndKeepsTheSave) {
    struct Case {
        const char* what;
        uint32_t error;
        int cause;
    };
    for (Case c : {Case{"disk full", kErrorDiskFull, EFBIG}, Case{"read-only", kErrorAccessDenied, EACCES}}) {
        fs::remove_all(root_);
        ContentStore store(root_);
        ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
        guest::testing::LogCapture log("io");
        uint32_t result = 0;
        if (c.cause == EFBIG) {
            guest::testing::WriteLimit full(0);
            result = Save(store, Pattern(2));
        } else {
            guest::testing::LockedTree locked(root_, 0555);
            result = Save(store, Pattern(2));
        }
        EXPECT_EQ(result, c.error) << c.what;
        bool named = false;
        for (const auto& line : log.Lines())
            named = named || line.text.find(std::strerror(c.cause)) != std::string::npos;
        EXPECT_TRUE(named) << c.what;
        EXPECT_EQ(Load().data, Pattern(1)) << c.what;
    }
}

// A writer killed at chosen points of its progress, 200 times: after every
// kill a fresh store reads a whole save, never an older one than before, never
// none. The points are the store's file operations over two saves; at each
// the writer is killed once while held before it (the save seen is then known
// exactly) and once while it runs on past it.
TEST_F(ContentStoreTest, AWriterKilledAtEveryPointOfItsProgressNeverLosesTheSave) {
    {
        ContentStore store(root_);
        ASSERT_EQ(Save(store, Pattern(1)), kErrorNone);
    }
    constexpr uint32_t kStepsPerSave = 8;  // over a good current save: no damaged file to move aside
    constexpr uint32_t kPoints = 2 * kStepsPerSave + 1;
    uint32_t last = 1;
    for (uint32_t kill = 0; kill < 200; ++kill) {
        uint32_t k = 1 + kill % kPoints;
        bool hold = (kill / kPoints) % 2 == 0;
        int progress[2], never[2];
        ASSERT_EQ(::pipe(progress), 0);
        ASSERT_EQ(::pipe(never), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            ::close(never[1]);
            ContentStore store(root_);
            uint32_t steps = 0;
            store.inject = [&](Step) {
                char step = 1;
                (void)!::write(progress[1], &step, 1);
                if (++steps == k && hold) (void)!::read(never[0], &step, 1);  // until killed
                return 0u;
            };
            for (uint32_t g = last + 1;; ++g) store.Write("Player", "hdd", "Progress", "save.dat", Pattern(g));
        }
        ::close(progress[1]);
        ::close(never[0]);
        uint32_t seen = 0;
        for (char step; seen < k && ::read(progress[0], &step, 1) == 1;) ++seen;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        ::close(never[1]);
        ASSERT_EQ(seen, k) << "the writer stopped on its own";
        ReadResult r = Load();
        ASSERT_EQ(r.error, kErrorNone) << "kill " << kill << ": " << r.message;
        uint32_t g = GenerationOf(r.data);
        ASSERT_EQ(r.data, Pattern(g)) << "kill " << kill;
        ASSERT_GE(g, last) << "kill " << kill;
        if (hold) {
            // Held before operation k: the saves before it are done, and the
            // one under way shows only once it was renamed into place.
            uint32_t done = (k - 1) / kStepsPerSave;
            bool renamed = (k - 1) % kStepsPerSave == kStepsPerSave - 1;
            EXPECT_EQ(g, last + done + (renamed ? 1 : 0)) << "kill " << kill << " at " << k;
        }
        last = g;
    }
    EXPECT_GT(last, 1u);
}

}  // namespace
}  // namespace zuk::content
