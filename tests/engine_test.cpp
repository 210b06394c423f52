/*
 * Tests the parts below a document: Hex rendering and reading, the code page, and the engine that
 * adds one layer with Enc1 and takes one off with dec1. The engine works in place: a call replaces
 * the text in Text1, takes its key from txtPassword and sends trouble as a message to the sink, so
 * the tests look at the text and the sink after a call. The last part watches memory instead: an
 * observer notes each range that is wiped, and the test checks that the copy of a secret which was
 * let go lies within one of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codepage.h"
#include "document.h"
#include "engine_support.h"
#include "hex.h"
#include "layers.h"
#include "rij.h"

namespace sealix {
namespace {

using testing::Ascii;
using testing::RecordingSink;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The second argument is the count and the last one the group size, both in bytes. Five bytes in
// groups of 2 give two full groups and one byte, with gaps between groups but none at the end.
TEST(BytesToHex, RendersGroupsWithTwoSpacesBetween) {
    std::vector<std::uint8_t> seventeen(17);
    for (int i = 0; i < 17; ++i)
        seventeen[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(BytesToHex(seventeen, 17, 16), "000102030405060708090A0B0C0D0E0F  10");
    EXPECT_EQ(BytesToHex(Bytes({0x00, 0x1F, 0xA5, 0xFF, 0x10}), 5, 2), "001F  A5FF  10");
    EXPECT_EQ(BytesToHex(Bytes({0xAB, 0xCD}), 1, 16), "AB") << "only `count` bytes are rendered";
}

TEST(BytesToHex, RefusesCountsOutsideTheArray) {
    const auto two = Bytes({1, 2});
    EXPECT_THROW(BytesToHex(two, 0, 16), std::invalid_argument);
    EXPECT_THROW(BytesToHex(two, 3, 16), std::invalid_argument);
    EXPECT_THROW(BytesToHex(two, 2, 0), std::invalid_argument);
}

struct HexCase {
    std::u16string text;
    std::vector<std::uint8_t> bytes;
};

class HexToBytesTest : public ::testing::TestWithParam<HexCase> {};

// A pair may be split by characters that are no digits, and a last digit without a partner is
// dropped: a-b_c gives AB and loses the c. The return value is the number of bytes.
TEST_P(HexToBytesTest, PairsDigitsAcrossAnythingElse) {
    std::vector<std::uint8_t> out = Bytes({9, 9, 9});  // replaced, never appended to
    EXPECT_EQ(HexToBytes(GetParam().text, out), GetParam().bytes.size());
    EXPECT_EQ(out, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lenient, HexToBytesTest,
    ::testing::Values(HexCase{u"0a 1B", Bytes({0x0A, 0x1B})}, HexCase{u"a-b_c", Bytes({0xAB})},
                      HexCase{u"xyz", {}}, HexCase{u"", {}}, HexCase{u"7", {}},
                      // Only the low 8 bits count: U+0141 is read as "A", U+0120 as a blank.
                      HexCase{u"\u01411", Bytes({0xA1})}, HexCase{u"\u01201\u01202", Bytes({0x12})},
                      HexCase{u"FFff00", Bytes({0xFF, 0xFF, 0x00})}));

// Windows-1252 leaves five bytes unassigned. Here they map to the control characters of the same
// number; if they shared one substitute character, they could not come back as different bytes.
TEST(CodePage, EveryByteComesBackAndTheUnassignedOnesAreControls) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::u16string text = FromAnsi(one);
        ASSERT_EQ(text.size(), 1u);
        EXPECT_EQ(ToAnsi(text), one) << "byte " << b;
    }
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(AnsiToChar(static_cast<std::uint8_t>(b)), char16_t(b));
    }
    EXPECT_EQ(AnsiToChar(0x80), u'\u20AC');
    EXPECT_EQ(AnsiToChar(0x9F), u'\u0178');
    EXPECT_EQ(AnsiToChar(0xA0), u'\u00A0');
}

TEST(CodePage, MissingCharactersBecomeOneQuestionMarkEach) {
    EXPECT_EQ(ToAnsi(u"a\u0141b"), "a?b");
    EXPECT_EQ(ToAnsi(u"x\U0001F600y"), "x?y") << "a surrogate pair is one character";
    EXPECT_EQ(ToAnsi(u"\xD800z"), "?z") << "a lone surrogate";
    EXPECT_EQ(ToAnsi(u"\u0080"), "?") << "C1 controls other than the five are missing";
    EXPECT_FALSE(IsAnsiRepresentable(u"\u0141"));
    EXPECT_TRUE(IsAnsiRepresentable(u"\u20AC\u00FF\r\n"));
}

TEST(CodePage, Utf8DecodesAndMarksMalformedBytes) {
    EXPECT_EQ(FromUtf8("\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u00C4\u20AC\U0001F600");
    // The literal is split because b is a Hex digit and would be read as part of the \xFF escape.
    // The final C3 opens a two-byte sequence that never gets its second byte, and becomes one
    // U+FFFD.
    EXPECT_EQ(FromUtf8("a\xFF"
                       "b\xC3"),
              u"a\uFFFDb\uFFFD");
}

class EngineTest : public ::testing::Test {
protected:
    RecordingSink sink;
    rij engine{sink};

    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const Message &m : sink.shown) texts.push_back(m.text);
        return texts;
    }
};

// Other tests lean on these starting values: 128 bits although 256 can be chosen, groups of 16
// bytes, and a passphrase that is already set.
TEST_F(EngineTest, CreationSetsListsPassphraseAndStatus) {
    ASSERT_EQ(engine.cboKeySize.Entries().size(), 3u);
    EXPECT_EQ(engine.cboKeySize.Entries()[2].label, "256 Bit");
    EXPECT_EQ(engine.cboKeySize.Entries()[1].value, 192);
    EXPECT_EQ(engine.KeyBits(), 128);
    ASSERT_EQ(engine.cboBlockSize.Entries().size(), 1u);
    EXPECT_FALSE(engine.cboBlockSize.Enabled);
    EXPECT_EQ(engine.GroupSize(), 16u);
    EXPECT_EQ(engine.txtPassword.Text(), u"qz#w590kvbn");
    EXPECT_EQ(engine.Caption(), u"Sealix");
    engine.Status(u"Decrypting Data");
    EXPECT_EQ(engine.Caption(), u"Sealix - Decrypting Data");
}

TEST_F(EngineTest, WorkingTextEndsBeforeItsFirstNul) {
    engine.Text1.SetText(std::u16string(u"abc\0def", 7));
    EXPECT_EQ(engine.Text1.Text(), u"abc");
}

TEST_F(EngineTest, EmptyWorkingTextIsLeftAloneSilently) {
    engine.Enc1();
    engine.dec1();
    EXPECT_EQ(engine.Text1.Text(), u"");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(EngineTest, LayersGrowAsTheFormatFixesAndComeBack) {
    // Lengths of the seven layer texts, from texts of 5 and of 100 bytes.
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases = {
        {5, {32, 66, 168, 372, 814, 1732, 3704}},
        {100, {236, 508, 1086, 2310, 4928, 10470, 22268}},
    };
    for (const auto &[length, sizes] : cases) {
        std::u16string text;
        // Cycles through the 14 characters of the literal. The two outside ASCII take one byte
        // each in the code page, so the length in characters is also the length in bytes.
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(u"Hello, W\u00F6rld\u20AC "[i % 14]);
        engine.Text1.SetText(text);
        for (std::size_t layer = 0; layer < sizes.size(); ++layer) {
            engine.Enc1();
            EXPECT_EQ(engine.Text1.Text().size(), sizes[layer]) << "layer " << layer + 1;
        }
        // Seven calls undo the seven layers. The 100 bytes had been filled up to 112 for whole
        // blocks, and the comparison shows that the fill is gone again.
        for (int layer = 0; layer < 7; ++layer) engine.dec1();
        EXPECT_EQ(engine.Text1.Text(), text);
    }
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(engine.Caption(), u"Sealix");
}

// A text that fills its block exactly gets no extra block of fill, unlike PKCS #7 padding. One
// more byte opens a second group: 32 + 2 + 32 = 66.
TEST_F(EngineTest, SixteenBytesNeedNoFillAndSeventeenTwoGroups) {
    engine.Text1.SetText(u"0123456789abcdef");
    engine.Enc1();
    EXPECT_EQ(engine.Text1.Text().size(), 32u);
    EXPECT_EQ(engine.Text1.Text().find(u' '), std::u16string::npos);
    engine.Text1.SetText(u"0123456789abcdefg");
    engine.Enc1();
    ASSERT_EQ(engine.Text1.Text().size(), 66u);
    EXPECT_EQ(engine.Text1.Text().substr(32, 2), u"  ");
    for (char16_t c : engine.Text1.Text()) {
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || c == u' ');
    }
}

TEST_F(EngineTest, EmptyPassphraseSaysNoPasswordAndKeepsTheText) {
    engine.txtPassword.SetText(u"");
    engine.Text1.SetText(u"plain");
    engine.Enc1();
    engine.dec1();
    EXPECT_EQ(engine.Text1.Text(), u"plain");
    const Message expected{kNoPassword, "Sealix", MessageIcon::None};
    EXPECT_EQ(sink.shown, (std::vector<Message>{expected, expected}));
}

// The two failures leave different texts: with no digit pair the text stays, while a number of
// bytes that 16 does not divide empties it. After both, the caption is back in its idle form.
TEST_F(EngineTest, DecodingTextThatIsNoLayer) {
    engine.Text1.SetText(u"x");
    engine.dec1();
    EXPECT_EQ(engine.Text1.Text(), u"x") << "no digit pair leaves the text";
    engine.Text1.SetText(Ascii(std::string(30, 'A')));  // 15 bytes: not a whole block
    engine.dec1();
    EXPECT_EQ(engine.Text1.Text(), u"") << "a partial block empties the text";
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0], (Message{kTextNotHex, "Sealix", MessageIcon::None}));
    EXPECT_EQ(sink.shown[1], (Message{kWrongKey, "Sealix", MessageIcon::Error}));
    EXPECT_EQ(engine.Caption(), u"Sealix");
}

// At 128 bits the key takes 16 bytes of the passphrase. A shorter one is followed by zeros, here
// from index 3 on, and what comes after the sixteenth byte has no effect.
TEST_F(EngineTest, KeyIsThePassphrasesFirstSixteenCodePageBytes) {
    KeyBytes key;
    engine.txtPassword.SetText(u"ab\u00C4");
    engine.GetKeyBytes(key);
    EXPECT_EQ(key.bytes[0], 'a');
    EXPECT_EQ(key.bytes[2], 0xC4);
    for (std::size_t i = 3; i < 32; ++i) EXPECT_EQ(key.bytes[i], 0) << i;

    // Passphrases that agree in their first 16 bytes open each other's layers.
    engine.txtPassword.SetText(u"0123456789ABCDEF-first");
    engine.Text1.SetText(u"shared secret");
    engine.Enc1();
    engine.txtPassword.SetText(u"0123456789ABCDEF-second");
    engine.dec1();
    EXPECT_EQ(engine.Text1.Text(), u"shared secret");
}

// A layer carries no check of its own, so a wrong key yields other text without a message. The
// wrong passphrase shows when a whole document is decoded.
TEST_F(EngineTest, AWrongKeyIsNotNoticedByOneLayer) {
    engine.Text1.SetText(u"some text");
    engine.Enc1();
    engine.txtPassword.SetText(u"another");
    engine.dec1();
    EXPECT_NE(engine.Text1.Text(), u"some text");
    EXPECT_TRUE(sink.shown.empty());
}

// ---------------------------------------------------------------------------
// Copies of secrets are wiped when they go. Freed memory cannot be read without
// undefined behaviour, so the test notes where a copy lives while it is alive, and
// SecureWipe reports each range it clears.

struct Range {
    // The address is kept as a number because it is compared after the memory was given back, when
    // a pointer to it no longer has a valid value.
    std::uintptr_t begin;
    std::size_t size;
};

std::vector<Range> &WipedRanges() {
    static std::vector<Range> ranges;
    return ranges;
}

void RecordWipe(const void *bytes, std::size_t size) {
    WipedRanges().push_back({reinterpret_cast<std::uintptr_t>(bytes), size});
}

Range Where(const void *bytes, std::size_t size) {
    return {reinterpret_cast<std::uintptr_t>(bytes), size};
}

struct WipeCase {
    const char *name;
    // Makes a secret's copy, notes where it lives, then lets it go.
    std::function<Range()> run;
};

void PrintTo(const WipeCase &row, std::ostream *os) {
    *os << row.name;
}

class Wiping : public ::testing::TestWithParam<WipeCase> {
protected:
    void SetUp() override {
        // Cleared first, so wipes from an earlier test cannot count for this one.
        WipedRanges().clear();
        ObserveWipes(&RecordWipe);
    }
    void TearDown() override { ObserveWipes(nullptr); }
};

TEST_P(Wiping, ClearsTheCopyBeforeItsMemoryGoes) {
    const Range copy = GetParam().run();
    ASSERT_GT(copy.size, 0u);
    bool covered = false;
    for (const Range &wiped : WipedRanges()) {
        // One wipe has to span the whole copy; it may be larger, but two that each clear half do
        // not count. For a copy of 92 bytes at 1000, a wipe of 94 bytes from 1000 is enough and
        // one of 90 is not.
        covered = covered ||
                  (wiped.begin <= copy.begin && copy.begin + copy.size <= wiped.begin + wiped.size);
    }
    EXPECT_TRUE(covered) << "no wipe covers the " << copy.size << " bytes of the copy";
}

// Long enough that no string keeps it inside itself.
constexpr std::u16string_view kLongSecret = u"a passphrase far too long for any small buffer";

INSTANTIATE_TEST_SUITE_P(
    Secrets, Wiping,
    ::testing::Values(
        WipeCase{"KeyBytesWhenTheyGo",
                 [] {
                     KeyBytes key;
                     key.bytes.fill(0xA5);
                     // The range is worked out before the destructor of `key` runs, so it is noted
                     // while the key is alive, and the wipe follows on return.
                     return Where(key.bytes.data(), key.bytes.size());
                 }},
        WipeCase{"RoundKeysWhenTheCipherGoes",
                 [] {
                     auto cipher = std::make_unique<cRijndael>();
                     const std::array<std::uint8_t, 32> key{1, 2, 3};
                     cipher->SetCipherKey(key, 256);
                     const Range where =
                         Where(cipher->encRoundKey().data(), sizeof cipher->encRoundKey());
                     cipher.reset();
                     return where;
                 }},
        WipeCase{"InverseRoundKeysWhenTheCipherGoes",
                 [] {
                     auto cipher = std::make_unique<cRijndael>();
                     const std::array<std::uint8_t, 32> key{1, 2, 3};
                     cipher->SetCipherKey(key, 128);
                     const Range where =
                         Where(cipher->decRoundKey().data(), sizeof cipher->decRoundKey());
                     cipher.reset();
                     return where;
                 }},
        WipeCase{"OldPassphraseWhenReplaced",
                 [] {
                     TextHolder holder;
                     holder.SetText(kLongSecret);
                     // Each UTF-16 unit is two bytes, so the 46 characters are 92 bytes.
                     const Range where = Where(holder.Text().data(), kLongSecret.size() * 2);
                     // The new text is far shorter, so simply writing it over the old one would
                     // leave most of the old one in memory.
                     holder.SetText(u"next");
                     return where;
                 }},
        WipeCase{"DocumentBytesWhenTheyGo",
                 [] {
                     const auto bytes = std::make_unique<DocumentBytes>(kLongSecret);
                     return Where(bytes->Bytes().data(), bytes->Bytes().size());
                 }},
        // A growing string hands its old buffer back to the heap as it is.
        WipeCase{"SinkBufferThatIsOutgrown",
                 [] {
                     StringSink sink;
                     sink.Put(std::string(100, 's'));
                     const Range where = Where(sink.Text().data(), 100);
                     // Adding as many bytes as the whole capacity to a sink that already holds 100
                     // cannot fit, so the sink must move to a new buffer.
                     sink.Put(std::string(sink.Text().capacity(), 't'));
                     EXPECT_NE(sink.Text().data(), reinterpret_cast<const char *>(where.begin))
                         << "the sink did not grow";
                     return where;
                 }}),
    [](const ::testing::TestParamInfo<WipeCase> &row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sealix
