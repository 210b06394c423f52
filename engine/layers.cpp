#include "layers.h"

#include <algorithm>
#include <cstring>

#include "hex.h"

namespace sealix {
namespace {

constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kGroupChars = 32;  // the digits of one block
constexpr unsigned kGroupAndGap = 34;

std::string_view Chars(const std::uint8_t *bytes, std::size_t n) {
    return {reinterpret_cast<const char *>(bytes), n};
}

}  // namespace

StringSink::~StringSink() {
    Clear();
}

void StringSink::Put(std::string_view text) {
    // Grown by hand so that the old buffer is wiped, not handed back to the heap with
    // a piece of a decrypted document in it.
    if (text_.size() + text.size() > text_.capacity()) {
        std::string bigger;
        bigger.reserve(std::max(2 * text_.capacity(), text_.size() + text.size()));
        bigger.append(text_);
        Clear();
        text_.swap(bigger);
    }
    text_.append(text);
}

void StringSink::Clear() {
    SecureWipe(text_.data(), text_.size());
    text_.clear();
}

LayerEncoder::LayerEncoder(const cEcb &ecb, TextSink &out)
    : ecb_(ecb),
      out_(out),
      pending_(kBatchBlocks * kBlockBytes),
      cipher_(kBatchBlocks * kBlockBytes),
      text_(kBatchBlocks * kGroupAndGap) {}

LayerEncoder::~LayerEncoder() {
    SecureWipe(pending_.data(), pending_.size());  // the innermost layer's are plain text
}

void LayerEncoder::Put(std::string_view bytes) {
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    std::size_t n = bytes.size();
    const std::size_t batch = pending_.size();
    if (fill_ > 0) {
        const std::size_t take = std::min(n, batch - fill_);
        std::copy_n(p, take, pending_.data() + fill_);
        fill_ += take;
        p += take;
        n -= take;
        if (fill_ < batch) return;
        Encrypt(pending_.data(), kBatchBlocks);
        fill_ = 0;
    }
    // Whole batches go straight from the caller's bytes; only the rest is copied.
    for (; n >= batch; p += batch, n -= batch) Encrypt(p, kBatchBlocks);
    std::copy_n(p, n, pending_.data());
    fill_ = n;
}

void LayerEncoder::Finish() {
    if (fill_ == 0) return;
    const std::size_t blocks = (fill_ + kBlockBytes - 1) / kBlockBytes;
    std::fill(pending_.begin() + static_cast<std::ptrdiff_t>(fill_),
              pending_.begin() + static_cast<std::ptrdiff_t>(blocks * kBlockBytes), 0);
    Encrypt(pending_.data(), blocks);
    fill_ = 0;
}

void LayerEncoder::Encrypt(const std::uint8_t *blocks, std::size_t count) {
    const std::size_t bytes = count * kBlockBytes;
    ecb_.EncryptBlocks({blocks, bytes}, {cipher_.data(), bytes});
    const char *end = BlockHex({cipher_.data(), bytes}, !started_, text_.data());
    started_ = true;
    out_.Put({text_.data(), static_cast<std::size_t>(end - text_.data())});
}

const CharClasses &LayerTextClasses() {
    static const CharClasses table = [] {
        CharClasses t{};
        for (std::size_t c = 0; c < 256; ++c) {
            const int digit = HexDigitValue(static_cast<std::uint8_t>(c));
            t[c] = digit < 0 ? kSkip : static_cast<std::int8_t>(digit);
        }
        return t;
    }();
    return table;
}

LayerDecoder::LayerDecoder(const cEcb &ecb, Kind kind, TextSink &out)
    : ecb_(ecb), kind_(kind), out_(out), blocks_(kBatchBlocks * kBlockBytes) {}

LayerDecoder::~LayerDecoder() {
    SecureWipe(blocks_.data(), blocks_.size());
}

void LayerDecoder::Reset() {
    // A file of many short fields resets often; most of the batch was never used.
    SecureWipe(blocks_.data(), touched_);
    touched_ = 0;
    fill_ = 0;
    pending_ = -1;
    pairs_ = 0;
    decoded_ = 0;
    column_ = 0;
    textEnd_ = std::nullopt;
    error_ = DocumentError::None;
}

std::size_t LayerDecoder::Feed(std::string_view text, const CharClasses &classes) {
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = begin;
    if (!Failed()) {
        // The hot loop keeps its state in locals; members are written back once.
        const std::size_t batch = blocks_.size();
        int pending = pending_;
        std::size_t fill = fill_;
        std::uint64_t pairs = pairs_;
        while (p < end) {
            const int c = classes[static_cast<std::uint8_t>(*p)];
            if (c < 0) {
                if (c == kStop) break;
                ++p;
                continue;
            }
            // Well-formed layer text is whole groups of digits: a group at a time.
            if (pending < 0 && static_cast<std::size_t>(end - p) >= kGroupChars &&
                batch - fill >= kBlockBytes && GroupFromHex(p, blocks_.data() + fill)) {
                p += kGroupChars;
                fill += kBlockBytes;
                pairs += kBlockBytes;
            } else {
                ++p;
                if (pending < 0) {
                    pending = c;
                    continue;
                }
                blocks_[fill++] = static_cast<std::uint8_t>(pending * 16 + c);
                pending = -1;
                ++pairs;
            }
            if (fill == batch) {
                fill = 0;
                touched_ = batch;
                Decrypt(kBatchBlocks);
                if (Failed()) break;
            }
        }
        pending_ = pending;
        fill_ = fill;
        touched_ = std::max(touched_, fill);
        pairs_ = pairs;
    }
    if (Failed()) {
        while (p < end && classes[static_cast<std::uint8_t>(*p)] != kStop) ++p;
    }
    return static_cast<std::size_t>(p - begin);
}

void LayerDecoder::Decrypt(std::size_t blocks) {
    const std::size_t bytes = blocks * kBlockBytes;
    ecb_.DecryptBlocks({blocks_.data(), bytes}, {blocks_.data(), bytes});
    if (kind_ == Kind::Unchecked) {
        decoded_ += bytes;
        out_.Put(Chars(blocks_.data(), bytes));
        return;
    }
    const std::uint64_t first = decoded_;
    const bool endedBefore = textEnd_.has_value();
    for (std::size_t at = 0; at < bytes; at += kBlockBytes) {
        if (!AcceptBlock(blocks_.data() + at)) {
            error_ = decoded_ < kBlockBytes ? DocumentError::WrongKey : DocumentError::Damaged;
            return;
        }
    }
    // Only the text goes on, not the zero fill after it.
    const std::uint64_t kept = textEnd_.value_or(decoded_);
    if (!endedBefore && kept > first) {
        out_.Put(Chars(blocks_.data(), static_cast<std::size_t>(kept - first)));
    }
}

bool LayerDecoder::AcceptBlock(const std::uint8_t *block) {
    if (!textEnd_) {
        const bool plain = kind_ == Kind::LayerText ? IsLayerTextBlock(block, column_)
                                                    : std::memchr(block, 0, kBlockBytes) == nullptr;
        if (plain) {
            decoded_ += kBlockBytes;
            column_ = (column_ + kBlockBytes) % kGroupAndGap;
            return true;
        }
    }
    // Byte by byte where the text may end, or fail, within the block.
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        if (!Accept(block[i])) return false;
        ++decoded_;
    }
    return true;
}

// Whether byte number decoded_ of the layer's plaintext can be there.
bool LayerDecoder::Accept(std::uint8_t b) {
    if (textEnd_) return b == 0;  // only the zero fill follows the text
    const unsigned column = column_;
    column_ = column == kGroupAndGap - 1 ? 0 : column + 1;
    if (b == 0) {
        textEnd_ = decoded_;
        return kind_ == Kind::Document || column == kGroupChars;
    }
    if (kind_ == Kind::Document) return true;
    const bool digit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
    return column < kGroupChars ? digit : b == ' ';
}

DocumentError LayerDecoder::Finish() {
    if (!Failed() && fill_ >= kBlockBytes) Decrypt(fill_ / kBlockBytes);
    if (Failed()) return error_;
    if (pairs_ == 0) return DocumentError::NotHex;
    const DocumentError late = decoded_ > 0 ? DocumentError::Damaged : DocumentError::WrongKey;
    if (pairs_ % kBlockBytes != 0) return late;
    if (kind_ == Kind::Unchecked) return DocumentError::None;
    const std::uint64_t end = textEnd_.value_or(decoded_);
    if (decoded_ - end >= kBlockBytes) return late;  // more than the fill of one block
    if (kind_ == Kind::LayerText && end % kGroupAndGap != kGroupChars) return late;
    return DocumentError::None;
}

}  // namespace sealix
