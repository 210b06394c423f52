#pragma once
// Word helpers that the table-based files share. Not part of the contract: the
// byte and word order they implement is the one rijndael.h states.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "rijndael.h"

namespace sealix::words {

using Word = cRijndael::Word;
using Byte = std::uint8_t;

inline constexpr std::size_t kBlockBytes = 16;

constexpr Byte ByteOf(Word w, int position) {
    return static_cast<Byte>(w >> (8 * position));
}

constexpr Word Pack(Byte b0, Byte b1, Byte b2, Byte b3) {
    return Word{b0} | (Word{b1} << 8) | (Word{b2} << 16) | (Word{b3} << 24);
}

constexpr Word Mask(int position) {
    return Word{0xFF} << (8 * position);
}

// Composed from single bytes so the result does not depend on the host's byte order.
inline Word LoadWord(const Byte *bytes) {
    return Pack(bytes[0], bytes[1], bytes[2], bytes[3]);
}

inline void StoreWord(Byte *bytes, Word w) {
    for (int k = 0; k < 4; ++k) bytes[k] = ByteOf(w, k);
}

// S-box entries repeat their value in all four positions, so a mask alone puts each
// substituted byte where it belongs; no shifting needed.
inline Word Substitute(const cRijndael::Table &box, Byte a, Byte b, Byte c, Byte d) {
    return (box[a] & Mask(0)) | (box[b] & Mask(1)) | (box[c] & Mask(2)) | (box[d] & Mask(3));
}

// Written as a subtraction so that an offset near SIZE_MAX cannot wrap past the check.
inline bool BlockFits(std::size_t size, std::size_t offset) {
    return offset <= size && size - offset >= kBlockBytes;
}

// The block calls of every path refuse a block outside its array before touching
// anything.
inline void RequireBlocksFit(std::size_t inSize, std::size_t in, std::size_t outSize,
                             std::size_t out) {
    if (!BlockFits(inSize, in) || !BlockFits(outSize, out)) {
        throw std::out_of_range("subscript out of range");
    }
}

struct KeyShape {
    std::size_t words;  // Nk
    int rounds;
};

// What SetCipherKey of every path makes of KeyBits, and its refusals, which come
// before any state changes.
inline KeyShape KeyShapeOf(int KeyBits, std::size_t passBytes) {
    KeyShape shape{};
    switch (KeyBits) {
        case 128:
            shape = {4, 10};
            break;
        case 192:
            shape = {6, 12};
            break;
        case 256:
            shape = {8, 14};
            break;
        default:
            throw CipherError(1, kIllegalKeyBits);
    }
    if (passBytes < 4 * shape.words) {
        throw CipherError(1, "cRijndael.SetCipherKey - key shorter than KeyBits");
    }
    return shape;
}

// The bulk ECB calls of every path take equal sizes in whole blocks.
inline void RequireWholeBlocks(std::size_t in, std::size_t out) {
    if (in % kBlockBytes != 0 || out != in) {
        throw std::invalid_argument("ECB blocks: sizes must be equal and whole blocks");
    }
}

}  // namespace sealix::words
