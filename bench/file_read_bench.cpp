// Reading a 64 MiB archive member through the request queue and the per-frame
// pump, against a plain host read of the same bytes from the same file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/records/read_completion.h"
#include "guest/kit.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"

namespace file_read_bench {

using namespace guest;
using namespace game::platform;
namespace fs = std::filesystem;

constexpr uint32_t kMemberSize = 64u << 20;
constexpr uint32_t kDataBase = 2048;
constexpr GuestAddress kBuffer = 0x40000000;
constexpr GuestAddress kCompletion = 0x3F000000;

struct World {
    zuk::GuestMemory memory;
    GuestContext context{};
    fs::path folder;
    std::vector<uint8_t> host;

    World() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        context.r1 = 0x2FFF0000 - kMinimumFrame;
        context.fpscr = kDefaultFpControl;
        t_currentContext = &context;

        std::string pattern = (fs::temp_directory_path() / "file_read_bench_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        WriteArchive(folder / "BENCH.ARC");
        zuk::vfs::SetDeviceRoot("game", folder);
        InitArchiveSystem();

        // The archive as the mount task leaves it: one entry, its table of
        // contents in the arena, its file record permanent.
        GuestPtr<ArchiveSet> set = TheArchiveSet();
        set->arenaStart = set.Address() + offsetof(ArchiveSet, arena);
        GuestPtr<ArchiveContents> t(set->arenaStart);
        t->memberCount = 1;
        t->magic = kArchiveMagic;
        t->dataBase = kDataBase;
        t->dataSize = kMemberSize;
        Store32(set->arenaStart + 32, 0);
        Store32(set->arenaStart + 36, kMemberSize);
        set->entries[0].contents = set->arenaStart;
        set->entries[0].fileRecord = MakeFileRecord(0, 0, PlaceName(), 0);
        set->count = 1;
        host.resize(kMemberSize);
    }
    ~World() {
        StopDecompressWorker();
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(folder, ec);
        t_currentContext = nullptr;
    }

    static GuestAddress PlaceName() {
        constexpr GuestAddress kName = 0x3F001000;
        std::memcpy(HostPtr(kName), "BENCH.ARC", 10);
        return kName;
    }

    static void WriteArchive(const fs::path& path) {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 20);
        std::vector<char> header(kDataBase, 0);
        // Little-endian: member count 1, the magic, data base, data size, one row.
        auto put = [&](size_t at, uint32_t v) { std::memcpy(&header[at], &v, 4); };
        put(0, 1);
        put(4, kArchiveMagic);
        put(16, kDataBase);
        put(20, kMemberSize);
        put(32, 0);
        put(36, kMemberSize);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        for (uint32_t written = 0; written < kMemberSize; written += static_cast<uint32_t>(block.size())) {
            for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((written + i) * 7);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
};

World& GetWorld() {
    static World world;
    return world;
}

void BM_MemberReadThroughQueueAndPump(benchmark::State& state) {
    World& w = GetWorld();
    for (auto _ : state) {
        std::memset(HostPtr(kCompletion), 0, sizeof(ReadCompletion));
        if (QueueArchiveMemberRead(0, 0, 0, 0, kBuffer, kCompletion, 0, 2, 0, 0) == 0) {
            state.SkipWithError("the read was not queued");
            break;
        }
        while (Load32(kCompletion + 8) == 0) PumpArchiveRequests();
        // Widened first: handed to the barrier as it stands, the byte's own
        // place would be passed and nothing read.
        const uint32_t last = Load8(kBuffer + kMemberSize - 1);
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
    (void)w;
}
BENCHMARK(BM_MemberReadThroughQueueAndPump)->Unit(benchmark::kMillisecond);

void BM_PlainHostRead(benchmark::State& state) {
    World& w = GetWorld();
    fs::path path = w.folder / "BENCH.ARC";
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < kMemberSize) {
            ssize_t n = ::pread(fd, w.host.data() + done, kMemberSize - done, kDataBase + done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(w.host.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMemberSize);
}
BENCHMARK(BM_PlainHostRead)->Unit(benchmark::kMillisecond);

// For information: the read's issue asks for the ratio and sets no goal.
ZUK_BENCH_RATIO(BM_MemberReadThroughQueueAndPump, BM_PlainHostRead, 0.0);

}  // namespace file_read_bench
