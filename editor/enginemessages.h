#pragma once
// The engine's messages as modal message boxes of the editor.

#include "dialogs.h"
#include "message.h"

class EngineMessages final : public sealix::MessageSink {
public:
    explicit EngineMessages(platform::Dialogs &dialogs) : dialogs_(dialogs) {}
    void Show(const sealix::Message &message) override;

    static platform::MessageRequest Request(const sealix::Message &message);

private:
    platform::Dialogs &dialogs_;
};
