// The read loop of Open: which field of a file counts, and what becomes of it.
//
// Input: the file. Each 0x01 byte (the first four) stands for a whole document
// line, so that a real document can sit in any field among commas, quotes, blanks
// and line ends; random bytes alone would never decode. The reader must agree with
// the plain model of the field rules in fuzz_support.h: the last field decodes
// exactly when its digit pairs are the document's, and then gives back the document
// and the field as read; pieces of any size change nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using namespace sealix;
using namespace sealix::fuzz;

constexpr char kDocumentMark = '\x01';
constexpr int kMostDocuments = 4;  // enough for "which one counts"; keeps each run short
// The delimiters inside the text are hidden by the layers; they must stay in it.
constexpr std::u16string_view kText = u"Fuzz, \"quoted\"\r\nsecond line";
// Not the samples' passphrase, so that a sample document among the seeds is just a
// field that does not decode here, as the model expects.
constexpr std::u16string_view kPassphrase = u"field rules";

struct Fixture {
    Engine engine{kPassphrase};
    std::string line;
    std::vector<std::uint8_t> linePairs;
    Fixture() {
        Require(EncodeDocument(engine.engine, kText, line) == DocumentError::None);
        linePairs = FieldPairs(line);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Fixture fixture;
    std::string file;
    int documents = 0;
    for (const char c : Bytes(data, size)) {
        if (c == kDocumentMark && documents < kMostDocuments) {
            file += fixture.line;
            ++documents;
        } else {
            file.push_back(c);
        }
    }

    rij &engine = fixture.engine.engine;
    const DocumentReader::Result whole = [&] {
        DocumentReader reader(engine, true);
        reader.Feed(file);
        return reader.Finish();
    }();
    Require(SameResult(whole, ReadInPieces(engine, file, true)));

    const LastField last = FindLastField(file);
    if (!last.any) {
        // Line ends and blanks alone are the empty document; no byte at all is none.
        Require(whole.error == (file.empty() ? DocumentError::NotADocument : DocumentError::None));
        Require(whole.text.empty() && whole.field.empty());
        return 0;
    }
    if (last.text.empty()) {
        Require(whole.error == DocumentError::None && whole.text.empty() && whole.field.empty());
        return 0;
    }
    const std::vector<std::uint8_t> pairs = FieldPairs(last.text);
    if (pairs == fixture.linePairs) {
        Require(whole.error == DocumentError::None);
        Require(whole.text == kText);
        Require(whole.field == last.text);
        return 0;
    }
    // Anything else is refused, by what the outermost layer could tell of it.
    if (pairs.empty()) {
        Require(whole.error == DocumentError::NotHex);
    } else {
        Require(whole.error == DocumentError::WrongKey || whole.error == DocumentError::Damaged);
    }
    Require(whole.text.empty() && whole.field.empty());
    return 0;
}
