/*
 * Turns an engine message into a request for a message box with a lone OK button and passes it to
 * the dialogs; only Error brings an icon.
 */
#include "enginemessages.h"

#include <QString>

void EngineMessages::Show(const sealix::Message &message) {
    dialogs_.message(Request(message));
}

platform::MessageRequest EngineMessages::Request(const sealix::Message &message) {
    platform::MessageRequest request;
    request.text = QString::fromStdString(message.text);
    request.title = QString::fromStdString(message.title);
    request.buttons = platform::Buttons::Ok;
    request.icon =
        message.icon == sealix::MessageIcon::Error ? platform::Icon::Error : platform::Icon::None;
    return request;
}
