// Saving 64 KiB through the content store (sealed header, temporary file,
// flush, .bak link, rename, folder flush) against a plain host write, flush,
// rename and folder flush of the same bytes in the same folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "bench/ratio.h"
#include "zuk/content_store.h"

namespace save_store_bench {

namespace fs = std::filesystem;

constexpr size_t kSaveBytes = 64 * 1024;

struct World {
    fs::path root;
    std::vector<uint8_t> data;
    World() : data(kSaveBytes) {
        std::string pattern = (fs::temp_directory_path() / "save_store_bench_XXXXXX").string();
        root = mkdtemp(pattern.data());
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 7);
    }
    ~World() { fs::remove_all(root); }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_SaveThroughStore(benchmark::State& state) {
    World& w = TheWorld();
    zuk::content::ContentStore store(w.root);
    for (auto _ : state) {
        w.data[0] ^= 1;
        if (store.Write("Player", "Storage", "Progress", "save.dat", w.data) != 0) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveThroughStore)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A plain save: write a temporary file, flush it, rename it over the old one,
// and with `flushFolder` flush the folder too.
void PlainSave(benchmark::State& state, const char* name, bool flushFolder) {
    World& w = TheWorld();
    fs::path folder = w.root / name;
    fs::create_directories(folder);
    std::string temp = (folder / "save.dat.new").string();
    std::string target = (folder / "save.dat").string();
    for (auto _ : state) {
        w.data[0] ^= 1;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, w.data.data(), w.data.size()) != static_cast<ssize_t>(w.data.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("plain write failed");
        }
        ::close(fd);
        if (::rename(temp.c_str(), target.c_str()) != 0) state.SkipWithError("rename failed");
        if (!flushFolder) continue;
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0) state.SkipWithError("folder flush failed");
        ::close(dir);
    }
}

void BM_PlainWriteFlushRename(benchmark::State& state) { PlainSave(state, "plain", false); }
BENCHMARK(BM_PlainWriteFlushRename)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with the folder flushed after the rename, as the store does so the
// rename itself survives a power cut: what the store adds beyond that.
void BM_PlainWriteFlushRenameFlushFolder(benchmark::State& state) { PlainSave(state, "plain_flushed", true); }
BENCHMARK(BM_PlainWriteFlushRenameFlushFolder)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Both wait on the disk: real time, hence the names. The store is held to its
// goal against the plain save that flushes the folder too, the same work: a
// save whose rename is to survive a power cut must flush its folder, which
// the plain save without it leaves out.
ZUK_BENCH_RATIO(BM_SaveThroughStore / real_time, BM_PlainWriteFlushRenameFlushFolder / real_time, 1.5);
// For information (no goal): what the folder flush alone adds to a plain
// save, and the store against the plain save without it.
ZUK_BENCH_RATIO(BM_PlainWriteFlushRenameFlushFolder / real_time, BM_PlainWriteFlushRename / real_time, 0.0);
ZUK_BENCH_RATIO(BM_SaveThroughStore / real_time, BM_PlainWriteFlushRename / real_time, 0.0);

}  // namespace save_store_bench
