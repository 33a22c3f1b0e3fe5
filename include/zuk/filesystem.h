// Host folders and text helpers the shell uses.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zuk::filesystem {
// Folder holding the running program.
std::filesystem::path GetExecutableFolder();
// Per-user data folder: $XDG_DATA_HOME, else $HOME/.local/share, else the current folder.
std::filesystem::path GetUserFolder();

// What opening a host file as a plain file found.
enum class OpenOutcome {
    kOpened,   // `fd` is a regular file
    kMissing,  // nothing at the name (and nothing was made)
    kRefused,  // a folder, a pipe, a device, a socket or a link stands at the name
    kFailed,   // the host refused for another reason (permission, no room, ...)
};
struct OpenedFile {
    int fd = -1;  // the caller's to close
    OpenOutcome outcome = OpenOutcome::kFailed;
    int error = 0;    // the errno of a missing, refused or failed open (EISDIR, ELOOP, ENXIO for the refusals)
    std::string why;  // the cause in words, to follow the file's name ("is a named pipe, not a file")
};
// What a link at the file's own name does.
enum class AtLink {
    kRefused,   // the link is refused ("is a link"): files of the program's own folders
    kFollowed,  // the file it leads to is opened, and is held to the same rules: a user's own files
};
// Opens `path` with `flags` (an access mode, O_CREAT, O_TRUNC, O_EXCL, O_APPEND) as a regular file and
// nothing else: nothing is waited on (a pipe or a device is opened without blocking, so that no open
// waits for a writer, and refused at once), and whatever is not a regular file is refused and closed
// again; a link at the last component is refused unless `link` says to follow it. The descriptor the
// caller gets blocks as usual.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode = 0644,
                           AtLink link = AtLink::kRefused);
// What stands at `path` in words, for a message: "is a folder, not a file", "is a named pipe, not a
// file", "is a character device, not a file", "is a block device, not a file", "is a socket, not a
// file", "is a link"; empty for a regular file or nothing.
std::string DescribeNotAFile(const std::filesystem::path& path);
}  // namespace zuk::filesystem

namespace zuk {
std::string path_to_utf8(const std::filesystem::path& path);
}  // namespace zuk

namespace zuk::string {
// Compares two UTF-8 texts ignoring letter case (ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters). Bytes that are not valid UTF-8 are compared as they stand.
bool utf8_equal_case(std::string_view a, std::string_view b);
// Whether a text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool utf8_valid(std::string_view text);
// The text for a message: valid UTF-8 stays, control characters and bytes that are not UTF-8
// are written as \xNN.
std::string printable(std::string_view text);
// The code points of a UTF-16 text: a surrogate pair is joined into one; a surrogate without
// its partner stays as it is (the UTF-8 form below writes it as U+FFFD).
std::u32string utf16_code_points(std::u16string_view text);
// Code points as UTF-8; a surrogate or a value past U+10FFFF is written as U+FFFD.
std::string utf8_from_code_points(std::u32string_view text);
std::string utf16_to_utf8(std::u16string_view text);
}  // namespace zuk::string
