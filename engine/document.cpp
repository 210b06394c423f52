#include "document.h"

#include <array>
#include <optional>

#include "codepage.h"
#include "hex.h"

namespace sealix {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// The digit value of each file byte. A layer looks only at the low 8 bits of each
// character, and the file is read through the code page, so a few bytes above 7F
// count as digits (89 is U+2030, read as "0"). Inner layers are ASCII, for which
// this is the plain digit table.
const std::array<std::int8_t, 256> &DigitTable() {
    static const std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = AnsiToChar(static_cast<std::uint8_t>(b));
            t[static_cast<std::size_t>(b)] =
                static_cast<std::int8_t>(HexDigitValue(static_cast<std::uint8_t>(c & 0xFF)));
        }
        return t;
    }();
    return table;
}

bool IsUpperHexDigit(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
}

// Removes one layer from text handed over in pieces, and checks on the fly that
// what comes out is what a writer of the format puts there, so that a wrong key
// is caught at the first block and junk is never held in memory.
class LayerDecoder {
public:
    enum class Kind { LayerText, Document };

    // The cipher must already hold the layer's key.
    LayerDecoder(const cRijndael &cipher, Kind kind) : cipher_(cipher), kind_(kind) {}
    ~LayerDecoder() { Wipe(); }

    void Reset() {
        Wipe();
        out_.clear();
        fill_ = 0;
        pending_ = -1;
        pairs_ = 0;
        decoded_ = 0;
        column_ = 0;
        textEnd_ = std::nullopt;
        error_ = DocumentError::None;
    }
    void Reserve(std::size_t bytes) { out_.reserve(bytes); }
    bool Failed() const { return error_ != DocumentError::None; }

    void Feed(std::string_view chars) {
        if (Failed()) return;
        const auto &digits = DigitTable();
        // The hot loop keeps its state in locals; members are written back once.
        int pending = pending_;
        std::size_t fill = fill_;
        std::uint64_t pairs = pairs_;
        for (char ch : chars) {
            const int d = digits[static_cast<std::uint8_t>(ch)];
            if (d < 0) continue;
            if (pending < 0) {
                pending = d;
                continue;
            }
            block_[fill++] = static_cast<std::uint8_t>(pending * 16 + d);
            pending = -1;
            ++pairs;
            if (fill == block_.size()) {
                fill = 0;
                if (!DecryptBlock()) break;
            }
        }
        pending_ = pending;
        fill_ = fill;
        pairs_ = pairs;
    }

    DocumentError Finish() {
        if (Failed()) return error_;
        if (pairs_ == 0) return DocumentError::NotHex;
        const DocumentError late = decoded_ > 0 ? DocumentError::Damaged : DocumentError::WrongKey;
        if (pairs_ % 16 != 0) return late;
        const std::size_t end = textEnd_.value_or(decoded_);
        if (decoded_ - end >= 16) return late;  // more than the fill of one block
        if (kind_ == Kind::LayerText && end % 34 != 32) return late;
        return DocumentError::None;
    }

    std::string &Output() { return out_; }

private:
    // False once the layer has failed: nothing more needs decoding.
    bool DecryptBlock() {
        cipher_.BlockDecrypt(block_, block_, 0, 0);
        std::array<char, 16> kept;
        std::size_t n = 0;
        for (std::uint8_t b : block_) {
            if (!Accept(b)) {
                error_ = decoded_ < 16 ? DocumentError::WrongKey : DocumentError::Damaged;
                return false;
            }
            if (!textEnd_) kept[n++] = static_cast<char>(b);
            ++decoded_;
        }
        out_.append(kept.data(), n);
        return true;
    }

    // Whether byte number decoded_ of the layer's plaintext can be there.
    bool Accept(std::uint8_t b) {
        if (textEnd_) return b == 0;  // only the zero fill follows the text
        const unsigned column = column_;
        column_ = column == 33 ? 0 : column + 1;  // position within a group and its gap
        if (b == 0) {
            textEnd_ = decoded_;
            return kind_ == Kind::Document || column == 32;
        }
        return kind_ == Kind::Document || (column < 32 ? IsUpperHexDigit(b) : b == ' ');
    }

    void Wipe() {
        SecureWipe(block_.data(), block_.size());
        if (kind_ == Kind::Document) SecureWipe(out_.data(), out_.size());
    }

    const cRijndael &cipher_;
    Kind kind_;
    std::array<std::uint8_t, 16> block_{};
    std::size_t fill_ = 0;
    int pending_ = -1;
    std::uint64_t pairs_ = 0;
    std::uint64_t decoded_ = 0;
    unsigned column_ = 0;  // decoded_ modulo 34
    std::optional<std::uint64_t> textEnd_;
    DocumentError error_ = DocumentError::None;
    std::string out_;
};

}  // namespace

const char *DocumentErrorText(DocumentError error) {
    switch (error) {
        case DocumentError::None:
            return "";
        case DocumentError::NoPassword:
            return kNoPassword;
        case DocumentError::NotHex:
            return kTextNotHex;
        case DocumentError::WrongKey:
            return kWrongKey;
        case DocumentError::Damaged:
            return "The file is damaged: part of its encrypted text does not decode.";
        case DocumentError::NotADocument:
            return "The file is empty: it holds no Sealix document.";
    }
    return "";
}

DocumentError EncodeDocument(rij &engine, std::u16string_view text, std::string &line) {
    if (engine.txtPassword.Text().empty()) return DocumentError::NoPassword;
    text = text.substr(0, text.find(u'\0'));  // as the working text would hold it
    if (text.empty()) {
        line.clear();
        return DocumentError::None;
    }
    KeyBytes key;
    engine.GetKeyBytes(key);
    std::string layer = ToAnsi(text);
    for (int i = 0; i < LayerCount; ++i) {
        std::string next = EncryptLayer(engine, key, AsBytes(layer));
        if (i == 0) SecureWipe(layer.data(), layer.size());  // the plain text
        layer = std::move(next);
    }
    line = std::move(layer);
    return DocumentError::None;
}

// The read loop over the file's fields, with the outermost layer decoded as the
// bytes arrive. Every field replaces the one before; only the last one counts.
class DocumentReader::Impl {
public:
    Impl(rij &engine, bool keepField)
        : engine_(engine), keepField_(keepField), noPassword_(engine.txtPassword.Text().empty()) {
        if (noPassword_) return;
        engine_.GetKeyBytes(key_);
        engine_.Cipher().SetCipherKey(key_.bytes, engine_.KeyBits());
        outer_.emplace(engine_.Cipher(), LayerDecoder::Kind::LayerText);
    }

    void Feed(std::string_view piece) {
        if (noPassword_ || piece.empty()) return;
        sawBytes_ = true;
        std::size_t i = 0;
        const std::size_t n = piece.size();
        while (i < n) {
            const char c = piece[i];
            if (skipLineFeed_) {
                skipLineFeed_ = false;
                if (c == '\n') {
                    ++i;
                    continue;
                }
            }
            switch (state_) {
                case State::FieldStart:
                    if (c == ' ' || c == '\t') {
                        ++i;
                    } else if (c == ',') {
                        BeginField();  // an empty field
                        lineHasField_ = true;
                        ++i;
                    } else if (c == '\r' || c == '\n') {
                        if (lineHasField_) BeginField();  // the empty field after a comma
                        EndLine(c);
                        ++i;
                    } else if (c == '"') {
                        BeginField();
                        state_ = State::Quoted;
                        ++i;
                    } else {
                        BeginField();
                        state_ = State::Unquoted;
                    }
                    break;
                case State::Unquoted: {
                    // find_first_of would search the delimiter set once per byte.
                    std::size_t stop = i;
                    while (stop < n && piece[stop] != ',' && piece[stop] != '\r' &&
                           piece[stop] != '\n') {
                        ++stop;
                    }
                    FieldChars(piece.substr(i, stop - i));
                    i = stop;
                    if (i < n) {
                        if (piece[i] == ',') {
                            lineHasField_ = true;
                            state_ = State::FieldStart;
                        } else {
                            EndLine(piece[i]);
                        }
                        ++i;
                    }
                    break;
                }
                case State::Quoted: {
                    const std::size_t end = piece.find('"', i);
                    const std::size_t stop = end == std::string_view::npos ? n : end;
                    FieldChars(piece.substr(i, stop - i));
                    i = stop;
                    if (i < n) {
                        state_ = State::AfterQuote;
                        ++i;
                    }
                    break;
                }
                case State::AfterQuote:  // anything up to the delimiter is ignored
                    if (c == ',') {
                        lineHasField_ = true;
                        state_ = State::FieldStart;
                    } else if (c == '\r' || c == '\n') {
                        EndLine(c);
                    }
                    ++i;
                    break;
            }
        }
    }

    Result Finish() {
        Result result;
        if (noPassword_) {
            result.error = DocumentError::NoPassword;
            return result;
        }
        if (state_ == State::FieldStart && lineHasField_) BeginField();
        if (!anyField_) {
            // Zero bytes hold no document; line ends or blanks alone are the empty one.
            if (!sawBytes_) result.error = DocumentError::NotADocument;
            return result;
        }
        if (fieldEmpty_) return result;  // an empty working text: every layer skips it

        result.error = outer_->Finish();
        if (result.error != DocumentError::None) return result;
        std::string text = std::move(outer_->Output());
        for (int layer = LayerCount - 1; layer >= 1; --layer) {
            engine_.Cipher().SetCipherKey(key_.bytes, engine_.KeyBits());
            LayerDecoder inner(engine_.Cipher(), layer == 1 ? LayerDecoder::Kind::Document
                                                            : LayerDecoder::Kind::LayerText);
            inner.Reserve(text.size() / 2);
            inner.Feed(text);
            result.error = inner.Finish();
            if (result.error != DocumentError::None) return result;
            text = std::move(inner.Output());
        }
        result.text = FromAnsi(text);
        SecureWipe(text.data(), text.size());
        if (keepField_) result.field = std::move(field_);
        return result;
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };

    void BeginField() {
        anyField_ = true;
        fieldEmpty_ = true;
        fieldCut_ = false;
        field_.clear();
        outer_->Reset();
    }

    void EndLine(char c) {
        lineHasField_ = false;
        skipLineFeed_ = c == '\r';
        state_ = State::FieldStart;
    }

    void FieldChars(std::string_view chars) {
        if (fieldCut_) return;
        // The field becomes the working text, which ends before a NUL.
        const std::size_t nul = chars.find('\0');
        if (nul != std::string_view::npos) {
            chars = chars.substr(0, nul);
            fieldCut_ = true;
        }
        if (chars.empty()) return;
        fieldEmpty_ = false;
        outer_->Feed(chars);
        if (keepField_ && !outer_->Failed()) field_.append(chars);
    }

    rij &engine_;
    bool keepField_;
    bool noPassword_;
    KeyBytes key_;
    std::optional<LayerDecoder> outer_;
    State state_ = State::FieldStart;
    bool skipLineFeed_ = false;
    bool lineHasField_ = false;
    bool sawBytes_ = false;
    bool anyField_ = false;
    bool fieldEmpty_ = true;
    bool fieldCut_ = false;
    std::string field_;
};

DocumentReader::DocumentReader(rij &engine, bool keepField)
    : impl_(std::make_unique<Impl>(engine, keepField)) {}
DocumentReader::~DocumentReader() = default;
void DocumentReader::Feed(std::string_view piece) {
    impl_->Feed(piece);
}
DocumentReader::Result DocumentReader::Finish() {
    return impl_->Finish();
}

DocumentReader::Result DecodeDocument(rij &engine, std::string_view file) {
    DocumentReader reader(engine);
    reader.Feed(file);
    return reader.Finish();
}

}  // namespace sealix
