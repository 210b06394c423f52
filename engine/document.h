#pragma once
// The document file: one line holding the seventh encryption layer of the text,
// then CR LF; an empty document is CR LF alone. Nothing else is stored, neither
// the passphrase nor the key size.
//
// Reading is stricter than a single layer: every inner layer that a writer of
// this format makes is well-formed layer text followed by its zero fill, and the
// innermost layer is text whose only zero bytes are the fill. A layer that breaks
// this was decrypted under the wrong key, or the file is damaged, and the whole
// open fails with one error instead of yielding garbage.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rij.h"

namespace sealix {

inline constexpr int LayerCount = 7;

enum class DocumentError {
    None,
    NoPassword,    // the passphrase is empty
    NotHex,        // a layer holds no pair of hexadecimal digits
    WrongKey,      // the first block of a layer does not decode
    Damaged,       // the first block decodes, a later part does not
    NotADocument,  // the file holds no field at all (zero bytes)
};

// The sentence that tells the user about `error`; the engine's own wording where
// it has one.
const char *DocumentErrorText(DocumentError error);

// What ends the one line of a document file.
inline constexpr std::string_view kLineEnd = "\r\n";

// The file's line, without its line end, for `text` under the engine's passphrase:
// empty for an empty text. The text counts up to its first NUL. Characters that the
// code page lacks are stored as "?": ask the user before calling. Fails only with
// NoPassword, leaving `line` as it was.
DocumentError EncodeDocument(rij &engine, std::u16string_view text, std::string &line);

// A document's text as the innermost layer takes it: its code-page bytes up to the
// text's first NUL, with "?" for each character that the code page lacks. Wiped when
// it goes, as it is the plain text.
class DocumentBytes {
public:
    explicit DocumentBytes(std::u16string_view text);
    ~DocumentBytes();
    DocumentBytes(const DocumentBytes &) = delete;
    DocumentBytes &operator=(const DocumentBytes &) = delete;
    const std::string &Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Takes the next bytes of a document file; false when they could not be written.
using ByteOutput = std::function<bool(std::string_view bytes)>;

// Hands the whole file for `document`, the bytes of a DocumentBytes (the line that
// EncodeDocument makes, then the line end), to `put` in order and in pieces, as the
// layers make them: no layer is ever held whole. True once every byte was put;
// false at the first false from `put`, and false with nothing put while the
// passphrase is empty (callers that must say "No Password" look first).
bool WriteDocument(rij &engine, std::string_view document, const ByteOutput &put);

// Reads a document file handed over in pieces of any size, so that neither a huge
// file nor junk needs to be held in memory before it is judged.
class DocumentReader {
public:
    // `keepField`: also hand back the file's last field as read (the window keeps it).
    // All seven layers are decoded as the pieces arrive, with the engine's cipher,
    // which is keyed here: no other layer work may use the engine until Finish.
    explicit DocumentReader(rij &engine, bool keepField = false);
    ~DocumentReader();
    DocumentReader(const DocumentReader &) = delete;
    DocumentReader &operator=(const DocumentReader &) = delete;

    void Feed(std::string_view piece);

    struct Result {
        DocumentError error = DocumentError::None;
        std::u16string text;  // the document, when error is None
        std::string field;    // the last field, when kept and error is None
    };
    // Judges what was fed: call once, after the last piece.
    Result Finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Convenience for whole files held in memory.
DocumentReader::Result DecodeDocument(rij &engine, std::string_view file);

}  // namespace sealix
