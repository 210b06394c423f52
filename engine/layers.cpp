#include "layers.h"

#include <algorithm>
#include <cstring>

#include "hex.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sealix {
namespace {

// The layer text of one block and its checks run for every 16 bytes of a document's
// 196-fold file, so they live here, where the compiler can inline them: SSE2 where
// the target has it (every x86-64 does), tables elsewhere.

constexpr std::size_t kBlockBytes = 16;

#if defined(__SSE2__)
// Bytes x with lo <= x < lo + n, as all-ones lanes. SSE2 compares only signed bytes,
// so both sides are moved by 128 first.
__m128i InRange(__m128i x, char lo, char n) {
    const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo - 128)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(n - 128)));
}

// Nibble values 0..15 to their upper-case digits.
__m128i Digits(__m128i nibbles) {
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
}
#endif

// For each column a block can start at, 0xFF where the block meets a gap between groups.
const std::array<std::array<std::uint8_t, kBlockBytes>, 34> &GapMasks() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, kBlockBytes>, 34> t{};
        for (std::size_t column = 0; column < 34; ++column) {
            for (std::size_t i = 0; i < kBlockBytes; ++i) {
                t[column][i] = (column + i) % 34 >= 32 ? 0xFF : 0x00;
            }
        }
        return t;
    }();
    return table;
}

#if !defined(__SSE2__)
// Both digits of each byte, high nibble first.
const std::array<std::array<char, 2>, 256> &DigitPairs() {
    static const auto table = [] {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> t{};
        for (std::size_t b = 0; b < 256; ++b) t[b] = {kDigits[b >> 4], kDigits[b & 0x0F]};
        return t;
    }();
    return table;
}
#endif

// Layer text of whole 16-byte blocks: each block's 32 digits, and two spaces before
// every block but the layer's first (`layerStart`). `out` has room for 34 bytes per
// block; returns the end of what was written.
char *BlockHex(std::span<const std::uint8_t> blocks, bool layerStart, char *out) {
    for (std::size_t at = 0; at + kBlockBytes <= blocks.size(); at += kBlockBytes) {
        if (at > 0 || !layerStart) {
            *out++ = ' ';
            *out++ = ' ';
        }
#if defined(__SSE2__)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks.data() + at));
        const __m128i mask = _mm_set1_epi8(0x0F);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), mask);
        const __m128i low = _mm_and_si128(x, mask);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), Digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16),
                         Digits(_mm_unpackhi_epi8(high, low)));
        out += 32;
#else
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
            const auto &pair = DigitPairs()[blocks[at + i]];
            *out++ = pair[0];
            *out++ = pair[1];
        }
#endif
    }
    return out;
}

// The value of a digit that is known to be one, upper-case.
constexpr int CheckedDigit(char c) {
    return (c & 0x0F) + (c > '9' ? 9 : 0);
}

// GroupFromHex for 32 digits known to be upper-case digits.
void GroupFromCheckedHex(const char *digits, std::uint8_t *out) {
#if defined(__SSE2__)
    const auto values = [](__m128i x) {
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('9')), _mm_set1_epi8(9));
        const __m128i v = _mm_add_epi8(_mm_and_si128(x, _mm_set1_epi8(0x0F)), letter);
        const __m128i high = _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4);
        return _mm_or_si128(high, _mm_srli_epi16(v, 8));
    };
    const __m128i a = values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits)));
    const __m128i b = values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(a, b));
#else
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        out[i] = static_cast<std::uint8_t>(CheckedDigit(digits[2 * i]) * 16 +
                                           CheckedDigit(digits[2 * i + 1]));
    }
#endif
}

bool GroupFromHex(const char *digits, std::uint8_t *out) {
#if defined(__SSE2__)
    const auto values = [](__m128i x, __m128i &valid) {
        const __m128i letter = InRange(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'a', 6);
        valid = _mm_or_si128(InRange(x, '0', 10), letter);
        return _mm_add_epi8(_mm_and_si128(x, _mm_set1_epi8(0x0F)),
                            _mm_and_si128(letter, _mm_set1_epi8(9)));
    };
    __m128i validA, validB;
    const __m128i a = values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits)), validA);
    const __m128i b =
        values(_mm_loadu_si128(reinterpret_cast<const __m128i *>(digits + 16)), validB);
    if (_mm_movemask_epi8(_mm_and_si128(validA, validB)) != 0xFFFF) return false;
    // Each 16-bit lane holds a high digit in its low byte and a low digit above it.
    const auto pairs = [](__m128i v) {
        const __m128i high = _mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4);
        return _mm_or_si128(high, _mm_srli_epi16(v, 8));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(pairs(a), pairs(b)));
    return true;
#else
    std::array<std::uint8_t, kBlockBytes> bytes;
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const int high = HexDigitValue(static_cast<std::uint8_t>(digits[2 * i]));
        const int low = HexDigitValue(static_cast<std::uint8_t>(digits[2 * i + 1]));
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    std::copy(bytes.begin(), bytes.end(), out);
    return true;
#endif
}

// Whether `blocks` whole blocks are layer text that starts `column` places into a
// group and its gap (column < 34): upper-case digits where the groups are, blanks
// where the gaps are. One pass with one verdict, as nearly every batch passes.
bool IsLayerText(const std::uint8_t *blocks, std::size_t count, unsigned column) {
    const auto &gaps = GapMasks();
#if defined(__SSE2__)
    __m128i all = _mm_set1_epi8(-1);
    for (std::size_t k = 0; k < count; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks + 16 * k));
        const __m128i inGap =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(gaps[column].data()));
        const __m128i digit = _mm_or_si128(InRange(x, '0', 10), InRange(x, 'A', 6));
        const __m128i blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
        all = _mm_and_si128(
            all, _mm_or_si128(_mm_and_si128(inGap, blank), _mm_andnot_si128(inGap, digit)));
        column = column + 16 >= 34 ? column + 16 - 34 : column + 16;
    }
    return _mm_movemask_epi8(all) == 0xFFFF;
#else
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t i = 0; i < kBlockBytes; ++i) {
            const std::uint8_t b = blocks[16 * k + i];
            const bool digit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
            if (gaps[column][i] != 0 ? b != ' ' : !digit) return false;
        }
        column = column + 16 >= 34 ? column + 16 - 34 : column + 16;
    }
    return true;
#endif
}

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

LayerDecoder::LayerDecoder(const cEcb &ecb, Kind kind, TextSink &out, bool checkedInput)
    : ecb_(ecb),
      kind_(kind),
      out_(out),
      blocks_(kBatchBlocks * kBlockBytes),
      checkedInput_(checkedInput) {}

void LayerDecoder::Put(std::string_view text) {
    if (checkedInput_) {
        FeedChecked(text);
    } else {
        Feed(text, LayerTextClasses());
    }
}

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
    inColumn_ = 0;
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
            // Well-formed layer text is groups of 32 digits with a gap of two blanks
            // between them: a group at a time, and the gap without a lookup.
            if (pending < 0 && static_cast<std::size_t>(end - p) >= kGroupChars &&
                batch - fill >= kBlockBytes && GroupFromHex(p, blocks_.data() + fill)) {
                p += kGroupChars;
                fill += kBlockBytes;
                pairs += kBlockBytes;
                if (end - p >= 2 && p[0] == ' ' && p[1] == ' ') p += 2;  // blanks are skipped
            } else {
                const int c = classes[static_cast<std::uint8_t>(*p)];
                if (c < 0) {
                    if (c == kStop) break;
                    ++p;
                    continue;
                }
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
                if (!DecryptBatch()) break;
            }
        }
        Keep(pending, fill, pairs);
    }
    if (Failed()) {
        while (p < end && classes[static_cast<std::uint8_t>(*p)] != kStop) ++p;
    }
    return static_cast<std::size_t>(p - begin);
}

// Feed for exact layer text, which may be cut anywhere between two puts: the places
// of digits and blanks follow from the place of the first character.
void LayerDecoder::FeedChecked(std::string_view text) {
    if (Failed()) return;
    const char *p = text.data();
    const char *const end = p + text.size();
    const std::size_t batch = blocks_.size();
    // The hot loop keeps its state in locals; members are written back once.
    int pending = pending_;
    std::size_t fill = fill_;
    std::uint64_t pairs = pairs_;
    unsigned column = inColumn_;
    while (p < end) {
        if (column == 0 && static_cast<std::size_t>(end - p) >= kGroupChars &&
            batch - fill >= kBlockBytes) {
            GroupFromCheckedHex(p, blocks_.data() + fill);
            p += kGroupChars;
            fill += kBlockBytes;
            pairs += kBlockBytes;
            column = kGroupChars;
            if (end - p >= 2) {  // the gap, when this piece holds it
                p += 2;
                column = 0;
            }
        } else {
            if (column < kGroupChars) {
                const int digit = CheckedDigit(*p);
                if (pending < 0) {
                    pending = digit;
                } else {
                    blocks_[fill++] = static_cast<std::uint8_t>(pending * 16 + digit);
                    pending = -1;
                    ++pairs;
                }
            }
            ++p;
            column = column + 1 == kGroupAndGap ? 0 : column + 1;
        }
        if (fill == batch) {
            fill = 0;
            if (!DecryptBatch()) break;
        }
    }
    Keep(pending, fill, pairs);
    inColumn_ = column;
}

bool LayerDecoder::DecryptBatch() {
    touched_ = blocks_.size();
    Decrypt(kBatchBlocks);
    return !Failed();
}

void LayerDecoder::Keep(int pending, std::size_t fill, std::uint64_t pairs) {
    pending_ = pending;
    fill_ = fill;
    touched_ = std::max(touched_, fill);
    pairs_ = pairs;
}

void LayerDecoder::Decrypt(std::size_t blocks) {
    const std::size_t bytes = blocks * kBlockBytes;
    ecb_.DecryptBlocks({blocks_.data(), bytes}, {blocks_.data(), bytes});
    if (kind_ == Kind::Unchecked) {
        decoded_ += bytes;
        out_.Put(Chars(blocks_.data(), bytes));
        return;
    }
    // The usual case in one pass: the whole batch is text, and no text end is near.
    if (!textEnd_) {
        const bool plain = kind_ == Kind::LayerText
                               ? IsLayerText(blocks_.data(), blocks, column_)
                               : std::memchr(blocks_.data(), 0, bytes) == nullptr;
        if (plain) {
            decoded_ += bytes;
            column_ = static_cast<unsigned>((column_ + bytes) % kGroupAndGap);
            out_.Put(Chars(blocks_.data(), bytes));
            return;
        }
    }
    // Block by block, and byte by byte where the text ends or fails.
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
        const bool plain = kind_ == Kind::LayerText ? IsLayerText(block, 1, column_)
                                                    : std::memchr(block, 0, kBlockBytes) == nullptr;
        if (plain) {
            decoded_ += kBlockBytes;
            column_ = (column_ + kBlockBytes) % kGroupAndGap;
            return true;
        }
    }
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
