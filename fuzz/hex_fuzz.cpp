// Layer text in and out: HexToBytes on any text, and BytesToHex of what it gives.
//
// Input: one byte, then the text. The byte's lowest bit chooses how the rest becomes
// UTF-16: one character per byte, so that digits and blanks are easy to reach, or a
// character per pair of bytes (little-endian), so that characters above FF whose low
// 8 bits are digits come up too. The rest of the byte is the group size for the way
// back.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace sealix;
using namespace sealix::fuzz;

std::u16string Widen(const std::uint8_t *data, std::size_t size, bool pairs) {
    std::u16string text;
    if (pairs) {
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        }
    } else {
        text.assign(data, data + size);
    }
    return text;
}

bool Throws(const std::vector<std::uint8_t> &bytes, std::size_t count, std::size_t groupSize) {
    try {
        BytesToHex(bytes, count, groupSize);
    } catch (const std::invalid_argument &) {
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::u16string text = Widen(data + 1, size - 1, (data[0] & 1) != 0);
    const std::size_t groupSize = 1 + (data[0] >> 1) % 40;

    // Whatever the vector held before is replaced, not added to.
    std::vector<std::uint8_t> bytes(size % 7, 0xA5);
    const std::size_t count = HexToBytes(text, bytes);
    Require(count == bytes.size());
    Require(count <= text.size() / 2);

    // The same pairs, one character at a time by the low 8 bits.
    std::vector<std::uint8_t> expected;
    int pending = -1;
    for (const char16_t c : text) {
        const int digit = HexDigitValue(static_cast<std::uint8_t>(c & 0xFF));
        if (digit < 0) continue;
        if (pending < 0) {
            pending = digit;
        } else {
            expected.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
            pending = -1;
        }
    }
    Require(bytes == expected);

    Require(Throws(bytes, 0, groupSize));
    Require(Throws(bytes, count + 1, groupSize));
    if (count == 0) return 0;
    Require(Throws(bytes, count, 0));

    // The way back is exact layer text: upper-case digit pairs, groups of groupSize
    // bytes, two blanks between groups and none at either end.
    const std::string hex = BytesToHex(bytes, count, groupSize);
    Require(hex.size() == HexLength(count, groupSize));
    const std::size_t period = 2 * groupSize + 2;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        if (i % period >= 2 * groupSize) {
            Require(c == ' ');
        } else {
            Require((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
        }
    }
    std::vector<std::uint8_t> back;
    Require(HexToBytes(std::u16string(hex.begin(), hex.end()), back) == count);
    Require(back == bytes);
    // Fewer bytes give the start of the same text.
    const std::size_t fewer = 1 + count / 2;
    Require(BytesToHex(bytes, fewer, groupSize) == hex.substr(0, HexLength(fewer, groupSize)));
    return 0;
}
