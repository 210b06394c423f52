#pragma once
// One encryption layer as a streaming transform over 16-byte blocks: Enc1 and dec1
// are one such layer, a document file is seven of them chained. Each layer holds at
// most a batch of blocks, so memory stays the same whatever the size of the text, and
// no layer's text ever exists whole unless the last sink keeps it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "rijndael.h"

namespace sealix {

// Takes a layer's output as it is produced.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Put(std::string_view text) = 0;
};

// Keeps everything put into it; wipes it when cleared or destroyed, as it may hold a
// decrypted document.
class StringSink final : public TextSink {
public:
    ~StringSink() override;
    void Put(std::string_view text) override;
    std::string &Text() { return text_; }
    void Clear();

private:
    std::string text_;
};

// The blocks a layer gathers before it runs the cipher: few enough to stay in the
// nearest cache, enough for the hardware path to work on many blocks at once.
inline constexpr std::size_t kBatchBlocks = 256;

// Adds one layer to bytes that arrive in pieces of any size: ECB with zero fill under
// the key `ecb` holds, then layer text, put to `out` batch by batch.
class LayerEncoder final : public TextSink {
public:
    LayerEncoder(const cEcb &ecb, TextSink &out);
    ~LayerEncoder() override;
    LayerEncoder(const LayerEncoder &) = delete;
    LayerEncoder &operator=(const LayerEncoder &) = delete;

    void Put(std::string_view bytes) override;
    // Zero-fills and encrypts the last partial block. A layer that took no byte puts
    // nothing: an empty text has no layer.
    void Finish();

private:
    void Encrypt(const std::uint8_t *blocks, std::size_t count);

    const cEcb &ecb_;
    TextSink &out_;
    std::vector<std::uint8_t> pending_;  // input short of a batch
    std::size_t fill_ = 0;
    std::vector<std::uint8_t> cipher_;
    std::vector<char> text_;
    bool started_ = false;
};

// How each input byte is read: a digit's value, or one of these.
inline constexpr std::int8_t kSkip = -1;  // not a digit: passed over
inline constexpr std::int8_t kStop = -2;  // ends what Feed reads (a field delimiter)
using CharClasses = std::array<std::int8_t, 256>;

// Digits by their low 8 bits, as a layer reads text; nothing stops.
const CharClasses &LayerTextClasses();

// Removes one layer from text that arrives in pieces: digit pairs in order across
// anything else, ECB, then, unless Unchecked, a check on the fly that what comes out
// is what a writer of the format puts there, so that a wrong key is caught at the
// first block. The checked output goes to `out`.
class LayerDecoder final : public TextSink {
public:
    enum class Kind {
        LayerText,  // layer text, then only the zero fill of its last block
        Document,   // text whose only zero bytes are the fill of the last block
        Unchecked,  // every decrypted byte, as a single layer gives them
    };

    // `ecb` must already hold the layer's key. `checkedInput`: what is put comes from
    // a LayerText decoder, so it is exact layer text, read without asking what each
    // character is.
    LayerDecoder(const cEcb &ecb, Kind kind, TextSink &out, bool checkedInput = false);
    ~LayerDecoder() override;
    LayerDecoder(const LayerDecoder &) = delete;
    LayerDecoder &operator=(const LayerDecoder &) = delete;

    void Put(std::string_view text) override;
    // Reads `text` up to its first kStop character under `classes`, and returns the
    // number of characters read. Once the layer has failed, it only looks for kStop.
    std::size_t Feed(std::string_view text, const CharClasses &classes);
    // Judges what was fed: None, NotHex (no digit pair), WrongKey (the first block
    // fails, or there is none) or Damaged (a later part fails). Call once, at the end.
    DocumentError Finish();
    void Reset();
    bool Failed() const { return error_ != DocumentError::None; }

private:
    void FeedChecked(std::string_view text);
    // The feeding loops keep their state in locals; these take it back.
    bool DecryptBatch();  // a full batch; false once the layer has failed
    void Keep(int pending, std::size_t fill, std::uint64_t pairs);
    void Decrypt(std::size_t blocks);
    bool AcceptBlock(const std::uint8_t *block);
    bool Accept(std::uint8_t b);

    const cEcb &ecb_;
    Kind kind_;
    TextSink &out_;
    std::vector<std::uint8_t> blocks_;  // ciphertext of the batch, then its plaintext
    std::size_t fill_ = 0;
    std::size_t touched_ = 0;  // how much of blocks_ a Reset must wipe
    int pending_ = -1;
    std::uint64_t pairs_ = 0;
    std::uint64_t decoded_ = 0;
    unsigned column_ = 0;  // decoded_ modulo 34: the place within a group and its gap
    std::optional<std::uint64_t> textEnd_;
    DocumentError error_ = DocumentError::None;
    bool checkedInput_;
    unsigned inColumn_ =
        0;  // with checked input: the place of the next character in its group and gap
};

}  // namespace sealix
