// The tables and the key schedule of cRijndael (rijndael.h states the contract).

#include <algorithm>
#include <atomic>
#include <cstring>

#include "rijndael.h"
#include "rijndael_words.h"

namespace sealix {

namespace {

using namespace words;

constexpr int kBlockWords = 4;

constexpr Byte XTime(Byte b) {
    return static_cast<Byte>((b << 1) ^ ((b & 0x80) != 0 ? 0x1B : 0x00));
}

constexpr Byte RotL8(Byte b, int n) {
    return static_cast<Byte>((b << n) | (b >> (8 - n)));
}

constexpr Word Repeat(Byte b) {
    return Pack(b, b, b, b);
}

Word SubWord(const cRijndael::Table &box, Word w) {
    return Substitute(box, ByteOf(w, 0), ByteOf(w, 1), ByteOf(w, 2), ByteOf(w, 3));
}

Word SubRotWord(const cRijndael::Table &box, Word w) {
    return Substitute(box, ByteOf(w, 1), ByteOf(w, 2), ByteOf(w, 3), ByteOf(w, 0));
}

std::atomic<WipeObserver> wipeObserver{nullptr};

}  // namespace

void ObserveWipes(WipeObserver observer) {
    wipeObserver.store(observer, std::memory_order_relaxed);
}

void SecureWipe(void *bytes, std::size_t size) {
    if (size == 0) return;
#if defined(__GNUC__)
    // The empty assembly claims to read the memory, so the optimiser cannot treat the
    // stores as dead, as it would for memory about to go out of scope; memset keeps
    // wiping a large text as fast as copying it.
    std::memset(bytes, 0, size);
    __asm__ __volatile__("" : : "r"(bytes) : "memory");
#else
    volatile unsigned char *p = static_cast<volatile unsigned char *>(bytes);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
#endif
    if (const WipeObserver observer = wipeObserver.load(std::memory_order_relaxed)) {
        observer(bytes, size);
    }
}

cRijndael::cRijndael(MessageSink *messages) : messages_(messages) {
    // Powers of the generator 03 and their logarithms; only needed while the
    // tables are being built.
    std::array<Byte, 256> ExpTable{};
    std::array<Byte, 256> LogTable{};
    ExpTable[0] = 1;
    for (std::size_t i = 1; i < 256; ++i) {
        ExpTable[i] = static_cast<Byte>(XTime(ExpTable[i - 1]) ^ ExpTable[i - 1]);
        LogTable[ExpTable[i]] = static_cast<Byte>(i);
    }

    // Zero has no inverse, so its S-box value is the affine constant alone.
    SBoxTable[0] = Repeat(0x63);
    InvSBoxTable[0x63] = 0;
    for (std::size_t x = 1; x < 256; ++x) {
        const Byte b = ExpTable[255u - LogTable[x]];
        const Byte s =
            static_cast<Byte>(b ^ RotL8(b, 1) ^ RotL8(b, 2) ^ RotL8(b, 3) ^ RotL8(b, 4) ^ 0x63);
        SBoxTable[x] = Repeat(s);
        InvSBoxTable[s] = Repeat(static_cast<Byte>(x));
    }

    Byte c = 1;
    for (Word &rc : RoundConst) {
        rc = c;
        c = XTime(c);
    }

    // Multiplying through the logarithms keeps the four decryption factors to one
    // addition each; the tables are indexed modulo 255 because 03 has order 255.
    const auto times = [&](Byte f, Byte v) -> Byte {
        return ExpTable[(std::size_t{LogTable[v]} + LogTable[f]) % 255u];
    };
    for (std::size_t x = 0; x < 256; ++x) {
        const Byte s = ByteOf(SBoxTable[x], 0);
        const Byte s2 = XTime(s);
        const Byte s3 = static_cast<Byte>(s2 ^ s);
        EncTable0[x] = Pack(s2, s, s, s3);
        EncTable1[x] = Pack(s3, s2, s, s);
        EncTable2[x] = Pack(s, s3, s2, s);
        EncTable3[x] = Pack(s, s, s3, s2);

        const Byte v = ByteOf(InvSBoxTable[x], 0);
        if (v == 0) continue;  // the logarithm of 0 is undefined; the entries stay 0
        const Byte vE = times(0x0E, v);
        const Byte v9 = times(0x09, v);
        const Byte vD = times(0x0D, v);
        const Byte vB = times(0x0B, v);
        DecTable0[x] = Pack(vE, v9, vD, vB);
        DecTable1[x] = Pack(vB, vE, v9, vD);
        DecTable2[x] = Pack(vD, vB, vE, v9);
        DecTable3[x] = Pack(v9, vD, vB, vE);
    }
}

cRijndael::~cRijndael() {
    SecureWipe(EncRoundKey.data(), sizeof EncRoundKey);
    SecureWipe(DecRoundKey.data(), sizeof DecRoundKey);
}

const cRijndael::Table &cRijndael::encTable(int row) const {
    switch (row) {
        case 0:
            return EncTable0;
        case 1:
            return EncTable1;
        case 2:
            return EncTable2;
        case 3:
            return EncTable3;
        default:
            throw std::out_of_range("subscript out of range");
    }
}

const cRijndael::Table &cRijndael::decTable(int row) const {
    switch (row) {
        case 0:
            return DecTable0;
        case 1:
            return DecTable1;
        case 2:
            return DecTable2;
        case 3:
            return DecTable3;
        default:
            throw std::out_of_range("subscript out of range");
    }
}

int cRijndael::SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits) {
    const auto [nk, rounds] = KeyShapeOf(KeyBits, pass.size());

    // Built aside and committed in one go, so nothing above can leave a half-made
    // schedule behind. Unused words stay zero rather than keeping a longer old key.
    std::array<Word, 60> schedule{};
    for (std::size_t c = 0; c < nk; ++c) schedule[c] = LoadWord(pass.data() + 4 * c);
    for (std::size_t i = nk, j = 0;; i += nk, ++j) {
        schedule[i] = SubRotWord(SBoxTable, schedule[i - 1]) ^ RoundConst[j] ^ schedule[i - nk];
        for (std::size_t t = 1; t < 4; ++t)
            schedule[i + t] = schedule[i + t - 1] ^ schedule[i + t - nk];
        if (nk == 4) {
            if (j == 9) break;
        } else if (nk == 6) {
            if (j == 7) break;
            for (std::size_t t = 4; t < 6; ++t) {
                schedule[i + t] = schedule[i + t - 1] ^ schedule[i + t - nk];
            }
        } else {
            if (j == 6) break;
            // Eight-word groups get a second substitution halfway, so a non-linear
            // step still enters every four words as it does for the shorter keys.
            schedule[i + 4] = SubWord(SBoxTable, schedule[i + 3]) ^ schedule[i - 4];
            for (std::size_t t = 5; t < 8; ++t) {
                schedule[i + t] = schedule[i + t - 1] ^ schedule[i + t - nk];
            }
        }
    }

    EncRoundKey = schedule;
    SecureWipe(schedule.data(), sizeof schedule);
    RoundCount = rounds;
    // MakeDecryptKey fills only the words in use; clear the rest of an older, longer key.
    SecureWipe(DecRoundKey.data(), sizeof DecRoundKey);
    MakeDecryptKey(kBlockWords);
    return 0;
}

void cRijndael::MakeDecryptKey(int BlockWords) {
    const auto b = static_cast<std::size_t>(BlockWords);
    const auto r = static_cast<std::size_t>(RoundCount);
    for (std::size_t j = 0; j <= r; ++j) {
        std::copy_n(EncRoundKey.begin() + static_cast<std::ptrdiff_t>((r - j) * b), b,
                    DecRoundKey.begin() + static_cast<std::ptrdiff_t>(j * b));
    }
    // The inner round keys go through InvMixColumns so decryption can keep the same
    // table-per-round shape as encryption. DecTable[S(b)] is InvMixColumns of b
    // alone, since the tables already fold in the inverse S-box.
    for (std::size_t i = b; i < r * b; ++i) {
        const Word w = DecRoundKey[i];
        DecRoundKey[i] = DecTable0[ByteOf(SBoxTable[ByteOf(w, 0)], 0)] ^
                         DecTable1[ByteOf(SBoxTable[ByteOf(w, 1)], 0)] ^
                         DecTable2[ByteOf(SBoxTable[ByteOf(w, 2)], 0)] ^
                         DecTable3[ByteOf(SBoxTable[ByteOf(w, 3)], 0)];
    }
}

}  // namespace sealix
