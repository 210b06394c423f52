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

// The value of the digit whose low 8 bits are `c`, or -1.
constexpr int HexDigitValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace sealix
