#include "hex.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sealix {
namespace {

constexpr std::size_t kBlockBytes = 16;

#if defined(__SSE2__)
// Bytes x with lo <= x < lo + n, as all-ones lanes. SSE2 compares only signed bytes,
// so both sides are moved by 128 first.
__m128i InRange(__m128i x, char lo, char n) {
    const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo - 128)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(n - 128)));
}

// Nibble values 0..15 to their upper-case digits.
__m128i Digits(__m128i nibbles) {
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
}
#endif

// For each column a block can start at, 0xFF where the block meets a gap between groups.
const std::array<std::array<std::uint8_t, kBlockBytes>, 34> &GapMasks() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, kBlockBytes>, 34> t{};
        for (std::size_t column = 0; column < 34; ++column) {
            for (std::size_t i = 0; i < kBlockBytes; ++i) {
                t[column][i] = (column + i) % 34 >= 32 ? 0xFF : 0x00;
            }
        }
        return t;
    }();
    return table;
}

#if !defined(__SSE2__)
// Both digits of each byte, high nibble first.
const std::array<std::array<char, 2>, 256> &DigitPairs() {
    static const auto table = [] {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> t{};
        for (std::size_t b = 0; b < 256; ++b) t[b] = {kDigits[b >> 4], kDigits[b & 0x0F]};
        return t;
    }();
    return table;
}
#endif

}  // namespace

char *BlockHex(std::span<const std::uint8_t> blocks, bool layerStart, char *out) {
    for (std::size_t at = 0; at + kBlockBytes <= blocks.size(); at += kBlockBytes) {
        if (at > 0 || !layerStart) {
            *out++ = ' ';
            *out++ = ' ';
        }
#if defined(__SSE2__)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks.data() + at));
        const __m128i mask = _mm_set1_epi8(0x0F);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), mask);
        const __m128i low = _mm_and_si128(x, mask);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), Digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16),
                         Digits(_mm_unpackhi_epi8(high, low)));
        out += 32;
#else
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
            const auto &pair = DigitPairs()[blocks[at + i]];
            *out++ = pair[0];
            *out++ = pair[1];
        }
#endif
    }
    return out;
}

bool GroupFromHex(const char *digits, std::uint8_t *out) {
#if defined(__SSE2__)
    const auto values = [](__m128i x, __m128i &valid) {
        const __m128i letter = InRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 6);
        valid = _mm_or_si128(InRange(x, '0', 10), letter);
        return _mm_add_epi8(_mm_and_si128(x, _mm_set1_epi8(0x0F)),
                            _mm_and_si128(letter, _mm_set1_epi8(9)));
    };
    __m128i validA, validB;
    const __m128i a = values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits)), validA);
    const __m128i b =
        values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits + 16)), validB);
    if (_mm_movemask_epi8(_mm_and_si128(validA, validB)) != 0xFFFF) return false;
    // Each 16-bit lane holds a high digit in its low byte and a low digit above it.
    const auto pairs = [](__m128i v) {
        const __m128i high = _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4);
        return _mm_or_si128(high, _mm_srli_epi16(v, 8));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(pairs(a), pairs(b)));
    return true;
#else
    std::array<std::uint8_t, kBlockBytes> bytes;
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const int high = HexDigitValue(static_cast<std::uint8_t>(digits[2 * i]));
        const int low = HexDigitValue(static_cast<std::uint8_t>(digits[2 * i + 1]));
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    std::copy(bytes.begin(), bytes.end(), out);
    return true;
#endif
}

bool IsLayerTextBlock(const std::uint8_t *block, unsigned column) {
    const auto &gap = GapMasks()[column];
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    const __m128i inGap = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gap.data()));
    const __m128i digit = _mm_or_si128(InRange(x, '0', 10), InRange(x, 'A', 6));
    const __m128i blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
    const __m128i ok = _mm_or_si128(_mm_and_si128(inGap, blank), _mm_andnot_si128(inGap, digit));
    return _mm_movemask_epi8(ok) == 0xFFFF;
#else
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const std::uint8_t b = block[i];
        const bool digit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
        if (gap[i] != 0 ? b != ' ' : !digit) return false;
    }
    return true;
#endif
}

std::string BytesToHex(std::span<const std::uint8_t> bytes, std::size_t count,
                       std::size_t groupSize) {
    if (count < 1 || count > bytes.size() || groupSize < 1) {
        throw std::invalid_argument("BytesToHex: count or group size out of range");
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(HexLength(count, groupSize), ' ');
    char *p = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && i % groupSize == 0) p += 2;  // the buffer is already blank there
        *p++ = kDigits[bytes[i] >> 4];
        *p++ = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::size_t HexToBytes(std::u16string_view text, std::vector<std::uint8_t> &bytes) {
    std::vector<std::uint8_t> out(text.size() / 2);
    std::size_t count = 0;
    int pending = -1;
    for (char16_t c : text) {
        const int digit = HexDigitValue(static_cast<std::uint8_t>(c & 0xFF));
        if (digit < 0) continue;
        if (pending < 0) {
            pending = digit;
        } else {
            out[count++] = static_cast<std::uint8_t>(pending * 16 + digit);
            pending = -1;
        }
    }
    out.resize(count);
    bytes = std::move(out);
    return count;
}

}  // namespace sealix
