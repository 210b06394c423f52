#pragma once
// Layer text: two upper-case digits per byte, high nibble first, in groups of
// `groupSize` bytes separated by two spaces. Reading is lenient: only the low
// 8 bits of each character count, lower-case digits are accepted and anything
// that is not a digit is skipped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sealix {

// Length of the layer text for `count` bytes.
constexpr std::size_t HexLength(std::size_t count, std::size_t groupSize) {
    return count == 0 ? 0 : 2 * count + 2 * ((count - 1) / groupSize);
}

// Renders the first `count` bytes. count MUST be at least 1 and at most
// bytes.size(), groupSize at least 1; otherwise throws std::invalid_argument.
std::string BytesToHex(std::span<const std::uint8_t> bytes, std::size_t count,
                       std::size_t groupSize);

// Replaces `bytes` by the digit pairs of `text` and returns their number; a digit
// left without a partner is dropped. No pair: `bytes` is emptied and 0 returned.
std::size_t HexToBytes(std::u16string_view text, std::vector<std::uint8_t> &bytes);

// Layer text of whole 16-byte blocks, for code that streams a layer: each block's 32
// digits, and two spaces before every block but the layer's first (`layerStart`).
// `out` MUST have room for 34 bytes per block; returns the end of what was written.
char *BlockHex(std::span<const std::uint8_t> blocks, bool layerStart, char *out);

// Reads 32 digits at `digits` into 16 bytes at `out` and returns true, or returns
// false, writing nothing, when any of them is not a hexadecimal digit in ASCII.
bool GroupFromHex(const char *digits, std::uint8_t *out);

// Whether the 16 bytes at `block` are layer text that starts `column` places into a
// group and its gap (column < 34): upper-case digits where the group is, blanks where
// the gap is.
bool IsLayerTextBlock(const std::uint8_t *block, unsigned column);

// The value of the digit whose low 8 bits are `c`, or -1.
constexpr int HexDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace sealix
