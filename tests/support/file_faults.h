// Faults of the file system that save tests put in a folder: writes that fail
// as on a full disk, a tree that cannot be written, and a watch that tells
// whether a file was opened.
#pragma once

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace guest::testing {

// While it lives, no regular file of the process grows past `bytes`: writes
// beyond fail (EFBIG) as they would on a disk with that much room left. Output
// redirected to a file is cut off meanwhile, so keep it short.
class WriteLimit {
public:
    explicit WriteLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~WriteLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousSignal_);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousSignal_ = SIG_DFL;
};

// While it lives, the tree under `root` (or under each of `roots`: a file
// alone is a tree of one) is cut down to the permission bits in `keep` (0555:
// nothing can be written; 0: nothing can be looked at) for this thread: for
// root, who ignores them, the thread's file access runs as an unprivileged
// user meanwhile.
class LockedTree {
public:
    LockedTree(const std::filesystem::path& root, mode_t keep)
        : LockedTree(std::vector<std::filesystem::path>{root}, keep) {}
    LockedTree(const std::vector<std::filesystem::path>& roots, mode_t keep) {
        namespace fs = std::filesystem;
        for (const fs::path& root : roots) {
            std::vector<fs::path> paths{root};
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (!it->is_symlink(ec)) paths.push_back(it->path());
            // Deepest first, so that each folder can still be entered.
            for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
                struct stat st {};
                if (::lstat(it->c_str(), &st) != 0) continue;
                modes_.emplace_back(*it, st.st_mode & 07777);
                ::chmod(it->c_str(), st.st_mode & keep);
            }
        }
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            asUser_ = true;
        }
    }
    ~LockedTree() {
        if (asUser_) ::setfsuid(0);
        for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) ::chmod(it->first.c_str(), it->second);
    }
    LockedTree(const LockedTree&) = delete;
    LockedTree& operator=(const LockedTree&) = delete;

private:
    std::vector<std::pair<std::filesystem::path, mode_t>> modes_;
    bool asUser_ = false;
};

// Tells whether anything opened the file at `path` after the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const std::filesystem::path& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The events are queued before the open returns: nothing to wait for.
    bool Opened() {
        alignas(inotify_event) char buffer[4096];
        bool opened = false;
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opened = opened || (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened;
    }

private:
    int fd_;
};

}  // namespace guest::testing
