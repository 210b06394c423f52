#include "rij.h"

#include "build_settings.h"
#include "codepage.h"
#include "hex.h"

namespace sealix {

void TextHolder::SetText(std::u16string_view text) {
    const std::size_t nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) text = text.substr(0, nul);
    std::u16string next(text);  // `text` may view the old content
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
    cboBlockSize.ListIndex = 0;
    cboKeySize.ListIndex = 0;
    txtPassword.SetText(DefaultPassphrase());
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
    key.bytes.fill(0);
    for (std::size_t i = 0; i < ansi.size() && i < key.bytes.size(); ++i) {
        key.bytes[i] = static_cast<std::uint8_t>(ansi[i]);
    }
    SecureWipe(ansi.data(), ansi.size());
}

std::string EncryptLayer(rij &engine, const KeyBytes &key,
                         std::span<const std::uint8_t> plaintext) {
    cRijndael &cipher = engine.Cipher();
    cipher.SetCipherKey(key.bytes, engine.KeyBits());
    std::vector<std::uint8_t> ciphertext;
    cipher.ArrayEncrypt(plaintext, ciphertext, 0);
    return BytesToHex(ciphertext, ciphertext.size(), engine.GroupSize());
}

bool rij::StartLayer(KeyBytes &key) {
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
    std::string plaintext = ToAnsi(Text1.Text());
    Status(u"Encrypting Data");
    const std::string layer = EncryptLayer(
        *this, key,
        std::span(reinterpret_cast<const std::uint8_t *>(plaintext.data()), plaintext.size()));
    SecureWipe(plaintext.data(), plaintext.size());
    Status(u"Converting Text");
    SetText(Text1, FromAnsi(layer));
    Status(u"");
}

void rij::dec1() {
    KeyBytes key;
    if (!StartLayer(key)) return;
    std::vector<std::uint8_t> ciphertext;
    if (HexToBytes(Text1.Text(), ciphertext) == 0) {
        ShowMessage(kTextNotHex);
        Status(u"");
        return;
    }
    Status(u"Decrypting Data");
    cRijndael &cipher = Cipher();
    cipher.SetCipherKey(key.bytes, KeyBits());
    std::vector<std::uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0) {
        Status(u"");
        plaintext.clear();
    }
    Status(u"Converting Text");
    std::u16string text = FromAnsi(plaintext);
    SecureWipe(plaintext.data(), plaintext.size());
    SetText(Text1, text);  // the NUL rule drops the zero fill
    SecureWipe(text.data(), text.size() * sizeof(char16_t));
    Status(u"");
}

}  // namespace sealix
