#pragma once
// sealix-codec: .sx1 documents from and to UTF-8 text, for scripts and backups.
// The same storage code as the editor; nothing here decides about the format.

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Disk;
}

namespace codec {

enum ExitStatus { kOk = 0, kUndecodable = 1, kUsageOrIo = 2 };

struct Options {
    enum class Command { Encode, Decode, Help, Version };
    Command command = Command::Help;
    std::optional<std::string> output;  // -o; standard output when absent
    std::optional<std::string> input;   // standard input when absent or "-"
    std::optional<std::string> passphraseFile;
    bool defaultPassphrase = false;
    bool lossy = false;
};

// Parses the arguments after the program name. On a usage error returns nothing
// and puts the reason into `error`.
std::optional<Options> ParseArguments(const std::vector<std::string> &args, std::string &error);

// Where the passphrase comes from when no option names one; tests replace both.
struct Environment {
    std::optional<std::string> passphraseVariable;  // SEALIX_PASSPHRASE, UTF-8
    // Asks on the terminal without echo; nothing when there is no terminal.
    std::optional<std::string> (*prompt)() = nullptr;
    // Where files are read and written; tests make one step fail. Null: the system's.
    platform::Disk *disk = nullptr;
};

// Runs the program and returns its exit status; reports on standard error.
int Run(const std::vector<std::string> &args, const Environment &environment);

// Reads a line from the controlling terminal with echo off.
std::optional<std::string> PromptOnTerminal();

std::string UsageText();

}  // namespace codec
