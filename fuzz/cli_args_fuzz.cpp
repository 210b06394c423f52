// The codec's argument parsing. Input: the arguments, separated by NUL bytes, as
// the kernel hands them over.
//
// Properties: a refusal always says why; a passphrase is never taken from the command
// line; --help and --version win when they come first; a parse that succeeds names
// its command, applies --lossy to encode only, never keeps "-" or an empty name as
// the output, and takes every file name from the arguments as given.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec.h"

namespace {

void Require(bool property) {
    if (!property) __builtin_trap();
}

std::vector<std::string> SplitAtNul(std::string_view input) {
    std::vector<std::string> args;
    while (true) {
        const std::size_t end = input.find('\0');
        args.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) return args;
        input.remove_prefix(end + 1);
    }
}

bool TakesValue(const std::string &arg) {
    return arg == "-o" || arg == "--output" || arg == "--passphrase-file";
}

bool IsOption(const std::string &arg) {
    return arg.size() > 1 && arg[0] == '-';
}

bool PutsPassphrase(const std::string &arg) {
    return arg == "--passphrase" || arg.rfind("--passphrase=", 0) == 0;
}

// The first argument, outside option values, that ends parsing at once.
std::optional<std::string> FirstDecisive(const std::vector<std::string> &args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--help" || arg == "-h" || arg == "--version" || PutsPassphrase(arg)) return arg;
        if (TakesValue(arg)) ++i;
    }
    return std::nullopt;
}

// The arguments outside option values that are not options: the command, then IN.
std::vector<std::string> Positionals(const std::vector<std::string> &args) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (TakesValue(args[i])) {
            ++i;
        } else if (!IsOption(args[i])) {
            found.push_back(args[i]);
        }
    }
    return found;
}

bool IsArgument(const std::vector<std::string> &args, const std::optional<std::string> &value) {
    return !value || std::find(args.begin(), args.end(), *value) != args.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> args = SplitAtNul({reinterpret_cast<const char *>(data), size});
    std::string error;
    const std::optional<codec::Options> options = codec::ParseArguments(args, error);
    const std::optional<std::string> decisive = FirstDecisive(args);
    if (!options) {
        Require(!error.empty());
        return 0;
    }
    using Command = codec::Options::Command;
    Require(!decisive || !PutsPassphrase(*decisive));
    if (decisive) {
        Require(options->command == (*decisive == "--version" ? Command::Version : Command::Help));
        return 0;
    }
    const std::vector<std::string> positionals = Positionals(args);
    Require(!positionals.empty() && positionals.size() <= 2);
    Require(options->command == (positionals[0] == "encode" ? Command::Encode : Command::Decode));
    Require(positionals[0] == "encode" || positionals[0] == "decode");
    Require(options->input == (positionals.size() == 2 ? std::optional(positionals[1])
                                                       : std::optional<std::string>()));
    Require(!options->lossy || options->command == Command::Encode);
    Require(options->output != "-" && options->output != "");
    Require(IsArgument(args, options->output) && IsArgument(args, options->passphraseFile));
    return 0;
}
