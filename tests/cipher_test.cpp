// Behaviour of cRijndael (cipher/rijndael.h): the published AES vectors, the table
// layout other cipher paths read, the zero-filled ECB array wrapper and misuse; then
// the hardware path against it, and the choice between the two.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rijndael.h"

namespace sealix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Word = cRijndael::Word;

// Takes two digits at a time and drops an odd last one, so "abc" gives the single byte ab. A pair
// such as "zz" makes std::stoi throw.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Buffers are compared through this so that a mismatch prints both sides in hex.
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        // The high half goes first and a leading zero is kept, so the byte 0x0A prints as "0a" and
        // texts of different lengths mean buffers of different lengths.
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// A word's bytes in memory order (position 0 first), which is also how FIPS-197
// prints a key-schedule word.
std::string WordBytes(Word w) {
    // Shifting takes position 0 from the lowest byte whatever the machine's byte order: the word
    // 0x16157e2b prints as "2b7e1516".
    const Bytes bytes{static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                      static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
    return Hex(bytes);
}

std::string WordsHex(std::span<const Word> words) {
    std::string out;
    for (Word w : words) out += WordBytes(w) + ' ';
    return out;
}

// Callers hand the cipher a fixed 32-byte pass and pick the key length separately.
Bytes Pass32(std::string_view keyHex) {
    // Starting from 32 zeros leaves zeros behind a shorter key. The key may have at most 64
    // digits, since std::copy does not check the room in pass.
    Bytes pass(32, 0);
    const Bytes key = FromHex(keyHex);
    std::copy(key.begin(), key.end(), pass.begin());
    return pass;
}

// Rounds the size up to whole blocks: 17 bytes give (17 + 15) / 16 * 16 = 32, while 16 stays 16
// and an empty buffer stays empty.
Bytes ZeroFilled(Bytes bytes) {
    bytes.resize((bytes.size() + 15) / 16 * 16, 0);
    return bytes;
}

// The reference the array calls are measured against: one BlockEncrypt per 16 bytes, at the same
// offset on both sides. The plaintext must be whole blocks, or the last call runs past the end and
// throws.
Bytes EncryptBlocks(const cRijndael &aes, const Bytes &plaintext) {
    Bytes out(plaintext.size());
    for (std::size_t at = 0; at < plaintext.size(); at += 16)
        aes.BlockEncrypt(plaintext, out, at, at);
    return out;
}

// Stores a copy of each message in order, so a test can check the text and the count, or that
// nothing was shown at all.
class RecordingSink : public MessageSink {
public:
    void Show(const Message &message) override { shown.push_back(message); }
    std::vector<Message> shown;
};

// Passes only for a CipherError with Number 1 and exactly this text. It returns an AssertionResult
// instead of a bool so that EXPECT_TRUE prints what was raised and what was wanted.
template <class Call>
testing::AssertionResult RaisesCipherError(Call call, std::string_view description) {
    try {
        call();
    } catch (const CipherError &e) {
        if (e.Number == 1 && e.what() == description) return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "raised CipherError{" << e.Number << ", \"" << e.what() << "\"}, wanted {1, \""
               << description << "\"}";
    } catch (const std::exception &e) {
        return testing::AssertionFailure() << "raised another exception: " << e.what();
    }
    return testing::AssertionFailure() << "raised nothing";
}

// Turns the outcome of the call into text, so a single EXPECT_EQ checks the exception type and its
// message together. The texts in angle brackets cannot equal an expected message.
template <class Call>
std::string OutOfRangeMessage(Call call) {
    try {
        call();
    } catch (const std::out_of_range &e) {
        return e.what();
    } catch (...) {
        return "<another exception>";
    }
    return "<nothing raised>";
}

// Keys and plaintext are those of the FIPS-197 example vectors. Their bytes count upwards, so a
// swapped or shifted byte changes the result.
const char *const kKey128 = "000102030405060708090a0b0c0d0e0f";
// The first 16 bytes equal kKey128, so a 32-byte pass built from this text and used with 128 bits
// yields the same key as kKey128.
const char *const kKey256 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const char *const kFipsPlaintext = "00112233445566778899aabbccddeeff";

// --- Published block vectors --------------------------------------------------------

struct BlockVector {
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // letters, digits or underscores.
    const char *name;
    int keyBits;
    // Hex text of keyBits / 4 digits; Pass32 fills it up with zeros to 32 bytes before use.
    const char *key;
    const char *ciphertext;
};

// All three entries encrypt kFipsPlaintext and differ in key and key length. EveryPath below runs
// the same table through cEcb.
const BlockVector kAppendixC[] = {
    {"Aes128", 128, kKey128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"Aes192", 192, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"Aes256", 256, kKey256, "8ea2b7ca516745bfeafc49904b496089"},
};

class PublishedBlockVector : public testing::TestWithParam<BlockVector> {};

TEST_P(PublishedBlockVector, EncryptGivesPublishedCiphertext) {
    cRijndael aes;
    // ASSERT rather than EXPECT, because without a key the block call below would throw and hide
    // the real failure.
    ASSERT_EQ(aes.SetCipherKey(Pass32(GetParam().key), GetParam().keyBits), 0);
    const Bytes plaintext = FromHex(kFipsPlaintext);
    Bytes ciphertext(16);
    aes.BlockEncrypt(plaintext, ciphertext, 0, 0);
    EXPECT_EQ(Hex(ciphertext), GetParam().ciphertext);
}

TEST_P(PublishedBlockVector, DecryptGivesPlaintextBack) {
    cRijndael aes;
    ASSERT_EQ(aes.SetCipherKey(Pass32(GetParam().key), GetParam().keyBits), 0);
    const Bytes ciphertext = FromHex(GetParam().ciphertext);
    Bytes plaintext(16);
    // BlockDecrypt takes the plaintext first, then the ciphertext, with the offsets in the same
    // order. The output is therefore the first argument here and the second in BlockEncrypt.
    aes.BlockDecrypt(plaintext, ciphertext, 0, 0);
    EXPECT_EQ(Hex(plaintext), kFipsPlaintext);
}

INSTANTIATE_TEST_SUITE_P(FipsAppendixC, PublishedBlockVector, testing::ValuesIn(kAppendixC),
                         [](const auto &test) { return std::string(test.param.name); });

// --- Published key expansions -------------------------------------------------------

struct KeyExpansion {
    const char *name;
    int keyBits;
    // Follows from the key length as keyBits / 32 + 6, which gives 10, 12 and 14.
    int rounds;
    const char *key;
    std::vector<std::string_view> words;  // w[0], w[1], ... as FIPS-197 prints them
};

// The first keyBits / 32 words of a list are the key itself, and the rest are derived from it. A
// full list has four words for the initial step and four for each round.
const KeyExpansion kAppendixA[] = {
    {"Aes128",
     128,
     10,
     "2b7e151628aed2a6abf7158809cf4f3c",
     {"2b7e1516", "28aed2a6", "abf71588", "09cf4f3c", "a0fafe17", "88542cb1", "23a33939",
      "2a6c7605", "f2c295f2", "7a96b943", "5935807a", "7359f67f", "3d80477d", "4716fe3e",
      "1e237e44", "6d7a883b", "ef44a541", "a8525b7f", "b671253b", "db0bad00", "d4d1c6f8",
      "7c839d87", "caf2b8bc", "11f915bc", "6d88a37a", "110b3efd", "dbf98641", "ca0093fd",
      "4e54f70e", "5f5fc9f3", "84a64fb2", "4ea6dc4f", "ead27321", "b58dbad2", "312bf560",
      "7f8d292f", "ac7766f3", "19fadc21", "28d12941", "575c006e", "d014f9a8", "c9ee2589",
      "e13f0cc8", "b6630ca6"}},
    {"Aes192",
     192,
     12,
     "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     {"8e73b0f7", "da0e6452", "c810f32b", "809079e5", "62f8ead2", "522c6b7b", "fe0c91f7",
      "2402f5a5", "ec12068e", "6c827f6b", "0e7a95b9", "5c56fec2", "4db7b4bd", "69b54118",
      "85a74796", "e92538fd", "e75fad44", "bb095386", "485af057", "21efb14f", "a448f6d9",
      "4d6dce24", "aa326360", "113b30e6", "a25e7ed5", "83b1cf9a", "27f93943", "6a94f767",
      "c0a69407", "d19da4e1", "ec1786eb", "6fa64971", "485f7032", "22cb8755", "e26d1352",
      "33f0b7b3", "40beeb28", "2f18a259", "6747d26b", "458c553e", "a7e1466c", "9411f1df",
      "821f750a", "ad07d753", "ca400538", "8fcc5006", "282d166a", "bc3ce7b5", "e98ba06f",
      "448c773c", "8ecc7204", "01002202"}},
    {"Aes256",
     256,
     14,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     {"603deb10", "15ca71be", "2b73aef0", "857d7781", "1f352c07", "3b6108d7", "2d9810a3",
      "0914dff4", "9ba35411", "8e6925af", "a51a8b5f", "2067fcde", "a8b09c1a", "93d194cd",
      "be49846e", "b75d5b9a", "d59aecb8", "5bf3c917", "fee94248", "de8ebe96", "b5a9328a",
      "2678a647", "98312229", "2f6c79b3", "812c81ad", "dadf48ba", "24360af2", "fab8b464",
      "98c5bfc9", "bebd198e", "268c3ba7", "09e04214", "68007bac", "b2df3316", "96e939e4",
      "6c518d80", "c814e204", "76a9fb8a", "5025c02d", "59c58239", "de136967", "6ccc5a71",
      "fa256395", "9674ee15", "5886ca5d", "2e2f31d7", "7e0af1fa", "27cf73c3", "749c47ab",
      "18501dda", "e2757e4f", "7401905a", "cafaaae3", "e4d59b34", "9adf6ace", "bd10190d",
      "fe4890d1", "e6188d0b", "046df344", "706c631e"}},
};

class PublishedKeyExpansion : public testing::TestWithParam<KeyExpansion> {};

TEST_P(PublishedKeyExpansion, EncryptionRoundKeysEqualPublishedWords) {
    const KeyExpansion &expansion = GetParam();
    cRijndael aes;
    ASSERT_EQ(aes.SetCipherKey(Pass32(expansion.key), expansion.keyBits), 0);
    ASSERT_EQ(aes.roundCount(), expansion.rounds);
    // Checks the table above before it is used as an index: 128 bits have 10 rounds and need 4 *
    // (10 + 1) = 44 words, 192 bits need 52 and 256 bits need 60.
    ASSERT_EQ(expansion.words.size(), static_cast<std::size_t>(4 * (expansion.rounds + 1)));
    for (std::size_t i = 0; i < expansion.words.size(); ++i) {
        // The index is part of the message because each word is built from earlier ones: the first
        // mismatch marks where the expansion goes wrong, and those after it are mostly
        // consequences.
        EXPECT_EQ(WordBytes(aes.encRoundKey()[i]), expansion.words[i]) << "w[" << i << "]";
    }
}

INSTANTIATE_TEST_SUITE_P(FipsAppendixA, PublishedKeyExpansion, testing::ValuesIn(kAppendixA),
                         [](const auto &test) { return std::string(test.param.name); });

// --- Lookup tables ------------------------------------------------------------------

TEST(LookupTables, TellingEntriesHoldKnownBytes) {
    // No key is set in the table tests, which also shows that the lookup tables can be read
    // without one.
    const cRijndael aes;
    // An encryption entry holds the S-box byte times 2, 1, 1 and 3 in the AES field. For index 53
    // the S-box byte is ed: doubled it is c1, and tripled it is c1 xor ed = 2c, hence c1eded2c.
    // The round constants double at each step, and 80 doubled wraps round to 1b.
    const struct {
        const char *what;
        Word actual;
        const char *bytes;  // position 0 first
    } cases[] = {
        {"EncTable0[00]", aes.encTable(0)[0x00], "c66363a5"},
        {"EncTable0[53]", aes.encTable(0)[0x53], "c1eded2c"},
        {"EncTable1[00]", aes.encTable(1)[0x00], "a5c66363"},
        {"DecTable0[00]", aes.decTable(0)[0x00], "51f4a750"},
        {"DecTable0[01]", aes.decTable(0)[0x01], "7e416553"},
        {"SBoxTable[53]", aes.sBoxTable()[0x53], "edededed"},
        {"InvSBoxTable[00]", aes.invSBoxTable()[0x00], "52525252"},
        {"RoundConst[0]", aes.roundConst()[0], "01000000"},
        {"RoundConst[7]", aes.roundConst()[7], "80000000"},
        {"RoundConst[8]", aes.roundConst()[8], "1b000000"},
        {"RoundConst[9]", aes.roundConst()[9], "36000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(WordBytes(c.actual), c.bytes) << c.what;
}

TEST(LookupTables, InverseSBoxUndoesSBoxForEveryByte) {
    const cRijndael aes;
    for (Word x = 0; x < 256; ++x) {
        const Word s = aes.sBoxTable()[x];
        // Multiplying by 0x01010101 copies the low byte into all four positions, so ed must be
        // stored as edededed. The test stops here on a mismatch because the next check looks at
        // the low byte alone.
        ASSERT_EQ(s, (s & 0xFF) * 0x01010101u) << "S-box entry " << x << " differs by position";
        // The S-box byte serves as the index into the inverse table, which must lead back to x,
        // again repeated in all four positions.
        EXPECT_EQ(aes.invSBoxTable()[s & 0xFF], x * 0x01010101u) << "byte " << x;
    }
}

// Other cipher paths may read one row and rotate it; the rows must agree for that.
TEST(LookupTables, RowsOneToThreeAreRowZeroRotatedByteWise) {
    const cRijndael aes;
    for (int row = 1; row < 4; ++row) {
        for (std::size_t x = 0; x < 256; ++x) {
            // Rotating left by 8 bits moves each byte one position on: c66363a5 in row 0 becomes
            // a5c66363 in row 1.
            EXPECT_EQ(aes.encTable(row)[x], std::rotl(aes.encTable(0)[x], 8 * row))
                << "EncTable" << row << "[" << x << "]";
            EXPECT_EQ(aes.decTable(row)[x], std::rotl(aes.decTable(0)[x], 8 * row))
                << "DecTable" << row << "[" << x << "]";
        }
    }
}

TEST(LookupTables, RowOutsideZeroToThreeIsOutOfRange) {
    const cRijndael aes;
    // The nearest values on either side of the legal rows. The negative one also covers an index
    // that would turn huge when converted to an unsigned type.
    for (int row : {-1, 4}) {
        EXPECT_THROW(aes.encTable(row), std::out_of_range) << row;
        EXPECT_THROW(aes.decTable(row), std::out_of_range) << row;
    }
}

// --- Key handling -------------------------------------------------------------------

class KeyedCipher : public testing::Test {
protected:
    // If this assertion fails, GoogleTest does not run the test body, so the tests of this fixture
    // can count on a 128-bit key and 10 rounds.
    void SetUp() override { ASSERT_EQ(aes.SetCipherKey(Pass32(kKey128), 128), 0); }
    // Encrypts a fixed block as a fingerprint of the key in force. Equal results before and after
    // a refused call show that the round keys were left as they were.
    Bytes EncryptProbe() const {
        const Bytes probe = FromHex(kFipsPlaintext);
        Bytes out(16);
        aes.BlockEncrypt(probe, out, 0, 0);
        return out;
    }

    // Must be declared before aes, which is given its address: members are built in this order and
    // destroyed in reverse, so the sink outlives the cipher.
    RecordingSink sink;
    cRijndael aes{&sink};
};

TEST_F(KeyedCipher, IllegalKeyBitsRaisesAndKeepsOldKey) {
    const Bytes before = EncryptProbe();
    const Bytes pass = Pass32(kKey256);
    // 160 is a key length of Rijndael but not of AES, 127 and 129 lie right beside a legal value,
    // and -128 has a legal size with the wrong sign.
    for (int bits : {0, 64, 100, 127, 129, 160, 255, 512, -128}) {
        SCOPED_TRACE(bits);
        EXPECT_TRUE(RaisesCipherError([&] { aes.SetCipherKey(pass, bits); }, kIllegalKeyBits));
        // Round count and probe are checked after each refusal, so a call that changes its state
        // first and throws afterwards is caught at the length that caused it.
        EXPECT_EQ(aes.roundCount(), 10);
        EXPECT_EQ(Hex(EncryptProbe()), Hex(before));
    }
    // The key length is judged before the pass, so an empty pass reports the length.
    EXPECT_TRUE(RaisesCipherError([&] { aes.SetCipherKey({}, 100); }, kIllegalKeyBits));
}

TEST_F(KeyedCipher, PassShorterThanKeyRaisesAndKeepsOldKey) {
    const Bytes before = EncryptProbe();
    // Most cases are a single byte short. A 16-byte pass would do for 128 bits but not for 192, so
    // the check has to use the length asked for, not the smallest legal one.
    const struct {
        int bits;
        std::size_t passBytes;
    } cases[] = {{128, 0}, {128, 15}, {192, 16}, {192, 23}, {256, 31}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits from " << c.passBytes << " bytes");
        const Bytes pass(c.passBytes, 0x11);
        EXPECT_TRUE(RaisesCipherError([&] { aes.SetCipherKey(pass, c.bits); },
                                      "cRijndael.SetCipherKey - key shorter than KeyBits"));
        EXPECT_EQ(aes.roundCount(), 10);
        EXPECT_EQ(Hex(EncryptProbe()), Hex(before));
    }
}

TEST(KeyHandling, ShorterKeyAfterLongerEqualsShorterKeyOnFreshObject) {
    cRijndael reused;
    // The order matters: 256 bits fill 60 round-key words and 128 bits use 44, so 16 words of the
    // longer key could survive the second call.
    ASSERT_EQ(reused.SetCipherKey(Pass32(kKey256), 256), 0);
    ASSERT_EQ(reused.SetCipherKey(Pass32(kKey128), 128), 0);
    cRijndael fresh;
    ASSERT_EQ(fresh.SetCipherKey(Pass32(kKey128), 128), 0);

    EXPECT_EQ(reused.roundCount(), fresh.roundCount());
    // Whole arrays, so leftovers of the longer key beyond the words in use show up too.
    EXPECT_EQ(WordsHex(reused.encRoundKey()), WordsHex(fresh.encRoundKey()));
    EXPECT_EQ(WordsHex(reused.decRoundKey()), WordsHex(fresh.decRoundKey()));
    const Bytes plaintext = FromHex(kFipsPlaintext);
    EXPECT_EQ(Hex(EncryptBlocks(reused, plaintext)), Hex(EncryptBlocks(fresh, plaintext)));
}

TEST(KeyHandling, PassBytesBeyondKeyLengthHaveNoEffect) {
    const Bytes plaintext = FromHex(kFipsPlaintext);
    // 256 bits are left out because that key uses all 32 bytes of the pass and leaves none to
    // alter.
    for (int bits : {128, 192}) {
        SCOPED_TRACE(bits);
        const auto keyBytes = static_cast<std::size_t>(bits / 8);
        Bytes pass = Pass32(kKey256);
        cRijndael reference;
        ASSERT_EQ(reference.SetCipherKey(pass, bits), 0);

        // Flipping all bits guarantees that each byte past the key differs from before. For 128
        // bits these are bytes 16 to 31.
        for (std::size_t i = keyBytes; i < pass.size(); ++i) pass[i] ^= 0xFF;
        cRijndael altered;
        ASSERT_EQ(altered.SetCipherKey(pass, bits), 0);
        // A pass of exactly the key's length is the shortest one accepted, and it must give the
        // same key as the 32-byte pass.
        const Bytes exact(pass.begin(), pass.begin() + static_cast<std::ptrdiff_t>(keyBytes));
        cRijndael trimmed;
        ASSERT_EQ(trimmed.SetCipherKey(exact, bits), 0);

        const std::string expected = Hex(EncryptBlocks(reference, plaintext));
        EXPECT_EQ(Hex(EncryptBlocks(altered, plaintext)), expected);
        EXPECT_EQ(Hex(EncryptBlocks(trimmed, plaintext)), expected);
    }
}

TEST(KeyHandling, EveryOperationWithoutKeyRaisesAndLeavesOutputAlone) {
    RecordingSink sink;
    cRijndael aes(&sink);
    // A rejected first key must not count as a key.
    EXPECT_THROW(aes.SetCipherKey(Pass32(kKey128), 100), CipherError);
    EXPECT_EQ(aes.roundCount(), 0);

    const char *const kNoKey = "cRijndael - no key set";
    // Two whole blocks, so no complaint about the length can take the place of the missing key.
    const Bytes input(32, 0x42);
    // The filler shows up any write: output must still be all EE after the four refused calls.
    Bytes output(32, 0xEE);
    EXPECT_TRUE(RaisesCipherError([&] { aes.BlockEncrypt(input, output, 0, 0); }, kNoKey));
    EXPECT_TRUE(RaisesCipherError([&] { aes.BlockDecrypt(output, input, 0, 0); }, kNoKey));
    EXPECT_TRUE(RaisesCipherError([&] { aes.ArrayEncrypt(input, output, 0); }, kNoKey));
    EXPECT_TRUE(RaisesCipherError([&] { aes.ArrayDecrypt(output, input, 0); }, kNoKey));
    EXPECT_EQ(Hex(output), Hex(Bytes(32, 0xEE)));
    // Misuse is reported by exception alone. The sink is for the message about a ciphertext of the
    // wrong length.
    EXPECT_TRUE(sink.shown.empty());
}

// --- Single blocks ------------------------------------------------------------------

TEST_F(KeyedCipher, BlockOutsideItsSpanIsOutOfRangeAndTouchesNothing) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    // The offsets near the maximum make offset + 16 wrap round: kMax - 15 + 16 is 0, which a plain
    // comparison with the size would accept. Offset 33 in 32 bytes does the same to size - offset.
    // In {32, 17} the block ends one byte too late, at 33.
    const struct {
        std::size_t size;
        std::size_t offset;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {32, 17}, {32, 33}, {16, kMax}, {16, kMax - 15}};
    const Bytes fine(16, 0x5A);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " in " << c.size << " bytes");
        const Bytes untouched(c.size, 0xEE);
        // In each call below one side is at fault and the other is a good 16-byte block at offset
        // 0, so both the input and the output check are exercised for encrypting and decrypting.
        Bytes out16(16, 0xEE);
        Bytes outShort = untouched;

        EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockEncrypt(untouched, out16, c.offset, 0); }),
                  "subscript out of range");
        EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockEncrypt(fine, outShort, 0, c.offset); }),
                  "subscript out of range");
        EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockDecrypt(out16, untouched, 0, c.offset); }),
                  "subscript out of range");
        EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockDecrypt(outShort, fine, c.offset, 0); }),
                  "subscript out of range");
        // The good output must stay untouched as well when it is the input that is out of range,
        // so both ranges have to be checked before anything is written.
        EXPECT_EQ(Hex(out16), Hex(Bytes(16, 0xEE)));
        EXPECT_EQ(Hex(outShort), Hex(untouched));
    }
}

TEST_F(KeyedCipher, BlockWritesOnlyTheAddressedBytes) {
    Bytes input(48);
    // 37 is odd, so the products modulo 256 do not repeat within 48 bytes, and a block read from a
    // wrong offset gives a different ciphertext.
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 37);
    Bytes alone(16);
    // Encrypts the middle block into a buffer of its own; this is the result that must reappear at
    // offset 32 below.
    aes.BlockEncrypt(input, alone, 16, 0);

    Bytes output(48, 0xEE);
    aes.BlockEncrypt(input, output, 16, 32);  // the last block of the output, exactly
    Bytes expected(48, 0xEE);
    std::copy(alone.begin(), alone.end(), expected.begin() + 32);
    EXPECT_EQ(Hex(output), Hex(expected));

    Bytes decrypted(48, 0xEE);
    aes.BlockDecrypt(decrypted, output, 0, 32);
    // Bytes 16 to 31 of the input were encrypted to offset 32, so decrypting from there must bring
    // them back at offset 0 and leave the remaining 32 bytes as they were.
    expected.assign(48, 0xEE);
    std::copy(input.begin() + 16, input.begin() + 32, expected.begin());
    EXPECT_EQ(Hex(decrypted), Hex(expected));
}

TEST_F(KeyedCipher, InPlaceEqualsOutOfPlace) {
    Bytes original(48);
    for (std::size_t i = 0; i < original.size(); ++i) {
        original[i] = static_cast<std::uint8_t>(i * 11 + 3);
    }
    for (std::size_t at : {0, 16, 32}) {
        SCOPED_TRACE(at);
        // The output starts as a copy of the original, so the blocks not addressed are equal on
        // both sides and whole buffers can be compared.
        Bytes apart = original;
        aes.BlockEncrypt(original, apart, at, at);
        Bytes inPlace = original;
        // Input and output are the same memory here, so the result is right only if no input byte
        // is overwritten before it has been read.
        aes.BlockEncrypt(inPlace, inPlace, at, at);
        EXPECT_EQ(Hex(inPlace), Hex(apart));

        Bytes back = apart;
        aes.BlockDecrypt(back, apart, at, at);
        aes.BlockDecrypt(inPlace, inPlace, at, at);
        EXPECT_EQ(Hex(inPlace), Hex(back));
        EXPECT_EQ(Hex(inPlace), Hex(original));
    }
}

// --- Arrays -------------------------------------------------------------------------

struct ArrayLength {
    // Bytes handed to ArrayEncrypt, and below it the size the result must have: the next multiple
    // of 16. Zero is not among the values because an empty array raises.
    std::size_t plaintext;
    std::size_t ciphertext;
};

// Takes the keyed cipher from KeyedCipher and adds the length as a parameter. WithParamInterface
// is used because KeyedCipher already derives from testing::Test.
class ArrayByLength : public KeyedCipher, public testing::WithParamInterface<ArrayLength> {
protected:
    Bytes Plaintext() const {
        Bytes bytes(GetParam().plaintext);
        // Counting from 1 keeps zero out of the data, so the zeros filled in at the end cannot be
        // confused with plaintext.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
        return bytes;
    }
};

TEST_P(ArrayByLength, EncryptEqualsBlocksOfZeroFilledPlaintext) {
    const Bytes plaintext = Plaintext();
    Bytes ciphertext(100, 0xAA);  // replaced, not appended to or partly overwritten
    ASSERT_EQ(aes.ArrayEncrypt(plaintext, ciphertext, 0), 0);
    EXPECT_EQ(ciphertext.size(), GetParam().ciphertext);
    EXPECT_EQ(Hex(ciphertext), Hex(EncryptBlocks(aes, ZeroFilled(plaintext))));
}

TEST_P(ArrayByLength, DecryptGivesPlaintextWithZeroFill) {
    const Bytes plaintext = Plaintext();
    Bytes ciphertext;
    ASSERT_EQ(aes.ArrayEncrypt(plaintext, ciphertext, 0), 0);
    // Starts with other content and a wrong size, since the call has to replace the whole vector.
    Bytes decrypted(3, 0xAA);
    ASSERT_EQ(aes.ArrayDecrypt(decrypted, ciphertext, 0), 0);
    // The original length is not restored: 17 bytes come back as 32, the last 15 of them zero. A
    // caller that needs the exact length must keep it elsewhere.
    EXPECT_EQ(Hex(decrypted), Hex(ZeroFilled(plaintext)));
    EXPECT_TRUE(sink.shown.empty());
}

// Lengths on and around the block edges. 16 bytes give 16 and not 32, so a plaintext of whole
// blocks gets no extra block.
INSTANTIATE_TEST_SUITE_P(AroundBlockEdges, ArrayByLength,
                         testing::Values(ArrayLength{1, 16}, ArrayLength{15, 16},
                                         ArrayLength{16, 16}, ArrayLength{17, 32},
                                         ArrayLength{32, 32}, ArrayLength{33, 48}),
                         [](const auto &test) {
                             return "Bytes" + std::to_string(test.param.plaintext);
                         });

TEST_F(KeyedCipher, DecryptOfPartialBlockShowsWrongKeyOnceAndLeavesOutputAlone) {
    for (std::size_t length : {1, 15, 17, 31}) {
        SCOPED_TRACE(length);
        // The sink collects over the whole test, so it is emptied to count the messages of each
        // length separately.
        sink.shown.clear();
        const Bytes ciphertext(length, 0x33);
        Bytes plaintext{1, 2, 3};
        // A ciphertext that is not whole blocks is answered with -1 and a message, not with an
        // exception, so callers must look at the return value.
        EXPECT_EQ(aes.ArrayDecrypt(plaintext, ciphertext, 0), -1);
        EXPECT_EQ(Hex(plaintext), "010203");
        // Comparing the whole list checks the count along with text, title and icon; a second
        // message would fail here.
        EXPECT_EQ(sink.shown, (std::vector<Message>{{kWrongKey, kAppTitle, MessageIcon::Error}}));
    }
}

// Without a sink there is nowhere to show the message, yet the return value and the untouched
// output must be the same as with one.
TEST(ArrayDecrypt, PartialBlockWithoutSinkStillFails) {
    cRijndael aes;
    ASSERT_EQ(aes.SetCipherKey(Pass32(kKey128), 128), 0);
    Bytes plaintext{7};
    EXPECT_EQ(aes.ArrayDecrypt(plaintext, Bytes(17, 0), 0), -1);
    EXPECT_EQ(Hex(plaintext), "07");
}

// Only a length error is detectable; a wrong key yields garbage, silently.
TEST_F(KeyedCipher, DecryptUnderOtherKeySucceedsSilently) {
    // Two equal blocks. The second operand is made a std::string because two character pointers
    // cannot be added.
    const Bytes plaintext = FromHex(kFipsPlaintext + std::string(kFipsPlaintext));
    Bytes ciphertext;
    ASSERT_EQ(aes.ArrayEncrypt(plaintext, ciphertext, 0), 0);
    // Replaces the key in the same object, so the ciphertext made under the first key is now
    // decrypted under another.
    ASSERT_EQ(aes.SetCipherKey(Pass32(kKey256), 256), 0);
    Bytes decrypted;
    EXPECT_EQ(aes.ArrayDecrypt(decrypted, ciphertext, 0), 0);
    EXPECT_EQ(decrypted.size(), plaintext.size());
    EXPECT_NE(Hex(decrypted), Hex(plaintext));
    EXPECT_TRUE(sink.shown.empty());
}

// An empty array raises instead of returning -1 like a partial block, and shows no message even
// though a sink is present.
TEST_F(KeyedCipher, EmptyArraysRaiseAndLeaveOutputAlone) {
    Bytes output{9, 9};
    EXPECT_TRUE(
        RaisesCipherError([&] { aes.ArrayEncrypt({}, output, 0); }, kPlaintextNotZeroBased));
    EXPECT_TRUE(
        RaisesCipherError([&] { aes.ArrayDecrypt(output, {}, 0); }, kCiphertextNotZeroBased));
    EXPECT_EQ(Hex(output), "0909");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(KeyedCipher, NonZeroAppendsizeRaisesAndLeavesOutputAlone) {
    const Bytes input(32, 0x42);
    // 16 is included to show that a whole block is refused too. The input is two full blocks, so
    // appendsize is the one thing wrong.
    for (int appendsize : {1, -1, 16}) {
        SCOPED_TRACE(appendsize);
        Bytes output{9, 9};
        EXPECT_TRUE(RaisesCipherError([&] { aes.ArrayEncrypt(input, output, appendsize); },
                                      "cRijndael.ArrayEncrypt - appendsize must be 0"));
        EXPECT_TRUE(RaisesCipherError([&] { aes.ArrayDecrypt(output, input, appendsize); },
                                      "cRijndael.ArrayDecrypt - appendsize must be 0"));
        EXPECT_EQ(Hex(output), "0909");
    }
}

// --- Random keys and data -----------------------------------------------------------

TEST(RandomKeysAndData, ArraysAgreeWithBlocksAndDecryptInvertsEncrypt) {
    std::mt19937 rng(20240611u);  // fixed, so a failure reproduces
    // Draws one number per byte and keeps its low 8 bits. All cases share the generator, so an
    // added or removed draw changes the data of the cases after it.
    const auto randomBytes = [&](std::size_t n) {
        Bytes bytes(n);
        for (auto &b : bytes) b = static_cast<std::uint8_t>(rng());
        return bytes;
    };
    for (int bits : {128, 192, 256}) {
        for (int trial = 0; trial < 12; ++trial) {
            // Identify the case by its number only; key bytes stay out of the output.
            SCOPED_TRACE(testing::Message() << bits << "-bit key, trial " << trial);
            cRijndael aes;
            ASSERT_EQ(aes.SetCipherKey(randomBytes(32), bits), 0);
            // One to six whole blocks, 16 to 96 bytes. With nothing to fill up, the decrypted
            // array can be compared directly with the plaintext.
            const Bytes plaintext = randomBytes(16 * (1 + rng() % 6));

            Bytes ciphertext;
            ASSERT_EQ(aes.ArrayEncrypt(plaintext, ciphertext, 0), 0);
            EXPECT_EQ(Hex(ciphertext), Hex(EncryptBlocks(aes, plaintext)));

            Bytes decrypted;
            ASSERT_EQ(aes.ArrayDecrypt(decrypted, ciphertext, 0), 0);
            EXPECT_EQ(Hex(decrypted), Hex(plaintext));
        }
    }
}

// --- Every path ----------------------------------------------------------------------

// Runs the test body only where the CPU has the path; elsewhere the test is skipped.
#define SKIP_WITHOUT_HARDWARE_AES()                                                               \
    do {                                                                                          \
        if (!HardwareAesAvailable()) GTEST_SKIP() << "this CPU or build has no AES instructions"; \
    } while (false)

struct PathVector {
    AesPath path;
    BlockVector vector;
};

// Used in test names and failure traces, so the result must stay free of spaces and punctuation.
std::string PathName(AesPath path) {
    return path == AesPath::Table ? "Table" : "Hardware";
}

class EveryPath : public testing::TestWithParam<PathVector> {
protected:
    void SetUp() override {
        // The macro returns from SetUp itself, and GoogleTest then skips the body, so cHardwareAes
        // is not touched on a CPU without the instructions.
        if (GetParam().path == AesPath::Hardware) SKIP_WITHOUT_HARDWARE_AES();
    }
    cRijndael tables;
};

TEST_P(EveryPath, PublishedVectorBothWays) {
    const BlockVector &v = GetParam().vector;
    cEcb ecb(tables, GetParam().path);
    // Confirms that the path asked for is the one in use. A silent change to the tables would
    // otherwise let the hardware cases pass without testing anything.
    ASSERT_EQ(ecb.Path(), GetParam().path);
    ASSERT_EQ(ecb.SetCipherKey(Pass32(v.key), v.keyBits), 0);
    const Bytes plaintext = FromHex(kFipsPlaintext);
    Bytes block(16);
    ecb.EncryptBlocks(plaintext, block);
    EXPECT_EQ(Hex(block), v.ciphertext);
    // Decrypts in place. The bulk calls take input first and output second in both directions,
    // unlike BlockDecrypt, which names the plaintext first.
    ecb.DecryptBlocks(block, block);
    EXPECT_EQ(Hex(block), kFipsPlaintext);
}

// Two paths times three vectors give six cases. The hardware ones are listed on any machine, so
// where they cannot run they are reported as skipped instead of being absent.
std::vector<PathVector> AllPathVectors() {
    std::vector<PathVector> all;
    for (AesPath path : {AesPath::Table, AesPath::Hardware}) {
        for (const BlockVector &v : kAppendixC) all.push_back({path, v});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(FipsAppendixC, EveryPath, testing::ValuesIn(AllPathVectors()),
                         [](const auto &test) {
                             // Joins path and key length into names such as HardwareAes256, which
                             // keeps the two paths' cases distinct.
                             return PathName(test.param.path) + test.param.vector.name;
                         });

// --- The hardware path against the table path ----------------------------------------

class HardwarePath : public testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_HARDWARE_AES(); }

    // GoogleTest builds a new fixture for each test, so the generator restarts from its seed and a
    // test's data does not depend on which tests ran before it.
    Bytes RandomBytes(std::size_t n) {
        Bytes bytes(n);
        for (auto &b : bytes) b = static_cast<std::uint8_t>(rng());
        return bytes;
    }

    std::mt19937 rng{19970202u};  // fixed, so a failure reproduces
};

// Sizes cross the group of blocks that the hardware rounds run side by side.
TEST_F(HardwarePath, EqualsTablePathOnRandomKeysAndData) {
    for (int bits : {128, 192, 256}) {
        for (int trial = 0; trial < 20; ++trial) {
            // Identify the case by its number only; key bytes stay out of the output.
            SCOPED_TRACE(testing::Message() << bits << "-bit key, trial " << trial);
            const Bytes pass = RandomBytes(32);
            cRijndael table;
            cHardwareAes hardware;
            ASSERT_EQ(table.SetCipherKey(pass, bits), 0);
            ASSERT_EQ(hardware.SetCipherKey(pass, bits), 0);
            // Both ciphers got the same pass and key length, so their round counts must agree
            // before their output is compared.
            ASSERT_EQ(hardware.roundCount(), table.roundCount());
            // 1 to 40 whole blocks, up to 640 bytes, so no zero fill is involved and the results
            // of ArrayEncrypt and EncryptBlocks have equal length.
            const Bytes data = RandomBytes(16 * (1 + rng() % 40));

            // The array call of the table path is the common reference for both bulk results that
            // follow.
            Bytes arrayCipher;
            ASSERT_EQ(table.ArrayEncrypt(data, arrayCipher, 0), 0);
            Bytes tableCipher(data.size());
            table.EncryptBlocks(data, tableCipher);
            Bytes hardwareCipher(data.size());
            hardware.EncryptBlocks(data, hardwareCipher);
            EXPECT_EQ(Hex(hardwareCipher), Hex(arrayCipher));
            EXPECT_EQ(Hex(tableCipher), Hex(arrayCipher));

            Bytes tablePlain(data.size());
            // Each path decrypts the ciphertext made by the other. A mistake that a path makes and
            // undoes itself would go unnoticed if it read back its own output.
            table.DecryptBlocks(hardwareCipher, tablePlain);
            Bytes hardwarePlain(data.size());
            hardware.DecryptBlocks(tableCipher, hardwarePlain);
            EXPECT_EQ(Hex(hardwarePlain), Hex(data));
            EXPECT_EQ(Hex(tablePlain), Hex(data));

            // Single blocks at an arbitrary offset, on random bytes as ciphertext too.
            const std::size_t at = 16 * (rng() % (data.size() / 16));
            Bytes tableBlock(16), hardwareBlock(16);
            table.BlockEncrypt(data, tableBlock, at, 0);
            hardware.BlockEncrypt(data, hardwareBlock, at, 0);
            EXPECT_EQ(Hex(hardwareBlock), Hex(tableBlock));
            // Here the random data plays the ciphertext and the result overwrites the block from
            // above. There is no known plaintext, so the two paths are compared with each other.
            table.BlockDecrypt(tableBlock, data, 0, at);
            hardware.BlockDecrypt(hardwareBlock, data, 0, at);
            EXPECT_EQ(Hex(hardwareBlock), Hex(tableBlock));
        }
    }
}

TEST_F(HardwarePath, ManyBlocksAtOnceEqualSingleBlocksAndInPlaceEqualsApart) {
    cHardwareAes aes;
    ASSERT_EQ(aes.SetCipherKey(RandomBytes(32), 256), 0);
    // 7, 8 and 9 lie just below, on and just above eight blocks, 17 is one more than two eights,
    // and 1 leaves nothing to run side by side.
    for (std::size_t blocks : {1, 7, 8, 9, 17, 64}) {
        SCOPED_TRACE(testing::Message() << blocks << " blocks");
        const Bytes data = RandomBytes(16 * blocks);
        Bytes single(data.size());
        // Encrypting one block per call gives the result that both bulk calls, apart and in place,
        // must match.
        for (std::size_t at = 0; at < data.size(); at += 16) aes.BlockEncrypt(data, single, at, at);
        Bytes apart(data.size());
        aes.EncryptBlocks(data, apart);
        Bytes inPlace = data;
        aes.EncryptBlocks(inPlace, inPlace);
        EXPECT_EQ(Hex(apart), Hex(single));
        EXPECT_EQ(Hex(inPlace), Hex(single));

        // single is reused as the output: it now receives the blocks of apart decrypted one by one
        // and must end up equal to data.
        for (std::size_t at = 0; at < data.size(); at += 16)
            aes.BlockDecrypt(single, apart, at, at);
        aes.DecryptBlocks(inPlace, inPlace);
        EXPECT_EQ(Hex(single), Hex(data));
        EXPECT_EQ(Hex(inPlace), Hex(data));
    }
}

TEST_F(HardwarePath, ShorterKeyAfterLongerEqualsShorterKeyOnFreshObject) {
    const Bytes pass = RandomBytes(32);
    const Bytes data = RandomBytes(48);
    cHardwareAes reused;
    // A first key with 14 rounds, so that round keys of the longer schedule could be left behind
    // when the 128-bit key with 10 rounds follows.
    ASSERT_EQ(reused.SetCipherKey(RandomBytes(32), 256), 0);
    ASSERT_EQ(reused.SetCipherKey(pass, 128), 0);
    cHardwareAes fresh;
    ASSERT_EQ(fresh.SetCipherKey(pass, 128), 0);
    Bytes a(data.size()), b(data.size());
    reused.EncryptBlocks(data, a);
    fresh.EncryptBlocks(data, b);
    EXPECT_EQ(Hex(a), Hex(b));
    // Decrypting is checked as well as encrypting, so a leftover that affects one direction alone
    // is found. Any whole blocks will do as ciphertext for comparing the two objects.
    reused.DecryptBlocks(data, a);
    fresh.DecryptBlocks(data, b);
    EXPECT_EQ(Hex(a), Hex(b));
}

// The same refusals as the table path, and a refused key leaves the old one in force.
TEST_F(HardwarePath, MisuseIsRefusedAsOnTheTablePath) {
    cHardwareAes aes;
    const Bytes data(32, 0x42);
    Bytes out(32, 0xEE);
    EXPECT_TRUE(RaisesCipherError([&] { aes.EncryptBlocks(data, out); }, "cRijndael - no key set"));
    EXPECT_TRUE(
        RaisesCipherError([&] { aes.BlockDecrypt(out, data, 0, 0); }, "cRijndael - no key set"));
    EXPECT_EQ(Hex(out), Hex(Bytes(32, 0xEE)));

    ASSERT_EQ(aes.SetCipherKey(Pass32(kKey128), 128), 0);
    aes.EncryptBlocks(data, out);
    // The ciphertext under the valid key, kept as text because out is written again after the two
    // refused keys.
    const std::string before = Hex(out);
    EXPECT_TRUE(
        RaisesCipherError([&] { aes.SetCipherKey(Pass32(kKey256), 100); }, kIllegalKeyBits));
    // 192 bits need 24 bytes, so this pass is one byte short.
    EXPECT_TRUE(RaisesCipherError([&] { aes.SetCipherKey(Bytes(23, 1), 192); },
                                  "cRijndael.SetCipherKey - key shorter than KeyBits"));
    aes.EncryptBlocks(data, out);
    EXPECT_EQ(Hex(out), before);
    EXPECT_EQ(aes.roundCount(), 10);

    Bytes shortOut(16);
    // The input is at fault here: 17 + 16 = 33 exceeds its 32 bytes. In the decrypt call below it
    // is the output, where 1 + 16 exceeds 16.
    EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockEncrypt(data, shortOut, 17, 0); }),
              "subscript out of range");
    EXPECT_EQ(OutOfRangeMessage([&] { aes.BlockDecrypt(shortOut, data, 1, 0); }),
              "subscript out of range");
}

// Both paths take the bulk calls only in equal, whole blocks.
TEST(BulkBlocks, SizesThatAreNotEqualWholeBlocksAreRefused) {
    cRijndael tables;
    ASSERT_EQ(tables.SetCipherKey(Pass32(kKey128), 128), 0);
    std::vector<AesPath> paths = {AesPath::Table};
    // The hardware path joins the list where the CPU has it, so the table path is still tested on
    // other machines and the test need not be skipped.
    if (HardwareAesAvailable()) paths.push_back(AesPath::Hardware);
    for (AesPath path : paths) {
        cEcb ecb(tables, path);
        ASSERT_EQ(ecb.SetCipherKey(Pass32(kKey128), 128), 0);
        // 15 and 17 are equal on both sides but not whole blocks, while 16 with 32 is whole blocks
        // of unequal size, tried both ways round.
        for (auto [in, out] : {std::pair{15, 15}, {16, 32}, {32, 16}, {17, 17}}) {
            SCOPED_TRACE(testing::Message() << PathName(path) << ": " << in << " -> " << out);
            const Bytes input(static_cast<std::size_t>(in), 1);
            Bytes output(static_cast<std::size_t>(out), 0xEE);
            // Wrong bulk sizes raise std::invalid_argument, whereas a single block outside its
            // buffer raises std::out_of_range, so a caller has to tell them apart.
            EXPECT_THROW(ecb.EncryptBlocks(input, output), std::invalid_argument);
            EXPECT_THROW(ecb.DecryptBlocks(input, output), std::invalid_argument);
            EXPECT_EQ(Hex(output), Hex(Bytes(static_cast<std::size_t>(out), 0xEE)));
        }
    }
}

// --- Choosing the path ---------------------------------------------------------------

TEST(PathChoice, HardwareWhereAvailableAndTableWhileForced) {
    cRijndael tables;
    // The expected path is taken from the CPU check, so the test holds on machines with and
    // without the instructions.
    const AesPath detected = HardwareAesAvailable() ? AesPath::Hardware : AesPath::Table;
    EXPECT_EQ(ChosenAesPath(), detected);
    // Built without a path, cEcb must take the chosen one, both here and while the table path is
    // forced.
    EXPECT_EQ(cEcb(tables).Path(), detected);

    ForceTablePath(true);
    EXPECT_EQ(ChosenAesPath(), AesPath::Table);
    EXPECT_EQ(cEcb(tables).Path(), AesPath::Table);
    // The setting belongs to no cipher object and would stay on for the tests that follow. The
    // checks above are EXPECT and not ASSERT, so a failure does not return before this line.
    ForceTablePath(false);
    EXPECT_EQ(ChosenAesPath(), detected);
}

TEST(PathChoice, HardwarePathWhereTheCpuLacksItIsRefused) {
    if (HardwareAesAvailable()) GTEST_SKIP() << "this CPU has the hardware path";
    cRijndael tables;
    // The constructor itself refuses, so no hardware cipher object comes into being on such a CPU.
    EXPECT_TRUE(RaisesCipherError([] { cHardwareAes aes; }, kNoHardwareAes));
    // Asking for the hardware path by name fails instead of falling back to the tables; the
    // fallback is for callers that leave the choice open.
    EXPECT_TRUE(RaisesCipherError([&] { cEcb ecb(tables, AesPath::Hardware); }, kNoHardwareAes));
}

}  // namespace
}  // namespace sealix
