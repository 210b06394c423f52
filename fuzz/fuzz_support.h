#pragma once
// What the fuzz targets share: a stop for a broken property, an engine under a known
// passphrase that must never speak, a plain model of the file's field rules, and
// feeding a reader in pieces of fuzzer-chosen sizes.
//
// The targets print nothing and write nothing: a broken property traps, and
// libFuzzer keeps the input that broke it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codepage.h"
#include "document.h"
#include "hex.h"
#include "layers.h"
#include "message.h"
#include "rij.h"

namespace sealix::fuzz {

// A property every input must keep.
inline void Require(bool property) {
    if (!property) __builtin_trap();
}

// The reader and the codec report by value; a message from the engine while they
// run would be a dialog in the editor that nothing asked for.
class SilentSink final : public MessageSink {
public:
    void Show(const Message &) override { __builtin_trap(); }
};

// The passphrase of the sample documents in tests/fixtures and of the seeds; set
// explicitly, as a build may carry another default.
inline constexpr std::u16string_view kSeedPassphrase = u"qz#w590kvbn";

struct Engine {
    explicit Engine(std::u16string_view passphrase) : engine(messages) {
        engine.txtPassword.SetText(passphrase);
    }
    SilentSink messages;
    rij engine;
};

// The file's last field as the read loop must find it, written the slow and obvious
// way, one character at a time: a field ends at a comma, a line end (CR LF, a lone
// CR or a lone LF) or the end of the file; blanks before an unquoted field are
// skipped; a quoted field runs to the next quote, and what follows its closing quote
// up to the delimiter is ignored; an empty line holds no field, an empty field after
// a comma is one. The field is cut at its first NUL, as the working text would be.
struct LastField {
    bool any = false;
    std::string text;
};

inline LastField FindLastField(std::string_view file) {
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    State state = State::FieldStart;
    LastField last;
    bool lineHasField = false;
    bool skipLineFeed = false;
    const auto begin = [&] {
        last.any = true;
        last.text.clear();
    };
    const auto endLine = [&](char c) {
        lineHasField = false;
        skipLineFeed = c == '\r';
        state = State::FieldStart;
    };
    for (const char c : file) {
        if (skipLineFeed) {
            skipLineFeed = false;
            if (c == '\n') continue;
        }
        const bool lineEnd = c == '\r' || c == '\n';
        switch (state) {
            case State::FieldStart:
                if (c == ' ' || c == '\t') break;
                if (c == ',') {
                    begin();
                    lineHasField = true;
                } else if (lineEnd) {
                    if (lineHasField) begin();
                    endLine(c);
                } else if (c == '"') {
                    begin();
                    state = State::Quoted;
                } else {
                    begin();
                    last.text.push_back(c);
                    state = State::Unquoted;
                }
                break;
            case State::Unquoted:
                if (c == ',') {
                    lineHasField = true;
                    state = State::FieldStart;
                } else if (lineEnd) {
                    endLine(c);
                } else {
                    last.text.push_back(c);
                }
                break;
            case State::Quoted:
                if (c == '"') {
                    state = State::AfterQuote;
                } else {
                    last.text.push_back(c);
                }
                break;
            case State::AfterQuote:
                if (c == ',') {
                    lineHasField = true;
                    state = State::FieldStart;
                } else if (lineEnd) {
                    endLine(c);
                }
                break;
        }
    }
    if (state == State::FieldStart && lineHasField) begin();
    last.text.resize(std::min(last.text.size(), last.text.find('\0')));
    return last;
}

// The bytes of the digit pairs in a field as the outermost layer reads them: each
// file byte through the code page, then the low 8 bits of the character; a digit
// left without a partner is dropped.
inline std::vector<std::uint8_t> FieldPairs(std::string_view field) {
    std::vector<std::uint8_t> pairs;
    int pending = -1;
    for (const char c : field) {
        const char16_t wide = AnsiToChar(static_cast<std::uint8_t>(c));
        const int digit = HexDigitValue(static_cast<std::uint8_t>(wide & 0xFF));
        if (digit < 0) continue;
        if (pending < 0) {
            pending = digit;
        } else {
            pairs.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
            pending = -1;
        }
    }
    return pairs;
}

// Feeds `file` to a fresh reader in pieces whose sizes follow from its bytes: mostly
// short, so that groups, gaps and line ends fall across pieces, now and then long.
inline DocumentReader::Result ReadInPieces(rij &engine, std::string_view file,
                                           bool keepField = false) {
    DocumentReader reader(engine, keepField);
    std::uint32_t state = 2166136261u;  // FNV-1a of the file; never 0
    for (const char c : file) state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
    state |= 1;
    while (!file.empty()) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t size = (state & 7) == 0 ? 1 + (state >> 8) % 4096 : 1 + (state >> 8) % 40;
        const std::size_t n = std::min(size, file.size());
        reader.Feed(file.substr(0, n));
        file.remove_prefix(n);
    }
    return reader.Finish();
}

// `depth` layers around `bytes` under the engine's passphrase, the way a document's
// line is made: the outermost layer's text, without the line end.
inline std::string WrapInLayers(rij &engine, std::string_view bytes, int depth) {
    KeyBytes key;
    engine.GetKeyBytes(key);
    cEcb &ecb = engine.Ecb();
    ecb.SetCipherKey(key.bytes, engine.KeyBits());
    StringSink out;
    std::vector<std::unique_ptr<LayerEncoder>> layers;
    TextSink *next = &out;
    for (int i = 0; i < depth; ++i) {
        layers.push_back(std::make_unique<LayerEncoder>(ecb, *next));
        next = layers.back().get();
    }
    next->Put(bytes);
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) (*layer)->Finish();
    return std::string(out.Text());
}

inline bool SameResult(const DocumentReader::Result &a, const DocumentReader::Result &b) {
    return a.error == b.error && a.text == b.text && a.field == b.field;
}

inline std::string_view Bytes(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

// The file a decode target opens. A first byte d from 1 to `deepest` is a depth: the
// rest of the input, cut to 2^(15 - d) bytes so that each run stays short (each
// layer about doubles the size), is wrapped in d sound layers by `writer`, so that
// what the fuzzer changes sits d layers down. Any other input is a whole file.
struct LayeredInput {
    int depth = 0;
    std::string_view payload;
    std::string file;
};

inline LayeredInput ReadLayeredInput(const std::uint8_t *data, std::size_t size, int deepest,
                                     rij &writer) {
    LayeredInput input;
    input.depth = size > 0 && data[0] >= 1 && data[0] <= deepest ? data[0] : 0;
    if (input.depth == 0) {
        input.payload = Bytes(data, size);
        input.file = std::string(input.payload);
        return input;
    }
    input.payload = Bytes(data + 1, size - 1).substr(0, std::size_t{1} << (15 - input.depth));
    input.file = WrapInLayers(writer, input.payload, input.depth) + std::string(kLineEnd);
    return input;
}

}  // namespace sealix::fuzz
