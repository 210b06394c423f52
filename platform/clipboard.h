#pragma once
// The system clipboard, plain text only.

#include <QString>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString &text) = 0;
    virtual QString GetText() const = 0;  // "" when it holds no text
};

class QtClipboard final : public Clipboard {
public:
    void Clear() override;
    void SetText(const QString &text) override;
    QString GetText() const override;
};

}  // namespace platform
