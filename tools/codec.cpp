/*
 * Turns UTF-8 text into an encrypted document and back, as a command-line run that ends in an exit
 * status. Run parses the arguments, settles the passphrase, converts it to UTF-16 and gives it to
 * the engine; only then does it hand over to Encode or Decode. Both read their whole input before
 * writing, so a refused input leaves an existing output file as it was. Errors travel upward as a
 * string or a status, and Fail prints them. Text and passphrases sit in wiping sinks or under a
 * scope guard, so early returns wipe them too.
 */
#include "codec.h"

#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <iostream>

#include "build_settings.h"
#include "codepage.h"
#include "document.h"
#include "files.h"
#include "layers.h"
#include "rij.h"

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace codec {
namespace {

constexpr const char *kProgram = "sealix-codec";

// Each failure is one line on standard error, starting with the program's name.
int Fail(int status, const std::string &what) {
    std::cerr << kProgram << ": " << what << '\n';
    // Handed back unchanged so that a caller can report and leave in one statement.
    return status;
}

// The engine speaks only through the document code here, which reports by value;
// a message arriving anyway still reaches the user, once, on standard error.
class ErrorStreamSink final : public sealix::MessageSink {
public:
    // The 0 is discarded: a message from the engine does not by itself change the exit status.
    void Show(const sealix::Message &message) override { Fail(0, message.text); }
};

// Wipes a string's characters however the scope it guards is left.
template <typename String>
class WipedOnExit {
public:
    // Declare the guard after its string, in the same scope or an inner one: locals are destroyed
    // in reverse order, so the wipe runs while the string still exists. Only a reference is kept.
    explicit WipedOnExit(String &text) : text_(text) {}
    ~WipedOnExit() {
        // The size is in bytes, so 12 UTF-16 units make 24. Only the characters held at this
        // moment are covered, not buffers the string outgrew earlier. Do not copy a guarded
        // QString or QByteArray: the two would share one buffer, and data() would detach and wipe
        // just the new one.
        sealix::SecureWipe(text_.data(), text_.size() * sizeof(typename String::value_type));
    }
    WipedOnExit(const WipedOnExit &) = delete;
    WipedOnExit &operator=(const WipedOnExit &) = delete;

private:
    String &text_;
};

// Decodes into `text`, which the caller owns and wipes; false for malformed UTF-8.
// Qt's own copy is wiped here, as the bytes may be a passphrase or a document.
bool FromUtf8(std::string_view bytes, std::u16string &text) {
    // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a
    // next call: the bytes 61 C3 are refused, not read as "a". The bytes must therefore come in
    // one piece.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy, and the conversion runs when the QString is built from it. With
    // auto here, hasError() below would be asked before anything was decoded.
    QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    WipedOnExit wiped(decoded);
    if (decoder.hasError()) return false;
    // Copied by length, not up to a terminator, so NUL characters survive for the callers' checks
    // to find. A single assign into an empty string also leaves no outgrown buffer behind.
    text.assign(reinterpret_cast<const char16_t *>(decoded.utf16()),
                static_cast<std::size_t>(decoded.size()));
    return true;
}

// Into `utf8`, which the caller owns and wipes; Qt's copies of the text are wiped here.
void ToUtf8(const std::u16string &text, std::string &utf8) {
    QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    WipedOnExit wipedText(q);
    QByteArray bytes = q.toUtf8();
    WipedOnExit wipedBytes(bytes);
    utf8.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Uses the same test as ReadInput, so a message names the source that was really read.
std::string Shown(const std::optional<std::string> &path) {
    return path && *path != "-" ? *path : std::string("standard input");
}

// Hands the input to `piece`: the named file, or standard input.
bool ReadInput(platform::FileSystem &files, const std::optional<std::string> &path,
               const std::function<void(std::string_view)> &piece, std::string &error) {
    if (path && *path != "-") {
        QString reason;
        if (files.read(QString::fromStdString(*path), piece, reason)) return true;
        error = "cannot read " + *path + ": " + reason.toStdString();
        return false;
    }
    // Pieces are at most 1 MiB and may end in the middle of a UTF-8 character, so `piece` has to
    // gather them before decoding.
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
        if (n > 0) piece(std::string_view(buffer.data(), n));
        // A short count means end of input or an error, and only ferror tells which. Input of
        // exactly 1 MiB fills the buffer once; the next read returns 0 and ends the loop without
        // calling `piece` again.
        if (n < buffer.size()) {
            if (std::ferror(stdin)) {
                error = "cannot read standard input";
                return false;
            }
            return true;
        }
    }
}

// Writes what `produce` makes to the named file, replacing it all or nothing, or to
// standard output.
bool WriteOutput(platform::FileSystem &files, const std::optional<std::string> &path,
                 const platform::FileSystem::Producer &produce, std::string &error) {
    // ParseArguments has already turned "-" into an absent path, so a value here is a file name.
    if (path) {
        QString reason;
        if (files.write(QString::fromStdString(*path), produce, reason)) return true;
        error = "cannot write " + *path + ": " + reason.toStdString();
        return false;
    }
    // An empty view may carry a null pointer, which fwrite must not be given.
    const auto put = [](std::string_view part) {
        return part.empty() || std::fwrite(part.data(), 1, part.size(), stdout) == part.size();
    };
    // Output may still sit in stdio's buffer after every fwrite has succeeded; a full disk can
    // show up only at the flush, so success is not reported before it.
    const bool ok = produce(put) && std::fflush(stdout) == 0;
    if (!ok) error = "cannot write standard output";
    return ok;
}

// Puts the passphrase (UTF-8) by the first source that is given into `passphrase`.
// The sinks wipe what they held, also the buffers they grow out of, so that no copy
// is handed back to the heap.
bool FindPassphrase(platform::FileSystem &files, const Options &options,
                    const Environment &environment, sealix::StringSink &passphrase,
                    std::string &error) {
    // The first source given decides, even when it fails: an unreadable file is an error and does
    // not fall through to the variable or the prompt.
    if (options.passphraseFile) {
        sealix::StringSink content;
        std::string readError;
        if (!ReadInput(
                files, options.passphraseFile, [&](std::string_view p) { content.Put(p); },
                readError)) {
            error = "cannot read the passphrase file " + *options.passphraseFile;
            return false;
        }
        // Editors on Windows start UTF-8 files with a byte-order mark; it is no part
        // of the passphrase.
        const std::string_view text = content.Text();
        const std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        // For EF BB BF followed by "abc\r\n", start is 3 and end is 6, so the three bytes "abc"
        // are taken. Without a line end, the rest of the file is. A blank first line gives an
        // empty passphrase, which Run refuses.
        const std::size_t end = text.find_first_of("\r\n", start);
        passphrase.Put(text.substr(start, end == std::string::npos ? end : end - start));
        return true;
    }
    // A variable that is set but empty still counts as given: it wins over --default-passphrase
    // and the prompt, and Run then refuses the empty passphrase.
    if (environment.passphraseVariable) {
        passphrase.Put(*environment.passphraseVariable);
        return true;
    }
    if (options.defaultPassphrase) {
        const std::u8string_view value = sealix::build::DefaultPassphrase;
        passphrase.Put({reinterpret_cast<const char *>(value.data()), value.size()});
        return true;
    }
    if (environment.prompt) {
        std::optional<std::string> typed = environment.prompt();
        if (typed) {
            WipedOnExit wiped(*typed);
            passphrase.Put(*typed);
            return true;
        }
    }
    error =
        "no passphrase: give --passphrase-file FILE, set SEALIX_PASSPHRASE, or use "
        "--default-passphrase";
    return false;
}

int Encode(platform::FileSystem &files, const Options &options, sealix::rij &engine) {
    std::u16string text;
    WipedOnExit wipedText(text);
    std::string error;
    {
        // Scoped so that the UTF-8 input is gone before the document is made; from here on only
        // `text` is needed.
        sealix::StringSink input;
        if (!ReadInput(
                files, options.input, [&](std::string_view p) { input.Put(p); }, error)) {
            return Fail(kUsageOrIo, error);
        }
        if (!FromUtf8(input.Text(), text)) {
            return Fail(kUsageOrIo, Shown(options.input) + ": the text is not valid UTF-8");
        }
    }
    if (text.find(u'\0') != std::u16string::npos) {
        return Fail(kUsageOrIo,
                    Shown(options.input) +
                        ": the text holds a NUL character, which a document cannot hold");
    }
    // "€" passes, as Windows-1252 has it; "Ω" stops the run unless --lossy accepts the loss.
    if (!options.lossy && !sealix::IsAnsiRepresentable(text)) {
        return Fail(kUsageOrIo, Shown(options.input) +
                                    ": the text holds characters that Windows-1252 lacks; "
                                    "--lossy stores them as \"?\"");
    }
    // Checked here as WriteDocument would store nothing; Run refuses it first anyway.
    if (engine.txtPassword.Text().empty()) {
        return Fail(kUsageOrIo, sealix::DocumentErrorText(sealix::DocumentError::NoPassword));
    }
    const sealix::DocumentBytes document(text);
    // The layers are made as the output takes them: the document is never held whole.
    const auto produce = [&](const platform::FileSystem::Put &put) {
        return sealix::WriteDocument(engine, document.Bytes(), put);
    };
    if (!WriteOutput(files, options.output, produce, error)) return Fail(kUsageOrIo, error);
    return kOk;
}

int Decode(platform::FileSystem &files, const Options &options, sealix::rij &engine) {
    sealix::DocumentReader reader(engine);
    std::string error;
    if (!ReadInput(
            files, options.input, [&](std::string_view p) { reader.Feed(p); }, error)) {
        return Fail(kUsageOrIo, error);
    }
    // The verdict on the document comes only after the last piece, so no text is written before
    // it.
    sealix::DocumentReader::Result result = reader.Finish();
    if (result.error != sealix::DocumentError::None) {
        // Status 1 is kept for this case, so that a script can tell a document that does not
        // decode from a file it could not read or write.
        return Fail(kUndecodable,
                    Shown(options.input) + ": " + sealix::DocumentErrorText(result.error));
    }
    WipedOnExit wipedResult(result.text);
    std::string text;
    WipedOnExit wipedText(text);
    ToUtf8(result.text, text);
    if (!WriteOutput(files, options.output, platform::Parts({text}), error)) {
        return Fail(kUsageOrIo, error);
    }
    return kOk;
}

}  // namespace

// The order of the passphrase sources and the exit statuses are stated here by hand; keep them in
// step with FindPassphrase and ExitStatus.
std::string UsageText() {
    return "Usage: sealix-codec encode [-o OUT] [--lossy] [PASSPHRASE OPTION] [IN]\n"
           "       sealix-codec decode [-o OUT] [PASSPHRASE OPTION] [IN]\n"
           "\n"
           "encode turns UTF-8 text into a Sealix document (.sx1); decode turns a document\n"
           "back into UTF-8 text. IN is a file, or standard input when absent or \"-\";\n"
           "OUT is replaced atomically, or the result goes to standard output (also\n"
           "for \"-o -\").\n"
           "\n"
           "The passphrase, from the first of these that is given:\n"
           "  --passphrase-file FILE  the first line of FILE\n"
           "  SEALIX_PASSPHRASE       the environment variable\n"
           "  --default-passphrase    the passphrase the editor starts with\n"
           "  otherwise a prompt on the terminal, without echo.\n"
           "\n"
           "  --lossy    store characters that Windows-1252 lacks as \"?\"\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Exit status: 0 success, 1 a document that does not decode, 2 usage or I/O error.\n";
}

std::optional<Options> ParseArguments(const std::vector<std::string> &args, std::string &error) {
    Options options;
    bool haveCommand = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Steps `i` past the value, so the loop does not see it again: in "-o out in", `i` moves
        // to "out" and the loop goes on with "in". The value is taken whatever it looks like,
        // which is what lets "-o -" through.
        auto value = [&](const char *name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // Returns at once, so later arguments are not checked and no command is needed; an error
        // in an earlier argument still comes first.
        if (arg == "--help" || arg == "-h") {
            options.command = Options::Command::Help;
            return options;
        }
        if (arg == "--version") {
            options.command = Options::Command::Version;
            return options;
        }
        if (arg == "-o" || arg == "--output") {
            if (options.output) {
                error = "-o is given twice";
                return std::nullopt;
            }
            options.output = value("-o");
            if (!options.output) return std::nullopt;
        } else if (arg == "--passphrase-file") {
            options.passphraseFile = value("--passphrase-file");
            if (!options.passphraseFile) return std::nullopt;
        } else if (arg == "--default-passphrase") {
            options.defaultPassphrase = true;
        } else if (arg == "--lossy") {
            options.lossy = true;
        } else if (arg == "--passphrase" || arg.rfind("--passphrase=", 0) == 0) {
            error = "a passphrase is never taken from the command line; use --passphrase-file";
            return std::nullopt;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (!haveCommand) {
            if (arg == "encode") {
                options.command = Options::Command::Encode;
            } else if (arg == "decode") {
                options.command = Options::Command::Decode;
            } else {
                error = "unknown command " + arg + " (encode or decode)";
                return std::nullopt;
            }
            haveCommand = true;
        } else if (!options.input) {
            options.input = arg;
        } else {
            error = "only one input file can be given";
            return std::nullopt;
        }
    }
    if (!haveCommand) {
        error = "no command given (encode or decode)";
        return std::nullopt;
    }
    // Checked after the loop because --lossy may come before the command.
    if (options.lossy && options.command == Options::Command::Decode) {
        error = "--lossy applies to encode only";
        return std::nullopt;
    }
    if (options.output && options.output->empty()) {
        error = "-o needs a file name";
        return std::nullopt;
    }
    if (options.output == "-") options.output = std::nullopt;  // the usual "stdout"
    return options;
}

int Run(const std::vector<std::string> &args, const Environment &environment) {
    std::string error;
    const std::optional<Options> options = ParseArguments(args, error);
    if (!options) return Fail(kUsageOrIo, error + "; see --help");
    if (options->command == Options::Command::Help) {
        std::cout << UsageText();
        return kOk;
    }
    if (options->command == Options::Command::Version) {
        std::cout << kProgram << ' ' << sealix::build::Version << '\n';
        return kOk;
    }

    platform::QtFileSystem files(environment.disk ? *environment.disk
                                                  : platform::QtFileSystem::SystemDisk());
    std::u16string key;
    WipedOnExit wipedKey(key);
    {
        // This scope ends the UTF-8 form of the passphrase once `key` holds the UTF-16 form.
        sealix::StringSink passphrase;
        if (!FindPassphrase(files, *options, environment, passphrase, error)) {
            return Fail(kUsageOrIo, error);
        }
        if (!FromUtf8(passphrase.Text(), key)) {
            return Fail(kUsageOrIo, "the passphrase is not valid UTF-8");
        }
    }
    // Catches an empty result from whichever source was used, such as a blank first line or just
    // Enter at the prompt.
    if (key.empty()) return Fail(kUsageOrIo, "the passphrase is empty");
    // The engine keeps a passphrase only up to its first NUL: a UTF-16 passphrase file
    // would silently become a one-character passphrase, a leading NUL no passphrase.
    if (key.find(u'\0') != std::u16string::npos) {
        return Fail(kUsageOrIo, "the passphrase holds a NUL character");
    }

    // Declared before the engine that is given it, so it is destroyed after the engine.
    ErrorStreamSink messages;
    sealix::rij engine(messages);
    // Must come before Encode or Decode: they get the passphrase only through the engine.
    engine.txtPassword.SetText(key);
    return options->command == Options::Command::Encode ? Encode(files, *options, engine)
                                                        : Decode(files, *options, engine);
}

std::optional<std::string> PromptOnTerminal() {
#ifdef _WIN32
    // FindPassphrase takes this as no terminal and reports that no passphrase was given.
    return std::nullopt;
#else
    // The terminal is opened by name because standard input may be carrying the document and
    // standard output the result; the prompt mixes with neither.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return std::nullopt;
    termios saved{};
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (!isTerminal) {
        ::close(tty);
        return std::nullopt;
    }
    termios quiet = saved;
    // Only echo is switched off. The other settings stay, so line editing such as backspace works
    // as the terminal had it.
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
    static constexpr char kPrompt[] = "Passphrase: ";
    // The array includes its terminating NUL: 13 bytes, of which 12 are written.
    [[maybe_unused]] ssize_t ignored = ::write(tty, kPrompt, sizeof kPrompt - 1);
    // Gathered in a sink that wipes what it outgrows; the caller wipes the copy.
    sealix::StringSink line;
    // Read byte by byte, so a multi-byte character arrives in parts; Run checks the UTF-8 once the
    // line is whole. End of input also ends the line, giving what was typed so far, possibly
    // nothing.
    char c = 0;
    while (::read(tty, &c, 1) == 1 && c != '\n' && c != '\r') line.Put({&c, 1});
    // After end of input or a read error, `c` still holds the last character typed.
    sealix::SecureWipe(&c, sizeof c);
    ::tcsetattr(tty, TCSAFLUSH, &saved);
    // Enter was not echoed, so the cursor is still on the prompt's line.
    ignored = ::write(tty, "\n", 1);
    ::close(tty);
    // Built in place inside the optional, so no temporary string with the passphrase is left
    // unwiped.
    return std::optional<std::string>(std::in_place, line.Text());
#endif
}

}  // namespace codec
