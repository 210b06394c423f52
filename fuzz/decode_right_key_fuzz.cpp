// Open under the passphrase the document was saved with.
//
// Input: a whole file, or, when the first byte is a depth d from 1 to 6, a payload
// after it that is wrapped in d sound layers under the right key and given a line
// end, so that whatever damage it holds sits d layers down, where random changes to
// a whole file never reach. The seeds for depth d hold the text of a real
// document's layer 7 - d; whole-file seeds are real documents.
//
// Properties: what Save writes of the payload's first bytes, taken as a text, opens
// as that text, and both ways of writing it agree; pieces change nothing; sound
// outer layers never give NotHex; and a success is never garbage that a writer could
// not have made: the decoded text has no NUL, saving it again gives the very digit
// pairs of the file's field, and that line opens as the same text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using namespace sealix;
using namespace sealix::fuzz;

constexpr int kDeepest = 6;

// The text's length sets where the batches of each layer end, against the groups and
// gaps of its layer text; from about 40 bytes on, inner layers meet batch ends too.
constexpr std::size_t kMostText = 128;

void RequireRoundTrip(rij &writer, rij &reader, std::string_view bytes) {
    const std::u16string text = FromAnsi(bytes.substr(0, std::min(bytes.find('\0'), kMostText)));
    std::string file;
    Require(WriteDocument(writer, DocumentBytes(text).Bytes(), [&](std::string_view piece) {
        file.append(piece);
        return true;
    }));
    std::string line;
    Require(EncodeDocument(writer, text, line) == DocumentError::None);
    Require(file == line + std::string(kLineEnd));
    const DocumentReader::Result opened = DecodeDocument(reader, file);
    Require(opened.error == DocumentError::None && opened.text == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Engine reading{kSeedPassphrase};
    static Engine writing{kSeedPassphrase};
    const LayeredInput input = ReadLayeredInput(data, size, kDeepest, writing.engine);
    const int depth = input.depth;
    const std::string_view payload = input.payload;
    const std::string &file = input.file;

    RequireRoundTrip(writing.engine, reading.engine, payload);

    const DocumentReader::Result result = DecodeDocument(reading.engine, file);
    Require(SameResult(result, ReadInPieces(reading.engine, file)));
    if (depth > 0 && !payload.empty()) {
        Require(result.error == DocumentError::None || result.error == DocumentError::WrongKey ||
                result.error == DocumentError::Damaged);
    }
    if (result.error != DocumentError::None) {
        Require(result.text.empty());
        return 0;
    }

    Require(result.text.find(u'\0') == std::u16string::npos);
    const LastField last = FindLastField(file);
    std::string line;
    Require(EncodeDocument(writing.engine, result.text, line) == DocumentError::None);
    if (result.text.empty()) {
        // Only an empty field, or none, is the empty document.
        Require(last.text.empty());
        return 0;
    }
    Require(FieldPairs(line) == FieldPairs(last.text));
    const DocumentReader::Result again =
        DecodeDocument(reading.engine, line + std::string(kLineEnd));
    Require(again.error == DocumentError::None && again.text == result.text);
    return 0;
}
