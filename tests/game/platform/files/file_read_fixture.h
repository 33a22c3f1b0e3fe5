// A fresh file-read system over a temporary game data folder: files are made
// by the test, the pump is driven frame by frame, and the decompression
// worker is stopped before the guest memory goes away.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "game/records/read_completion.h"
#include "runtime/vfs.h"
#include "standins/xapi/file.h"
#include "support/guest_fixture.h"
#include "support/wait_until.h"

namespace files_test {

namespace fs = std::filesystem;
using namespace guest;
using namespace game::platform;

class FileReadTest : public guest::testing::GuestTest {
protected:
    FileReadTest() {
        std::string pattern = (fs::temp_directory_path() / "file_read_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        InitArchiveSystem();
    }
    ~FileReadTest() override {
        StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }

public:
    static std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed = 0) {
        std::vector<uint8_t> bytes(size);
        for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
        return bytes;
    }

protected:
    void MakeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        fs::create_directories((top_ / relative).parent_path());
        std::ofstream out(top_ / relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Bytes(GuestAddress at, uint32_t size) {
        return std::vector<uint8_t>(HostPtr(at), HostPtr(at) + size);
    }
    GuestPtr<ReadCompletion> NewCompletion() { return GuestPtr<ReadCompletion>(Alloc(sizeof(ReadCompletion))); }
    GuestAddress NewHandleWord() { return Alloc(8, 8); }
    // Runs the pump until `done` holds; returns the number of calls, or -1.
    int PumpUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int calls = 0; calls < limit; ++calls) {
            if (done()) return calls;
            PumpArchiveRequests();
            if (Load32(kPumpState) == kPumpInFlight) WaitForWorkerIdle();
        }
        return done() ? limit : -1;
    }
    // Gives the worker time to finish a posted job, so frame counts stay exact.
    void WaitForWorkerIdle() {
        auto worker = CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !IsWorkerBusy(worker); });
    }
    void PumpAll() {
        PumpUntil([] { return IsArchiveReadBusy() == 0; });
    }
    uint32_t ActiveRequests() {
        uint32_t n = 0;
        for (GuestPtr<PoolNode> r = RequestPool()->firstActive; r; r = r->next) ++n;
        return n;
    }
    uint32_t SlotsInUse() {
        uint32_t n = 0;
        for (int32_t i = 0; i < 8; ++i) n += FileSlotAt(i)->inUse;
        return n;
    }
    GuestAddress Str(const std::string& s) { return PlaceString(s); }

    fs::path top_;
};

}  // namespace files_test
