// Definitions for rijndael.h; the contract for every function lives there.

#include "rijndael.h"

#include <algorithm>

namespace sealix {

namespace {

using Word = cRijndael::Word;
using Byte = std::uint8_t;

constexpr std::size_t kBlockBytes = 16;
constexpr int kBlockWords = 4;

constexpr Byte XTime(Byte b) {
    return static_cast<Byte>((b << 1) ^ ((b & 0x80) != 0 ? 0x1B : 0x00));
}

constexpr Byte RotL8(Byte b, int n) {
    return static_cast<Byte>((b << n) | (b >> (8 - n)));
}

constexpr Byte ByteOf(Word w, int position) {
    return static_cast<Byte>(w >> (8 * position));
}

constexpr Word Pack(Byte b0, Byte b1, Byte b2, Byte b3) {
    return Word{b0} | (Word{b1} << 8) | (Word{b2} << 16) | (Word{b3} << 24);
}

constexpr Word Repeat(Byte b) {
    return Pack(b, b, b, b);
}

constexpr Word Mask(int position) {
    return Word{0xFF} << (8 * position);
}

// Composed from single bytes so the result does not depend on the host's byte order.
Word LoadWord(std::span<const Byte> bytes, std::size_t at) {
    return Pack(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
}

void StoreWord(std::span<Byte> bytes, std::size_t at, Word w) {
    for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = ByteOf(w, k);
}

// Written as a subtraction so that an offset near SIZE_MAX cannot wrap past the check.
bool BlockFits(std::size_t size, std::size_t offset) {
    return offset <= size && size - offset >= kBlockBytes;
}

// S-box entries repeat their value in all four positions, so a mask alone puts each
// substituted byte where it belongs; no shifting needed.
Word Substitute(const cRijndael::Table &box, Byte a, Byte b, Byte c, Byte d) {
    return (box[a] & Mask(0)) | (box[b] & Mask(1)) | (box[c] & Mask(2)) | (box[d] & Mask(3));
}

Word SubWord(const cRijndael::Table &box, Word w) {
    return Substitute(box, ByteOf(w, 0), ByteOf(w, 1), ByteOf(w, 2), ByteOf(w, 3));
}

Word SubRotWord(const cRijndael::Table &box, Word w) {
    return Substitute(box, ByteOf(w, 1), ByteOf(w, 2), ByteOf(w, 3), ByteOf(w, 0));
}

}  // namespace

void SecureWipe(void *bytes, std::size_t size) {
    // The volatile access keeps the optimiser from treating these stores as dead,
    // which it otherwise would for memory about to go out of scope.
    volatile unsigned char *p = static_cast<volatile unsigned char *>(bytes);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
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

void cRijndael::requireKey() const {
    if (RoundCount == 0) throw CipherError(1, "cRijndael - no key set");
}

int cRijndael::SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits) {
    std::size_t nk = 0;
    std::int32_t rounds = 0;
    switch (KeyBits) {
        case 128:
            nk = 4;
            rounds = 10;
            break;
        case 192:
            nk = 6;
            rounds = 12;
            break;
        case 256:
            nk = 8;
            rounds = 14;
            break;
        default:
            throw CipherError(1, kIllegalKeyBits);
    }
    if (pass.size() < 4 * nk) {
        throw CipherError(1, "cRijndael.SetCipherKey - key shorter than KeyBits");
    }

    // Built aside and committed in one go, so nothing above can leave a half-made
    // schedule behind. Unused words stay zero rather than keeping a longer old key.
    std::array<Word, 60> schedule{};
    for (std::size_t c = 0; c < nk; ++c) schedule[c] = LoadWord(pass, 4 * c);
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

void cRijndael::BlockEncrypt(std::span<const std::uint8_t> plaintext,
                             std::span<std::uint8_t> ciphertext, std::size_t p,
                             std::size_t q) const {
    requireKey();
    if (!BlockFits(plaintext.size(), p) || !BlockFits(ciphertext.size(), q)) {
        throw std::out_of_range("subscript out of range");
    }
    Word w0 = LoadWord(plaintext, p) ^ EncRoundKey[0];
    Word w1 = LoadWord(plaintext, p + 4) ^ EncRoundKey[1];
    Word w2 = LoadWord(plaintext, p + 8) ^ EncRoundKey[2];
    Word w3 = LoadWord(plaintext, p + 12) ^ EncRoundKey[3];

    std::size_t k = 4;
    for (std::int32_t round = 1; round < RoundCount; ++round, k += 4) {
        const Word t0 = EncTable0[ByteOf(w0, 0)] ^ EncTable1[ByteOf(w1, 1)] ^
                        EncTable2[ByteOf(w2, 2)] ^ EncTable3[ByteOf(w3, 3)] ^ EncRoundKey[k];
        const Word t1 = EncTable0[ByteOf(w1, 0)] ^ EncTable1[ByteOf(w2, 1)] ^
                        EncTable2[ByteOf(w3, 2)] ^ EncTable3[ByteOf(w0, 3)] ^ EncRoundKey[k + 1];
        const Word t2 = EncTable0[ByteOf(w2, 0)] ^ EncTable1[ByteOf(w3, 1)] ^
                        EncTable2[ByteOf(w0, 2)] ^ EncTable3[ByteOf(w1, 3)] ^ EncRoundKey[k + 2];
        const Word t3 = EncTable0[ByteOf(w3, 0)] ^ EncTable1[ByteOf(w0, 1)] ^
                        EncTable2[ByteOf(w1, 2)] ^ EncTable3[ByteOf(w2, 3)] ^ EncRoundKey[k + 3];
        w0 = t0;
        w1 = t1;
        w2 = t2;
        w3 = t3;
    }

    // The last round has no MixColumns, hence the bare S-box.
    const Word o0 =
        Substitute(SBoxTable, ByteOf(w0, 0), ByteOf(w1, 1), ByteOf(w2, 2), ByteOf(w3, 3)) ^
        EncRoundKey[k];
    const Word o1 =
        Substitute(SBoxTable, ByteOf(w1, 0), ByteOf(w2, 1), ByteOf(w3, 2), ByteOf(w0, 3)) ^
        EncRoundKey[k + 1];
    const Word o2 =
        Substitute(SBoxTable, ByteOf(w2, 0), ByteOf(w3, 1), ByteOf(w0, 2), ByteOf(w1, 3)) ^
        EncRoundKey[k + 2];
    const Word o3 =
        Substitute(SBoxTable, ByteOf(w3, 0), ByteOf(w0, 1), ByteOf(w1, 2), ByteOf(w2, 3)) ^
        EncRoundKey[k + 3];
    StoreWord(ciphertext, q, o0);
    StoreWord(ciphertext, q + 4, o1);
    StoreWord(ciphertext, q + 8, o2);
    StoreWord(ciphertext, q + 12, o3);
}

void cRijndael::BlockDecrypt(std::span<std::uint8_t> plaintext,
                             std::span<const std::uint8_t> ciphertext, std::size_t p,
                             std::size_t q) const {
    requireKey();
    if (!BlockFits(plaintext.size(), p) || !BlockFits(ciphertext.size(), q)) {
        throw std::out_of_range("subscript out of range");
    }
    Word w0 = LoadWord(ciphertext, q) ^ DecRoundKey[0];
    Word w1 = LoadWord(ciphertext, q + 4) ^ DecRoundKey[1];
    Word w2 = LoadWord(ciphertext, q + 8) ^ DecRoundKey[2];
    Word w3 = LoadWord(ciphertext, q + 12) ^ DecRoundKey[3];

    std::size_t k = 4;
    for (std::int32_t round = 1; round < RoundCount; ++round, k += 4) {
        const Word t0 = DecTable0[ByteOf(w0, 0)] ^ DecTable1[ByteOf(w3, 1)] ^
                        DecTable2[ByteOf(w2, 2)] ^ DecTable3[ByteOf(w1, 3)] ^ DecRoundKey[k];
        const Word t1 = DecTable0[ByteOf(w1, 0)] ^ DecTable1[ByteOf(w0, 1)] ^
                        DecTable2[ByteOf(w3, 2)] ^ DecTable3[ByteOf(w2, 3)] ^ DecRoundKey[k + 1];
        const Word t2 = DecTable0[ByteOf(w2, 0)] ^ DecTable1[ByteOf(w1, 1)] ^
                        DecTable2[ByteOf(w0, 2)] ^ DecTable3[ByteOf(w3, 3)] ^ DecRoundKey[k + 2];
        const Word t3 = DecTable0[ByteOf(w3, 0)] ^ DecTable1[ByteOf(w2, 1)] ^
                        DecTable2[ByteOf(w1, 2)] ^ DecTable3[ByteOf(w0, 3)] ^ DecRoundKey[k + 3];
        w0 = t0;
        w1 = t1;
        w2 = t2;
        w3 = t3;
    }

    const Word o0 =
        Substitute(InvSBoxTable, ByteOf(w0, 0), ByteOf(w3, 1), ByteOf(w2, 2), ByteOf(w1, 3)) ^
        DecRoundKey[k];
    const Word o1 =
        Substitute(InvSBoxTable, ByteOf(w1, 0), ByteOf(w0, 1), ByteOf(w3, 2), ByteOf(w2, 3)) ^
        DecRoundKey[k + 1];
    const Word o2 =
        Substitute(InvSBoxTable, ByteOf(w2, 0), ByteOf(w1, 1), ByteOf(w0, 2), ByteOf(w3, 3)) ^
        DecRoundKey[k + 2];
    const Word o3 =
        Substitute(InvSBoxTable, ByteOf(w3, 0), ByteOf(w2, 1), ByteOf(w1, 2), ByteOf(w0, 3)) ^
        DecRoundKey[k + 3];
    StoreWord(plaintext, p, o0);
    StoreWord(plaintext, p + 4, o1);
    StoreWord(plaintext, p + 8, o2);
    StoreWord(plaintext, p + 12, o3);
}

int cRijndael::ArrayEncrypt(std::span<const std::uint8_t> plaintext,
                            std::vector<std::uint8_t> &ciphertext, int appendsize) const {
    if (appendsize != 0) throw CipherError(1, "cRijndael.ArrayEncrypt - appendsize must be 0");
    if (plaintext.empty()) throw CipherError(1, kPlaintextNotZeroBased);
    requireKey();  // before touching `ciphertext`, so a failure leaves it as it was

    const std::size_t full = plaintext.size() / kBlockBytes;
    const std::size_t rest = plaintext.size() % kBlockBytes;
    std::vector<std::uint8_t> out((full + (rest != 0 ? 1 : 0)) * kBlockBytes);
    for (std::size_t at = 0; at < full * kBlockBytes; at += kBlockBytes) {
        BlockEncrypt(plaintext, out, at, at);
    }
    if (rest != 0) {
        const std::size_t at = full * kBlockBytes;
        std::copy_n(plaintext.begin() + static_cast<std::ptrdiff_t>(at), rest,
                    out.begin() + static_cast<std::ptrdiff_t>(at));
        BlockEncrypt(out, out, at, at);
    }
    ciphertext = std::move(out);
    return 0;
}

int cRijndael::ArrayDecrypt(std::vector<std::uint8_t> &plaintext,
                            std::span<const std::uint8_t> ciphertext, int appendsize) const {
    if (appendsize != 0) throw CipherError(1, "cRijndael.ArrayDecrypt - appendsize must be 0");
    if (ciphertext.empty()) throw CipherError(1, kCiphertextNotZeroBased);
    requireKey();

    // A length that is not whole blocks cannot come from ArrayEncrypt; to the user
    // this is indistinguishable from a document sealed under another passphrase.
    if (ciphertext.size() % kBlockBytes != 0) {
        if (messages_ != nullptr) messages_->Show({kWrongKey, kAppTitle, MessageIcon::Error});
        return -1;
    }
    std::vector<std::uint8_t> out(ciphertext.size());
    for (std::size_t at = 0; at < ciphertext.size(); at += kBlockBytes) {
        BlockDecrypt(out, ciphertext, at, at);
    }
    plaintext = std::move(out);
    return 0;
}

}  // namespace sealix
