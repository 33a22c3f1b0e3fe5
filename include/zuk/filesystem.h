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
