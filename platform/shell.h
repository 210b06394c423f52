#pragma once
// What the desktop does for the program: the default beep, and opening a web address
// in the user's default handler.

#include <QString>

namespace platform {

class Shell {
public:
    virtual ~Shell() = default;
    virtual void Beep() = 0;
    // Hands an http or https address to the desktop; anything else is ignored, so a
    // changed address can never start a program or open a local file. The outcome
    // is not reported.
    virtual void OpenAddress(const QString &address) = 0;

    static bool IsWebAddress(const QString &address);
};

class QtShell final : public Shell {
public:
    void Beep() override;
    void OpenAddress(const QString &address) override;
};

}  // namespace platform
