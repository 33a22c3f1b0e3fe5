#include "host/game_data_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "game/platform/files/archive.h"
#include "game/platform/files/file_read_data.h"
#include "game/platform/files/file_slots.h"
#include "runtime/vfs.h"
#include "zuk/filesystem.h"
#include "zuk/kernel.h"
#include "zuk/runtime.h"
#include "zuk/xex.h"

namespace zuk {
namespace {

namespace platform = game::platform;

constexpr uint32_t kHeaderBytes = 32;  // the two header rows
constexpr uint32_t kRowBytes = 16;
constexpr uint64_t kSector = platform::kArchiveSector;

uint64_t RoundUpToSector(uint64_t n) { return (n + kSector - 1) & ~(kSector - 1); }

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A file of the folder opened for reading: a regular file, never waited on (a pipe or a device
// is refused before anything is read from it), opened as every program opens the game's files.
class DataFile {
public:
    DataFile() = default;
    ~DataFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Empty when the file opened; else why not, to follow the file's name ("is a named pipe, not
    // a file", "cannot be opened: ..."), with `*failed` set when the host refused the open itself
    // (not what stands at the name).
    std::string Open(const std::filesystem::path& path, bool* failed) {
        filesystem::OpenedFile opened = filesystem::OpenRegularFile(path, O_RDONLY);
        *failed = opened.outcome == filesystem::OpenOutcome::kFailed;
        if (opened.outcome != filesystem::OpenOutcome::kOpened) return opened.why;
        fd_ = opened.fd;
        struct stat info {};
        if (::fstat(fd_, &info) != 0) {
            *failed = true;
            return fmt::format("cannot be read: {}", std::strerror(errno));
        }
        size_ = uint64_t(info.st_size);
        return {};
    }
    uint64_t size() const { return size_; }
    // Reads up to `length` bytes at `offset` (fewer at the file's end); false on a read error.
    bool Read(uint64_t offset, uint64_t length, std::vector<uint8_t>* out, std::string* why) {
        out->assign(offset >= size_ ? 0 : size_t(std::min(length, size_ - offset)), 0);
        size_t done = 0;
        while (done < out->size()) {
            const ssize_t got = ::pread(fd_, out->data() + done, out->size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                *why = std::strerror(errno);
                return false;
            }
            if (got == 0) break;  // the file got shorter meanwhile
            done += size_t(got);
        }
        out->resize(done);
        return true;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The image's data as the loader places it, read by guest address.
class ImageData {
public:
    ImageData(const uint8_t* data, uint32_t base, uint64_t length) : data_(data), base_(base), length_(length) {}
    std::optional<uint32_t> Word(uint32_t address) const {
        if (!Inside(address, 4)) return std::nullopt;
        const uint8_t* p = data_ + (address - base_);
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    // A zero-terminated text of at most `limit` bytes before its terminator.
    std::optional<std::string> Text(uint32_t address, size_t limit) const {
        std::string text;
        for (uint64_t at = address; text.size() <= limit; ++at) {
            if (at > UINT32_MAX || !Inside(uint32_t(at), 1)) return std::nullopt;
            const char c = char(data_[at - base_]);
            if (c == '\0') return text;
            text.push_back(c);
        }
        return std::nullopt;
    }

private:
    bool Inside(uint32_t address, uint32_t bytes) const {
        return address >= base_ && uint64_t(address) - base_ + bytes <= length_;
    }
    const uint8_t* data_;
    uint32_t base_;
    uint64_t length_;
};

// The path a file record of the game names, as the game joins its parts (the device's prefix
// aside): the parts with one separator between them, or the name alone in upper case.
std::string JoinedPath(const std::optional<std::string>& part1, const std::optional<std::string>& part2,
                       const std::string& name) {
    std::string path;
    auto append = [&path](const std::string& part, bool separator) {
        if (separator && !path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
        path += part;
    };
    if (part1) {
        append(*part1, false);
        if (part2) append(*part2, true);
        append(name, true);
    } else {
        path = name;
        for (char& c : path)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.erase(0, 1);
    return path;
}

constexpr const char* kCopyAgain = "The file is damaged or not this game's: copy it again from your copy of the game.";
constexpr const char* kIncomplete =
    "The copy of the file is incomplete: copy it again from your copy of the game, and check that the disk it is on "
    "has room.";

// One archive of the mount: where it lies and how it is named in the messages.
struct ArchivePlace {
    std::string label;    // "The game's archive /path/data/main.arc" or "Archive 3 of the game (...)"
    uint64_t base = 0;    // where it starts in its file
    uint64_t limit = 0;   // where its room ends: the file's end, or its member's
    bool nested = false;  // inside a member of the main archive
    uint64_t fileSize = 0;
};

// What the mount keeps of an archive that passed: its data's start and its members (offset and
// size from the data's start).
struct ArchiveTable {
    uint64_t dataStart = 0;  // absolute, in the file
    std::vector<std::pair<uint32_t, uint32_t>> members;
};

class MountCheck {
public:
    MountCheck(DataFile& file, GameDataCheck& result) : file_(file), result_(result) {}

    // Reads and checks one archive as the mount's open task does; false once a fault is set.
    bool Check(const ArchivePlace& place, ArchiveTable* table) {
        std::vector<uint8_t> header;
        std::string why;
        if (!file_.Read(place.base, platform::kArchiveHeaderBufferSize, &header, &why))
            return Fault(place.label + " cannot be read: " + why, "Check the disk the game's files are on.");
        const uint64_t held = std::min<uint64_t>(header.size(), place.limit - place.base);
        if (held == 0 && !place.nested) return Fault(place.label + " is not an archive: the file is empty", kCopyAgain);
        if (held < kHeaderBytes) {
            return Fault(fmt::format("{} is not an archive: {} {} bytes, fewer than an archive's header", place.label,
                                     place.nested ? "its member holds" : "it holds", held),
                         kCopyAgain);
        }
        if (Le32(header.data() + 4) != platform::kArchiveMagic)
            return Fault(place.label + " is not an archive: it does not begin with an archive's header", kCopyAgain);
        const uint64_t count = Le32(header.data());
        const uint64_t tableBytes = RoundUpToSector((count + 2) * kRowBytes);
        if (tableBytes > platform::kArchiveArenaSize) {
            return Fault(fmt::format("{} has a damaged table of contents: its header counts {} members, more than "
                                     "the game has room for ({})",
                                     place.label, count, platform::kArchiveArenaSize / kRowBytes - 2),
                         kCopyAgain);
        }
        // The tables of every archive share the mount's arena.
        if (arenaUsed_ + tableBytes >= platform::kArchiveArenaSize) {
            return Fault(fmt::format("{} cannot be mounted: the tables of contents of the game's archives need more "
                                     "than the {} bytes the game keeps for them",
                                     place.label, platform::kArchiveArenaSize),
                         "The game data does not match this game: copy the game's files again.");
        }
        std::vector<uint8_t> rows;
        if (!file_.Read(place.base, tableBytes, &rows, &why))
            return Fault(place.label + " cannot be read: " + why, "Check the disk the game's files are on.");
        if (rows.size() < (count + 2) * kRowBytes) return CutShort(place, place.base + (count + 2) * kRowBytes);
        const uint64_t dataBase = Le32(rows.data() + 16);
        const uint64_t dataSize = Le32(rows.data() + 20);
        if (dataBase % kSector != 0) {
            return Fault(fmt::format("{} has a damaged table of contents: its data starts at {:#x}, not on a "
                                     "{}-byte sector",
                                     place.label, dataBase, kSector),
                         kCopyAgain);
        }
        if (place.base + dataBase + dataSize > 0xFFFFFFFFull) {
            return Fault(fmt::format("{} has a damaged table of contents: its data would end past 4 GiB", place.label),
                         kCopyAgain);
        }
        table->dataStart = place.base + dataBase;
        table->members.clear();
        uint64_t end = std::max(place.base + dataBase, place.base + (count + 2) * kRowBytes);
        for (uint64_t j = 0; j < count; ++j) {
            const uint8_t* row = rows.data() + kHeaderBytes + kRowBytes * j;
            const uint32_t offset = Le32(row);
            const uint32_t size = Le32(row + 4);
            if (offset % kSector != 0) {
                return Fault(fmt::format("{} has a damaged table of contents: member {} starts at {:#x}, not on a "
                                         "{}-byte sector",
                                         place.label, j, offset, kSector),
                             kCopyAgain);
            }
            if (uint64_t(offset) + size > dataSize) {
                return Fault(fmt::format("{} has a damaged table of contents: member {} ({} bytes at {:#x}) runs past "
                                         "the end of the archive's data ({} bytes)",
                                         place.label, j, size, offset, dataSize),
                             kCopyAgain);
            }
            table->members.emplace_back(offset, size);
            end = std::max(end, place.base + dataBase + offset + size);
        }
        // The mount reads the members later: the table must not promise bytes the file lacks.
        if (end > place.limit) return CutShort(place, end);
        arenaUsed_ += tableBytes;
        result_.notes.push_back(
            fmt::format("{}: {} members, {} bytes of data at {:#x}", place.label, count, dataSize, dataBase));
        return true;
    }

private:
    bool CutShort(const ArchivePlace& place, uint64_t declaredEnd) {
        if (place.nested) {
            return Fault(fmt::format("{} runs past the member that holds it: its table of contents declares {} "
                                     "bytes, but the member holds {} bytes",
                                     place.label, declaredEnd - place.base, place.limit - place.base),
                         kCopyAgain);
        }
        return Fault(
            fmt::format("{} is cut short: its table of contents declares {} bytes, but the file holds {} bytes",
                        place.label, declaredEnd, place.fileSize),
            kIncomplete);
    }
    bool Fault(std::string what, std::string what_to_do) {
        result_.fault = GameDataFault{std::move(what), std::move(what_to_do)};
        return false;
    }

    DataFile& file_;
    GameDataCheck& result_;
    uint64_t arenaUsed_ = 0;
};

void Fault(GameDataCheck& result, std::string what, std::string what_to_do) {
    result.fault = GameDataFault{std::move(what), std::move(what_to_do)};
}

// The archives the image's mount table names: the main archive by its name, then one archive in
// each member of it that a row names.
void CheckArchives(const std::filesystem::path& root, const ImageData& image, GameDataCheck& result) {
    const std::optional<uint32_t> nameWord = image.Word(platform::kMountTable + 4);
    if (!nameWord || *nameWord == 0) {
        result.notes.push_back("The game image's mount table names no archive");
        return;
    }
    const std::optional<uint32_t> part1Word = image.Word(platform::kRootPathTable);
    const std::optional<uint32_t> part2Word = image.Word(platform::kMountTable);
    const size_t limit = platform::kPathBufferSize - 1;
    const std::optional<std::string> name = image.Text(*nameWord, limit);
    std::optional<std::string> part1, part2;
    if (part1Word && *part1Word != 0) part1 = image.Text(*part1Word, limit);
    if (part2Word && *part2Word != 0) part2 = image.Text(*part2Word, limit);
    if (!name || (part1Word && *part1Word != 0 && !part1) || (part2Word && *part2Word != 0 && !part2)) {
        // Names the game makes while it runs: the mount itself tells what it finds.
        result.notes.push_back("The game image's mount table names its archives outside the image: not checked");
        return;
    }
    const std::string guestPath = JoinedPath(part1, part2, *name);
    std::string shown = guestPath;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    const std::filesystem::path named = root / std::filesystem::u8path(shown);
    const std::string rootText = path_to_utf8(root);
    constexpr const char* kCopyFiles =
        "Copy the game's files again: --game_data_root names the folder that holds your copy of the game, its "
        "data files as well as default.xex.";

    vfs::ResolveError error = vfs::ResolveError::kNone;
    std::string cause;
    const std::optional<vfs::Resolved> resolved = vfs::ResolveInFolder(root, guestPath, &error, &cause);
    if (!resolved || !resolved->exists) {
        if (error == vfs::ResolveError::kOutsideRoot) {
            Fault(result,
                  fmt::format("The game's archive {} lies outside the game data folder {} ({}): the game reads only "
                              "files inside that folder",
                              path_to_utf8(named), rootText, cause),
                  "Put the file itself in the folder instead of a link to it.");
            return;
        }
        Fault(result,
              fmt::format("The game's archive {} is missing: the game image names it, and there is no such file (in "
                          "any letter case) in {}",
                          shown, rootText),
              kCopyFiles);
        return;
    }
    const std::string label = "The game's archive " + path_to_utf8(resolved->path);
    DataFile file;
    bool failed = false;
    if (const std::string why = file.Open(resolved->path, &failed); !why.empty()) {
        Fault(result, label + " " + why,
              failed ? "Check that the file can be read by the user who starts the program." : kCopyFiles);
        return;
    }
    MountCheck mount(file, result);
    ArchiveTable main;
    ArchivePlace place{label, 0, file.size(), false, file.size()};
    if (!mount.Check(place, &main)) return;
    uint32_t archives = 1;
    for (uint32_t row = 1; row < platform::kMountTableRows; ++row) {
        const std::optional<uint32_t> marks = image.Word(platform::kMountTable + 12 * row + 4);
        if (!marks || *marks == 0) break;
        const uint32_t member = row - 1;
        if (member >= main.members.size() || main.members[member].second == 0) {
            Fault(
                result,
                fmt::format("{} has no member {} (it has {} members{}), and the game image's mount table names an "
                            "archive there",
                            label, member, main.members.size(), member < main.members.size() ? ", that one empty" : ""),
                kCopyAgain);
            return;
        }
        if (archives == platform::kMaxArchives) {
            Fault(result,
                  fmt::format("The game image's mount table names more than {} archives, more than the game mounts",
                              platform::kMaxArchives),
                  "The game image is damaged or not this game's: copy default.xex again from your copy of the game.");
            return;
        }
        const uint64_t start = main.dataStart + main.members[member].first;
        ArchivePlace inner{fmt::format("Archive {} of the game (member {} of {}, at {:#x})", archives, member,
                                       path_to_utf8(resolved->path), start),
                           start, start + main.members[member].second, true, file.size()};
        if (start + platform::kArchiveHeaderBufferSize > uint64_t(platform::kLastFilePosition)) {
            Fault(result, inner.label + " lies past what the game's file reads reach", kCopyAgain);
            return;
        }
        ArchiveTable table;
        if (!mount.Check(inner, &table)) return;
        ++archives;
    }
    result.notes.push_back(fmt::format("The game's {} archives read and checked", archives));
}

}  // namespace

std::string ImageFaultAdvice(uint32_t status) {
    switch (status) {
        case system::kStatusNotSupported:
            return "This program loads only plain game images, neither encrypted nor compressed: make a plain copy of "
                   "the image first.";
        case system::kStatusInvalidImageFormat:
            return "The file is damaged, cut short or not this game's image: copy it again from your copy of the "
                   "game.";
        default:
            return "Check that the file can be read by the user who starts the program.";
    }
}

GameDataCheck CheckGameDataFolder(const std::filesystem::path& root, std::string_view entry, const PPCImageInfo& info) {
    GameDataCheck result;
    std::string relative(entry);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path named = root / std::filesystem::u8path(relative);
    const std::string file_name = path_to_utf8(named.filename());
    auto missing = [&] {
        Fault(result,
              fmt::format("The game image is missing: there is no {} (in any letter case) in {}", file_name,
                          path_to_utf8(named.parent_path())),
              fmt::format("Give --game_data_root the folder of your copy of the game: the folder that holds {}.",
                          file_name));
    };
    vfs::ResolveError error = vfs::ResolveError::kNone;
    std::string cause;
    const std::optional<vfs::Resolved> resolved = vfs::ResolveInFolder(root, relative, &error, &cause);
    if (!resolved || !resolved->exists) {
        if (error == vfs::ResolveError::kOutsideRoot) {
            Fault(result,
                  fmt::format("The game image {} lies outside the game data folder {} ({}): the game reads only "
                              "files inside that folder",
                              path_to_utf8(named), path_to_utf8(root), cause),
                  "Put the file itself in the folder instead of a link to it.");
        } else {
            missing();
        }
        return result;
    }
    auto image_fault = [&](uint32_t status, const std::string& reason) {
        Fault(result,
              fmt::format("The game image {} cannot be loaded: {} (status {:08X})", path_to_utf8(resolved->path),
                          reason, status),
              ImageFaultAdvice(status));
    };
    // A folder of the image's name is no image at all.
    std::error_code ec;
    if (std::filesystem::is_directory(resolved->path, ec)) {
        missing();
        return result;
    }
    // Read as the runtime's loader reads it, by the same reader.
    std::vector<uint8_t> data;
    std::string why;
    if (const uint32_t status = ReadImageFileAt(resolved->path, &data, &why); system::StatusFailed(status)) {
        image_fault(status, why);
        return result;
    }
    const xex::ParseResult parsed = xex::ParseHeader(data.data(), data.size());
    if (!parsed.header) {
        image_fault(parsed.failure == xex::ParseResult::Failure::kUnsupported ? system::kStatusNotSupported
                                                                              : system::kStatusInvalidImageFormat,
                    parsed.error);
        return result;
    }
    const xex::ImageHeader& header = *parsed.header;
    const uint32_t base = header.image_base.value_or(info.image_base);
    const uint64_t range_end = uint64_t(info.image_base) + info.image_size;
    if (base < info.image_base || base + uint64_t(header.image_size) > range_end) {
        image_fault(system::kStatusInvalidImageFormat,
                    fmt::format("it does not fit this game's image range {:08X}-{:08X} (base {:08X}, {} bytes)",
                                info.image_base, range_end, base, header.image_size));
        return result;
    }
    result.notes.push_back(fmt::format("The game image {}: {} bytes of image data at {:08X}",
                                       path_to_utf8(resolved->path), header.image_size, base));
    CheckArchives(root, ImageData(data.data() + header.data_offset, base, header.image_size), result);
    return result;
}

}  // namespace zuk
