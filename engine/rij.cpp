/*
 * Adds or removes one encryption layer of the text in Text1, under a key made from txtPassword.
 * Enc1 and dec1 begin with StartLayer, which ends the call early or fills the key; they then key
 * the shared Ecb(), stream the text through a LayerEncoder or LayerDecoder into a local sink, and
 * store the result back in Text1. The cipher objects are created on first use and reused, so each
 * call must set its key before any block is processed.
 */
#include "rij.h"

#include <algorithm>
#include <array>

#include "build_settings.h"
#include "codepage.h"
#include "document.h"
#include "layers.h"

namespace sealix {

void TextHolder::SetText(std::u16string_view text) {
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) text = text.substr(0, nul);
    std::u16string next(text);  // `text` may view the old content
    // The wipe has to sit between the copy and the swap: earlier it could destroy what `text`
    // views, later the old buffer would already belong to `next`.
    SecureWipe(text_.data(), text_.size() * sizeof(char16_t));
    text_.swap(next);
}

TextHolder::~TextHolder() {
    SecureWipe(text_.data(), text_.size() * sizeof(char16_t));
}

std::u16string DefaultPassphrase() {
    const std::u8string_view value = build::DefaultPassphrase;
    return FromUtf8(std::string_view(reinterpret_cast<const char *>(value.data()), value.size()));
}

rij::rij(MessageSink &messages) : messages_(messages) {
    cboBlockSize.AddItem("128 Bit", 128);
    cboBlockSize.Enabled = false;
    cboKeySize.AddItem("128 Bit", 128);
    cboKeySize.AddItem("192 Bit", 192);
    cboKeySize.AddItem("256 Bit", 256);
    // ListIndex starts at -1, with which Value() throws, so both lists need a selection before
    // KeyBits() or GroupSize() is called.
    cboBlockSize.ListIndex = 0;
    cboKeySize.ListIndex = 0;
    std::u16string initial = DefaultPassphrase();
    txtPassword.SetText(initial);
    SecureWipe(initial.data(), initial.size() * sizeof(char16_t));
    Status(u"");
}

void rij::Status(std::u16string_view TheStatus) {
    caption_ = u"Sealix";
    if (!TheStatus.empty()) {
        caption_ += u" - ";
        caption_ += TheStatus;
    }
}

void rij::ShowMessage(const char *text) const {
    messages_.Show({text, kAppTitle, MessageIcon::None});
}

cRijndael &rij::Cipher() {
    if (!cipher_) cipher_ = std::make_unique<cRijndael>(&messages_);
    return *cipher_;
}

void rij::GetKeyBytes(KeyBytes &key) const {
    std::string ansi = ToAnsi(txtPassword.Text());
    // A 3-byte passphrase is followed by 29 zero bytes; of a 40-byte one the last 8 are ignored.
    key.bytes.fill(0);
    for (std::size_t i = 0; i < ansi.size() && i < key.bytes.size(); ++i) {
        key.bytes[i] = static_cast<std::uint8_t>(ansi[i]);
    }
    SecureWipe(ansi.data(), ansi.size());
}

cEcb &rij::Ecb() {
    if (!ecb_) ecb_ = std::make_unique<cEcb>(Cipher());
    return *ecb_;
}

namespace {

// Layer text is ASCII, so each of its bytes is its own character.
class WideSink final : public TextSink {
public:
    void Put(std::string_view piece) override { text.append(piece.begin(), piece.end()); }
    std::u16string text;
};

// A layer reads only the low 8 bits of each character; handed over in pieces so
// that the working text is never copied whole.
void FeedLowBytes(TextSink &layer, std::u16string_view text) {
    std::array<char, 4096> piece;
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), piece.size());
        for (std::size_t i = 0; i < n; ++i) piece[i] = static_cast<char>(text[i] & 0xFF);
        // A cut between two digits of a pair does no harm, as the decoder carries the first digit
        // over to the next Put.
        layer.Put({piece.data(), n});
        text.remove_prefix(n);
    }
}

}  // namespace

bool rij::StartLayer(KeyBytes &key) {
    // Tested before the passphrase, so an empty working text ends the call without a message.
    if (Text1.Text().empty()) return false;
    if (txtPassword.Text().empty()) {
        ShowMessage(kNoPassword);
        return false;
    }
    GetKeyBytes(key);
    Status(u"Converting Text");
    return true;
}

void rij::Enc1() {
    KeyBytes key;
    if (!StartLayer(key)) return;
    // Wiped however the call ends, as a throw may come from any step below.
    const DocumentBytes plaintext(Text1.Text());
    Status(u"Encrypting Data");
    cEcb &ecb = Ecb();
    ecb.SetCipherKey(key.bytes, KeyBits());
    WideSink layer;
    LayerEncoder encoder(ecb, layer);
    encoder.Put(plaintext.Bytes());
    // Put encrypts only full batches of 4096 bytes, so the rest comes out here: 20 bytes are
    // filled to 32 and give 32 + 2 + 32 = 66 characters.
    encoder.Finish();
    Status(u"Converting Text");
    SetText(Text1, layer.text);
    Status(u"");
}

void rij::dec1() {
    KeyBytes key;
    if (!StartLayer(key)) return;
    cEcb &ecb = Ecb();
    ecb.SetCipherKey(key.bytes, KeyBits());
    StringSink plaintext;
    LayerDecoder decoder(ecb, LayerDecoder::Kind::Unchecked, plaintext);
    FeedLowBytes(decoder, Text1.Text());
    const DocumentError error = decoder.Finish();
    if (error == DocumentError::NotHex) {
        ShowMessage(kTextNotHex);
        Status(u"");
        return;
    }
    Status(u"Decrypting Data");
    if (error != DocumentError::None) {
        // Digits that make no whole block: what the cipher's array call says of them.
        messages_.Show({kWrongKey, kAppTitle, MessageIcon::Error});
        Status(u"");
        // Finish may already have put whole blocks into the sink: 17 digit pairs yield 16
        // decrypted bytes and then an error. Clearing them makes the working text empty below.
        plaintext.Clear();
    }
    Status(u"Converting Text");
    std::u16string text = FromAnsi(plaintext.Text());
    SetText(Text1, text);  // the NUL rule drops the zero fill
    // The sink wipes itself on destruction, but this wide copy has to be wiped by hand.
    SecureWipe(text.data(), text.size() * sizeof(char16_t));
    Status(u"");
}

}  // namespace sealix
