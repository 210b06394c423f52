/*
 * Converts between UTF-16 and the single-byte page through one table, indexed for decoding and
 * searched for encoding, so the two directions agree. IsAnsiRepresentable uses the same search as
 * ToAnsi. FromUtf8 stands apart and does not use the table.
 */
#include "codepage.h"

#include <array>

namespace sealix {
namespace {

// 80..9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// The byte for `c`, or -1 when the code page lacks it.
int CharToAnsi(char16_t c) {
    // Codes 80 to 9F go to the table: U+0080 is not in it and gives -1, while U+0081 gives byte
    // 81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) return static_cast<int>(0x80 + i);
    }
    return -1;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

char16_t AnsiToChar(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t{byte};
}

std::string ToAnsi(std::u16string_view text) {
    std::string out(text.size(), '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const int b = CharToAnsi(c);
        out[n++] = b < 0 ? '?' : static_cast<char>(b);
        // Skips the low half, so a pair yields one "?"; the output can then be shorter than the
        // text, hence the final resize.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    }
    out.resize(n);
    return out;
}

std::u16string FromAnsi(std::span<const std::uint8_t> bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = AnsiToChar(bytes[i]);
    return out;
}

std::u16string FromAnsi(std::string_view bytes) {
    return FromAnsi(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough room: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    std::size_t i = 0;
    auto continuation = [&](std::size_t k) {
        return i + k < utf8.size() && (static_cast<std::uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
    };
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        const std::size_t length = b < 0x80                ? 1
                                   : b >= 0xC2 && b < 0xE0 ? 2
                                   : b >= 0xE0 && b < 0xF0 ? 3
                                   : b >= 0xF0 && b < 0xF5 ? 4
                                                           : 0;
        bool ok = length > 0;
        for (std::size_t k = 1; ok && k < length; ++k) ok = continuation(k);
        // Only one byte is consumed, so decoding resumes at the next: E2 82 41 gives U+FFFD twice,
        // then "A".
        if (!ok) {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: E2 82 AC starts as 2, becomes 82, then
        // 20AC.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
        i += length;
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves F600, which gives D83D and
            // DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

bool IsAnsiRepresentable(std::u16string_view text) {
    for (char16_t c : text) {
        if (CharToAnsi(c) < 0) return false;
    }
    return true;
}

}  // namespace sealix
