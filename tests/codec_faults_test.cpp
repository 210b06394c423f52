// sealix-codec on a disk that fails at one step, or on an input that another program
// removes or replaces as the codec starts reading: one line on standard error, the
// exit status of the failure, and the output file as it was before.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "codec.h"
#include "faulty_disk.h"

namespace {

using Step = FaultyDisk::Step;

const std::string kPassphrase = "qz#w590kvbn";  // the samples' passphrase
const QString kReason = QStringLiteral("No space left on device");

QByteArray Fixture(const char *name) {
    QFile file(QStringLiteral(SEALIX_FIXTURES "/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One row of the table below. The rows fill these fields by position, so a new field belongs at
// the end, or every row has to change with it.
struct Fault {
    const char *name;
    bool encode;  // encode the letter's text; otherwise decode the letter
    Step step = Step::None;
    qint64 bytesBefore = 0;
    Meddling meddling = Meddling::None;
    // In the table, 2 goes with a file that cannot be opened, read, written or renamed, and 1 with
    // an input that was read but holds no good document.
    int status = 2;
    const char *says = "";  // part of the error line
};

class DiskFaults : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const char *name) const { return dir_.filePath(QString::fromUtf8(name)); }
    static bool Write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // The marker differs from the old content that the test writes, so an output that vanished
    // cannot pass for one that was kept.
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Takes hidden entries and subfolders too, so that a leftover temporary file shows under
    // whatever name. Sorting is needed because QDirIterator promises no order, and two listings
    // are compared as wholes.
    QStringList Listing() const {
        QStringList entries;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) entries << it.next();
        entries.sort();
        return entries;
    }

    // Runs the codec in this process, on `disk`; returns the exit status.
    int Run(const std::vector<std::string> &args, FaultyDisk &disk, std::string &err) {
        codec::Environment environment;
        environment.passphraseVariable = kPassphrase;
        environment.disk = &disk;
        std::ostringstream captured;
        // The codec reports on std::cerr, so its buffer is swapped for a string during the call.
        // It has to be put back before `captured` goes, or std::cerr would point at a destroyed
        // buffer.
        std::streambuf *const previous = std::cerr.rdbuf(captured.rdbuf());
        const int status = codec::Run(args, environment);
        std::cerr.rdbuf(previous);
        err = captured.str();
        return status;
    }

    QTemporaryDir dir_;
};

TEST_P(DiskFaults, EndInOneLineAndKeepTheOldOutput) {
    const Fault &row = GetParam();
    const QString input = Path(row.encode ? "in.txt" : "in.sx1");
    const QByteArray inputBytes = Fixture(row.encode ? "letter.txt" : "letter.sx1");
    ASSERT_TRUE(Write(input, inputBytes));
    const QByteArray old = "previous content\r\n";
    ASSERT_TRUE(Write(Path("out"), old));
    const QStringList before = Listing();

    FaultyDisk disk;
    disk.fail(row.step, row.bytesBefore, kReason);
    disk.beforeReading = [&](const QString &path) {
        if (path == input) Meddle(row.meddling, path, inputBytes);
    };
    std::string err;
    const int status = Run(
        {row.encode ? "encode" : "decode", "-o", Path("out").toStdString(), input.toStdString()},
        disk, err);

    EXPECT_EQ(status, row.status) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // With position 0, rfind tests only the start of the string, so this asks for the prefix and
    // not just for its presence.
    EXPECT_EQ(err.rfind("sealix-codec: ", 0), 0u) << err;
    EXPECT_NE(err.find(row.says), std::string::npos) << err;
    EXPECT_EQ(err.find(kPassphrase), std::string::npos);
    EXPECT_EQ(Read(Path("out")), old);
    // Meddling changes the input itself: a removed input is missing from the listing, and a junk
    // one has other bytes. These two checks therefore make sense only for rows that leave it
    // alone.
    if (row.meddling == Meddling::None) {
        EXPECT_EQ(Listing(), before);  // nothing left beside the output
        EXPECT_EQ(Read(input), inputBytes);
    }
}

// Has to stay the same text as kReason: the disk is given that one, and the error line is searched
// for this one, which shows that the disk's own reason reaches the user.
const char *const kNoSpace = "No space left on device";

// The letter's 82 characters make a file of 19652 bytes, so a fault at 9000 strikes well inside
// it, both as encoded output and as input to decode. The encoder's input is the short text, hence
// 40 there.
INSTANTIATE_TEST_SUITE_P(
    Cli, DiskFaults,
    ::testing::Values(
        Fault{"EncodeTemporaryFileCannotBeMade", true, Step::OpenForWriting, 0, Meddling::None, 2,
              kNoSpace},
        Fault{"EncodeFirstByte", true, Step::Write, 0, Meddling::None, 2, kNoSpace},
        Fault{"EncodeMiddle", true, Step::Write, 9000, Meddling::None, 2, kNoSpace},
        Fault{"EncodeRename", true, Step::Rename, 0, Meddling::None, 2, kNoSpace},
        Fault{"DecodeOutputFirstByte", false, Step::Write, 0, Meddling::None, 2, kNoSpace},
        Fault{"DecodeOutputRename", false, Step::Rename, 0, Meddling::None, 2, kNoSpace},
        Fault{"DecodeInputCannotBeOpened", false, Step::OpenForReading, 0, Meddling::None, 2,
              "cannot read"},
        Fault{"DecodeInputFirstByte", false, Step::Read, 0, Meddling::None, 2, "cannot read"},
        Fault{"DecodeInputMiddle", false, Step::Read, 9000, Meddling::None, 2, "cannot read"},
        Fault{"EncodeInputMiddle", true, Step::Read, 40, Meddling::None, 2, "cannot read"},
        Fault{"InputRemovedAsReadingStarts", false, Step::None, 0, Meddling::Removed, 2,
              "cannot read"},
        Fault{"InputReplacedByJunk", false, Step::None, 0, Meddling::ReplacedByJunk, 1, "not Hex"},
        Fault{"InputCutShort", false, Step::None, 0, Meddling::CutShort, 1, "damaged"},
        Fault{"InputReplacedByAFolder", false, Step::None, 0, Meddling::ReplacedByFolder, 2,
              "cannot read"}),
    [](const ::testing::TestParamInfo<Fault> &row) { return std::string(row.param.name); });

}  // namespace
