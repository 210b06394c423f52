#pragma once
// The cipher engine: it holds the working text, the passphrase and the cipher
// settings, and adds or removes one encryption layer of the working text at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"
#include "rijndael.h"

namespace sealix {

// A string holder with the text rule of the editor's controls: assigning a string
// keeps it only up to its first NUL character.
class TextHolder {
public:
    const std::u16string &Text() const { return text_; }
    void SetText(std::u16string_view text);
    ~TextHolder();  // the text may be a passphrase or a decrypted document

private:
    std::u16string text_;
};

// A drop-down list of labelled values; the selected entry's value is the setting.
class ComboBox {
public:
    struct Entry {
        std::string label;
        int value;
    };
    void AddItem(std::string label, int value) { entries_.push_back({std::move(label), value}); }
    const std::vector<Entry> &Entries() const { return entries_; }
    int ListIndex = -1;
    bool Enabled = true;
    // Value of the selected entry; throws std::out_of_range when none is selected.
    int Value() const { return entries_.at(static_cast<std::size_t>(ListIndex)).value; }

private:
    std::vector<Entry> entries_;
};

// 32 bytes of key material, wiped when it goes out of scope.
struct KeyBytes {
    std::array<std::uint8_t, 32> bytes{};
    KeyBytes() = default;
    KeyBytes(const KeyBytes &) = delete;
    KeyBytes &operator=(const KeyBytes &) = delete;
    ~KeyBytes() { SecureWipe(bytes.data(), bytes.size()); }
};

// The passphrase in force at start, from the build settings.
std::u16string DefaultPassphrase();

class rij {
public:
    // Runs the engine's creation: the key- and block-size lists, the passphrase
    // `DefaultPassphrase()` and an empty status. `messages` must outlive the engine.
    explicit rij(MessageSink &messages);

    TextHolder Text1;        // the working text
    TextHolder txtPassword;  // the passphrase; may be empty
    ComboBox cboKeySize;     // KeyBits: "128 Bit" is selected and nothing changes it
    ComboBox cboBlockSize;   // one disabled entry, 128 bits: the group size of layer text

    // Sets the status caption: the application title, then " - " and the status
    // unless it is empty. The engine is never shown, so only tests read it.
    void Status(std::u16string_view TheStatus);
    const std::u16string &Caption() const { return caption_; }

    // Adds one layer: working text -> code-page bytes -> AES-ECB with zero fill ->
    // layer text. Does nothing on an empty working text; shows "No Password" and
    // changes nothing while the passphrase is empty.
    void Enc1();
    // Removes one layer. Empty working text: nothing. Empty passphrase: "No
    // Password". No digit pair: "Text not Hex data", working text unchanged. A byte
    // count that is not a multiple of 16: the cipher's "Wrong Key", then the
    // working text becomes empty. Otherwise the decrypted bytes as text, cut at
    // their first NUL. A wrong key on well-formed layer text is not detected here.
    void dec1();

    // The passphrase's code-page bytes, cut or zero-filled to exactly 32 bytes.
    void GetKeyBytes(KeyBytes &key) const;
    int KeyBits() const { return cboKeySize.Value(); }
    std::size_t GroupSize() const { return static_cast<std::size_t>(cboBlockSize.Value() / 8); }

    // The cipher object, created on first use and keyed again by every layer.
    cRijndael &Cipher();
    // Whole-block ECB on the path chosen when it was created, on first use; its table
    // path is Cipher().
    cEcb &Ecb();
    MessageSink &Messages() const { return messages_; }
    // Shows one of the engine's own messages: OK, no icon, the application title.
    void ShowMessage(const char *text) const;

private:
    // The steps both layer calls begin with; false when the call ends there.
    bool StartLayer(KeyBytes &key);
    void SetText(TextHolder &control, std::u16string_view text) { control.SetText(text); }

    MessageSink &messages_;
    std::u16string caption_;
    std::unique_ptr<cRijndael> cipher_;
    std::unique_ptr<cEcb> ecb_;
};

}  // namespace sealix
