#pragma once
// The one single-byte code page in which documents and passphrases are stored:
// Windows-1252, with its five unassigned bytes (81, 8D, 8F, 90, 9D) mapped to the
// control characters of the same value, as Windows maps them. Every other build of
// the format reads document text through this table, so it must never change.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sealix {

// The character for each byte.
char16_t AnsiToChar(std::uint8_t byte);

// Bytes of `text`; a character the code page lacks (a surrogate pair counts as one)
// becomes "?". One pass into a buffer sized once.
std::string ToAnsi(std::u16string_view text);

// Text of `bytes`, one character per byte.
std::u16string FromAnsi(std::span<const std::uint8_t> bytes);
std::u16string FromAnsi(std::string_view bytes);

// UTF-16 of UTF-8 text; a malformed sequence becomes U+FFFD. For the build's
// settings and for tests: text from outside is decoded by the caller's strict decoder.
std::u16string FromUtf8(std::string_view utf8);

// Whether ToAnsi keeps every character of `text`.
bool IsAnsiRepresentable(std::u16string_view text);

}  // namespace sealix
