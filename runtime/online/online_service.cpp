#include "runtime/online/online_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>

#include "zuk/filesystem.h"
#include "zuk/log.h"

namespace zuk::online {

namespace {

constexpr uint8_t kMagic[4] = {'Z', 'O', 'S', '1'};
constexpr size_t kHeaderBytes = 124;
constexpr char kSessionPrefix[] = "session-";
constexpr char kPresencePrefix[] = "presence-";

// Writes into a buffer sized beforehand; a write past its end is dropped
// (never happens: the size is the encoding's).
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void Bytes(const void* p, size_t n) {
        if (n > out_.size() - at_) return;
        std::memcpy(out_.data() + at_, p, n);
        at_ += n;
    }
    template <class T>
    void Number(T value) {
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
        Bytes(bytes, sizeof(T));
    }

private:
    std::vector<uint8_t>& out_;
    size_t at_ = 0;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Bytes(void* p, size_t n) {
        if (n > size_ - at_) return false;
        std::memcpy(p, data_ + at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool Number(T* value) {
        if (sizeof(T) > size_ - at_) return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{data_[at_ + i]} << (8 * i);
        at_ += sizeof(T);
        *value = static_cast<T>(v);
        return true;
    }
    bool AtEnd() const { return at_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string HexWord(uint32_t value) {
    char text[9];
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) text[i] = digits[(value >> (28 - 4 * i)) & 15];
    text[8] = 0;
    return text;
}

}  // namespace

std::vector<uint8_t> EncodeSession(const ServiceSession& s) {
    auto count = [](size_t n, size_t bound) { return static_cast<uint8_t>(std::min(n, bound)); };
    uint8_t contexts = count(s.contexts.size(), kMaxSessionValues);
    uint8_t properties = count(s.properties.size(), kMaxSessionValues);
    uint8_t members = count(s.members.size(), kMaxSessionMembers);
    uint8_t registrants = count(s.registrants.size(), kMaxSessionMembers);
    std::vector<uint8_t> out(kHeaderBytes + 8u * contexts + 8u * properties + 16u * members + 8u * registrants);
    Writer w(out);
    w.Bytes(kMagic, 4);
    w.Bytes(s.id, kSessionIdBytes);
    w.Bytes(s.exchangeKey, kExchangeKeyBytes);
    w.Bytes(s.key, kSessionKeyBytes);
    w.Number(s.nonce);
    w.Number(s.hostAddress);
    w.Number(s.hostXuid);
    w.Number(s.hostMachine);
    char name[kHostNameBytes] = {};
    std::memcpy(name, s.hostName, kHostNameBytes - 1);  // always terminated
    w.Bytes(name, kHostNameBytes);
    w.Number(s.flags);
    w.Number(s.publicSlots);
    w.Number(s.privateSlots);
    w.Number(s.started);
    w.Number(s.listening);
    w.Number(contexts);
    w.Number(properties);
    w.Number(members);
    w.Number(registrants);
    w.Number(uint16_t{0});
    for (uint8_t i = 0; i < contexts; ++i) {
        w.Number(s.contexts[i].id);
        w.Number(s.contexts[i].value);
    }
    for (uint8_t i = 0; i < properties; ++i) {
        w.Number(s.properties[i].id);
        w.Number(s.properties[i].value);
    }
    for (uint8_t i = 0; i < members; ++i) {
        w.Number(s.members[i].xuid);
        w.Number(s.members[i].machine);
    }
    for (uint8_t i = 0; i < registrants; ++i) w.Number(s.registrants[i]);
    return out;
}

bool DecodeSession(const uint8_t* data, size_t size, ServiceSession* out) {
    if (data == nullptr || size < kHeaderBytes) return false;
    Reader r(data, size);
    uint8_t magic[4];
    ServiceSession s;
    uint8_t contexts = 0, properties = 0, members = 0, registrants = 0;
    uint16_t pad = 0;
    bool ok = r.Bytes(magic, 4) && std::memcmp(magic, kMagic, 4) == 0 && r.Bytes(s.id, kSessionIdBytes) &&
              r.Bytes(s.exchangeKey, kExchangeKeyBytes) && r.Bytes(s.key, kSessionKeyBytes) && r.Number(&s.nonce) &&
              r.Number(&s.hostAddress) && r.Number(&s.hostXuid) && r.Number(&s.hostMachine) &&
              r.Bytes(s.hostName, kHostNameBytes) && r.Number(&s.flags) && r.Number(&s.publicSlots) &&
              r.Number(&s.privateSlots) && r.Number(&s.started) && r.Number(&s.listening) && r.Number(&contexts) &&
              r.Number(&properties) && r.Number(&members) && r.Number(&registrants) && r.Number(&pad);
    if (!ok || pad != 0 || s.started > 1 || s.listening > 1) return false;
    if (contexts > kMaxSessionValues || properties > kMaxSessionValues || members > kMaxSessionMembers ||
        registrants > kMaxSessionMembers)
        return false;
    if (std::memchr(s.hostName, 0, kHostNameBytes) == nullptr) return false;
    if ((s.hostAddress & 0xFF000000u) != 0x7F000000u) return false;
    // The counts say exactly how many bytes follow.
    size_t rest = 8u * contexts + 8u * properties + 16u * members + 8u * registrants;
    if (size - kHeaderBytes != rest) return false;
    s.contexts.resize(contexts);
    for (auto& v : s.contexts) r.Number(&v.id), r.Number(&v.value);
    s.properties.resize(properties);
    for (auto& v : s.properties) r.Number(&v.id), r.Number(&v.value);
    s.members.resize(members);
    for (auto& m : s.members) r.Number(&m.xuid), r.Number(&m.machine);
    s.registrants.resize(registrants);
    for (auto& m : s.registrants) r.Number(&m);
    if (!r.AtEnd()) return false;
    *out = std::move(s);
    return true;
}

std::string SessionIdText(const uint8_t id[kSessionIdBytes]) {
    uint32_t high = 0, low = 0;
    for (size_t i = 0; i < 4; ++i) high = high << 8 | id[i];
    for (size_t i = 4; i < 8; ++i) low = low << 8 | id[i];
    return HexWord(high) + HexWord(low);
}

uint64_t ServiceClockMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

namespace {

// What opening a file of the folder found.
enum class Opened { kFile, kMissing, kRefused, kFailed };

// The folder's files are plain files of this user's, and nothing else: a file
// is opened as every program opens its files (OpenRegularFile: a link, a pipe,
// a device or a folder at the name is refused, never followed, never waited
// on), and one of another owner is refused as well.
Opened OpenExisting(const std::string& name, int flags, int* fd, std::string* why) {
    *fd = -1;
    filesystem::OpenedFile opened = filesystem::OpenRegularFile(name, flags);
    switch (opened.outcome) {
        case filesystem::OpenOutcome::kOpened:
            break;
        case filesystem::OpenOutcome::kMissing:
            return Opened::kMissing;
        case filesystem::OpenOutcome::kRefused:
            *why = std::move(opened.why);
            return Opened::kRefused;
        case filesystem::OpenOutcome::kFailed:
            *why = std::move(opened.why);
            return Opened::kFailed;
    }
    struct stat st {};
    if (::fstat(opened.fd, &st) != 0) {
        *why = std::string("cannot be looked at: ") + std::strerror(errno);
        ::close(opened.fd);
        return Opened::kFailed;
    }
    if (st.st_uid != ::geteuid()) {
        *why = "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        ::close(opened.fd);
        return Opened::kRefused;
    }
    *fd = opened.fd;
    return Opened::kFile;
}

// Frees `name` for a fresh file of the service's: whatever stands there and
// is no folder (a file, a link, a pipe, a device) is removed, never written
// through, and so is an empty folder (`*folder` then set); a folder with
// anything in it is left as it is, and false says why.
bool FreeName(const std::string& name, std::string* why, bool* folder = nullptr) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        *why = std::string("cannot be looked at: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
        *why = std::string("cannot be removed: ") + std::strerror(errno);
        return false;
    }
    if (::rmdir(name.c_str()) == 0 || errno == ENOENT) {
        if (folder) *folder = true;
        return true;
    }
    *why = errno == ENOTEMPTY || errno == EEXIST
               ? "is a folder with files in it, not a file: remove it, or name another online service folder"
               : std::string("is a folder, not a file, and cannot be removed: ") + std::strerror(errno);
    return false;
}

// Says that an empty folder stood where the service writes, and went.
void SayFolderRemoved(const std::string& name) {
    ZUK_LOG_WARN("online", "the online service's file {} was an empty folder, not a file; it was removed", name);
}

// Makes a fresh file of the user's alone at `name`, freed first.
Opened MakeFresh(const std::string& name, int* fd, std::string* why) {
    *fd = -1;
    bool folder = false;
    if (!FreeName(name, why, &folder)) return Opened::kRefused;
    if (folder) SayFolderRemoved(name);
    filesystem::OpenedFile made = filesystem::OpenRegularFile(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (made.outcome != filesystem::OpenOutcome::kOpened) {
        *why = made.outcome == filesystem::OpenOutcome::kRefused ? std::move(made.why)
                                                                 : "cannot be made: " + std::move(made.why);
        return made.outcome == filesystem::OpenOutcome::kRefused ? Opened::kRefused : Opened::kFailed;
    }
    *fd = made.fd;
    return Opened::kFile;
}

// Opens the lock file `name` for flock, making it when it is missing: made
// fresh under a name of this process's and linked into place, so that two
// processes making it at once share one file.
Opened OpenLockFile(const std::string& name, int* fd, std::string* why) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        Opened opened = OpenExisting(name, O_RDWR, fd, why);
        if (opened == Opened::kRefused) {
            // No process of the service locks anything but a plain file of
            // its own, so whatever else stands at the name (a link, a pipe, a
            // device, an empty folder) is nobody's lock: it goes, and a fresh
            // lock is made. A folder with something in it is left alone.
            std::string kept;
            if (!FreeName(name, &kept)) {
                *why = std::move(kept);
                return opened;
            }
            ZUK_LOG_WARN("online", "the lock file {} {}; it was removed and made again", name, *why);
            continue;
        }
        if (opened != Opened::kMissing) return opened;
        std::string fresh = name + ".new" + std::to_string(::getpid());
        int made = -1;
        if (Opened fresh_opened = MakeFresh(fresh, &made, why); fresh_opened != Opened::kFile) {
            *why = "cannot be made, as its temporary file " + fresh + " " + *why;
            return fresh_opened;
        }
        ::close(made);
        int linked = ::link(fresh.c_str(), name.c_str()) == 0 ? 0 : errno;
        ::unlink(fresh.c_str());
        if (linked != 0 && linked != EEXIST) {
            *why = std::string("cannot be made: ") + std::strerror(linked);
            return Opened::kFailed;
        }
    }
    *why = "keeps vanishing";
    return Opened::kFailed;
}

// Writes `size` bytes to a fresh file at `temporary` (whatever stood there,
// a link included, is removed first, not written through) and renames it over
// `target`, which replaces a link there rather than following it; an empty
// folder at the target goes first. On a failure `*failed` is the name that
// stopped it and `*why` why.
bool WriteAndRename(const std::string& temporary, const std::string& target, const uint8_t* data, size_t size,
                    const std::string** failed, std::string* why) {
    *failed = &temporary;
    int fd = -1;
    if (MakeFresh(temporary, &fd, why) != Opened::kFile) return false;
    size_t done = 0;
    int error = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        *why = std::string("cannot be written: ") + std::strerror(error);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // A folder at the target takes no file over it: an empty one goes.
        const int e = errno;
        *failed = &target;
        bool folder = false;
        const bool retried = (e == EISDIR || e == ENOTEMPTY || e == EEXIST) && FreeName(target, why, &folder) &&
                             ::rename(temporary.c_str(), target.c_str()) == 0;
        if (folder) SayFolderRemoved(target);
        if (!retried) {
            if (e != EISDIR && e != ENOTEMPTY && e != EEXIST)
                *why = std::string("cannot be replaced: ") + std::strerror(e);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    return true;
}

// Whether the file open at `fd` is still the one at `name`: a lock file is removed by the last
// holder that leaves, and a lock taken on a removed file guards nothing.
bool StillAtName(int fd, const std::string& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Names whose refusal was logged already: each is said once (and only so
// many names are kept, so a folder full of junk cannot grow the list).
constexpr size_t kRefusalsLogged = 64;

}  // namespace

uint32_t ClaimLoopbackAddress(const std::string& folder, int* heldFd) {
    *heldFd = -1;
    if (folder.empty()) return 0;
    int retries = 0;
    for (uint32_t address = 0x7F000002; address <= 0x7F0000FE; ++address) {
        std::string name = folder + "/address-" + HexWord(address) + ".lock";
        int fd = -1;
        std::string why;
        Opened opened = OpenLockFile(name, &fd, &why);
        if (opened == Opened::kRefused) {
            // Something that is no lock of ours stands at this name: the
            // address is not taken, nor is that thing opened.
            ZUK_LOG_WARN("online", "the address lock {} {}; that address is passed over", name, why);
            continue;
        }
        if (opened != Opened::kFile) {
            ZUK_LOG_WARN("online", "the address lock {} {}", name, why);
            return 0;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder that let it go may have removed it first (ReleaseLoopbackAddress): a
            // lock on a file no longer at the name holds nothing, and the address is tried again.
            if (!StillAtName(fd, name)) {
                ::close(fd);
                if (++retries < 8) --address;
                continue;
            }
            *heldFd = fd;
            return address;
        }
        ::close(fd);
    }
    return 0;
}

void ReleaseLoopbackAddress(const std::string& folder, uint32_t address, int* heldFd) {
    if (*heldFd < 0) return;
    // Removed while it is held: whoever opened it meanwhile finds, once it has the lock, that
    // the file is no longer at its name, and makes a fresh one.
    if (!folder.empty() && StillAtName(*heldFd, folder + "/address-" + HexWord(address) + ".lock"))
        ::unlink((folder + "/address-" + HexWord(address) + ".lock").c_str());
    ::close(*heldFd);
    *heldFd = -1;
}

bool ServiceFolder::Open(const std::string& path) {
    path_.clear();
    presenceName_.clear();
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        ZUK_LOG_WARN("online", "the online service folder {} cannot be made: {}", path, std::strerror(errno));
        return false;
    }
    // The folder holds the sessions' keys and is written without a second
    // look at each name: it must be this user's alone.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ZUK_LOG_ERROR("online", "the online service folder {} is not a folder; remove it or name another folder", path);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        ZUK_LOG_ERROR("online",
                      "the online service folder {} belongs to another user (uid {}), who could read the sessions' "
                      "keys or change its files; name a folder of your own (--online_service_folder), or remove "
                      "that one",
                      path, st.st_uid);
        return false;
    }
    if ((st.st_mode & 022) != 0) {
        ZUK_LOG_ERROR("online",
                      "the online service folder {} can be written by other users (mode {:04o}), who could change "
                      "its files; make it yours alone (chmod 700 {}) or name another folder",
                      path, st.st_mode & 07777, path);
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        // Ours, only readable by others: made private, so no one else can
        // even list the sessions.
        if (::chmod(path.c_str(), 0700) != 0) {
            ZUK_LOG_ERROR("online", "the online service folder {} (mode {:04o}) cannot be made private: {}", path,
                          st.st_mode & 07777, std::strerror(errno));
            return false;
        }
    }
    path_ = path;
    // Its lock is taken once now: what stands at its name is replaced, or what blocks the service
    // is said (blocked()) before anything is hosted or searched.
    Lock probe(*this);
    return true;
}

ServiceFolder::Lock::Lock(const ServiceFolder& folder) {
    std::string name = folder.path_ + "/lock";
    std::string why;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (OpenLockFile(name, &fd_, &why) != Opened::kFile) {
            fd_ = -1;
            folder.Blocked(name, why);
            return;
        }
        flock(fd_, LOCK_EX);
        // The last instance to leave removes the lock file while it holds it (Close): a lock
        // taken on that file guards nothing, and the file at the name is taken instead.
        if (StillAtName(fd_, name)) {
            folder.Unblocked(name);
            return;
        }
        ::close(fd_);
        fd_ = -1;
    }
    folder.Blocked(name, "keeps being replaced");
}

ServiceFolder::Lock::~Lock() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool ServiceFolder::WriteReplacing(const std::string& temporary, const std::string& target, const uint8_t* data,
                                   size_t size) {
    const std::string* failed = nullptr;
    std::string why;
    if (!WriteAndRename(temporary, target, data, size, &failed, &why)) {
        Blocked(*failed, why);
        return false;
    }
    Unblocked(temporary);
    Unblocked(target);
    return true;
}

bool ServiceFolder::WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    if (!IsOpen()) return false;
    std::string target = path_ + "/" + name;
    return WriteReplacing(target + ".tmp" + std::to_string(getpid()), target, data, size);
}

bool ServiceFolder::WriteBlob(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (!IsOpen()) return false;
    Lock lock(*this);
    return lock.held() && WriteFile(name, bytes.data(), bytes.size());
}

bool ServiceFolder::ReadBlob(const std::string& name, std::vector<uint8_t>* bytes, size_t most) const {
    if (!IsOpen()) return false;
    Lock lock(*this);
    if (!lock.held()) return false;
    return ReadSmallFile(path_ + "/" + name, bytes, most);
}

bool ServiceFolder::Write(const ServiceSession& session) {
    std::vector<uint8_t> bytes = EncodeSession(session);
    return WriteFile(kSessionPrefix + SessionIdText(session.id), bytes.data(), bytes.size());
}

bool ServiceFolder::Publish(const ServiceSession& session) {
    if (!IsOpen()) return false;
    Lock lock(*this);
    return lock.held() && Write(session);
}

constexpr size_t kSessionFileLimit = 4096;

bool ServiceFolder::ReadSmallFile(const std::string& name, std::vector<uint8_t>* out, size_t limit,
                                  std::string* refusal) const {
    int fd = -1;
    std::string why;
    Opened opened = OpenExisting(name, O_RDONLY, &fd, &why);
    if (opened == Opened::kMissing) return false;
    if (opened != Opened::kFile) {
        Refuse(name, why);
        if (refusal) *refusal = why;
        return false;
    }
    out->clear();
    uint8_t buffer[1024];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out->size() + static_cast<size_t>(n) > limit) {
            why = "is larger than any file of the service (over " + std::to_string(limit) + " bytes)";
            Refuse(name, why);
            if (refusal) *refusal = why;
            ok = false;
            break;
        }
        out->insert(out->end(), buffer, buffer + n);
    }
    ::close(fd);
    return ok;
}

void ServiceFolder::Refuse(const std::string& name, const std::string& why) const {
    ++refused_;
    if (std::find(refusalsLogged_.begin(), refusalsLogged_.end(), name) != refusalsLogged_.end()) return;
    if (refusalsLogged_.size() == kRefusalsLogged) return;
    refusalsLogged_.push_back(name);
    ZUK_LOG_WARN("online", "the online service's file {} {}; it is not used", name, why);
    if (refusalsLogged_.size() == kRefusalsLogged)
        ZUK_LOG_WARN("online", "further refused files of {} are not named", path_);
}

void ServiceFolder::Blocked(const std::string& name, const std::string& why) const {
    Refuse(name, why);
    blockedName_ = name;
    blocked_ = name + " " + why;
}

void ServiceFolder::Unblocked(const std::string& name) const {
    if (blockedName_.empty() || blockedName_ != name) return;
    blockedName_.clear();
    blocked_.clear();
}

bool ServiceFolder::Load(const uint8_t id[kSessionIdBytes], ServiceSession* out) const {
    if (!IsOpen()) return false;
    std::vector<uint8_t> bytes;
    if (!ReadSmallFile(path_ + "/" + kSessionPrefix + SessionIdText(id), &bytes, kSessionFileLimit)) return false;
    if (DecodeSession(bytes.data(), bytes.size(), out) && std::memcmp(out->id, id, kSessionIdBytes) == 0) return true;
    ++refused_;
    return false;
}

bool ServiceFolder::Remove(const uint8_t id[kSessionIdBytes]) {
    if (!IsOpen()) return false;
    Lock lock(*this);
    return lock.held() && ::unlink((path_ + "/" + kSessionPrefix + SessionIdText(id)).c_str()) == 0;
}

std::vector<ServiceSession> ServiceFolder::List() const {
    std::vector<ServiceSession> out;
    if (!IsOpen()) return out;
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() == sizeof(kSessionPrefix) - 1 + 16 && name.rfind(kSessionPrefix, 0) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> bytes;
    for (const std::string& name : names) {
        ServiceSession s;
        if (!ReadSmallFile(path_ + "/" + name, &bytes, kSessionFileLimit)) continue;
        if (!DecodeSession(bytes.data(), bytes.size(), &s)) {
            ++refused_;
            continue;
        }
        out.push_back(std::move(s));
    }
    return out;
}

void ServiceFolder::ShowPresence(uint32_t address, uint64_t nowMs) {
    if (!IsOpen()) return;
    if (presenceName_.empty() || presenceAddress_ != address) {
        presenceAddress_ = address;
        presenceName_ = path_ + "/" + kPresencePrefix + HexWord(address);
        presenceTemporary_ = presenceName_ + ".tmp" + std::to_string(getpid());
    }
    uint8_t stamp[8];
    for (int i = 0; i < 8; ++i) stamp[i] = static_cast<uint8_t>(nowMs >> (8 * i));
    WriteReplacing(presenceTemporary_, presenceName_, stamp, sizeof(stamp));
}

bool ServiceFolder::IsPresent(uint32_t address, uint64_t nowMs, uint64_t lapseMs) const {
    return PresenceOf(address, nowMs, lapseMs) == Presence::kShown;
}

ServiceFolder::Presence ServiceFolder::PresenceOf(uint32_t address, uint64_t nowMs, uint64_t lapseMs,
                                                  std::string* why) const {
    if (!IsOpen()) return Presence::kNone;
    std::vector<uint8_t> bytes;
    const std::string name = path_ + "/" + kPresencePrefix + HexWord(address);
    std::string refusal;
    if (!ReadSmallFile(name, &bytes, 8, &refusal)) {
        if (refusal.empty()) return Presence::kNone;
        if (why) *why = name + " " + refusal;
        return Presence::kUnreadable;
    }
    if (bytes.size() != 8) {
        if (why) *why = name + " holds " + std::to_string(bytes.size()) + " bytes, not a stamp's 8";
        return Presence::kUnreadable;
    }
    uint64_t stamp = 0;
    for (int i = 0; i < 8; ++i) stamp |= uint64_t{bytes[i]} << (8 * i);
    return stamp <= nowMs && nowMs - stamp <= lapseMs ? Presence::kShown : Presence::kNone;
}

void ServiceFolder::ForgetPresence(uint32_t address) {
    if (IsOpen()) ::unlink((path_ + "/" + kPresencePrefix + HexWord(address)).c_str());
}

void ServiceFolder::Close() {
    if (!IsOpen()) return;
    {
        Lock lock(*this);
        // This instance's stamp goes in any case; the lock file, only under the lock.
        if (!presenceName_.empty()) ::unlink(presenceName_.c_str());
        if (lock.held()) {
            // The last to leave takes the lock file too: no other instance shows itself and no
            // session is left. Removed while held, it is safe for one that opened it meanwhile
            // (the Lock's look at the name).
            bool others = false;
            const uint64_t now = ServiceClockMs();
            if (DIR* dir = opendir(path_.c_str())) {
                while (dirent* e = readdir(dir)) {
                    const std::string name = e->d_name;
                    if (name.rfind(kSessionPrefix, 0) == 0 && name.find('.') == std::string::npos) others = true;
                    if (name.size() == sizeof(kPresencePrefix) - 1 + 8 && name.rfind(kPresencePrefix, 0) == 0) {
                        const uint32_t address =
                            uint32_t(std::strtoul(name.c_str() + sizeof(kPresencePrefix) - 1, nullptr, 16));
                        if (IsPresent(address, now)) others = true;
                    }
                }
                closedir(dir);
            }
            if (!others) ::unlink((path_ + "/lock").c_str());
        }
    }
    path_.clear();
    presenceName_.clear();
    presenceTemporary_.clear();
    presenceAddress_ = 0;
    blockedName_.clear();
    blocked_.clear();
}

}  // namespace zuk::online
