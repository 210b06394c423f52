#include "document.h"

#include <array>
#include <functional>
#include <vector>

#include "codepage.h"
#include "hex.h"
#include "layers.h"

namespace sealix {
namespace {

// How the read loop reads each file byte inside a field. A layer looks only at the
// low 8 bits of each character, and the file is read through the code page, so a few
// bytes above 7F count as digits (89 is U+2030, read as "0"). The delimiters that end
// the field, and a NUL, which ends the working text, stop the layer's reading.
CharClasses FieldClasses(std::string_view stops) {
    CharClasses t{};
    for (std::size_t b = 0; b < 256; ++b) {
        const char16_t c = AnsiToChar(static_cast<std::uint8_t>(b));
        const int digit = HexDigitValue(static_cast<std::uint8_t>(c & 0xFF));
        t[b] = digit < 0 ? kSkip : static_cast<std::int8_t>(digit);
    }
    for (char stop : stops) t[static_cast<std::uint8_t>(stop)] = kStop;
    return t;
}

const CharClasses &UnquotedClasses() {
    static const CharClasses table = FieldClasses(std::string_view(",\r\n\0", 4));
    return table;
}

const CharClasses &QuotedClasses() {
    static const CharClasses table = FieldClasses(std::string_view("\"\0", 2));
    return table;
}

// Gathers the outermost layer into large pieces for `put`, which a file takes best.
class OutputSink final : public TextSink {
public:
    explicit OutputSink(const ByteOutput &put) : put_(put) { buffer_.reserve(kPiece); }

    void Put(std::string_view text) override {
        if (failed_) return;
        if (buffer_.size() + text.size() > kPiece) Flush();
        buffer_.append(text);
    }
    bool Flush() {
        if (!failed_ && !buffer_.empty()) failed_ = !put_(buffer_);
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    const ByteOutput &put_;
    std::string buffer_;
    bool failed_ = false;
};

// The seven layers of `document` under the engine's key, the outermost into `out`.
// `stopped` is asked between pieces, so that a failed write ends the work early.
void EncodeLayers(rij &engine, std::string_view document, TextSink &out,
                  const std::function<bool()> &stopped) {
    KeyBytes key;
    engine.GetKeyBytes(key);
    cEcb &ecb = engine.Ecb();
    ecb.SetCipherKey(key.bytes, engine.KeyBits());
    // Made from the outside in, so that each layer knows where its text goes.
    std::vector<std::unique_ptr<LayerEncoder>> layers;
    TextSink *next = &out;
    for (int i = 0; i < LayerCount; ++i) {
        layers.push_back(std::make_unique<LayerEncoder>(ecb, *next));
        next = layers.back().get();
    }
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (std::size_t at = 0; at < document.size() && !stopped(); at += kPiece) {
        next->Put(document.substr(at, kPiece));
    }
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) (*layer)->Finish();
}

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

DocumentBytes::DocumentBytes(std::u16string_view text)
    : bytes_(ToAnsi(text.substr(0, text.find(u'\0')))) {}  // as the working text would hold it

DocumentBytes::~DocumentBytes() {
    SecureWipe(bytes_.data(), bytes_.size());
}

DocumentError EncodeDocument(rij &engine, std::u16string_view text, std::string &line) {
    if (engine.txtPassword.Text().empty()) return DocumentError::NoPassword;
    const DocumentBytes document(text);
    StringSink layer;
    EncodeLayers(engine, document.Bytes(), layer, [] { return false; });
    line = std::move(layer.Text());
    return DocumentError::None;
}

bool WriteDocument(rij &engine, std::string_view document, const ByteOutput &put) {
    if (engine.txtPassword.Text().empty()) return false;
    OutputSink out(put);
    EncodeLayers(engine, document, out, [&out] { return out.Failed(); });
    out.Put(kLineEnd);
    return out.Flush();
}

// The read loop over the file's fields, with all seven layers decoded as the bytes
// arrive. Every field replaces the one before; only the last one counts.
class DocumentReader::Impl {
public:
    Impl(rij &engine, bool keepField)
        : keepField_(keepField), noPassword_(engine.txtPassword.Text().empty()) {
        if (noPassword_) return;
        KeyBytes key;
        engine.GetKeyBytes(key);
        cEcb &ecb = engine.Ecb();  // keyed once: every layer has the same key
        ecb.SetCipherKey(key.bytes, engine.KeyBits());
        // Made from the inside out, so that each layer knows where its text goes. Each
        // but the outermost reads what the layer outside it has checked.
        const auto checked = [](int layer) { return layer < LayerCount - 1; };
        layers_.push_back(std::make_unique<LayerDecoder>(ecb, LayerDecoder::Kind::Document,
                                                         document_, checked(0)));
        for (int i = 1; i < LayerCount; ++i) {
            layers_.push_back(std::make_unique<LayerDecoder>(ecb, LayerDecoder::Kind::LayerText,
                                                             *layers_.back(), checked(i)));
        }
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
                case State::Unquoted:
                    i += FieldChars(piece.substr(i), UnquotedClasses());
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
                case State::Quoted:
                    i += FieldChars(piece.substr(i), QuotedClasses());
                    if (i < n) {
                        state_ = State::AfterQuote;
                        ++i;
                    }
                    break;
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

        // From the outside in: each layer's end hands its last blocks to the next, and
        // the outermost failing layer is the one that tells what went wrong.
        for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
            result.error = (*layer)->Finish();
            if (result.error != DocumentError::None) return result;
        }
        result.text = FromAnsi(document_.Text());
        document_.Clear();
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
        for (auto &layer : layers_) layer->Reset();
        document_.Clear();
    }

    void EndLine(char c) {
        lineHasField_ = false;
        skipLineFeed_ = c == '\r';
        state_ = State::FieldStart;
    }

    // Reads the field's characters up to the delimiter in `classes` that ends it, and
    // returns their number. The outermost layer looks for the delimiter itself, so
    // that each byte of a large file is looked at once.
    std::size_t FieldChars(std::string_view chars, const CharClasses &classes) {
        std::size_t i = 0;
        if (!fieldCut_) {
            LayerDecoder &outer = *layers_.back();
            i = outer.Feed(chars, classes);
            if (i > 0) fieldEmpty_ = false;
            if (keepField_ && !outer.Failed()) field_.append(chars.substr(0, i));
            if (i == chars.size() || chars[i] != '\0') return i;
            fieldCut_ = true;  // the field becomes the working text, which ends before a NUL
        }
        while (i < chars.size() &&
               (chars[i] == '\0' || classes[static_cast<std::uint8_t>(chars[i])] != kStop)) {
            ++i;
        }
        return i;
    }

    bool keepField_;
    bool noPassword_;
    StringSink document_;                                // the innermost layer's text
    std::vector<std::unique_ptr<LayerDecoder>> layers_;  // the innermost first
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
