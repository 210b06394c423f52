/*
 * Renders bytes as grouped hex text and reads hex text back; both directions fill a fresh buffer
 * sized up front and keep no state between calls.
 */
#include "hex.h"

#include <stdexcept>

namespace sealix {

std::string BytesToHex(std::span<const std::uint8_t> bytes, std::size_t count,
                       std::size_t groupSize) {
    if (count < 1 || count > bytes.size() || groupSize < 1) {
        throw std::invalid_argument("BytesToHex: count or group size out of range");
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(HexLength(count, groupSize), ' ');
    char *p = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        // With groupSize 16 and count 17 the buffer has 34 + 2 = 36 characters: the gap is at 32
        // and 33, and byte 16 starts at 34.
        if (i > 0 && i % groupSize == 0) p += 2;  // the buffer is already blank there
        *p++ = kDigits[bytes[i] >> 4];
        *p++ = kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::size_t HexToBytes(std::u16string_view text, std::vector<std::uint8_t> &bytes) {
    // A byte takes two digits, so half the length is enough: "4x1 F" reserves 2 bytes, stores 0x41
    // and is trimmed to 1.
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
