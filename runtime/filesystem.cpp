#include "zuk/filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zuk::filesystem {

std::filesystem::path GetExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path GetUserFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

namespace {

const char* KindInWords(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISLNK(mode)) return "is a link";
    if (S_ISCHR(mode)) return "is a character device, not a file";
    if (S_ISBLK(mode)) return "is a block device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a file";
}

int ErrorOf(mode_t mode) { return S_ISDIR(mode) ? EISDIR : S_ISLNK(mode) ? ELOOP : ENXIO; }

}  // namespace

std::string DescribeNotAFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return KindInWords(st.st_mode);
}

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags, unsigned mode, AtLink link) {
    OpenedFile opened;
    auto refuse = [&](int error, std::string why) {
        opened.outcome = OpenOutcome::kRefused;
        opened.error = error;
        opened.why = std::move(why);
        return opened;
    };
    const bool follow = link == AtLink::kFollowed;
    // Looked at first, so that a device is not even opened (opening some has
    // effects of its own); the open below checks again what it got.
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0 && !S_ISREG(st.st_mode))
        return refuse(ErrorOf(st.st_mode), KindInWords(st.st_mode));
    int fd = ::open(path.c_str(), flags | (follow ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) {
            opened.outcome = OpenOutcome::kMissing;
            opened.error = e;
            opened.why = "is missing";
            return opened;
        }
        if (e == ELOOP) return refuse(e, follow ? "is a link that leads round in a loop" : "is a link");
        if (e == EISDIR) return refuse(e, "is a folder, not a file");
        if (e == ENXIO) return refuse(e, "is a named pipe or a device, not a file");
        opened.outcome = OpenOutcome::kFailed;
        opened.error = e;
        opened.why = std::string("cannot be opened: ") + std::strerror(e);
        return opened;
    }
    // Checked on what was opened, in case something else was put at the name meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        opened.outcome = OpenOutcome::kFailed;
        opened.error = e;
        opened.why = std::string("cannot be looked at: ") + std::strerror(e);
        return opened;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(ErrorOf(st.st_mode), KindInWords(st.st_mode));
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    opened.fd = fd;
    opened.outcome = OpenOutcome::kOpened;
    return opened;
}

}  // namespace zuk::filesystem

namespace zuk {
std::string path_to_utf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}
}  // namespace zuk

namespace zuk::string {
namespace {

// Decodes one code point; none for a malformed sequence (the caller then takes one raw byte).
std::optional<char32_t> Decode(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return std::nullopt;
    char32_t cp = b0 & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    i += length;
    return cp;
}

char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper/odd lower, except 0x139..0x148 and 0x179..0x17E (odd upper).
        const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_upper) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

bool utf8_equal_case(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        size_t i0 = i;
        size_t j0 = j;
        auto ca = Decode(a, i);
        auto cb = Decode(b, j);
        if (!ca || !cb) {
            if (ca || cb) return false;
            if (a[i0] != b[j0]) return false;
            i = i0 + 1;
            j = j0 + 1;
            continue;
        }
        if (Fold(*ca) != Fold(*cb)) return false;
    }
    return i == a.size() && j == b.size();
}

namespace {
// Length of the well-formed UTF-8 sequence at `i`, 0 when there is none.
size_t ValidSequenceLength(std::string_view s, size_t i) {
    size_t next = i;
    const auto cp = Decode(s, next);
    if (!cp) return 0;
    const size_t length = next - i;
    const char32_t min = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (*cp < min || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return length;
}
}  // namespace

bool utf8_valid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = ValidSequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = ValidSequenceLength(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::u32string utf16_code_points(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = text[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(unit);
    }
    return out;
}

std::string utf8_from_code_points(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) { return utf8_from_code_points(utf16_code_points(text)); }

}  // namespace zuk::string
