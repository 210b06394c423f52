#pragma once
// What the engine and document tests share: a sink that records messages, and
// helpers to read the sample documents.

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "message.h"

namespace sealix::testing {

class RecordingSink final : public MessageSink {
public:
    void Show(const Message &message) override { shown.push_back(message); }
    std::vector<Message> shown;
};

inline std::string ReadFixture(const std::string &name) {
    std::ifstream in(std::string(SEALIX_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::u16string Ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace sealix::testing
