// Open under a passphrase the document was not saved with.
//
// Input: a whole file, a document under some other passphrase, or, when the first
// byte is a depth d from 1 to 5, a payload after it that is wrapped in d sound layers
// under the passphrase that opens, so that the wrong key is met d layers down. The
// seeds for depth d hold the text of a real document's layer 7 - d under the
// samples' passphrase. The innermost layer is left out: its text is any bytes but
// NUL, so a wrong key there alone cannot be told from a document.
//
// Properties: pieces change nothing; nothing but an empty field ever opens; and a
// whole file under the wrong key fails at its very first block, never as Damaged.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"

namespace {

using namespace sealix;
using namespace sealix::fuzz;

constexpr int kDeepest = 5;
constexpr std::u16string_view kOpeningPassphrase = u"not the key";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Engine reading{kOpeningPassphrase};
    static Engine writing{kOpeningPassphrase};
    const LayeredInput input = ReadLayeredInput(data, size, kDeepest, writing.engine);
    const int depth = input.depth;
    const std::string &file = input.file;

    const DocumentReader::Result result = DecodeDocument(reading.engine, file);
    Require(SameResult(result, ReadInPieces(reading.engine, file)));
    Require(result.text.empty());
    if (result.error == DocumentError::None) Require(FindLastField(file).text.empty());
    if (depth == 0) Require(result.error != DocumentError::Damaged);
    return 0;
}
