#include <cstdlib>
#include <string>
#include <vector>

#include "codec.h"
#include "rijndael.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char *argv[]) {
#ifdef _WIN32
    // Documents and text pass through unchanged: no CR LF translation on the way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    codec::Environment environment;
    if (const char *value = std::getenv("SEALIX_PASSPHRASE"))
        environment.passphraseVariable = value;
    environment.prompt = &codec::PromptOnTerminal;
    const int status = codec::Run(args, environment);
    // The environment block itself stays as the system gave it; this copy need not.
    if (environment.passphraseVariable) {
        sealix::SecureWipe(environment.passphraseVariable->data(),
                           environment.passphraseVariable->size());
    }
    return status;
}
