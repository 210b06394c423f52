#include <cstdlib>
#include <string>
#include <vector>

#include "codec.h"

int main(int argc, char *argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    codec::Environment environment;
    if (const char *value = std::getenv("SEALIX_PASSPHRASE"))
        environment.passphraseVariable = value;
    environment.prompt = &codec::PromptOnTerminal;
    return codec::Run(args, environment);
}
