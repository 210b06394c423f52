// The hardware path, cHardwareAes (rijndael.h states the contract): AES-NI on x86-64,
// the ARMv8 cryptography extensions on ARM64, a stub elsewhere.
//
// The instructions are enabled per function, never for the whole file: a compiler
// flag would let inline and template code here use them too, and the linker might
// keep that copy for callers on CPUs without them.

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "aes_target.h"
#include "rijndael.h"
#include "rijndael_words.h"

#if SEALIX_AES_X86
#include <immintrin.h>
#elif SEALIX_AES_ARM
#include <arm_neon.h>
#endif

namespace sealix {
namespace {

using namespace words;

// A block moves through the rounds in groups this large: enough independent blocks
// to keep the AES units busy while each round's result is still in flight.
constexpr std::size_t kParallelBlocks = 8;

#if SEALIX_AES_X86
#define SEALIX_AES_TARGET __attribute__((target("aes,sse4.1")))

// With the word in all four columns ShiftRows moves nothing, so the last round
// under a zero key is SubBytes alone.
SEALIX_AES_TARGET Word SubWord(Word w) {
    const __m128i column = _mm_set1_epi32(static_cast<int>(w));
    return static_cast<Word>(_mm_cvtsi128_si32(_mm_aesenclast_si128(column, _mm_setzero_si128())));
}

SEALIX_AES_TARGET void InvMixColumns(const Byte *in, Byte *out) {
    const __m128i key = _mm_load_si128(reinterpret_cast<const __m128i *>(in));
    _mm_store_si128(reinterpret_cast<__m128i *>(out), _mm_aesimc_si128(key));
}

template <bool Encrypt>
SEALIX_AES_TARGET void Rounds(const Byte *keyBytes, int rounds, const Byte *in, Byte *out,
                              std::size_t blocks) {
    __m128i key[15];
    for (int r = 0; r <= rounds; ++r) {
        key[r] = _mm_load_si128(reinterpret_cast<const __m128i *>(keyBytes + 16 * r));
    }
    const auto round = [](__m128i x, __m128i k) SEALIX_AES_TARGET {
        return Encrypt ? _mm_aesenc_si128(x, k) : _mm_aesdec_si128(x, k);
    };
    const auto last = [](__m128i x, __m128i k) SEALIX_AES_TARGET {
        return Encrypt ? _mm_aesenclast_si128(x, k) : _mm_aesdeclast_si128(x, k);
    };
    std::size_t at = 0;
    for (; at + kParallelBlocks <= blocks; at += kParallelBlocks) {
        __m128i x[kParallelBlocks];
        for (std::size_t j = 0; j < kParallelBlocks; ++j) {
            x[j] = _mm_xor_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * (at + j))), key[0]);
        }
        for (int r = 1; r < rounds; ++r) {
            for (std::size_t j = 0; j < kParallelBlocks; ++j) x[j] = round(x[j], key[r]);
        }
        for (std::size_t j = 0; j < kParallelBlocks; ++j) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * (at + j)),
                             last(x[j], key[rounds]));
        }
    }
    for (; at < blocks; ++at) {
        __m128i x =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * at)), key[0]);
        for (int r = 1; r < rounds; ++r) x = round(x, key[r]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * at), last(x, key[rounds]));
    }
    SecureWipe(key, sizeof key);
}

constexpr bool kBuilt = true;

#elif SEALIX_AES_ARM
#if defined(__clang__)
#define SEALIX_AES_TARGET __attribute__((target("aes")))
#else
#define SEALIX_AES_TARGET __attribute__((target("+crypto")))
#endif

// AESE adds the key first, then SubBytes and ShiftRows; with a zero key and the word
// in all four columns that is SubBytes alone.
SEALIX_AES_TARGET Word SubWord(Word w) {
    const uint8x16_t column = vreinterpretq_u8_u32(vdupq_n_u32(w));
    return vgetq_lane_u32(vreinterpretq_u32_u8(vaeseq_u8(column, vdupq_n_u8(0))), 0);
}

SEALIX_AES_TARGET void InvMixColumns(const Byte *in, Byte *out) {
    vst1q_u8(out, vaesimcq_u8(vld1q_u8(in)));
}

// ARM splits a round differently from FIPS-197: AESE/AESD add the round key before
// the substitution, so the last key is added by itself at the end.
template <bool Encrypt>
SEALIX_AES_TARGET void Rounds(const Byte *keyBytes, int rounds, const Byte *in, Byte *out,
                              std::size_t blocks) {
    uint8x16_t key[15];
    for (int r = 0; r <= rounds; ++r) key[r] = vld1q_u8(keyBytes + 16 * r);
    const auto round = [](uint8x16_t x, uint8x16_t k) SEALIX_AES_TARGET {
        return Encrypt ? vaesmcq_u8(vaeseq_u8(x, k)) : vaesimcq_u8(vaesdq_u8(x, k));
    };
    const auto last = [](uint8x16_t x, uint8x16_t k)
                          SEALIX_AES_TARGET { return Encrypt ? vaeseq_u8(x, k) : vaesdq_u8(x, k); };
    std::size_t at = 0;
    for (; at + kParallelBlocks <= blocks; at += kParallelBlocks) {
        uint8x16_t x[kParallelBlocks];
        for (std::size_t j = 0; j < kParallelBlocks; ++j) x[j] = vld1q_u8(in + 16 * (at + j));
        for (int r = 0; r < rounds - 1; ++r) {
            for (std::size_t j = 0; j < kParallelBlocks; ++j) x[j] = round(x[j], key[r]);
        }
        for (std::size_t j = 0; j < kParallelBlocks; ++j) {
            vst1q_u8(out + 16 * (at + j), veorq_u8(last(x[j], key[rounds - 1]), key[rounds]));
        }
    }
    for (; at < blocks; ++at) {
        uint8x16_t x = vld1q_u8(in + 16 * at);
        for (int r = 0; r < rounds - 1; ++r) x = round(x, key[r]);
        vst1q_u8(out + 16 * at, veorq_u8(last(x, key[rounds - 1]), key[rounds]));
    }
    SecureWipe(key, sizeof key);
}

constexpr bool kBuilt = true;

#else
// No AES instructions for this CPU family in this build. cHardwareAes cannot be
// constructed here, so these are never reached.
Word SubWord(Word) {
    throw CipherError(1, kNoHardwareAes);
}
void InvMixColumns(const Byte *, Byte *) {
    throw CipherError(1, kNoHardwareAes);
}
template <bool Encrypt>
void Rounds(const Byte *, int, const Byte *, Byte *, std::size_t) {
    throw CipherError(1, kNoHardwareAes);
}

constexpr bool kBuilt = false;
#endif

constexpr Word kRoundConstFirst = 0x01;

// FIPS-197 key expansion, word by word. Only the S-box needs the instructions; the
// branches depend on the word's index alone, never on key bytes.
void ExpandKey(const Byte *keyBytes, std::size_t nk, int rounds, Byte *enc, Byte *dec) {
    const auto words = static_cast<std::size_t>(4 * (rounds + 1));
    std::array<Word, 60> w{};
    for (std::size_t i = 0; i < nk; ++i) w[i] = LoadWord(keyBytes + 4 * i);
    Word roundConst = kRoundConstFirst;
    for (std::size_t i = nk; i < words; ++i) {
        Word t = w[i - 1];
        if (i % nk == 0) {
            // RotWord moves byte 1 to position 0: a right rotation of the word.
            t = std::rotr(SubWord(t), 8) ^ roundConst;
            roundConst = (roundConst << 1) ^ ((roundConst & 0x80) != 0 ? 0x11B : 0);
        } else if (nk > 6 && i % nk == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - nk] ^ t;
    }
    for (std::size_t i = 0; i < words; ++i) StoreWord(enc + 4 * i, w[i]);
    SecureWipe(w.data(), sizeof w);

    // The equivalent inverse cipher: keys in reverse order, the inner ones through
    // InvMixColumns, which is the form the decryption instructions expect.
    const auto r = static_cast<std::size_t>(rounds);
    std::copy_n(enc + 16 * r, 16, dec);
    for (std::size_t j = 1; j < r; ++j) InvMixColumns(enc + 16 * (r - j), dec + 16 * j);
    std::copy_n(enc, 16, dec + 16 * r);
}

}  // namespace

bool hardware::Built() {
    return kBuilt;
}

cHardwareAes::cHardwareAes() {
    if (!HardwareAesAvailable()) throw CipherError(1, kNoHardwareAes);
}

cHardwareAes::~cHardwareAes() {
    SecureWipe(enc_.data(), enc_.size());
    SecureWipe(dec_.data(), dec_.size());
}

void cHardwareAes::requireKey() const {
    if (rounds_ == 0) throw CipherError(1, "cRijndael - no key set");
}

int cHardwareAes::SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits) {
    const auto [nk, rounds] = KeyShapeOf(KeyBits, pass.size());
    // Nothing above has touched the old key, so a refusal leaves it in force. Words
    // past the new key's last round stay zero rather than keep a longer old key.
    SecureWipe(enc_.data(), enc_.size());
    SecureWipe(dec_.data(), dec_.size());
    ExpandKey(pass.data(), nk, rounds, enc_.data(), dec_.data());
    rounds_ = rounds;
    return 0;
}

void cHardwareAes::BlockEncrypt(std::span<const std::uint8_t> plaintext,
                                std::span<std::uint8_t> ciphertext, std::size_t p,
                                std::size_t q) const {
    requireKey();
    RequireBlocksFit(plaintext.size(), p, ciphertext.size(), q);
    Rounds<true>(enc_.data(), rounds_, plaintext.data() + p, ciphertext.data() + q, 1);
}

void cHardwareAes::BlockDecrypt(std::span<std::uint8_t> plaintext,
                                std::span<const std::uint8_t> ciphertext, std::size_t p,
                                std::size_t q) const {
    requireKey();
    RequireBlocksFit(plaintext.size(), p, ciphertext.size(), q);
    Rounds<false>(dec_.data(), rounds_, ciphertext.data() + q, plaintext.data() + p, 1);
}

void cHardwareAes::EncryptBlocks(std::span<const std::uint8_t> in,
                                 std::span<std::uint8_t> out) const {
    requireKey();
    RequireWholeBlocks(in.size(), out.size());
    Rounds<true>(enc_.data(), rounds_, in.data(), out.data(), in.size() / kBlockBytes);
}

void cHardwareAes::DecryptBlocks(std::span<const std::uint8_t> in,
                                 std::span<std::uint8_t> out) const {
    requireKey();
    RequireWholeBlocks(in.size(), out.size());
    Rounds<false>(dec_.data(), rounds_, in.data(), out.data(), in.size() / kBlockBytes);
}

}  // namespace sealix
