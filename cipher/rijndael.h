#pragma once
// AES (FIPS-197) with 128-, 192- and 256-bit keys and the 128-bit block, built on
// 32-bit words and lookup tables, plus ECB over whole byte arrays with zero fill.
//
// Words: bytes b0..b3 (b0 first in memory) form b0 | b1<<8 | b2<<16 | b3<<24.
// A block is four words; word c is column c of the FIPS-197 state.
//
// Timing: the table lookups are indexed by key- and data-dependent bytes, so this
// implementation is NOT constant-time. It is the portable reference path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "message.h"

namespace sealix {

// Raised for a caller's misuse. Number is always 1; what() is the description.
class CipherError : public std::runtime_error {
public:
    CipherError(int number, const std::string &description)
        : std::runtime_error(description), Number(number) {}
    int Number;
};

inline constexpr const char *kIllegalKeyBits = "cRijndael.SetCipherKey - Illegal KeyBits Value";
inline constexpr const char *kPlaintextNotZeroBased =
    "cRijndael.ArrayEncrypt - plaintext must be zero based array";
inline constexpr const char *kCiphertextNotZeroBased =
    "cRijndael.ArrayDecrypt - ciphertext must be zero based array";

class cRijndael {
public:
    using Word = std::uint32_t;
    using Table = std::array<Word, 256>;

    // Builds every table. `messages` receives "Wrong Key" from ArrayDecrypt; it may
    // be null, and must outlive the object otherwise.
    explicit cRijndael(MessageSink *messages = nullptr);
    ~cRijndael();  // wipes the round keys
    cRijndael(const cRijndael &) = delete;
    cRijndael &operator=(const cRijndael &) = delete;

    // Expands the first KeyBits/8 bytes of `pass` into the round keys of both
    // directions and returns 0. KeyBits MUST be 128, 192 or 256, otherwise throws
    // CipherError{1, kIllegalKeyBits} and the previous key stays in force. A `pass`
    // shorter than KeyBits/8 throws CipherError{1, ...} and changes nothing.
    int SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits);

    // Encrypts plaintext[p..p+15] into ciphertext[q..q+15]. All input is read before
    // any output is written, so the two may be the same bytes. A block outside its
    // span throws std::out_of_range; without a key, CipherError{1, ...}.
    void BlockEncrypt(std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> ciphertext,
                      std::size_t p, std::size_t q) const;
    // Decrypts ciphertext[q..q+15] into plaintext[p..p+15]; same rules.
    void BlockDecrypt(std::span<std::uint8_t> plaintext, std::span<const std::uint8_t> ciphertext,
                      std::size_t p, std::size_t q) const;

    // ECB with zero fill: `ciphertext` becomes n rounded up to a multiple of 16
    // bytes. Returns 0. An empty plaintext throws CipherError{1,
    // kPlaintextNotZeroBased} (an empty array has no element 0); appendsize MUST be 0.
    int ArrayEncrypt(std::span<const std::uint8_t> plaintext, std::vector<std::uint8_t> &ciphertext,
                     int appendsize) const;
    // Returns 0 and makes `plaintext` the n decrypted bytes (zero fill included),
    // or, when n is not a multiple of 16, shows "Wrong Key" and returns -1 with
    // `plaintext` untouched. An empty ciphertext throws CipherError{1,
    // kCiphertextNotZeroBased}; appendsize MUST be 0.
    int ArrayDecrypt(std::vector<std::uint8_t> &plaintext, std::span<const std::uint8_t> ciphertext,
                     int appendsize) const;

    // Read-only views for tests and for other cipher paths.
    const Table &encTable(int row) const;
    const Table &decTable(int row) const;
    const Table &sBoxTable() const { return SBoxTable; }
    const Table &invSBoxTable() const { return InvSBoxTable; }
    const std::array<Word, 10> &roundConst() const { return RoundConst; }
    int roundCount() const { return RoundCount; }
    const std::array<Word, 60> &encRoundKey() const { return EncRoundKey; }
    const std::array<Word, 60> &decRoundKey() const { return DecRoundKey; }

private:
    void MakeDecryptKey(int BlockWords);
    void requireKey() const;

    MessageSink *messages_;
    Table EncTable0{}, EncTable1{}, EncTable2{}, EncTable3{};
    Table SBoxTable{};
    Table DecTable0{}, DecTable1{}, DecTable2{}, DecTable3{};
    Table InvSBoxTable{};
    std::array<Word, 10> RoundConst{};
    std::int32_t RoundCount = 0;
    std::array<Word, 60> EncRoundKey{};
    std::array<Word, 60> DecRoundKey{};
};

// Overwrites `bytes` with zeros through writes the compiler may not drop.
void SecureWipe(void *bytes, std::size_t size);

}  // namespace sealix
