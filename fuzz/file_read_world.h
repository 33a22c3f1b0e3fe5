// What the file-read harnesses need: guest memory with the function table,
// a game data folder of their own, the file-read system started once, and a
// task manager. A frame runs the tasks and then the pump, as the frame step
// does; between inputs every request, record and open file goes away.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fuzz/guest_world.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "game/platform/memory.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"
#include "runtime/vfs.h"

namespace fuzz {

class FileReadWorld : public GuestWorld {
public:
    static constexpr guest::GuestAddress kTaskBlock = 0x21000000;
    static constexpr uint32_t kTaskNodes = 64;
    static constexpr guest::GuestAddress kView = 0x21100000;
    static constexpr guest::GuestAddress kStrings = 0x21200000;  // names placed by the harnesses

    FileReadWorld() {
        zuk::runtime::InstallFunctionTable(kGuestFunctionTable);
        SilenceLogCategory("io");
        SilenceLogCategory("xapi");
        folder_ = std::filesystem::temp_directory_path() / ("zuk_fuzz_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        zuk::vfs::SetDeviceRoot("game", folder_);
        game::platform::InitArchiveSystem();
    }
    // The world lives as long as the process: the decompression worker keeps
    // running on its guest memory.
    static FileReadWorld& Get() {
        static FileReadWorld* world = new FileReadWorld();
        return *world;
    }

    void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
        std::filesystem::create_directories((folder_ / name).parent_path());
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    guest::GuestAddress PlaceString(guest::GuestAddress at, const char* text) {
        std::memcpy(guest::HostPtr(at), text, std::strlen(text) + 1);
        return at;
    }

    // Every request, record and open file of the last input goes; the pump,
    // the slots and the task manager start afresh.
    void Reset() {
        using namespace game::platform;
        WaitForWorker();
        for (int32_t i = 0; i < static_cast<int32_t>(kFileSlotCount); ++i) {
            guest::GuestPtr<FileSlot> s = FileSlotAt(i);
            if (s->compressedCopy != 0u) OperatorDelete(s->compressedCopy);
            s->compressedCopy = 0;
            s->state = kSlotIdle;
            CloseFileSlot(i);
        }
        guest::Store32(kSlotInFlight, static_cast<uint32_t>(kNoSlot));
        guest::Store32(kPumpSuspended, 0);
        guest::Store32(kCurrentRequest, 0);
        guest::Store32(kPumpState, kPumpIdle);
        InitOrderedPool(RequestPool(), kRequestPoolNodes, kReadRequestSize);
        InitOrderedPool(FileRecordPool(), kFileRecordPoolNodes, kFileRecordSize);
        std::memset(TheArchiveSet().Get(), 0, sizeof(ArchiveSet));

        using namespace game::framework;
        std::memset(guest::HostPtr(kTaskBlock), 0, sizeof(TaskManager) + kTaskNodes * sizeof(TaskNode) + 16);
        manager_ = InitTaskManager(kTaskBlock, 0, kTaskNodes);
        Scheduler()->manager = manager_;
        Scheduler()->current = nullptr;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        guest::Store32(game::render::kCurrentViewAddress, kView);
        guest::Store32(kView + game::render::kViewNumberOffset, 1);
    }

    void Frame() {
        manager_->laterPass = 0;
        game::framework::RunTaskList(manager_);
        game::platform::PumpArchiveRequests();
        WaitForWorker();
    }
    // Gives the decompression worker time to finish a posted job, so a run
    // takes the same frames every time. A worker that never finishes is a
    // finding.
    static void WaitForWorker() {
        auto worker = game::platform::CurrentDecompressWorker();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (worker && game::platform::IsWorkerBusy(worker)) {
            if (std::chrono::steady_clock::now() > until) __builtin_trap();
            std::this_thread::yield();
        }
    }

    guest::GuestPtr<game::framework::TaskManager> manager() const { return manager_; }

private:
    std::filesystem::path folder_;
    guest::GuestPtr<game::framework::TaskManager> manager_;
};

}  // namespace fuzz
