#include "zuk/runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "guest/routine.h"
#include "runtime/function_table.h"
#include "runtime/memory.h"
#include "runtime/vfs.h"
#include "zuk/filesystem.h"
#include "zuk/log.h"
#include "zuk/runtime_flags.h"
#include "zuk/xex.h"

ZUK_DECLARE_bool(input_keyboard_player1)

    namespace zuk {
    namespace {

    class GuestFunctionDispatcher final : public cpu::FunctionDispatcher {
    public:
        uint64_t Call(uint32_t target, const uint64_t* args, size_t count) override {
            guest::GuestContext& context = guest::CurrentContext();
            for (size_t i = 0; i < count && i < 8; ++i) context.r(3 + int(i)) = args[i];
            guest::CallIndirect(context, guest::g_memoryBase, target);
            return context.r3;
        }
    };

    }  // namespace

    Runtime::Runtime(std::filesystem::path game_data_root, std::filesystem::path user_data_root,
                     std::filesystem::path update_data_root, std::filesystem::path cache_root,
                     std::filesystem::path metadata_root)
        : game_data_root_(std::move(game_data_root)),
          user_data_root_(std::move(user_data_root)),
          update_data_root_(std::move(update_data_root)),
          cache_root_(std::move(cache_root)),
          metadata_root_(std::move(metadata_root)) {}

    Runtime::~Runtime() {
        if (setup_done_) {
            vfs::SetDeviceRoot("game", {});
            vfs::SetDeviceRoot("d", {});
        }
        // Devices first: they may refer to the kernel state and guest memory.
        input_system_.reset();
        audio_system_.reset();
        graphics_system_.reset();
        kernel_state_.reset();
        dispatcher_.reset();
        // Guest memory stays reserved: guest threads the title started may still run (a worker
        // waiting for work, a thread never resumed). The reservation is address space only.
        static std::mutex retired_mutex;
        static auto* retired = new std::vector<std::unique_ptr<GuestMemory>>();
        if (memory_) {
            std::lock_guard lock(retired_mutex);
            retired->push_back(std::move(memory_));
        }
    }

    uint32_t Runtime::Setup(const PPCImageInfo& image_info, RuntimeConfig config) {
        if (setup_done_) return system::kStatusUnsuccessful;
        image_info_ = image_info;
        memory_ = std::make_unique<GuestMemory>();
        if (!memory_->ok()) {
            ZUK_LOG_ERROR("core", "Guest memory could not be reserved");
            return system::kStatusNoMemory;
        }
        runtime::InstallFunctionTable(image_info.function_table ? image_info.function_table : kGuestFunctionTable);
        // "d:" is the drive the title was started from: the game data folder too.
        vfs::SetDeviceRoot("game", game_data_root_);
        vfs::SetDeviceRoot("d", game_data_root_);
        dispatcher_ = std::make_unique<GuestFunctionDispatcher>();
        kernel_state_ = std::make_unique<system::KernelState>(this);
        graphics_system_ = std::move(config.graphics_system);
        if (config.audio_system_factory) audio_system_ = config.audio_system_factory(dispatcher_.get());
        // The keyboard plays for player 1 unless the player turned that off.
        if (config.input_system_factory) input_system_ = config.input_system_factory(flags::input_keyboard_player1);
        if (config.kernel_initializer) config.kernel_initializer(this, kernel_state_.get());
        setup_done_ = true;
        return system::kStatusSuccess;
    }

    std::optional<std::filesystem::path> Runtime::ResolveGuestPath(std::string_view guest_path) const {
        auto resolved = vfs::Resolve(guest_path);
        if (!resolved || !resolved->exists) return std::nullopt;
        return resolved->path;
    }

    uint32_t ReadImageFile(std::string_view guest_path, std::vector<uint8_t> * data, std::string * reason) {
        std::string cause;
        auto resolved = vfs::Resolve(guest_path, nullptr, &cause);
        if (!resolved || !resolved->exists) {
            if (reason) {
                *reason = resolved ? "there is no " + path_to_utf8(resolved->path.filename()) +
                                         " (in any letter case) in " + path_to_utf8(resolved->path.parent_path())
                                   : std::move(cause);
            }
            return system::kStatusObjectNameNotFound;
        }
        return ReadImageFileAt(resolved->path, data, reason);
    }

    uint32_t ReadImageFileAt(const std::filesystem::path& path, std::vector<uint8_t>* data, std::string* reason) {
        auto fail = [&](uint32_t status, std::string why) {
            if (reason) *reason = std::move(why);
            return status;
        };
        const filesystem::OpenedFile opened = filesystem::OpenRegularFile(path, O_RDONLY);
        if (opened.outcome != filesystem::OpenOutcome::kOpened) {
            return fail(opened.outcome == filesystem::OpenOutcome::kFailed ? system::kStatusUnsuccessful
                                                                           : system::kStatusObjectNameNotFound,
                        "it " + opened.why);
        }
        struct stat st {};
        if (::fstat(opened.fd, &st) != 0) {
            const int e = errno;
            ::close(opened.fd);
            return fail(system::kStatusUnsuccessful, std::string("its size cannot be read: ") + std::strerror(e));
        }
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        if (size > Runtime::kMaxImageFileSize) {
            ::close(opened.fd);
            return fail(system::kStatusInvalidImageFormat,
                        fmt::format("the file is too large ({} bytes; an image has at most {})", size,
                                    Runtime::kMaxImageFileSize));
        }
        data->assign(static_cast<size_t>(size), 0);
        size_t got = 0;
        int error = 0;
        while (got < data->size()) {
            const ssize_t n = ::read(opened.fd, data->data() + got, data->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(opened.fd);
        if (error != 0 || got != data->size()) {
            return fail(system::kStatusUnsuccessful,
                        std::string("the file could not be read: ") + std::strerror(error ? error : EIO));
        }
        return system::kStatusSuccess;
    }

    uint32_t Runtime::LoadXexImage(std::string_view guest_path, std::string * reason) {
        // Each failure is logged with its reason, which the caller may also show.
        auto fail = [&](uint32_t status, std::string why) {
            ZUK_LOG_ERROR("core", "Image {} cannot be loaded: {}", guest_path, why);
            if (reason) *reason = std::move(why);
            return status;
        };
        if (!setup_done_) return fail(system::kStatusUnsuccessful, "the runtime is not set up");
        std::vector<uint8_t> data;
        std::string why;
        if (const uint32_t status = ReadImageFile(guest_path, &data, &why); system::StatusFailed(status))
            return fail(status, why);
        auto parsed = xex::ParseHeader(data.data(), data.size());
        if (!parsed.header) {
            return fail(parsed.failure == xex::ParseResult::Failure::kUnsupported ? system::kStatusNotSupported
                                                                                  : system::kStatusInvalidImageFormat,
                        parsed.error);
        }
        const xex::ImageHeader& header = *parsed.header;
        const uint32_t base = header.image_base.value_or(image_info_.image_base);
        const uint64_t length = header.image_size;  // the reader checked it lies inside the file
        const uint64_t range_end = uint64_t(image_info_.image_base) + image_info_.image_size;
        if (base < image_info_.image_base || base + length > range_end) {
            return fail(system::kStatusInvalidImageFormat,
                        fmt::format("it does not fit this game's image range {:08X}-{:08X} (base {:08X}, {} bytes)",
                                    image_info_.image_base, range_end, base, length));
        }
        if (header.entry_point < base || header.entry_point >= range_end) {
            // Entry points outside the image are allowed only where a routine is registered for
            // them (a title built without the image's code); checked at launch.
            ZUK_LOG_DEBUG("core", "Image entry point {:08X} lies outside the image", header.entry_point);
        }
        if (length) std::memcpy(guest::HostPtr(base), data.data() + header.data_offset, size_t(length));
        entry_point_ = header.entry_point;
        if (header.title_id) kernel_state_->set_title_id(*header.title_id);
        image_loaded_ = true;
        ZUK_LOG_DEBUG("core", "Loaded {}: base {:08X}, {} bytes, entry point {:08X}, title id {:08X}", guest_path, base,
                      length, entry_point_, kernel_state_->title_id());
        return system::kStatusSuccess;
    }

    system::object_ref<system::XThread> Runtime::PrepareModuleLaunch(guest::GuestRoutine startup) {
        if (!image_loaded_ || !kernel_state_) return {};
        if (runtime::ResolveIndirectFunction(entry_point_) == &runtime::UnresolvedRoutine) {
            if (!startup) {
                ZUK_LOG_ERROR("core", "No routine is registered at the image's entry point {:08X}", entry_point_);
                return {};
            }
            // The console runtime's start-up stands in: static initialisers, then the game's main routine.
            ZUK_LOG_INFO("core",
                         "No routine is registered at the image's entry point {:08X}; the console start-up runs there",
                         entry_point_);
            runtime::ReplaceRoutine(entry_point_, startup);
        }
        return system::XThread::Create(kernel_state_.get(), entry_point_, 0, 1024 * 1024, "Main XThread");
    }

}  // namespace zuk
