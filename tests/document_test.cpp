/*
 * Checks whole documents, from a text to the bytes of its file and back, against sample files and
 * against files damaged on purpose. Encoding turns the text into code-page bytes and wraps them in
 * seven layers, each the upper-case Hex of the encrypted layer before it; decoding takes them off
 * again and gives one error for the whole file. The engine holds the passphrase for both
 * directions, so a test that needs another one sets it before the call. Errors come back as
 * results, and the tests that look at the message sink expect it to stay empty.
 */
#include "document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "codepage.h"
#include "engine_support.h"
#include "rij.h"

namespace sealix {
namespace {

using testing::ReadFixture;
using testing::RecordingSink;

// Each test gets a fresh engine, which starts with the passphrase of the letter, so tests that
// open that sample need not set one. The sink stands before the engine because members are made in
// order and the engine is built on it.
class DocumentTest : public ::testing::Test {
protected:
    RecordingSink sink;
    rij engine{sink};

    // EncodeDocument gives the line without its end, which is added here to make the bytes of a
    // file. The check is an EXPECT because an ASSERT returns without a value and would not compile
    // here.
    std::string Encode(std::u16string_view text) {
        std::string line;
        EXPECT_EQ(EncodeDocument(engine, text, line), DocumentError::None);
        return line + std::string(kLineEnd);
    }
    DocumentReader::Result Decode(std::string_view file) { return DecodeDocument(engine, file); }
    std::string letter() { return ReadFixture("letter.sx1"); }
};

struct Sample {
    const char *name;
    const char16_t *passphrase;
    std::size_t characters;
};

class SampleDocuments : public DocumentTest, public ::testing::WithParamInterface<Sample> {};

// Files from another implementation must open here, and ours must be those very bytes.
TEST_P(SampleDocuments, OpenAndAreWrittenByteForByte) {
    const Sample &sample = GetParam();
    const std::string file = ReadFixture(std::string(sample.name) + ".sx1");
    const std::u16string text = FromUtf8(ReadFixture(std::string(sample.name) + ".txt"));
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(text.size(), sample.characters);
    engine.txtPassword.SetText(sample.passphrase);

    const DocumentReader::Result opened = Decode(file);
    EXPECT_EQ(opened.error, DocumentError::None);
    EXPECT_TRUE(opened.text == text);
    EXPECT_TRUE(Encode(text) == file);
    EXPECT_TRUE(sink.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SampleDocuments,
                         ::testing::Values(Sample{"empty", u"qz#w590kvbn", 0},
                                           Sample{"one-char", u"qz#w590kvbn", 1},
                                           Sample{"letter", u"qz#w590kvbn", 82},
                                           Sample{"other-key", u"Tr0ub4dor&3", 37},
                                           Sample{"cp1252-all", u"\u00C4\u00D6\u00DC-key", 253}),
                         [](const ::testing::TestParamInfo<Sample> &param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A layer of n bytes takes g groups, n / 16 rounded up, each of 32 digits with two blanks between
// groups: 34g - 2 characters. One character runs through 32, 66, 168, 372, 814, 1732 and 3704, and
// the line end makes 3706. Sixteen characters still fill one group, while 17 start at 66 and end
// at 7886 + 2.
TEST_F(DocumentTest, FileSizesFollowTheLayerArithmetic) {
    const std::vector<std::pair<std::size_t, std::size_t>> sizes = {
        {0, 2}, {1, 3706}, {16, 3706}, {17, 7888}, {32, 7888}, {100, 22270}, {1000, 197744}};
    for (const auto &[characters, bytes] : sizes) {
        const std::string file = Encode(std::u16string(characters, u'\u00E9'));
        EXPECT_EQ(file.size(), bytes) << characters << " characters";
        EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    }
}

TEST_F(DocumentTest, TheStoredLineIsUpperCaseGroupsAndNothingElse) {
    const std::string file = Encode(u"x");
    const std::string line = file.substr(0, file.size() - 2);
    ASSERT_EQ(line.size(), 3704u);
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A group and the gap after it span 34 positions: 0 to 31 are digits, 32 and 33 blanks.
        // The 3704 characters are 109 groups with 108 gaps, so the line ends in a digit.
        const bool digitHere = i % 34 < 32;
        const char c = line[i];
        ASSERT_TRUE(digitHere ? std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c)
                              : c == ' ')
            << "position " << i;
    }
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 2 * 108);
}

TEST_F(DocumentTest, TextCountsUpToItsFirstNulAsTheWorkingTextHoldsIt) {
    EXPECT_EQ(Encode(std::u16string(u"ab\0cd", 5)), Encode(u"ab"));
    EXPECT_EQ(Encode(std::u16string(u"\0cd", 3)), "\r\n");
}

TEST_F(DocumentTest, EmptyPassphraseStoresNothingAndOpensNothing) {
    const std::string file = letter();
    engine.txtPassword.SetText(u"");
    std::string line = "untouched";
    // A failed call leaves the caller's line as it was and, unlike Enc1, which sends its own
    // message, reports through the result alone.
    EXPECT_EQ(EncodeDocument(engine, u"secret", line), DocumentError::NoPassword);
    EXPECT_EQ(line, "untouched");
    EXPECT_EQ(Decode(file).error, DocumentError::NoPassword);
    EXPECT_TRUE(sink.shown.empty()) << "the caller shows the one message";
}

struct BadFile {
    const char *what;
    std::function<std::string(std::string)> damage;  // from the letter's file
    DocumentError error;
};

class BadFiles : public DocumentTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, FailWithOneErrorAndNoText) {
    const DocumentReader::Result result = Decode(GetParam().damage(letter()));
    EXPECT_EQ(result.error, GetParam().error) << GetParam().what;
    EXPECT_TRUE(result.text.empty());
    EXPECT_TRUE(sink.shown.empty());
}

// Puts another Hex digit in place of a digit, so length and grouping stay and only the value
// changes. Position `at` must hold a digit: in the letter's 19652 bytes the middle is 9826 = 289 *
// 34, the first digit of a group, and 3 lies in the first group.
std::string FlipDigit(std::string file, std::size_t at) {
    file[at] = file[at] == '0' ? '1' : '0';
    return file;
}

// A fault in the first block counts as WrongKey, one after it as Damaged, and a field without a
// digit pair as NotHex. Cutting 500 bytes leaves 563 whole groups and 10 digits, a partial block
// late in the file. The comma rows show that the last field is the one read: `x` has no digits,
// and `12` is a single byte, short of a block.
INSTANTIATE_TEST_SUITE_P(
    Damage, BadFiles,
    ::testing::Values(
        BadFile{"zero bytes", [](std::string) { return std::string(); },
                DocumentError::NotADocument},
        BadFile{"plain text without digits", [](std::string) { return std::string("Why, so\r\n"); },
                DocumentError::NotHex},
        BadFile{"plain text with a few digits",
                [](std::string) { return std::string("Dear Ada, see you at 10\r\n"); },
                DocumentError::WrongKey},
        BadFile{"truncated", [](std::string f) { return f.substr(0, f.size() - 500); },
                DocumentError::Damaged},
        BadFile{"one digit flipped late", [](std::string f) { return FlipDigit(f, f.size() / 2); },
                DocumentError::Damaged},
        BadFile{"one digit flipped in the first block",
                [](std::string f) { return FlipDigit(f, 3); }, DocumentError::WrongKey},
        BadFile{"broken over two lines",
                [](std::string f) { return f.insert(f.size() / 2, "\r\n"); },
                DocumentError::Damaged},
        BadFile{"another field after a comma",
                [](std::string f) { return f.insert(f.size() - 2, ",x"); }, DocumentError::NotHex},
        BadFile{"a quoted field after a comma",
                [](std::string f) { return f.insert(f.size() - 2, ",\"12\""); },
                DocumentError::WrongKey},
        BadFile{"a NUL in the middle",
                [](std::string f) { return f.replace(f.size() / 2, 1, 1, '\0'); },
                DocumentError::Damaged},
        BadFile{"a layer too few",
                [](std::string f) {
                    // Takes the outermost layer off a good file, so the result is still
                    // well-formed Hex but holds six layers where decoding expects seven. The
                    // lambda belongs to no test object, so it brings its own engine and sink.
                    RecordingSink quiet;
                    rij other(quiet);
                    other.Text1.SetText(FromAnsi(f.substr(0, f.size() - 2)));
                    other.dec1();
                    return ToAnsi(other.Text1.Text()) + "\r\n";
                },
                DocumentError::WrongKey}),
    [](const ::testing::TestParamInfo<BadFile> &param) {
        std::string name = param.param.what;
        for (char &c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(DocumentTest, AnotherPassphraseIsAWrongKey) {
    engine.txtPassword.SetText(u"not the one");
    EXPECT_EQ(Decode(letter()).error, DocumentError::WrongKey);
    engine.txtPassword.SetText(u"qz#w590kvbn");
    EXPECT_EQ(Decode(ReadFixture("other-key.sx1")).error, DocumentError::WrongKey);
}

// Blank lines are no field of their own, or the fourth variant would read as empty. The junk line
// before the letter is dropped because a later field replaces it.
TEST_F(DocumentTest, LenientOuterReadingStillOpens) {
    const std::u16string text = FromUtf8(ReadFixture("letter.txt"));
    std::string lower = letter();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    const std::string variants[] = {
        lower,
        letter().substr(0, letter().size() - 2),                    // no line end
        "\"" + letter().substr(0, letter().size() - 2) + "\"\r\n",  // quoted whole
        letter() + "\r\n\r\n",                                      // blank lines after it
        "junk\r\n" + letter(),                                      // the last field wins
    };
    for (const std::string &file : variants) {
        const DocumentReader::Result result = Decode(file);
        EXPECT_EQ(result.error, DocumentError::None);
        EXPECT_TRUE(result.text == text);
    }
}

// A file of line ends and blanks is a valid empty document, while a file of zero bytes is
// NotADocument, as the damage table has it.
TEST_F(DocumentTest, LineEndsAloneAreTheEmptyDocument) {
    for (const char *file : {"\r\n", "\n", "\r\n\r\n", "  \r\n"}) {
        const DocumentReader::Result result = Decode(file);
        EXPECT_EQ(result.error, DocumentError::None) << file;
        EXPECT_TRUE(result.text.empty());
    }
}

TEST_F(DocumentTest, PiecesOfAnySizeReadAlike) {
    const std::string file = letter();
    // Pieces of 1 split each digit pair, and 15 fits neither the 32 digits of a group nor its 34
    // positions, so the cuts wander through the groups. The reader has to carry an unfinished
    // pair, block and field from one Feed to the next.
    for (std::size_t piece : {1u, 2u, 15u, 4096u}) {
        DocumentReader reader(engine, /*keepField=*/true);
        for (std::size_t at = 0; at < file.size(); at += piece)
            reader.Feed(std::string_view(file).substr(at, piece));
        const DocumentReader::Result result = reader.Finish();
        EXPECT_EQ(result.error, DocumentError::None) << piece;
        EXPECT_EQ(result.field, file.substr(0, file.size() - 2));
    }
}

// Junk is judged as it streams past: this must end quickly and hold nothing.
TEST_F(DocumentTest, JunkOfManyMegabytesEndsInOneError) {
    std::mt19937 random(7);
    std::string piece(1 << 20, '\0');
    DocumentReader reader(engine);
    for (int mib = 0; mib < 64; ++mib) {
        for (char &c : piece) c = static_cast<char>(random());
        reader.Feed(piece);
    }
    EXPECT_NE(reader.Finish().error, DocumentError::None);
}

// The table path makes the very same files, through the whole chain of layers.
TEST_P(SampleDocuments, AreTheSameOnTheTablePath) {
    // The engine picks its path at the first Ecb() call, so that call has to fall between the two
    // switches. Forcing ends before the ASSERT, which on failure would leave the test at once and
    // let later tests run on the table path.
    ForceTablePath(true);
    RecordingSink quiet;
    rij tableEngine(quiet);
    const AesPath path = tableEngine.Ecb().Path();  // chosen at first use, while forced
    ForceTablePath(false);
    ASSERT_EQ(path, AesPath::Table);

    const Sample &sample = GetParam();
    const std::string file = ReadFixture(std::string(sample.name) + ".sx1");
    const std::u16string text = FromUtf8(ReadFixture(std::string(sample.name) + ".txt"));
    tableEngine.txtPassword.SetText(sample.passphrase);
    const DocumentReader::Result opened = DecodeDocument(tableEngine, file);
    EXPECT_EQ(opened.error, DocumentError::None);
    EXPECT_TRUE(opened.text == text);
    std::string line;
    EXPECT_EQ(EncodeDocument(tableEngine, text, line), DocumentError::None);
    EXPECT_TRUE(line + std::string(kLineEnd) == file);
}

// Text of every code-page byte but NUL, in an order that repeats only after long.
std::u16string MixedText(std::size_t characters) {
    // Seeding with the length gives the same text for the same length, on which the writing test
    // relies when it makes its text twice. The sum 1 + r % 255 stays within 1 to 255, since a NUL
    // would end the text.
    std::mt19937 random(characters);
    std::u16string text(characters, u' ');
    for (char16_t &c : text) c = AnsiToChar(static_cast<std::uint8_t>(1 + random() % 255));
    return text;
}

// Sizes around the batches that each layer gathers (4096 bytes of the innermost
// layer, then 34/16 as many characters per layer outwards), so that every layer
// ends a batch in the middle of a group and its last block partly filled.
TEST_F(DocumentTest, LargeDocumentsComeBackAcrossBatchEdges) {
    for (std::size_t characters : {4095u, 4096u, 4097u, 8704u, 20000u}) {
        SCOPED_TRACE(::testing::Message() << characters << " characters");
        const std::u16string text = MixedText(characters);
        const std::string file = Encode(text);
        DocumentReader reader(engine);
        for (std::size_t at = 0; at < file.size(); at += 65521)  // a prime: pieces cut anywhere
            reader.Feed(std::string_view(file).substr(at, 65521));
        const DocumentReader::Result result = reader.Finish();
        EXPECT_EQ(result.error, DocumentError::None);
        EXPECT_TRUE(result.text == text);
    }
}

// Each layer is judged by itself: a layer made from damaged layer text fails as the
// outermost layer would, WrongKey at its first block and Damaged after it.
TEST_F(DocumentTest, DamageInsideAnInnerLayerIsFoundInThatLayer) {
    const struct {
        int layer;        // 1 is the innermost
        bool firstBlock;  // otherwise a group near the end
        DocumentError error;
    } cases[] = {
        {2, true, DocumentError::WrongKey}, {2, false, DocumentError::Damaged},
        {4, true, DocumentError::WrongKey}, {4, false, DocumentError::Damaged},
        {6, true, DocumentError::WrongKey}, {6, false, DocumentError::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "layer " << c.layer << (c.firstBlock ? ", first block" : ", late"));
        engine.Text1.SetText(MixedText(300));
        for (int i = 0; i < c.layer; ++i) engine.Enc1();
        std::u16string layer = engine.Text1.Text();
        // Layer text has 34g - 2 characters, so 40 from its end is position 26 of the last group
        // but one. In layer 2, 300 characters give 1392, and 1352 = 39 * 34 + 26.
        const std::size_t at = c.firstBlock ? 3 : layer.size() - 40;  // a digit either way
        layer[at] = layer[at] == u'0' ? u'1' : u'0';
        engine.Text1.SetText(layer);
        // The remaining layers are made from the damaged text, so they are sound themselves and
        // decoding meets the fault at layer `c.layer`.
        for (int i = c.layer; i < LayerCount; ++i) engine.Enc1();
        const std::string file = ToAnsi(engine.Text1.Text()) + std::string(kLineEnd);
        EXPECT_EQ(Decode(file).error, c.error);
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DocumentTest, WrittenFileIsTheLineAndItsEndInPieces) {
    // Large enough for a file of several of the pieces that the writer hands over.
    const DocumentBytes document(MixedText(12000));
    std::string line;
    ASSERT_EQ(EncodeDocument(engine, MixedText(12000), line), DocumentError::None);
    std::string written;
    int pieces = 0;
    // The 12000 characters come to a file of 2349060 bytes, and the pieces joined have to equal
    // what EncodeDocument gives in one string.
    EXPECT_TRUE(WriteDocument(engine, document.Bytes(), [&](std::string_view piece) {
        written.append(piece);
        ++pieces;
        return true;
    }));
    EXPECT_TRUE(written == line + std::string(kLineEnd)) << written.size() << " bytes";
    EXPECT_GT(pieces, 1) << "the outermost layer is handed over as it is made";
}

TEST_F(DocumentTest, WritingStopsAtTheFirstRefusedPiece) {
    const DocumentBytes document(MixedText(5000));
    int calls = 0;
    // A false from the callback has to end the work at once and come back as the result.
    EXPECT_FALSE(WriteDocument(engine, document.Bytes(), [&](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentTest, WritingWithoutPassphrasePutsNothing) {
    const DocumentBytes document(u"secret");
    engine.txtPassword.SetText(u"");
    int calls = 0;
    // The callback would accept everything, so the false can come from the missing passphrase
    // alone.
    EXPECT_FALSE(WriteDocument(engine, document.Bytes(), [&](std::string_view) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DocumentTest, EmptyDocumentIsWrittenAsItsLineEndAlone) {
    for (const std::u16string &text : {std::u16string(), std::u16string(u"\0after", 6)}) {
        std::string written;
        // The temporary DocumentBytes lives to the end of the full expression, so its bytes stay
        // valid during the whole call.
        EXPECT_TRUE(WriteDocument(engine, DocumentBytes(text).Bytes(), [&](std::string_view piece) {
            written.append(piece);
            return true;
        }));
        EXPECT_EQ(written, "\r\n");
    }
}

}  // namespace
}  // namespace sealix
