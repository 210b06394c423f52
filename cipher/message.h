#pragma once
// How the Qt-free layers talk to the user: they hand a message to a sink and
// the editor (or the command-line codec) decides how to show it.

#include <string>

namespace sealix {

enum class MessageIcon { None, Error };

struct Message {
    std::string text;   // UTF-8
    std::string title;  // UTF-8
    MessageIcon icon = MessageIcon::None;

    bool operator==(const Message &) const = default;
};

// The application title; every engine and cipher message carries it.
inline constexpr const char *kAppTitle = "Sealix";

// The messages the lower layers can raise, by their exact wording.
inline constexpr const char *kNoPassword = "No Password";
inline constexpr const char *kTextNotHex = "Text not Hex data";
inline constexpr const char *kWrongKey = "Wrong Key";

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Modal from the caller's point of view: returns once the user has seen it.
    virtual void Show(const Message &message) = 0;
};

}  // namespace sealix
