#pragma once
// AES (FIPS-197) with 128-, 192- and 256-bit keys and the 128-bit block, built on
// 32-bit words and lookup tables, plus ECB over whole byte arrays with zero fill.
//
// Words: bytes b0..b3 (b0 first in memory) form b0 | b1<<8 | b2<<16 | b3<<24.
// A block is four words; word c is column c of the FIPS-197 state.
//
// Two paths give the same bytes for every key and block:
// - cRijndael, the table path: portable and the reference. Its table lookups are
//   indexed by key- and data-dependent bytes, so it is NOT constant-time.
// - cHardwareAes, the hardware path: the CPU's AES instructions, constant-time, where
//   the build and the CPU have them.
// cEcb runs whole blocks on whichever of the two was chosen; the layer code uses it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
inline constexpr const char *kNoHardwareAes = "AES instructions are not available";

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

    // ECB over whole blocks, without fill, for callers that stream. `in` and `out`
    // MUST be the same size, a multiple of 16, and either the same bytes or apart;
    // otherwise throws std::invalid_argument. Without a key, CipherError{1, ...}.
    void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
    void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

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
    // One block, unchecked; `in` is read whole before `out` is written.
    void EncryptBlock(const std::uint8_t *in, std::uint8_t *out) const;
    void DecryptBlock(const std::uint8_t *in, std::uint8_t *out) const;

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

// Whether this build and this CPU can run the hardware path: AES-NI on x86-64, the
// ARMv8 cryptography extensions on ARM64. Asks the CPU once and keeps the answer.
bool HardwareAesAvailable();

// AES in the CPU's own instructions. Rounds and key expansion make no memory access
// and no branch that depends on key or data: this path IS constant-time. It has no
// tables and gives exactly cRijndael's bytes for every key and block.
class cHardwareAes {
public:
    // Throws CipherError{1, kNoHardwareAes} where HardwareAesAvailable() is false,
    // which includes every build for a CPU family without such a path.
    cHardwareAes();
    ~cHardwareAes();  // wipes the round keys
    cHardwareAes(const cHardwareAes &) = delete;
    cHardwareAes &operator=(const cHardwareAes &) = delete;

    // The contract of cRijndael's calls of the same names: the same results, the
    // same errors, and a failed SetCipherKey leaves the previous key in force.
    int SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits);
    void BlockEncrypt(std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> ciphertext,
                      std::size_t p, std::size_t q) const;
    void BlockDecrypt(std::span<std::uint8_t> plaintext, std::span<const std::uint8_t> ciphertext,
                      std::size_t p, std::size_t q) const;
    void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
    void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
    int roundCount() const { return rounds_; }

private:
    void requireKey() const;

    // Round key j is bytes 16j to 16j+15, in the order the instructions load them;
    // the decryption keys are those of the equivalent inverse cipher.
    alignas(16) std::array<std::uint8_t, 15 * 16> enc_{};
    alignas(16) std::array<std::uint8_t, 15 * 16> dec_{};
    int rounds_ = 0;
};

enum class AesPath { Table, Hardware };

// The path new cEcb objects take: Hardware where HardwareAesAvailable(), else Table;
// Table whatever the CPU while ForceTablePath(true) is in force.
AesPath ChosenAesPath();

// For tests and benchmarks only, so that they can run the table path on a CPU that
// has the hardware one; false goes back to detection. The program never calls it,
// and no environment variable or setting reaches it.
void ForceTablePath(bool force);

// ECB over whole blocks under one key, on one path.
class cEcb {
public:
    // `tables` runs the table path (and is keyed by SetCipherKey then); it must
    // outlive this object. AesPath::Hardware where it is not available throws
    // CipherError{1, kNoHardwareAes}.
    explicit cEcb(cRijndael &tables, AesPath path = ChosenAesPath());
    ~cEcb();

    AesPath Path() const { return path_; }
    // The contracts of cRijndael's calls of the same names.
    int SetCipherKey(std::span<const std::uint8_t> pass, int KeyBits);
    void EncryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;
    void DecryptBlocks(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const;

private:
    cRijndael &tables_;
    AesPath path_;
    std::unique_ptr<cHardwareAes> hardware_;
};

// Overwrites `bytes` with zeros through writes the compiler may not drop.
void SecureWipe(void *bytes, std::size_t size);

// For tests only: `observer` is told of every range SecureWipe has just cleared, so
// that a test can tell which copies were wiped without reading freed memory. Null,
// the program's value, tells nobody.
using WipeObserver = void (*)(const void *bytes, std::size_t size);
void ObserveWipes(WipeObserver observer);

}  // namespace sealix
