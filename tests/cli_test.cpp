// sealix-codec run the way scripts run it: a real process with a controlled
// environment, no terminal, and a folder of its own for every test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "codepage.h"

namespace {

// The path of the program under test is fixed at build time by a macro. Prepare() hands it to
// QProcess with a list of arguments and no shell in between, so blanks or quotes in an argument
// need no escaping.
const QString kCodec = QStringLiteral(SEALIX_CODEC);

// The passphrases the sample documents were written under.
const QByteArray kStockDefault = "qz#w590kvbn";
// Opens the "other-key" sample and serves as the wrong passphrase for the letter, so it has to
// differ from kStockDefault.
const QByteArray kOtherKey = "Tr0ub4dor&3";
// The three umlauts take two bytes each in UTF-8 but one in Windows-1252: 10 bytes here become 7
// in the code page. A passphrase used without that conversion would give a different key.
const QByteArray kUmlautKey = "\xC3\x84\xC3\x96\xC3\x9C-key";  // "ÄÖÜ-key" in UTF-8

// A value handed on the command line, where no passphrase may be taken from.
const QByteArray kArgumentSecret = "hunter2-on-the-command-line";

// The passphrase compiled into this build need not equal kStockDefault. Tests that use
// --default-passphrase compare against this value, or skip when a sample was written under another
// one.
QByteArray BuildDefault() {
    // The view is over char8_t. Reading it through a const char pointer is allowed, and the size
    // is passed along, so no terminator is needed.
    const std::u8string_view value = sealix::build::DefaultPassphrase;
    return QByteArray(reinterpret_cast<const char *>(value.data()),
                      static_cast<qsizetype>(value.size()));
}

// Reads a sample by its full file name. A failure is recorded but does not stop the caller, who
// goes on with empty bytes.
QByteArray Fixture(const char *name) {
    QFile file(QStringLiteral(SEALIX_FIXTURES "/") + QString::fromUtf8(name));
    // Opened without QIODevice::Text, so the CR LF at the end of a document reaches the
    // comparisons unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the sample " << name;
        return {};
    }
    return file.readAll();
}

// Plain functions instead of constants, so that a table row can hold a pointer to them and the
// sample is read when the test runs, not when the table is built.
QByteArray Letter() {
    return Fixture("letter.sx1");
}
QByteArray LetterText() {
    return Fixture("letter.txt");
}
// Stands for content that is present but zero bytes long. In the tables this differs from a null
// pointer, which means that no file is written or no result is given.
QByteArray Nothing() {
    return {};
}

// Replaces the hex digit at `at` by another one.
QByteArray LetterWithDigitChanged(qsizetype at) {
    // Works on a copy of the sample. The position must fall on a digit, not on one of the two
    // blanks between groups: 34 * 200 + 5 is the sixth digit of group 200, counted from 0.
    QByteArray file = Letter();
    // Negative positions count from the end of the file. -1 is the LF and -2 the CR, so -3 is the
    // last digit; -40 lies in the group before the last, whose digits run from -68 to -37.
    if (at < 0) at += file.size();
    // The new digit is sure to differ: a '0' becomes '1', and whatever else stood there becomes
    // '0'.
    file[at] = file[at] == '0' ? '1' : '0';
    return file;
}

// Compares without printing either side: the bytes may be decrypted text.
testing::AssertionResult SameBytes(const QByteArray &actual, const QByteArray &expected) {
    // Callers wrap the call in EXPECT_TRUE. EXPECT_EQ on the two arrays would print their content
    // when they differ.
    if (actual == expected) return testing::AssertionSuccess();
    // When one side is the beginning of the other, the loop stops at the shorter length: "ab"
    // against "abc" reports byte 2.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at byte " << at;
}

// One line of upper-case digits in groups of 16 bytes, two spaces apart, then CR LF.
testing::AssertionResult IsDocumentFile(const QByteArray &file) {
    // Checked first, because the length below is taken as the size less these two bytes and would
    // go wrong on a shorter file.
    if (!file.endsWith("\r\n")) return testing::AssertionFailure() << "no CR LF at the end";
    // A file of CR LF alone gives length 0, skips both checks that follow and passes: that is the
    // document of the empty text.
    const qsizetype length = file.size() - 2;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = file[i];
        const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        // The pattern repeats every 34 characters: offsets 0 to 31 are the 32 digits of 16 bytes,
        // 32 and 33 the two blanks. Offset 34 is again 0 in its group and must be a digit.
        if (i % 34 < 32 ? !digit : c != ' ') {
            // Widened to int so that the stream prints the byte's number instead of a raw
            // character.
            return testing::AssertionFailure() << "unexpected byte " << int{c} << " at " << i;
        }
    }
    // Whole groups end at 32 modulo 34: one group is 32 characters long, two are 32 + 2 + 32 = 66,
    // and 66 % 34 is 32. A short group or blanks after the last one give another remainder.
    if (length > 0 && length % 34 != 32) {
        return testing::AssertionFailure() << "the last group is not 16 bytes long";
    }
    return testing::AssertionSuccess();
}

// Little-endian on the machines the tests run on.
QByteArray Utf16(const QByteArray &utf8) {
    // The QString must outlive the pointer taken from it below; the returned array makes its own
    // copy. There is no byte order mark and no terminator, and a character outside the basic plane
    // takes four bytes.
    const QString text = QString::fromUtf8(utf8);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// How a passphrase may show up when it leaks: as given, as the UTF-16 that memory
// holds, in the code page the key is made from, also cut to the 16 key bytes, and
// those key bytes as the upper-case hex that documents are written in.
std::vector<QByteArray> Forms(const QByteArray &utf8) {
    // The passphrase goes through the project's own conversion functions, so the code page form
    // searched for is the one that these functions produce.
    const std::string ansi = sealix::ToAnsi(sealix::FromUtf8(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
    const QByteArray codePage(ansi.data(), static_cast<qsizetype>(ansi.size()));
    // The key form is exactly 16 bytes: longer passphrases are cut, shorter ones filled with zero
    // bytes. "AB" becomes 41 42 followed by fourteen 00.
    QByteArray key = codePage.left(16);
    key.append(16 - key.size(), '\0');
    // The last form has 32 digits, exactly one group of a document, so key bytes written out as a
    // group would be found. For pure ASCII the first two forms are the same. None of the forms may
    // be empty, since an empty array is contained in any data.
    return {utf8, codePage, codePage.left(16), Utf16(utf8), key.toHex().toUpper()};
}

QByteArray FirstLine(const QByteArray &content) {
    // Stops at whichever of CR and LF comes first, so "key\r\nmore" and "key\nmore" both give
    // "key". Content without a line end is returned whole.
    qsizetype end = 0;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
    return content.left(end);
}

// What Run() hands back. A status of -1 equals no exit code that a test expects, so a run that
// failed to start, crashed or hung fails the status check as well.
struct Outcome {
    int status = -1;  // the exit code; -1 when the codec crashed or hung
    QByteArray out;
    QByteArray err;
};

// The message tells only the number of line ends, not the text, which might hold a passphrase.
// Callers add the text through Shown().
testing::AssertionResult IsOneErrorLine(const QByteArray &err) {
    // An LF at the end together with a count of exactly one proves that no other LF stands inside,
    // so the message is a single line.
    if (!err.startsWith("sealix-codec: ") || !err.endsWith('\n') || err.count('\n') != 1) {
        return testing::AssertionFailure() << "standard error is not one line starting "
                                              "\"sealix-codec: \" ("
                                           << err.count('\n') << " line ends)";
    }
    return testing::AssertionSuccess();
}

// One call of the codec as plain data, filled in with designated initializers. It can be copied
// and extended by WithPassphraseFile() before Run() or Prepare() turns it into a process.
struct Invocation {
    // "@NAME" stands for the file NAME in the test's folder, "@" for the folder.
    QStringList args;
    // Present but empty is not the same as absent: an empty array gives a pipe that is closed with
    // nothing written, while absent connects the null device.
    std::optional<QByteArray> input = std::nullopt;          // standard input; closed when absent
    // An empty value sets the variable to nothing, which the codec must refuse as an empty
    // passphrase. An absent value removes the variable, so another source is needed.
    std::optional<QByteArray> envPassphrase = std::nullopt;  // SEALIX_PASSPHRASE; unset when absent
};

// Every run and every file left in the test's folder is searched for each
// passphrase a test used, so that no test needs to remember to.
class Codec : public ::testing::Test {
protected:
    // The fatal assertions keep the test body from running without a folder.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Prepare() names this folder as TMPDIR, so temporary files that the codec puts there lie
        // within reach of Listing() and the search for passphrases.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("tmp")));
        // The built-in passphrase is searched for in every test, also in those that do not ask for
        // it.
        Secret(BuildDefault());
    }
    // Runs while dir_ still exists; its destructor removes the folder afterwards. Results that a
    // test wrote but did not look at are covered by this search.
    void TearDown() override { ExpectNoSecretInFiles(); }

    // An empty name, left over when the argument is "@" alone, gives the folder itself. The tests
    // use that where a folder stands in place of a file.
    QString Path(const QString &name) const {
        return name.isEmpty() ? dir_.path() : dir_.filePath(name);
    }

    // Creates the file or cuts an existing one to nothing first. The path is returned so that it
    // can be used directly as an argument.
    QString Write(const QString &name, const QByteArray &bytes) {
        QFile file(Path(name));
        // A short write counts as a failure too. The file is closed by its destructor on return,
        // so the bytes are handed to the system before a process is started.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            << "cannot write " << name.toStdString();
        return file.fileName();
    }

    // A missing file is recorded as a failure and read as empty, so a comparison that follows
    // fails as well instead of ending the program.
    QByteArray Read(const QString &name) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read " << name.toStdString();
        return file.readAll();
    }

    // Numbered by the files made so far: passphrase-0, passphrase-1 and so on, so one test can
    // hold several. It adds a file to the folder, so it has to be called before a Listing() that
    // serves as the "before" state.
    QString PassphraseFile(const QByteArray &content) {
        const QString path =
            Write(QStringLiteral("passphrase-%1").arg(passphraseFiles_.size()), content);
        // This file holds the passphrase on purpose and is left out of the content search. The
        // absolute path is stored because the search compares absolute paths.
        passphraseFiles_.insert(QFileInfo(path).absoluteFilePath());
        // Only the first line is registered, the part that serves as the passphrase. Later lines
        // of a test file are ordinary content.
        Secret(FirstLine(content));
        return path;
    }

    // Returns a changed copy of the call and writes a new passphrase file each time.
    Invocation WithPassphraseFile(Invocation call, const QByteArray &content) {
        // The option goes in front of everything else. At the end it would be swallowed as the
        // value in a row such as {"decode", "@in", "-o"}, which tests an option without a value.
        call.args =
            QStringList{QStringLiteral("--passphrase-file"), PassphraseFile(content)} + call.args;
        return call;
    }

    // Must be called before the run it should cover, because each search looks for what is
    // registered at that moment.
    void Secret(const QByteArray &passphrase) {
        // An empty passphrase would match any output and fail every search, so it is not kept.
        if (!passphrase.isEmpty()) secrets_.push_back(passphrase);
    }

    // The failure message names the place but shows neither the data nor the passphrase.
    void ExpectNoSecret(const QByteArray &data, const std::string &where) const {
        for (const QByteArray &secret : secrets_) {
            for (const QByteArray &form : Forms(secret)) {
                EXPECT_FALSE(data.contains(form)) << "a passphrase shows in " << where;
            }
        }
    }

    void ExpectNoSecretInFiles() const {
        // Hidden entries are included, since temporary files often start with a dot. Subfolders
        // are entered, which takes in the TMPDIR folder.
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const std::string name = info.fileName().toStdString();
            // Names are checked for folders as well as files, and before the exemption below, so
            // even a passphrase file must not carry the secret in its name.
            ExpectNoSecret(info.fileName().toUtf8(), "the file name " + name);
            // Folders have no content to read, and passphrase files are meant to hold the secret.
            // Everything else is read whole.
            if (!info.isFile() || passphraseFiles_.contains(info.absoluteFilePath())) continue;
            QFile file(info.absoluteFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ExpectNoSecret(file.readAll(), "the file " + name);
        }
    }

    // Every file and folder in the test's folder, relative to it.
    std::vector<std::string> Listing() const {
        // Passphrase files and the content of "tmp" are part of the list. Taken before and after a
        // run, two lists that are equal show that no entry appeared or vanished; they say nothing
        // about content.
        std::vector<std::string> names;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names.push_back(QDir(dir_.path()).relativeFilePath(it.next()).toStdString());
        // The iterator gives no fixed order, so the names are sorted to make two lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Expansion happens at the start of a run because table rows are built before a test, and its
    // folder, exist.
    QStringList Arguments(const QStringList &args) const {
        QStringList expanded;
        // "@doc.sx1" becomes the full path of doc.sx1 in the folder. Paths from PassphraseFile()
        // are already absolute, start with "/" and pass through as they are.
        for (const QString &arg : args) expanded << (arg.startsWith('@') ? Path(arg.mid(1)) : arg);
        return expanded;
    }

    // Its own session keeps the codec away from any terminal the tests run in, so
    // that the passphrase prompt can never wait for a person.
    void Prepare(QProcess &process, const Invocation &call) {
        // Registered here rather than by the tests, so that the searches after the run know it.
        // This function does not start the process, so a caller can still change the program, its
        // streams or the child modifier.
        if (call.envPassphrase) Secret(*call.envPassphrase);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A passphrase set in the tester's own environment would otherwise reach the codec, and
        // the rows that expect "no passphrase" would depend on the machine.
        env.remove(QStringLiteral("SEALIX_PASSPHRASE"));
        env.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("tmp")));
        if (call.envPassphrase) {
            // Inserted even when empty, because set to nothing and not set are separate cases in
            // the tests.
            env.insert(QStringLiteral("SEALIX_PASSPHRASE"), QString::fromUtf8(*call.envPassphrase));
        }
        process.setProcessEnvironment(env);
        process.setProgram(kCodec);
        process.setArguments(Arguments(call.args));
        // Runs in the child before the codec is executed. The new session has no controlling
        // terminal to open.
        process.setChildProcessModifier([] { ::setsid(); });
        // Without this the child would read from a pipe that nobody closes, and a codec waiting
        // for the end of its input would hang until the timeout.
        if (!call.input) process.setStandardInputFile(QProcess::nullDevice());
    }

    // Runs the codec to its end and searches both streams for passphrases. Problems with the
    // process itself are recorded here, so callers only compare the status and the output.
    Outcome Run(const Invocation &call) {
        QProcess process;
        Prepare(process, call);
        process.start();
        Outcome outcome;
        // A start that fails has no output to search, so the function leaves with status -1.
        if (!process.waitForStarted(10000)) {
            ADD_FAILURE() << "sealix-codec does not start: " << process.errorString().toStdString();
            return outcome;
        }
        if (call.input) {
            // This call only fills a buffer; the waiting below does the actual writing and
            // collects output in the meantime. Large inputs and outputs therefore do not block
            // each other.
            process.write(*call.input);
            // Takes effect once the buffered bytes are written. The codec needs this end of input,
            // also when the input has no bytes at all.
            process.closeWriteChannel();
        }
        if (!process.waitForFinished(120000)) {
            process.kill();
            // Collects the killed process, so that the output read below is complete and the
            // QProcess is not destroyed while running.
            process.waitForFinished();
            ADD_FAILURE() << "sealix-codec did not finish";
        } else if (process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "sealix-codec crashed";
        } else {
            outcome.status = process.exitCode();
        }
        // Read after a crash or a timeout as well, because whatever was written by then must not
        // show a passphrase either.
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        ExpectNoSecret(outcome.out, "standard output");
        ExpectNoSecret(outcome.err, "standard error");
        return outcome;
    }

    // Standard error for a failure message, with every passphrase blacked out.
    std::string Shown(QByteArray err) const {
        // Works on its own copy and replaces the same forms that ExpectNoSecret() looks for, so a
        // failing leak check does not print the leak in another form.
        for (const QByteArray &secret : secrets_) {
            for (const QByteArray &form : Forms(secret)) err.replace(form, "<passphrase>");
        }
        return err.toStdString();
    }

    // Deletes the folder with everything in it when the fixture is destroyed, after TearDown().
    QTemporaryDir dir_;
    // Grows during a test. A later run is searched for the passphrases of the earlier ones too.
    std::vector<QByteArray> secrets_;
    // Absolute paths of the files exempt from the content search. The number of entries also
    // supplies the next file name.
    std::set<QString> passphraseFiles_;
};

// Rows print by name instead of as raw bytes, which could hold a passphrase.
template <typename Row>
requires requires(const Row &row) {
    // Limits the printer below to types with a `name` member, so other types keep GoogleTest's own
    // way of printing.
    row.name;
}
// GoogleTest finds this function through the namespace of the row type, so it has to stay in the
// same namespace as the row structs.
void PrintTo(const Row &row, std::ostream *os) {
    *os << row.name;
}

// Turns a row's name into the last part of the test name. Names must be unique within one table
// and made of letters and digits, or GoogleTest rejects them.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row> &info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Sample documents from an independent writer of the format.

enum class Source { File, Environment, Default };

// A sample is a pair of files, the document (.sx1) and its text (.txt), with the passphrase that
// links them and the way the codec is given it.
struct Sample {
    const char *name;
    const char *file;  // without its extension
    QByteArray passphrase;
    Source source;
};

// Feeds each run its passphrase by the route the row names, so that the table can cover all three
// routes with one test body.
class SampleDocuments : public Codec, public ::testing::WithParamInterface<Sample> {
protected:
    // Adds the row's passphrase to a call. With Source::Default the passphrase itself is not
    // passed; the test has compared it with the build's default before.
    Invocation WithSource(Invocation call) {
        const Sample &sample = GetParam();
        switch (sample.source) {
            case Source::File:
                return WithPassphraseFile(std::move(call), sample.passphrase);
            case Source::Environment:
                call.envPassphrase = sample.passphrase;
                return call;
            case Source::Default:
                call.args << QStringLiteral("--default-passphrase");
                return call;
        }
        // The switch handles all three enumerators. This return serves a value outside of them and
        // keeps the compiler from warning about a missing one.
        return call;
    }
};

// The format is deterministic, so encoding must give the sample's very bytes; each
// direction runs once through files and once through the standard streams.
TEST_P(SampleDocuments, DecodeToTheirTextAndEncodeByteForByte) {
    const Sample &sample = GetParam();
    // Only rows that use the built-in passphrase depend on the build. The others bring their
    // passphrase along and run everywhere.
    if (sample.source == Source::Default && BuildDefault() != kStockDefault) {
        GTEST_SKIP() << "this build's default passphrase is not the one the sample was made with";
    }
    const std::string name = sample.file;
    const QByteArray document = Fixture((name + ".sx1").c_str());
    const QByteArray text = Fixture((name + ".txt").c_str());
    Write(QStringLiteral("doc.sx1"), document);
    Write(QStringLiteral("text.txt"), text);

    // First direction, first way: a named input, and the text on standard output because no -o is
    // given.
    Outcome decoded = Run(WithSource({.args = {"decode", "@doc.sx1"}}));
    EXPECT_EQ(decoded.status, 0) << Shown(decoded.err);
    EXPECT_TRUE(SameBytes(decoded.out, text)) << "decode from a file";

    // Here "-" names standard input, and the result goes to a file. Standard output must then stay
    // empty, or the text would have been written twice.
    decoded = Run(WithSource({.args = {"decode", "-o", "@out.txt", "-"}, .input = document}));
    EXPECT_EQ(decoded.status, 0) << Shown(decoded.err);
    EXPECT_TRUE(decoded.out.isEmpty());
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("out.txt")), text)) << "decode from standard input";

    Outcome encoded = Run(WithSource({.args = {"encode", "@text.txt"}}));
    EXPECT_EQ(encoded.status, 0) << Shown(encoded.err);
    EXPECT_TRUE(SameBytes(encoded.out, document)) << "encode from a file";

    // No input is named at all, which must mean standard input just as "-" did for decoding.
    encoded = Run(WithSource({.args = {"encode", "-o", "@out.sx1"}, .input = text}));
    EXPECT_EQ(encoded.status, 0) << Shown(encoded.err);
    EXPECT_TRUE(encoded.err.isEmpty());
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("out.sx1")), document))
        << "encode from standard input";
}

// The built-in passphrase is tried with the empty text, the environment with the letter, and a
// passphrase file with the rest. The last two rows also need passphrases other than the stock one.
INSTANTIATE_TEST_SUITE_P(
    Cli, SampleDocuments,
    ::testing::Values(Sample{"Empty", "empty", kStockDefault, Source::Default},
                      Sample{"OneChar", "one-char", kStockDefault, Source::File},
                      Sample{"Letter", "letter", kStockDefault, Source::Environment},
                      Sample{"OtherKey", "other-key", kOtherKey, Source::File},
                      Sample{"Cp1252All", "cp1252-all", kUmlautKey, Source::File}),
    RowName<Sample>);

// ---------------------------------------------------------------------------
// Texts that must come back unchanged.

QByteArray Repeat(const QByteArray &piece, qsizetype count) {
    QByteArray out;
    for (qsizetype i = 0; i < count; ++i) out += piece;
    return out;
}

// A row gives only the text. The test makes the document itself, so no sample file is needed.
struct RoundTrip {
    const char *name;
    // A function pointer, to which lambdas without captures convert. Long texts are thus built
    // when their test runs.
    QByteArray (*text)();
    // A document of n groups takes 32n digits, 2(n - 1) blanks and 2 bytes of line end, together
    // 34n bytes. The sizes in the table are such multiples: 3706 is 109 groups and 22270 is 655.
    // The empty text is the exception with 2 bytes.
    qsizetype fileSize = 0;  // 0: any
};

// GoogleTest ties a table to a fixture class, so each kind of row gets a class of its own even
// when it adds nothing to Codec.
class RoundTrips : public Codec, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTrips, ComeBackByteForByte) {
    const RoundTrip &trip = GetParam();
    const QByteArray text = trip.text();
    // One passphrase file serves both directions. Its absolute path goes straight into the
    // arguments, where it is left unexpanded.
    const QString key = PassphraseFile(kOtherKey);

    const Outcome encoded =
        Run({.args = {"encode", "--passphrase-file", key, "-o", "@doc.sx1"}, .input = text});
    // Fatal, because without a document the second half would only report follow-up errors.
    ASSERT_EQ(encoded.status, 0) << Shown(encoded.err);
    EXPECT_TRUE(encoded.err.isEmpty()) << Shown(encoded.err);
    const QByteArray document = Read(QStringLiteral("doc.sx1"));
    // Checks the layout apart from the decoder, which also accepts documents that the codec itself
    // would not write.
    EXPECT_TRUE(IsDocumentFile(document));
    if (trip.fileSize > 0) {
        EXPECT_EQ(document.size(), trip.fileSize);
    }

    const Outcome decoded = Run({.args = {"decode", "--passphrase-file", key, "@doc.sx1"}});
    EXPECT_EQ(decoded.status, 0) << Shown(decoded.err);
    EXPECT_TRUE(decoded.err.isEmpty()) << Shown(decoded.err);
    EXPECT_TRUE(SameBytes(decoded.out, text));
}

// Lines of prose with characters from the upper half of the code page, about 300 KB.
QByteArray LongText() {
    // The size is counted in UTF-8. What gets stored is smaller, since the e with acute shrinks
    // from two bytes to one, and the euro sign and the quotes from three to one.
    QByteArray text;
    // The line number makes each line different, so lost, repeated or swapped pieces show up in
    // the comparison. The loop ends with the first whole line that reaches 307200 bytes.
    for (int line = 0; text.size() < 300 * 1024; ++line) {
        text += "Line " + QByteArray::number(line) +
                ": the caf\xC3\xA9 charges 5 \xE2\x82\xAC, \xE2\x80\x9Cquoted\xE2\x80\x9D.\r\n";
    }
    return text;
}

// The rows with 15, 16 and 17 characters lie around the 16-byte group size. The line break rows
// make sure that CR, LF and CR LF are passed through and not turned into one another.
INSTANTIATE_TEST_SUITE_P(
    Cli, RoundTrips,
    ::testing::Values(
        // The sample holds all but NUL, CR and LF; the line end adds those two.
        RoundTrip{"EveryWindows1252Character", [] { return Fixture("cp1252-all.txt") + "\r\n"; }},
        RoundTrip{"CrLfLines",
                  [] { return QByteArray("first line\r\nsecond\r\n\r\nafter a blank line\r\n"); }},
        RoundTrip{"LfOnlyLines",
                  [] { return QByteArray("first line\nsecond\n\nafter a blank line\n"); }},
        RoundTrip{"MixedAndLoneCrLineBreaks",
                  [] { return QByteArray("cr lf\r\nlf\nlone cr\rlf cr\n\rend"); }},
        RoundTrip{"OnlyALineBreak", [] { return QByteArray("\r\n"); }},
        RoundTrip{"BlanksAtBothEnds", [] { return QByteArray("  \t blanks around \t  "); }},
        RoundTrip{"TextThatLooksLikeADocument",
                  [] { return QByteArray("0123456789ABCDEF0123456789ABCDEF  00\r\n"); }},
        RoundTrip{"FifteenCharacters", [] { return QByteArray(15, 'a'); }},
        RoundTrip{"SixteenCharacters", [] { return QByteArray(16, 'b'); }},
        RoundTrip{"SeventeenCharacters", [] { return QByteArray(17, 'c'); }},
        RoundTrip{"LongText", LongText}, RoundTrip{"EmptyText", Nothing, 2},
        RoundTrip{"OneCharacter", [] { return QByteArray("x"); }, 3706},
        RoundTrip{"HundredCharacters", [] { return Repeat("0123456789", 10); }, 22270}),
    RowName<RoundTrip>);

// ---------------------------------------------------------------------------
// Documents that decode although they differ from what the codec writes.

struct Variant {
    const char *name;
    QByteArray (*document)();
    QByteArray (*text)();
};

class DocumentVariants : public Codec, public ::testing::WithParamInterface<Variant> {};

// The variant is passed as a file with exactly the bytes that the row builds, and must decode
// without any message.
TEST_P(DocumentVariants, Decode) {
    const Variant &variant = GetParam();
    Write(QStringLiteral("in"), variant.document());
    // The letter was written under the stock passphrase, which is given explicitly so that the
    // rows hold for builds with another default.
    const Outcome decoded = Run(WithPassphraseFile({.args = {"decode", "@in"}}, kStockDefault));
    EXPECT_EQ(decoded.status, 0) << Shown(decoded.err);
    EXPECT_TRUE(decoded.err.isEmpty()) << Shown(decoded.err);
    EXPECT_TRUE(SameBytes(decoded.out, variant.text()));
}

// Apart from the last, the rows change only letter case, blanks or the line end, none of which
// carry data. chopped(2) takes off the CR LF. The last row is the shortest document there is,
// unlike a file of zero bytes, which is refused.
INSTANTIATE_TEST_SUITE_P(
    Cli, DocumentVariants,
    ::testing::Values(
        Variant{"LowerCaseDigits", [] { return Letter().toLower(); }, LetterText},
        Variant{"WithoutLineEnd", [] { return Letter().chopped(2); }, LetterText},
        Variant{"LfLineEnd", [] { return Letter().chopped(2) + "\n"; }, LetterText},
        Variant{"FollowedByBlankLines", [] { return Letter() + "\r\n\r\n"; }, LetterText},
        Variant{"LeadingBlanks", [] { return " \t" + Letter(); }, LetterText},
        Variant{"CrLfAloneIsTheEmptyText", [] { return QByteArray("\r\n"); }, Nothing}),
    RowName<Variant>);

// ---------------------------------------------------------------------------
// Refusals: the exit status, nothing on standard output and one line on standard error.

struct Refusal {
    const char *name;
    QStringList args;
    // A null pointer writes no file at all, while the function Nothing writes one of zero bytes.
    QByteArray (*document)() = nullptr;  // written to the file "in" first
    std::optional<QByteArray> input = std::nullopt;
    std::optional<QByteArray> passphrase = std::nullopt;  // a passphrase file, given first
    std::optional<QByteArray> envPassphrase = std::nullopt;
    // In the tables, 1 stands for a document that does not decode, a wrong passphrase included. 2
    // stands for everything else: usage, files, unsuitable text and passphrases that cannot be
    // used.
    int status = 0;
    // Left empty, this matches any message, and only the status and the single line are checked.
    const char *says = "";  // part of the line on standard error
};

class Refusals : public Codec, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, EndWithTheirStatusAndOneErrorLine) {
    const Refusal &refusal = GetParam();
    // Registered for each row, though only two put it on the command line. An error message that
    // repeats the argument would fail the search in Run().
    Secret(kArgumentSecret);
    if (refusal.document) Write(QStringLiteral("in"), refusal.document());
    Invocation call{
        .args = refusal.args, .input = refusal.input, .envPassphrase = refusal.envPassphrase};
    // Without a passphrase in the row no option is added, so such rows reach the codec with
    // whatever they give themselves.
    if (refusal.passphrase) call = WithPassphraseFile(std::move(call), *refusal.passphrase);

    const Outcome outcome = Run(call);
    EXPECT_EQ(outcome.status, refusal.status) << Shown(outcome.err);
    // Partial text on standard output would look like a result to a script, so a refusal must
    // leave it empty. Only the size is printed, since the bytes could be decrypted text.
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.size() << " bytes on standard output";
    EXPECT_TRUE(IsOneErrorLine(outcome.err)) << Shown(outcome.err);
    EXPECT_TRUE(outcome.err.contains(refusal.says))
        << Shown(outcome.err) << "does not say: " << refusal.says;
}

// 5001 is 147 * 34 + 3, so three digits of a group remain: the cut falls inside a group and even
// inside a byte.
QByteArray LetterCutInAGroup() {
    return Letter().left(5001) + "\r\n";
}
// A hundred groups with their separators take 3400 characters. Leaving off the last two blanks
// ends the line right after a full group, so the layout is valid and only the content is
// incomplete.
QByteArray LetterCutAfterAGroup() {
    return Letter().left(34 * 100 - 2) + "\r\n";
}
// 32 digits are the first 16 bytes. The right passphrase is given with it, yet the rest of the
// document is missing.
QByteArray LetterFirstBlockOnly() {
    return Letter().left(32) + "\r\n";
}

// Parts of messages that several rows expect. The tests search for them within the line, so the
// wording around them may change freely.
const char *const kDamaged = "The file is damaged";
const char *const kInvalidUtf8 = "not valid UTF-8";
const char *const kLacks = "Windows-1252 lacks";

// All rows expect status 1. They separate two verdicts: a changed digit in the first block reads
// as a wrong key, just like another passphrase, while a cut or a change further on reads as
// damage. The last row's sample is read while the table is built, because `input` holds bytes and
// not a function.
INSTANTIATE_TEST_SUITE_P(
    Undecodable, Refusals,
    ::testing::Values(Refusal{.name = "ZeroByteFile",
                              .args = {"decode", "@in"},
                              .document = Nothing,
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = "The file is empty"},
                      Refusal{.name = "ZeroBytesOnStandardInput",
                              .args = {"decode"},
                              .input = QByteArray(),
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = "The file is empty"},
                      Refusal{.name = "PlainTextWithoutDigits",
                              .args = {"decode", "@in"},
                              .document = [] { return QByteArray("Hi Tom, you will win\r\n"); },
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = "Text not Hex data"},
                      Refusal{.name = "PlainProse",
                              .args = {"decode", "@in"},
                              .document = [] { return LetterText(); },
                              .passphrase = kStockDefault,
                              .status = 1},
                      Refusal{.name = "CutInsideAGroup",
                              .args = {"decode", "@in"},
                              .document = LetterCutInAGroup,
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = kDamaged},
                      Refusal{.name = "CutAfterAGroup",
                              .args = {"decode", "@in"},
                              .document = LetterCutAfterAGroup,
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = kDamaged},
                      Refusal{.name = "FirstBlockOnly",
                              .args = {"decode", "@in"},
                              .document = LetterFirstBlockOnly,
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = kDamaged},
                      Refusal{.name = "DigitChangedInTheFirstBlock",
                              .args = {"decode", "@in"},
                              .document = [] { return LetterWithDigitChanged(3); },
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = "Wrong Key"},
                      Refusal{.name = "DigitChangedInTheMiddle",
                              .args = {"decode", "@in"},
                              .document = [] { return LetterWithDigitChanged(34 * 200 + 5); },
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = kDamaged},
                      Refusal{.name = "LastDigitChanged",
                              .args = {"decode", "@in"},
                              .document = [] { return LetterWithDigitChanged(-3); },
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = kDamaged},
                      Refusal{.name = "AnotherPassphrase",
                              .args = {"decode", "@in"},
                              .document = Letter,
                              .passphrase = kOtherKey,
                              .status = 1,
                              .says = "Wrong Key"},
                      Refusal{.name = "AnotherPassphraseOnStandardInput",
                              .args = {"decode", "-"},
                              .input = Fixture("other-key.sx1"),
                              .passphrase = kStockDefault,
                              .status = 1,
                              .says = "Wrong Key"}),
    RowName<Refusal>);

// All rows expect status 2. Where a passphrase is given, it is there so that a missing one cannot
// be the reason for the refusal. In the two rows with a passphrase as an argument, the message
// must point to --passphrase-file and must not repeat the value.
INSTANTIATE_TEST_SUITE_P(
    Usage, Refusals,
    ::testing::Values(Refusal{.name = "NoCommand", .args = {}, .status = 2, .says = "no command"},
                      Refusal{.name = "OnlyOptions",
                              .args = {"--default-passphrase", "-o", "@out"},
                              .status = 2,
                              .says = "no command"},
                      Refusal{.name = "UnknownCommand",
                              .args = {"transcode", "@in"},
                              .status = 2,
                              .says = "unknown command"},
                      Refusal{.name = "UnknownOption",
                              .args = {"decode", "--frobnicate", "@in"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "unknown option"},
                      Refusal{.name = "PassphraseArgument",
                              .args = {"decode", "--passphrase", kArgumentSecret, "@in"},
                              .document = Letter,
                              .status = 2,
                              .says = "--passphrase-file"},
                      Refusal{.name = "PassphraseArgumentWithEquals",
                              .args = {"decode", "--passphrase=" + kArgumentSecret, "@in"},
                              .document = Letter,
                              .status = 2,
                              .says = "--passphrase-file"},
                      Refusal{.name = "TwoInputs",
                              .args = {"decode", "@in", "@in"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "only one input"},
                      Refusal{.name = "OutputWithoutValue",
                              .args = {"decode", "@in", "-o"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "-o needs a value"},
                      Refusal{.name = "OutputGivenTwice",
                              .args = {"decode", "-o", "@a", "-o", "@b", "@in"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "twice"},
                      Refusal{.name = "EmptyOutputName",
                              .args = {"decode", "-o", "", "@in"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "-o needs a file name"},
                      Refusal{.name = "LossyWithDecode",
                              .args = {"decode", "--lossy", "@in"},
                              .document = Letter,
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "--lossy"}),
    RowName<Refusal>);

// The passphrase and, where needed, the document are good in these rows, so the path is the only
// thing left to refuse. "@" is the test's folder itself, and "nowhere" is a folder that no test
// creates.
INSTANTIATE_TEST_SUITE_P(Io, Refusals,
                         ::testing::Values(Refusal{.name = "MissingInput",
                                                   .args = {"decode", "@absent.sx1"},
                                                   .passphrase = kStockDefault,
                                                   .status = 2,
                                                   .says = "cannot read"},
                                           Refusal{.name = "InputIsAFolder",
                                                   .args = {"decode", "@"},
                                                   .passphrase = kStockDefault,
                                                   .status = 2,
                                                   .says = "cannot read"},
                                           Refusal{.name = "OutputIsAFolder",
                                                   .args = {"decode", "-o", "@", "@in"},
                                                   .document = Letter,
                                                   .passphrase = kStockDefault,
                                                   .status = 2,
                                                   .says = "cannot write"},
                                           Refusal{.name = "OutputInAMissingFolder",
                                                   .args = {"encode", "-o", "@nowhere/out.sx1"},
                                                   .input = "text",
                                                   .passphrase = kStockDefault,
                                                   .status = 2,
                                                   .says = "cannot write"}),
                         RowName<Refusal>);

// Two kinds of refusal: valid characters without a place in the code page, and bytes that are not
// UTF-8. C0 AF is "/" spelled in two bytes, ED A0 80 would be the surrogate D800, and E2 82 is a
// euro sign without its last byte. Texts with a NUL are built with an explicit length, because a
// plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Text, Refusals,
    ::testing::Values(Refusal{.name = "CharacterTheCodePageLacks",
                              .args = {"encode"},
                              .input = "snow \u2603 man",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kLacks},
                      Refusal{.name = "CharacterOutsideThePlane",
                              .args = {"encode", "@in"},
                              .document = [] { return QByteArray("smile \U0001F600"); },
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kLacks},
                      Refusal{.name = "StrayContinuationByte",
                              .args = {"encode"},
                              .input = "caf\xA9",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kInvalidUtf8},
                      Refusal{.name = "Windows1252BytesInsteadOfUtf8",
                              .args = {"encode"},
                              .input = "caf\xE9 5 \x80",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kInvalidUtf8},
                      Refusal{.name = "OverlongEncoding",
                              .args = {"encode"},
                              .input = "\xC0\xAF",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kInvalidUtf8},
                      Refusal{.name = "EncodedSurrogate",
                              .args = {"encode"},
                              .input = "\xED\xA0\x80",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kInvalidUtf8},
                      Refusal{.name = "SequenceCutAtTheEnd",
                              .args = {"encode"},
                              .input = "5 \xE2\x82",
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = kInvalidUtf8},
                      Refusal{.name = "NulCharacter",
                              .args = {"encode"},
                              .input = QByteArray("before\0after", 12),
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "NUL"},
                      Refusal{.name = "NulCharacterEvenWhenLossy",
                              .args = {"encode", "--lossy"},
                              .input = QByteArray("\0", 1),
                              .passphrase = kStockDefault,
                              .status = 2,
                              .says = "NUL"}),
    RowName<Refusal>);

// An empty passphrase is an error of its own and does not fall through to another source. In the
// second row the right passphrase stands on line two and must not be picked up. In UTF-16 the
// stock passphrase has a zero as its second byte, hence the NUL message. The last row offers the
// right passphrase on standard input, where it counts as text.
INSTANTIATE_TEST_SUITE_P(
    Passphrase, Refusals,
    ::testing::Values(
        Refusal{.name = "EmptyPassphraseFile",
                .args = {"decode", "@in"},
                .document = Letter,
                .passphrase = "",
                .status = 2,
                .says = "the passphrase is empty"},
        Refusal{.name = "PassphraseFileWithEmptyFirstLine",
                .args = {"decode", "@in"},
                .document = Letter,
                .passphrase = "\n" + kStockDefault,
                .status = 2,
                .says = "the passphrase is empty"},
        Refusal{.name = "PassphraseFileNotUtf8",
                .args = {"encode"},
                .input = "text",
                .passphrase = "\xC4\xD6\xDC-key",
                .status = 2,
                .says = kInvalidUtf8},
        // A passphrase is cut at a NUL on its way into the engine, so one is refused.
        Refusal{.name = "PassphraseFileStartingWithNul",
                .args = {"encode"},
                .input = "text",
                .passphrase = QByteArray("\0zz", 3),
                .status = 2,
                .says = "NUL"},
        Refusal{.name = "Utf16PassphraseFile",
                .args = {"decode", "@in"},
                .document = Letter,
                .passphrase = Utf16(kStockDefault),  // as some editors save it
                .status = 2,
                .says = "NUL"},
        Refusal{.name = "MissingPassphraseFile",
                .args = {"decode", "--passphrase-file", "@absent", "@in"},
                .document = Letter,
                .status = 2,
                .says = "cannot read the passphrase file"},
        Refusal{.name = "PassphraseFileIsAFolder",
                .args = {"decode", "--passphrase-file", "@", "@in"},
                .document = Letter,
                .status = 2,
                .says = "cannot read the passphrase file"},
        Refusal{.name = "EmptyEnvironmentVariable",
                .args = {"decode", "@in"},
                .document = Letter,
                .envPassphrase = "",
                .status = 2,
                .says = "the passphrase is empty"},
        // Without a terminal the prompt cannot ask, and standard input is no passphrase.
        Refusal{.name = "NoPassphraseAndNoTerminal",
                .args = {"decode", "@in"},
                .document = Letter,
                .status = 2,
                .says = "no passphrase"},
        Refusal{.name = "NoPassphraseWhileReadingStandardInput",
                .args = {"encode"},
                .input = kStockDefault + "\n",
                .status = 2,
                .says = "no passphrase"}),
    RowName<Refusal>);

// ---------------------------------------------------------------------------
// The output file is replaced whole or not at all.

struct Replacement {
    const char *name;
    QStringList args;                    // each writes "-o @out"
    QByteArray (*document)() = nullptr;  // written to the file "in" first
    std::optional<QByteArray> input = std::nullopt;
    // Not optional here: a passphrase file is written for each row, so a refusal comes from the
    // cause the row is named after.
    QByteArray passphrase = kStockDefault;
    int status = 0;
    // A null pointer makes the test expect the old content, byte for byte.
    QByteArray (*result)() = nullptr;  // what "out" holds afterwards; absent: as before
};

class OutputReplacement : public Codec, public ::testing::WithParamInterface<Replacement> {};

TEST_P(OutputReplacement, IsAllOrNothing) {
    const Replacement &row = GetParam();
    // Longer than any result, so that a new file written over the old one shows.
    const QByteArray old = Repeat("previous content\r\n", 4096);
    Write(QStringLiteral("out"), old);
    if (row.document) Write(QStringLiteral("in"), row.document());
    // Built before the listing below, because it writes the passphrase file, which would otherwise
    // count as something the codec left behind.
    const Invocation call =
        WithPassphraseFile({.args = row.args, .input = row.input}, row.passphrase);
    const std::vector<std::string> before = Listing();

    const Outcome outcome = Run(call);
    EXPECT_EQ(outcome.status, row.status) << Shown(outcome.err);
    EXPECT_TRUE(outcome.out.isEmpty());
    // "out" existed before, so the list stays the same on success too. A temporary file left
    // beside it or in "tmp" would show here.
    EXPECT_EQ(Listing(), before);
    // On failure the old content must be whole. On success a rest of the longer old content would
    // show as a difference in size.
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("out")), row.result ? row.result() : old));
}

// The first three rows replace the file. The others fail at different stages, from the passphrase
// and a missing input to damage found while decoding and a character refused while encoding, and
// each must leave the file alone.
INSTANTIATE_TEST_SUITE_P(Cli, OutputReplacement,
                         ::testing::Values(Replacement{.name = "DecodedText",
                                                       .args = {"decode", "-o", "@out", "@in"},
                                                       .document = Letter,
                                                       .result = LetterText},
                                           Replacement{.name = "EncodedDocument",
                                                       .args = {"encode", "-o", "@out", "@in"},
                                                       .document = LetterText,
                                                       .result = Letter},
                                           Replacement{.name = "EmptyDocument",
                                                       .args = {"encode", "-o", "@out"},
                                                       .input = QByteArray(),
                                                       .result = [] { return QByteArray("\r\n"); }},
                                           Replacement{.name = "WrongKeyKeepsTheOldOutput",
                                                       .args = {"decode", "-o", "@out", "@in"},
                                                       .document = Letter,
                                                       .passphrase = kOtherKey,
                                                       .status = 1},
                                           Replacement{.name = "DamagedDocumentKeepsTheOldOutput",
                                                       .args = {"decode", "-o", "@out", "@in"},
                                                       .document = LetterCutInAGroup,
                                                       .status = 1},
                                           Replacement{.name = "ZeroByteDocumentKeepsTheOldOutput",
                                                       .args = {"decode", "-o", "@out", "@in"},
                                                       .document = Nothing,
                                                       .status = 1},
                                           Replacement{.name = "MissingInputKeepsTheOldOutput",
                                                       .args = {"decode", "-o", "@out", "@absent"},
                                                       .status = 2},
                                           Replacement{.name = "EmptyPassphraseKeepsTheOldOutput",
                                                       .args = {"decode", "-o", "@out", "@in"},
                                                       .document = Letter,
                                                       .passphrase = "",
                                                       .status = 2},
                                           Replacement{
                                               .name = "NulInThePassphraseKeepsTheOldOutput",
                                               .args = {"encode", "-o", "@out"},
                                               .input = "text",
                                               .passphrase = QByteArray("\0zz", 3),
                                               .status = 2},
                                           Replacement{.name = "RefusedCharacterKeepsTheOldOutput",
                                                       .args = {"encode", "-o", "@out"},
                                                       .input = "snow \u2603",
                                                       .status = 2},
                                           Replacement{.name = "InvalidUtf8KeepsTheOldOutput",
                                                       .args = {"encode", "-o", "@out"},
                                                       .input = "caf\xE9",
                                                       .status = 2}),
                         RowName<Replacement>);

// Here no old file exists, so what counts is that neither the missing folder nor a temporary file
// is created.
TEST_F(Codec, OutputIntoAMissingFolderWritesNothing) {
    Write(QStringLiteral("in"), Letter());
    const Invocation call =
        WithPassphraseFile({.args = {"decode", "-o", "@nowhere/out.txt", "@in"}}, kStockDefault);
    // Taken after the passphrase file is written, which belongs to the state before the run.
    const std::vector<std::string> before = Listing();
    const Outcome outcome = Run(call);
    EXPECT_EQ(outcome.status, 2) << Shown(outcome.err);
    EXPECT_TRUE(IsOneErrorLine(outcome.err)) << Shown(outcome.err);
    EXPECT_EQ(Listing(), before);
}

// Standard output on a full disk: the result did not arrive, so it is no success.
TEST_F(Codec, UnwritableStandardOutputIsAnIoError) {
    const QString full = QStringLiteral("/dev/full");
    // Not every system has this device, on which each write fails for lack of space.
    if (!QFileInfo::exists(full)) GTEST_SKIP() << "no /dev/full here";
    Write(QStringLiteral("doc.sx1"), Letter());
    Write(QStringLiteral("text.txt"), LetterText());
    for (const char *command : {"decode", "encode"}) {
        const QString in = std::string_view(command) == "decode" ? "@doc.sx1" : "@text.txt";
        QProcess process;
        // Run() is not used because it collects standard output, which has to go to the device
        // here. Its checks are therefore repeated by hand below.
        Prepare(process, WithPassphraseFile({.args = {command, in}}, kStockDefault));
        // Has to be set before the start, as the redirection is made when the child is created.
        process.setStandardOutputFile(full);
        process.start();
        ASSERT_TRUE(process.waitForFinished(120000)) << command;
        const QByteArray err = process.readAllStandardError();
        ExpectNoSecret(err, "standard error");
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << command;
        // The document and the passphrase are good, so the status must be that of an I/O error, 2,
        // and not 1 for a bad document.
        EXPECT_EQ(process.exitCode(), 2) << command << ": " << Shown(err);
        EXPECT_TRUE(IsOneErrorLine(err)) << command << ": " << Shown(err);
        EXPECT_TRUE(err.contains("cannot write standard output")) << Shown(err);
    }
}

// ---------------------------------------------------------------------------
// Real processes in real trouble: killed, racing each other, on a full device.

// How many bytes the process has handed to write() so far; -1 once it is gone.
qint64 BytesWrittenBy(qint64 pid) {
    // The kernel keeps these counters for each process as lines of a name and a number.
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    // The entry disappears with the process, so a failed open is taken as its end.
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // "wchar: " has seven characters, so mid(7) leaves the number: "wchar: 4096" gives 4096.
        // The figure counts bytes handed over, whether or not they have reached a disk.
        if (line.startsWith("wchar: ")) return line.mid(7).toLongLong();
    }
    // A report without that line also counts as gone, which ends the caller's loop instead of
    // letting it run to the deadline.
    return -1;
}

// Needs a moment when writing has surely begun but is far from done. The test watches the
// process's write counter to find it, rather than guessing a delay.
TEST_F(Codec, KilledWhileWritingLeavesTheOldOutput) {
    if (!QFileInfo::exists(QStringLiteral("/proc/self/io"))) GTEST_SKIP() << "no /proc here";
    // A complete document as old content: afterwards it must still be there in full.
    Write(QStringLiteral("out"), Letter());
    // About 200 MB of document: far more than is written when the kill comes.
    Write(QStringLiteral("big.txt"),
          Repeat("The quick brown fox jumps over the lazy dog.\r\n", 22000));
    const Invocation call =
        WithPassphraseFile({.args = {"encode", "-o", "@out", "@big.txt"}}, kStockDefault);
    // The passphrase file and the big text are part of this list, so what differs later comes from
    // the codec.
    const std::vector<std::string> before = Listing();

    QProcess process;
    Prepare(process, call);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000));
    const QDeadlineTimer deadline(60000);
    qint64 written = 0;
    // Waits for 16 MiB, 16777216 bytes. The loop also ends when the process is gone, reported as
    // -1, or when a minute has passed.
    while (written >= 0 && written < (qint64{16} << 20) && !deadline.hasExpired()) {
        ::usleep(2000);
        written = BytesWrittenBy(process.processId());
    }
    // Fails in both other cases, since -1 and a count that stayed too low are below the mark.
    // Without this check the test could pass without having interrupted anything.
    ASSERT_GE(written, qint64{16} << 20) << "the codec ended before it could be killed";
    process.kill();  // SIGKILL: no handler, no cleanup of its own
    ASSERT_TRUE(process.waitForFinished(10000));
    // QProcess reports death by a signal as a crash. A normal exit would mean that the codec
    // finished before the kill reached it.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    EXPECT_TRUE(SameBytes(Read(QStringLiteral("out")), Letter()));
    // The codec cannot tidy up after this signal, so the list stays equal only if the unfinished
    // output had no name in the folder at that moment.
    EXPECT_EQ(Listing(), before) << "a file was left beside the output";
}

// Each writer replaces the file whole, so the last rename wins and the other's
// document is simply gone: never a mix of the two.
TEST_F(Codec, TwoWritersAtOnceLeaveOneWholeDocument) {
    // The texts differ in every line and in length, 126000 against 150000 bytes, so a document
    // mixed from both can equal neither.
    const QByteArray texts[] = {Repeat("first writer's line\r\n", 6000),
                                Repeat("second writer's text, longer\r\n", 5000)};
    Write(QStringLiteral("a.txt"), texts[0]);
    Write(QStringLiteral("b.txt"), texts[1]);
    // Made once and shared by all processes. A file for each run would change the count checked at
    // the end.
    const QString passphrase = PassphraseFile(kStockDefault);
    // Which writer finishes last is left to chance, so the race is run several times. From the
    // second round on both replace an existing file.
    for (int round = 0; round < 3; ++round) {
        QProcess writers[2];
        for (int i = 0; i < 2; ++i) {
            Prepare(writers[i], {.args = {"--passphrase-file", passphrase, "encode", "-o", "@out",
                                          i == 0 ? "@a.txt" : "@b.txt"}});
        }
        // Both are started before either is waited for; waiting inside this loop would run them
        // one after the other.
        for (QProcess &writer : writers) writer.start();
        for (QProcess &writer : writers) {
            ASSERT_TRUE(writer.waitForFinished(120000));
            EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
            // Losing the race is no error: the writer whose document was replaced has still done
            // its work and reports success.
            EXPECT_EQ(writer.exitCode(), 0) << Shown(writer.readAllStandardError());
        }
        const Outcome decoded = Run({.args = {"--passphrase-file", passphrase, "decode", "@out"}});
        ASSERT_EQ(decoded.status, 0) << "round " << round << ": " << Shown(decoded.err);
        // Either text is right. Compared with == inside EXPECT_TRUE so that the long contents are
        // not printed.
        EXPECT_TRUE(decoded.out == texts[0] || decoded.out == texts[1]) << "round " << round;
    }
    // The list goes into subfolders, so a temporary file left in "tmp" would be counted as well.
    EXPECT_EQ(Listing().size(), std::size_t{5});  // tmp, a.txt, b.txt, the passphrase, out
}

// A device node of the test's own: were it replaced, the machine's /dev/full is safe.
TEST_F(Codec, FullDeviceAsOutputIsAnIoErrorAndStaysADevice) {
    const QString full = Path(QStringLiteral("full"));
    // Making a device node usually needs special rights, so an ordinary user's run ends here as
    // skipped.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "devices cannot be made here";
    }
    Write(QStringLiteral("doc.sx1"), Letter());
    Write(QStringLiteral("text.txt"), LetterText());
    for (const char *command : {"decode", "encode"}) {
        const QString in = std::string_view(command) == "decode" ? "@doc.sx1" : "@text.txt";
        // Named with -o, the device is opened by the codec itself, unlike the test above, where it
        // is inherited as standard output.
        const Outcome outcome =
            Run(WithPassphraseFile({.args = {command, "-o", "@full", in}}, kStockDefault));
        EXPECT_EQ(outcome.status, 2) << command << ": " << Shown(outcome.err);
        EXPECT_TRUE(IsOneErrorLine(outcome.err)) << Shown(outcome.err);
        // The system's own reason has to reach the user, not just the fact that writing failed.
        EXPECT_TRUE(outcome.err.contains("No space left on device")) << Shown(outcome.err);
        struct stat after {};
        // lstat does not follow links, so a symbolic link put in the device's place would be
        // noticed too.
        ASSERT_EQ(::lstat(QFile::encodeName(full).constData(), &after), 0);
        // Replacing the output by renaming a new file over it, as is right for ordinary files,
        // would leave a regular file here.
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << command << " replaced the device";
    }
}

// ---------------------------------------------------------------------------
// --lossy

struct Lossy {
    const char *name;
    QByteArray text;
    QByteArray stored;
};

class LossyEncoding : public Codec, public ::testing::WithParamInterface<Lossy> {};

// What was stored is seen by decoding the document again, as the document itself does not show it.
TEST_P(LossyEncoding, StoresAQuestionMarkForEachMissingCharacter) {
    const Lossy &row = GetParam();
    const QString key = PassphraseFile(kOtherKey);
    const Outcome encoded = Run(
        {.args = {"encode", "--lossy", "--passphrase-file", key, "-o", "@doc"}, .input = row.text});
    ASSERT_EQ(encoded.status, 0) << Shown(encoded.err);
    // The replacement is what the option asks for, so it must pass without a message.
    EXPECT_TRUE(encoded.err.isEmpty()) << Shown(encoded.err);
    const Outcome decoded = Run({.args = {"decode", "--passphrase-file", key, "@doc"}});
    EXPECT_EQ(decoded.status, 0) << Shown(decoded.err);
    EXPECT_TRUE(SameBytes(decoded.out, row.stored));
}

// A character counts once however it is coded: U+1F600 takes two units in UTF-16 but gives one
// mark. The combining accent is not merged with its "e", so the letter stays and the accent
// becomes the mark. Line breaks and characters that the code page has are kept.
INSTANTIATE_TEST_SUITE_P(
    Cli, LossyEncoding,
    ::testing::Values(Lossy{"CharacterInThePlane", "snow \u2603 man", "snow ? man"},
                      Lossy{"CharacterOutsideThePlaneIsOneMark", "a\U0001F600b", "a?b"},
                      Lossy{"CombiningMark", "e\u0301", "e?"},
                      Lossy{"OnlyMissingCharacters", "\u2603\u2603\r\n\u4E2D", "??\r\n?"},
                      Lossy{"KeepsWhatTheCodePageHas",
                            "5 \u20AC \u2013 \u201Cq\u201D \u2603 \u00FF",
                            "5 \u20AC \u2013 \u201Cq\u201D ? \u00FF"}),
    RowName<Lossy>);

// The option may affect only characters that the code page lacks, so for this text the document
// must equal the sample made without it.
TEST_F(Codec, LossyChangesNothingWhenNoCharacterIsMissing) {
    Write(QStringLiteral("in"), LetterText());
    const Outcome encoded =
        Run(WithPassphraseFile({.args = {"encode", "--lossy", "@in"}}, kStockDefault));
    EXPECT_EQ(encoded.status, 0) << Shown(encoded.err);
    EXPECT_TRUE(SameBytes(encoded.out, Letter()));
}

// ---------------------------------------------------------------------------
// Where the passphrase comes from.

struct Precedence {
    const char *name;
    std::optional<QByteArray> file;  // its content
    std::optional<QByteArray> env;
    // Stands for the --default-passphrase option, which may be present together with the other
    // sources.
    bool useDefault;
    QByteArray winner;
};

class PassphraseSources : public Codec, public ::testing::WithParamInterface<Precedence> {};

// The document is written with the sources of the row and must open under the
// winner alone, given explicitly, and under no other candidate.
TEST_P(PassphraseSources, FirstGivenSourceWins) {
    const Precedence &row = GetParam();
    const QByteArray text = "precedence probe\r\n";
    // The sources are added to the call one by one, so that a row can combine them freely.
    Invocation call{.args = {"encode", "-o", "@doc"}, .input = text, .envPassphrase = row.env};
    if (row.useDefault) call.args << QStringLiteral("--default-passphrase");
    if (row.file) call = WithPassphraseFile(std::move(call), *row.file);
    const Outcome encoded = Run(call);
    ASSERT_EQ(encoded.status, 0) << Shown(encoded.err);

    // The winner is listed by itself because it may be none of the fixed ones, as with the
    // passphrase that has blanks around it. In that row the same passphrase without blanks is a
    // candidate too and must fail.
    std::vector<QByteArray> candidates = {kOtherKey, kUmlautKey, BuildDefault(), row.winner};
    std::sort(candidates.begin(), candidates.end());
    // Removes doubles, such as a winner that is also a fixed candidate, so each is tried once.
    // unique() drops only neighbours, hence the sorting before it.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const QByteArray &candidate : candidates) {
        const bool wins = candidate == row.winner;
        // Each candidate comes as a passphrase file, the first in rank, so the check does not rest
        // on the order being tested.
        const Outcome decoded = Run(WithPassphraseFile({.args = {"decode", "@doc"}}, candidate));
        // A candidate that loses must be refused as a wrong key with status 1. Any other failure,
        // such as 2 for a usage error, would prove nothing about the key.
        EXPECT_EQ(decoded.status, wins ? 0 : 1)
            << (wins ? "the winner does not open it: " : "another passphrase opens it: ")
            << Shown(decoded.err);
        if (wins) {
            EXPECT_TRUE(SameBytes(decoded.out, text));
        }
    }
}

// The order that the rows fix is file, then environment, then built-in default. The last four are
// about reading the file: only the first line counts, without its CR LF or LF; blanks at its ends
// belong to the passphrase; a UTF-8 byte order mark in front does not.
INSTANTIATE_TEST_SUITE_P(
    Cli, PassphraseSources,
    ::testing::Values(Precedence{"FileAlone", kOtherKey, std::nullopt, false, kOtherKey},
                      Precedence{"EnvironmentAlone", std::nullopt, kUmlautKey, false, kUmlautKey},
                      Precedence{"DefaultAlone", std::nullopt, std::nullopt, true, BuildDefault()},
                      Precedence{"FileBeforeEnvironment", kOtherKey, kUmlautKey, false, kOtherKey},
                      Precedence{"FileBeforeDefault", kUmlautKey, std::nullopt, true, kUmlautKey},
                      Precedence{"EnvironmentBeforeDefault", std::nullopt, kOtherKey, true,
                                 kOtherKey},
                      Precedence{"FileBeforeBoth", kUmlautKey, kOtherKey, true, kUmlautKey},
                      Precedence{"FileFirstLineEndingInCrLf", kOtherKey + "\r\nsecond line\r\n",
                                 std::nullopt, false, kOtherKey},
                      Precedence{"FileFirstLineEndingInLf", kUmlautKey + "\n" + kOtherKey,
                                 std::nullopt, false, kUmlautKey},
                      Precedence{"FileLineKeepsItsBlanks", " " + kOtherKey + " ", std::nullopt,
                                 false, " " + kOtherKey + " "},
                      Precedence{"FileByteOrderMarkIsNoPartOfIt", "\xEF\xBB\xBF" + kOtherKey,
                                 std::nullopt, false, kOtherKey}),
    RowName<Precedence>);

TEST_F(Codec, DashAsOutputIsStandardOutput) {
    const Outcome encoded = Run(
        WithPassphraseFile({.args = {"encode", "-o", "-"}, .input = LetterText()}, kStockDefault));
    EXPECT_EQ(encoded.status, 0) << Shown(encoded.err);
    EXPECT_TRUE(SameBytes(encoded.out, Letter()));
    // The codec runs in the test's own working directory, where a file with the name "-" would
    // have appeared.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("-"))));
}

// Every run is searched anyway; this one walks all paths a passphrase could leak by,
// with a passphrase from each source, and searches again in the end.
TEST_F(Codec, NoOutputOrFileHoldsThePassphrase) {
    // In the code page this is longer than 16 bytes, so the forms cut to the key length differ
    // from the whole and are searched for as well.
    const QByteArray secret = "\xC3\x84-distinctive passphrase-\xC3\xBF";
    // Characters that Windows-1252 has and Latin-1 lacks: the euro sign, the per mille
    // sign and a Y with diaeresis, which become the key bytes 80, 89 and 9F.
    const QByteArray beyondLatin1 = "\xE2\x82\xAC\xE2\x80\xB0 cp1252 key \xC5\xB8";
    // Registered before the first run, so that each call is searched for both, not just for the
    // one it uses.
    Secret(secret);
    Secret(beyondLatin1);
    Write(QStringLiteral("text.txt"), LetterText());
    const QString file = PassphraseFile(secret + "\r\n");
    const QString other = PassphraseFile(beyondLatin1 + "\n");
    // Differs from the right passphrase in its first character, so it makes another key. The
    // mistyped passphrase must not show up anywhere either.
    const QString wrong = PassphraseFile("x" + beyondLatin1);
    // The order matters: the first call writes the document that later ones decode, and the same
    // holds for "doc2". Between them the calls cover success, a wrong passphrase, a refused
    // character and a damaged document.
    const std::vector<Invocation> calls = {
        {.args = {"encode", "--passphrase-file", file, "-o", "@doc", "@text.txt"}},
        {.args = {"encode", "@text.txt"}, .envPassphrase = secret},
        {.args = {"decode", "--passphrase-file", file, "-o", "@back.txt", "@doc"}},
        {.args = {"decode", "@doc"}, .envPassphrase = secret},
        {.args = {"decode", "-o", "@wrong.txt", "@doc"}, .envPassphrase = "x" + secret},
        {.args = {"encode", "-o", "@refused"}, .input = "\u2603", .envPassphrase = secret},
        {.args = {"decode", "--default-passphrase", "@doc"}},
        {.args = {"encode", "--passphrase-file", other, "-o", "@doc2"}, .input = LetterText()},
        {.args = {"encode", "@text.txt"}, .envPassphrase = beyondLatin1},
        {.args = {"decode", "-o", "@back2.txt", "@doc2"}, .envPassphrase = beyondLatin1},
        {.args = {"decode", "--passphrase-file", wrong, "-o", "@wrong2.txt", "@doc2"}},
        {.args = {"decode", "--passphrase-file", other, "-o", "@damaged.txt"},
         .input = LetterWithDigitChanged(-40)},
    };
    // One status for each call at the same position, so the two lists have to be changed together.
    const std::vector<int> statuses = {0, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(Run(calls[i]).status, statuses[i]) << "call " << i;
    }
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("back.txt")), LetterText()));
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("back2.txt")), LetterText()));
    // TearDown() searches once more. Doing it here as well ties a failure to the end of this list
    // of calls.
    ExpectNoSecretInFiles();
}

// A terminal of the test's own, which becomes the codec's controlling terminal.
class Terminal {
public:
    // Each failing step leaves slave_ empty, which Open() reports, so a test can skip where no
    // terminal can be made.
    Terminal() {
        // O_NOCTTY keeps this terminal from becoming that of the test process itself.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The other side can be opened only after access to it has been granted and it has been
        // unlocked, in this order.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        // ptsname returns a buffer that a later call may overwrite, so the name is copied at once.
        if (const char *name = ::ptsname(master_)) slave_ = name;
    }
    ~Terminal() {
        if (master_ >= 0) ::close(master_);
    }
    // Not copyable, since two objects would close the same descriptor.
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool Open() const { return !slave_.empty(); }
    // Runs in the child: a new session whose first terminal opened is this one.
    std::function<void()> MakeControlling() const {
        // The name is captured by value, so the function handed to QProcess does not depend on
        // this object.
        return [slave = slave_] {
            ::setsid();
            // After setsid() the child leads a session without a terminal. Opening one without
            // O_NOCTTY then makes it the controlling terminal, so the two calls must stay in this
            // order.
            const int fd = ::open(slave.c_str(), O_RDWR);
            // The descriptor is not needed further, as the session keeps its terminal without it.
            // Numbers 0 to 2 are spared because they are the standard streams.
            if (fd > 2) ::close(fd);
        };
    }
    // Everything the codec wrote to the terminal so far, waiting up to `ms`.
    void Read(int ms) {
        pollfd ready{master_, POLLIN, 0};
        // A timeout gives 0 and an error -1; in both cases there is nothing to read and the text
        // collected so far stays as it is.
        if (::poll(&ready, 1, ms) <= 0) return;
        char buffer[256];
        // Takes at most 256 bytes per call and leaves the rest for the next one, which is why
        // callers read in a loop.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Reading fails once the other side is closed, which is normal after the codec has ended
        // and is passed over.
        if (n > 0) shown.append(buffer, static_cast<qsizetype>(n));
    }
    // Writes to the master side, which the codec sees as keys pressed. A partial write counts as a
    // failure.
    void Type(const QByteArray &keys) const {
        EXPECT_EQ(::write(master_, keys.constData(), static_cast<std::size_t>(keys.size())),
                  keys.size());
    }

    QByteArray shown;  // what the codec wrote to the terminal

private:
    int master_ = -1;
    std::string slave_;
};

// The prompt is the one source a person types into: it must echo nothing, and the
// passphrase typed must show nowhere, whether it opens the document or not.
TEST_F(Codec, PromptedPassphraseIsNotEchoedAndShowsNowhere) {
    // Holds a euro sign, so the typed UTF-8 has to go through the same conversion as the other
    // sources for the document to open.
    const QByteArray secret = "typed \xE2\x82\xAC-secret";
    Secret(secret);
    // The mistyped variant is registered too, as it must not show either.
    Secret("x" + secret);
    struct Prompted {
        Invocation call;
        QByteArray typed;
        int status;
    };
    // The rows build on each other: the first writes the document that the other two open. It also
    // pipes its text in, which shows that the prompt reads from the terminal and not from standard
    // input.
    const std::vector<Prompted> rows = {
        {{.args = {"encode", "-o", "@doc"}, .input = LetterText()}, secret, 0},
        {{.args = {"decode", "-o", "@back.txt", "@doc"}}, secret, 0},
        {{.args = {"decode", "-o", "@wrong.txt", "@doc"}}, "x" + secret, 1},
    };
    for (const Prompted &row : rows) {
        // A new terminal for each row, so that `shown` holds the output of one run only.
        Terminal terminal;
        if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal here";
        QProcess process;
        Prepare(process, row.call);
        // Has to come after Prepare(), whose own modifier it replaces; that one leaves the codec
        // without any terminal.
        process.setChildProcessModifier(terminal.MakeControlling());
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
        if (row.call.input) {
            process.write(*row.call.input);
            process.closeWriteChannel();
        }
        const QDeadlineTimer deadline(60000);
        bool typed = false;
        // Serves the terminal and the process in turn, 20 ms each, because the codec waits for an
        // answer that depends on what it has shown.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            terminal.Read(20);
            // Typing waits for the prompt, since keys sent earlier could still be echoed by the
            // terminal. The text is collected across reads, so a prompt that arrives in pieces is
            // recognised too.
            if (!typed && terminal.shown.contains("Passphrase: ")) {
                // The line end completes the entry, as the Enter key would.
                terminal.Type(row.typed + "\n");
                typed = true;
            }
            // Besides pausing, this lets QProcess pass on buffered input and notice the end of the
            // process.
            process.waitForFinished(20);
        }
        ASSERT_EQ(process.state(), QProcess::NotRunning) << "sealix-codec did not finish";
        // Fetches what was written between the last read and the exit, without waiting, so the
        // search below sees it too.
        terminal.Read(0);
        // A codec that took its passphrase from elsewhere could still end with the right status,
        // so the prompt itself is checked.
        EXPECT_TRUE(typed) << "no prompt on the terminal";
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), row.status) << Shown(err);
        ExpectNoSecret(terminal.shown, "the terminal");
        ExpectNoSecret(process.readAllStandardOutput(), "standard output");
        ExpectNoSecret(err, "standard error");
    }
    // Proves that the typed passphrase opened the document, and that the wrong attempt afterwards
    // left this file alone.
    EXPECT_TRUE(SameBytes(Read(QStringLiteral("back.txt")), LetterText()));
}

// ---------------------------------------------------------------------------
// --help and --version

struct Information {
    const char *name;
    QStringList args;
    QByteArray begins;
    bool whole;  // the output is exactly `begins`
};

class InformationRequests : public Codec, public ::testing::WithParamInterface<Information> {};

// Run without input or passphrase: a request for information must be answered without either, even
// after a command that would need them.
TEST_P(InformationRequests, GoToStandardOutput) {
    const Information &row = GetParam();
    const Outcome outcome = Run({.args = row.args});
    EXPECT_EQ(outcome.status, 0) << Shown(outcome.err);
    EXPECT_TRUE(outcome.err.isEmpty()) << Shown(outcome.err);
    if (row.whole) {
        // Compared as strings so that a difference is printed in readable form; nothing in this
        // output is secret.
        EXPECT_EQ(outcome.out.toStdString(), row.begins.toStdString());
    } else {
        EXPECT_TRUE(outcome.out.startsWith(row.begins)) << outcome.out.toStdString();
    }
}

// The options work alone and after a command, in which case the command is not carried out.
INSTANTIATE_TEST_SUITE_P(
    Cli, InformationRequests,
    ::testing::Values(
        Information{"Version", {"--version"}, "sealix-codec 1.0\n", true},
        Information{"VersionAfterACommand", {"encode", "--version"}, "sealix-codec 1.0\n", true},
        Information{"Help", {"--help"}, "Usage: sealix-codec encode", false},
        Information{"ShortHelp", {"-h"}, "Usage: sealix-codec encode", false},
        Information{
            "HelpAfterACommand", {"decode", "--help"}, "Usage: sealix-codec encode", false}),
    RowName<Information>);

// ---------------------------------------------------------------------------
// Junk of any size is judged as it streams by, not held in memory.

TEST_F(Codec, GigabyteOfJunkIsRefusedInBoundedMemory) {
    constexpr qint64 kTotal = qint64{1} << 30;
    // 256 MiB, a quarter of what is sent, so a codec that keeps the whole input in memory goes
    // over the limit.
    constexpr long long kMaxResidentKiB = 256 * 1024;
    const QString timer = QStringLiteral("/usr/bin/time");
#if defined(SEALIX_SANITIZED)
    // The sanitizers' shadow memory and quarantine of freed blocks count as resident,
    // so the figure would say nothing about the codec; the refusal is still checked.
    const bool measured = false;
#else
    // Without this tool the test still checks the refusal and reports the measurement as skipped.
    const bool measured = QFileInfo(timer).isExecutable();
#endif

    QProcess process;
    // The empty input only keeps standard input a pipe instead of the null device; Prepare()
    // itself writes nothing. The junk follows through the same pipe.
    Prepare(process, {.args = {"decode", "--default-passphrase"}, .input = QByteArray()});
    if (measured) {
        // The codec and its arguments become arguments of the timer, which writes the peak memory
        // in KiB to the file "rss". program() has to be read before setProgram() replaces it.
        process.setArguments(
            QStringList{"-f", "%M", "-o", Path(QStringLiteral("rss")), process.program()} +
            process.arguments());
        process.setProgram(timer);
    }
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();

    // Far above what a machine needs, so that only a hang fails here.
    const QDeadlineTimer deadline(240000);
    std::vector<char> chunk(std::size_t{1} << 20);
    // A xorshift generator: any start but zero will do, since zero would stay zero. The same start
    // gives the same junk in each run, so a failure can be repeated.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    qint64 sent = 0;
    // A codec that refuses early and exits is fine, so sending stops as soon as the process no
    // longer runs.
    while (sent < kTotal && process.state() == QProcess::Running && !deadline.hasExpired()) {
        // QProcess buffers without limit. Holding back above 8 MiB keeps the test from piling up
        // the gigabyte in its own memory when the codec reads slowly.
        if (process.bytesToWrite() > qint64{8} << 20) {
            process.waitForBytesWritten(100);
            continue;
        }
        // The chunk of 1048576 bytes divides evenly by the 8 bytes of `state`, so the last copy
        // ends exactly at its end.
        for (std::size_t i = 0; i < chunk.size(); i += sizeof state) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(chunk.data() + i, &state, sizeof state);
        }
        process.write(chunk.data(), static_cast<qint64>(chunk.size()));
        sent += static_cast<qint64>(chunk.size());
    }
    process.closeWriteChannel();
    // Gets the time left of the deadline, but at least a second, so that a codec that has just
    // received the end of its input can still finish.
    if (!process.waitForFinished(
            static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1000)))) {
        process.kill();
        process.waitForFinished();
        FAIL() << "sealix-codec did not finish after " << sent << " bytes";
    }
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    // Either refusal status is accepted. What matters here is one line of error, no output and an
    // ordinary exit.
    EXPECT_TRUE(process.exitCode() == 1 || process.exitCode() == 2)
        << "exit " << process.exitCode() << ": " << Shown(err);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(IsOneErrorLine(err)) << Shown(err);

#if defined(SEALIX_SANITIZED)
    // Placed after the checks above, so a sanitizer build still fails when the refusal itself is
    // wrong.
    GTEST_SKIP() << "sanitizer build: the memory used is not measured";
#endif
    if (!measured) GTEST_SKIP() << "no /usr/bin/time: the memory used is not measured";
    // GNU time puts a line about the exit status first.
    const QList<QByteArray> lines = Read(QStringLiteral("rss")).trimmed().split('\n');
    bool number = false;
    // The last line holds the figure, also when a line about the exit status precedes it. `number`
    // tells a real 0 from text that is not a number.
    const long long residentKiB = lines.last().trimmed().toLongLong(&number);
    ASSERT_TRUE(number) << "unreadable report from " << timer.toStdString();
    EXPECT_LT(residentKiB, kMaxResidentKiB);
}

}  // namespace
