// The table-based rounds of cRijndael and its ECB operations (rijndael.h states the
// contract). Every lookup below is indexed by state bytes: see the timing note there.

#include <algorithm>
#include <stdexcept>

#include "rijndael.h"
#include "rijndael_words.h"

namespace sealix {

using namespace words;

// RoundCount starts at 0 and SetCipherKey sets it to 10, 12 or 14 only once a schedule has been
// committed, so zero stands for "never keyed". A failed SetCipherKey leaves it alone, and with it
// the earlier key.
void cRijndael::requireKey() const {
    if (RoundCount == 0) throw CipherError(1, "cRijndael - no key set");
}

// Takes raw pointers and checks nothing, so callers must have run requireKey and made sure of 16
// bytes at both ends. Without a key the round loop would simply be skipped and output written with
// no error.
void cRijndael::EncryptBlock(const std::uint8_t *in, std::uint8_t *out) const {
    Word w0 = LoadWord(in) ^ EncRoundKey[0];
    Word w1 = LoadWord(in + 4) ^ EncRoundKey[1];
    Word w2 = LoadWord(in + 8) ^ EncRoundKey[2];
    Word w3 = LoadWord(in + 12) ^ EncRoundKey[3];

    // k is the first round key word of the current round; words 0 to 3 went into the initial XOR.
    // With RoundCount 10 the loop runs 9 times and leaves k at 40 for the last round; with 14 it
    // leaves 56, so the last round ends on word 59, the final one in the array.
    std::size_t k = 4;
    for (std::int32_t round = 1; round < RoundCount; ++round, k += 4) {
        // One table lookup does SubBytes and MixColumns for one byte, and the choice of words does
        // ShiftRows: row r of column c comes from column (c + r) mod 4. So t0 reads w0, w1, w2, w3
        // and t1 reads w1, w2, w3, w0.
        const Word t0 = EncTable0[ByteOf(w0, 0)] ^ EncTable1[ByteOf(w1, 1)] ^
                        EncTable2[ByteOf(w2, 2)] ^ EncTable3[ByteOf(w3, 3)] ^ EncRoundKey[k];
        const Word t1 = EncTable0[ByteOf(w1, 0)] ^ EncTable1[ByteOf(w2, 1)] ^
                        EncTable2[ByteOf(w3, 2)] ^ EncTable3[ByteOf(w0, 3)] ^ EncRoundKey[k + 1];
        const Word t2 = EncTable0[ByteOf(w2, 0)] ^ EncTable1[ByteOf(w3, 1)] ^
                        EncTable2[ByteOf(w0, 2)] ^ EncTable3[ByteOf(w1, 3)] ^ EncRoundKey[k + 2];
        const Word t3 = EncTable0[ByteOf(w3, 0)] ^ EncTable1[ByteOf(w0, 1)] ^
                        EncTable2[ByteOf(w1, 2)] ^ EncTable3[ByteOf(w2, 3)] ^ EncRoundKey[k + 3];
        // Each new column depends on all four old ones, so the state is replaced only after t3 is
        // computed.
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
    // Nothing is stored until the whole input has passed through w0 to w3, which lets ArrayEncrypt
    // encrypt its padded block in place.
    StoreWord(out, o0);
    StoreWord(out + 4, o1);
    StoreWord(out + 8, o2);
    StoreWord(out + 12, o3);
}

// Keeps the shape of EncryptBlock because MakeDecryptKey stored the round keys in reverse order
// and put the inner ones through InvMixColumns. Words 0 to 3 here are therefore the last
// encryption round key.
void cRijndael::DecryptBlock(const std::uint8_t *in, std::uint8_t *out) const {
    Word w0 = LoadWord(in) ^ DecRoundKey[0];
    Word w1 = LoadWord(in + 4) ^ DecRoundKey[1];
    Word w2 = LoadWord(in + 8) ^ DecRoundKey[2];
    Word w3 = LoadWord(in + 12) ^ DecRoundKey[3];

    std::size_t k = 4;
    for (std::int32_t round = 1; round < RoundCount; ++round, k += 4) {
        // InvShiftRows turns the other way: row r of column c comes from column (c - r) mod 4, so
        // t0 reads w0, w3, w2, w1.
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

    // The last round has no InvMixColumns, so it uses the plain inverse S-box with the first
    // encryption round key, which MakeDecryptKey copied unchanged.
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
    StoreWord(out, o0);
    StoreWord(out + 4, o1);
    StoreWord(out + 8, o2);
    StoreWord(out + 12, o3);
}

void cRijndael::BlockEncrypt(std::span<const std::uint8_t> plaintext,
                             std::span<std::uint8_t> ciphertext, std::size_t p,
                             std::size_t q) const {
    requireKey();
    // Must come before the pointer arithmetic, as EncryptBlock receives no sizes.
    RequireBlocksFit(plaintext.size(), p, ciphertext.size(), q);
    EncryptBlock(plaintext.data() + p, ciphertext.data() + q);
}

void cRijndael::BlockDecrypt(std::span<std::uint8_t> plaintext,
                             std::span<const std::uint8_t> ciphertext, std::size_t p,
                             std::size_t q) const {
    requireKey();
    RequireBlocksFit(plaintext.size(), p, ciphertext.size(), q);
    // p still belongs to the plaintext and q to the ciphertext, so here q is the offset read and p
    // the one written.
    DecryptBlock(ciphertext.data() + q, plaintext.data() + p);
}

void cRijndael::EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    requireKey();
    RequireWholeBlocks(in.size(), out.size());
    // Blocks are independent of each other, and each is read whole before it is written, so `in`
    // and `out` may be the same bytes.
    for (std::size_t at = 0; at < in.size(); at += kBlockBytes) {
        EncryptBlock(in.data() + at, out.data() + at);
    }
}

void cRijndael::DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    requireKey();
    RequireWholeBlocks(in.size(), out.size());
    for (std::size_t at = 0; at < in.size(); at += kBlockBytes) {
        DecryptBlock(in.data() + at, out.data() + at);
    }
}
int cRijndael::ArrayEncrypt(std::span<const std::uint8_t> plaintext,
                            std::vector<std::uint8_t> &ciphertext, int appendsize) const {
    if (appendsize != 0) throw CipherError(1, "cRijndael.ArrayEncrypt - appendsize must be 0");
    if (plaintext.empty()) throw CipherError(1, kPlaintextNotZeroBased);
    requireKey();  // before touching `ciphertext`, so a failure leaves it as it was

    // For 20 bytes, full is 1 and rest is 4, giving 32 bytes of output; 16 bytes give exactly 16,
    // with no extra block.
    const std::size_t full = plaintext.size() / kBlockBytes;
    const std::size_t rest = plaintext.size() % kBlockBytes;
    std::vector<std::uint8_t> out((full + (rest != 0 ? 1 : 0)) * kBlockBytes);
    for (std::size_t at = 0; at < full * kBlockBytes; at += kBlockBytes) {
        BlockEncrypt(plaintext, out, at, at);
    }
    if (rest != 0) {
        const std::size_t at = full * kBlockBytes;
        // The vector starts zeroed, so copying only the tail leaves the zero fill behind it. The
        // original length is not recorded in the output.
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
    // Comes before the length check, so a missing key throws instead of being reported as a wrong
    // one.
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
    // Replaced only after every block is decrypted, so `ciphertext` may view the old contents of
    // `plaintext`.
    plaintext = std::move(out);
    return 0;
}

}  // namespace sealix
