// The file layer's writing seam: content made while the file is written, the old
// file kept whenever the new one is not complete, and the file that is replaced
// kept as the user set it up (its permissions, the link that leads to it).

#include "files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <thread>

#include "faulty_disk.h"

// Needed for the step column of failingStepKeepsTheOldFile.
Q_DECLARE_METATYPE(FaultyDisk::Step)

class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void partsAreWrittenInOrder();
    void incompleteContentKeepsTheOldFile_data();
    void incompleteContentKeepsTheOldFile();
    void failingStepKeepsTheOldFile_data();
    void failingStepKeepsTheOldFile();
    void renameRefusedByTheTargetLeavesNothingBehind();
    void permissionsAreKept_data();
    void permissionsAreKept();
    void linkStaysALink_data();
    void linkStaysALink();
    void deviceIsWrittenIntoNotReplaced();
    void pipeIsWrittenIntoNotReplaced();

private:
    QByteArray content(const QString &path) const;
    std::unique_ptr<QTemporaryDir> dir_;
    // Path of doc.sx1, which init fills with "old content" before each row.
    QString target_;
    // Works on the real disk and is shared by all rows. The fault tests build a file system of
    // their own on a FaultyDisk instead.
    platform::QtFileSystem files_;
};

// Assigning the new folder deletes the one of the previous row with everything in it, so links,
// pipes and changed modes do not carry over.
void FilesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    target_ = dir_->filePath(QStringLiteral("doc.sx1"));
    QFile old(target_);
    // The count is the length of "old content": 3 + 1 + 7 = 11 bytes. A short write would make
    // every later comparison meaningless.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
}

// The marker keeps a missing or unreadable file apart from an empty one, so a lost file cannot
// pass for one with no content.
QByteArray FilesTest::content(const QString &path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void FilesTest::partsAreWrittenInOrder() {
    QString error;
    // The empty part in the middle must neither end the content nor count as a failure: 4 + 0 + 2
    // bytes give "line\r\n".
    QVERIFY(files_.write(target_, platform::Parts({"line", "", "\r\n"}), error));
    QCOMPARE(content(target_), QByteArray("line\r\n"));
    QVERIFY(error.isEmpty());
}

// A producer that gives up half-way (the encoding failed, or a put was refused) must
// leave neither a short file nor a temporary one behind.
void FilesTest::incompleteContentKeepsTheOldFile_data() {
    QTest::addColumn<bool>("afterSomeBytes");
    QTest::newRow("stops before any byte") << false;
    QTest::newRow("stops after some bytes") << true;
}

void FilesTest::incompleteContentKeepsTheOldFile() {
    QFETCH(bool, afterSomeBytes);
    QString error;
    // Returning false is how a producer says that its content is not complete, whatever it has
    // already put. In the second row 100000 bytes were handed over before that.
    const auto produce = [&](const platform::FileSystem::Put &put) {
        if (afterSomeBytes) put(std::string(100000, 'A'));
        return false;
    };
    QVERIFY(!files_.write(target_, produce, error));
    // No disk step failed here, so the message has to come from the file layer itself.
    QVERIFY(!error.isEmpty());
    QCOMPARE(content(target_), QByteArray("old content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.sx1")});
}

void FilesTest::failingStepKeepsTheOldFile_data() {
    QTest::addColumn<FaultyDisk::Step>("step");
    QTest::addColumn<qint64>("bytesBefore");
    using Step = FaultyDisk::Step;
    QTest::newRow("temporary file cannot be made") << Step::OpenForWriting << qint64{0};
    QTest::newRow("first byte") << Step::Write << qint64{0};
    // Half of the 300000 bytes that the test writes.
    QTest::newRow("middle") << Step::Write << qint64{150000};
    QTest::newRow("rename") << Step::Rename << qint64{0};
}

void FilesTest::failingStepKeepsTheOldFile() {
    QFETCH(FaultyDisk::Step, step);
    QFETCH(qint64, bytesBefore);
    // Declared before the file system that is built on it, so that it is destroyed after it.
    FaultyDisk disk;
    disk.fail(step, bytesBefore, QStringLiteral("No space left on device"));
    platform::QtFileSystem files(disk);
    const std::string bytes(300000, 'A');
    QString error;
    QVERIFY(!files.write(target_, platform::Parts({bytes}), error));
    // The disk's reason must arrive word for word, with nothing added.
    QCOMPARE(error, QStringLiteral("No space left on device"));
    // Shows that the fault struck where it was planned: after 0 or 150000 bytes. The other steps
    // do not count bytes.
    if (step == FaultyDisk::Step::Write) QCOMPARE(disk.bytesWritten, bytesBefore);
    QCOMPARE(content(target_), QByteArray("old content"));
    // Hidden entries are listed as well, because a temporary file may have a name that starts with
    // a dot.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("doc.sx1")});
}

// Not simulated: the target turns into a folder while the new file is written, so
// the operating system itself refuses the rename.
void FilesTest::renameRefusedByTheTargetLeavesNothingBehind() {
    FaultyDisk disk;
    // Runs when the new file is complete but not yet in place. The checks inside return only from
    // the lambda, though a failure still counts against the test.
    disk.beforeRename = [this](const QString &) {
        QVERIFY(QFile::remove(target_));
        // mkpath makes doc.sx1 itself and a folder within it. The system does not rename a file
        // over a folder.
        QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("doc.sx1/inside")));
    };
    platform::QtFileSystem files(disk);
    QString error;
    QVERIFY(!files.write(target_, platform::Parts({"new content"}), error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(target_).isDir());
    // The single entry is now the folder, so the temporary file has been removed although its
    // rename failed.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("doc.sx1")});
}

void FilesTest::permissionsAreKept_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group may read") << 0640;
    QTest::newRow("everyone may read") << 0644;
    QTest::newRow("others but not the group") << 0604;
    // The write must succeed even though the owner may not write to the file: replacing it by a
    // rename needs write permission on the folder, not on the file.
    QTest::newRow("read-only") << 0400;
}

void FilesTest::permissionsAreKept() {
    QFETCH(int, mode);
    // chmod sets the mode exactly, whereas a mode given when a file is created is narrowed by the
    // process's umask.
    QVERIFY(::chmod(QFile::encodeName(target_).constData(), static_cast<mode_t>(mode)) == 0);
    QString error;
    QVERIFY2(files_.write(target_, platform::Parts({"new content"}), error), qPrintable(error));
    QCOMPARE(content(target_), QByteArray("new content"));
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(target_).constData(), &after) == 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // 0100640 & 07777 is 0640.
    QCOMPARE(static_cast<int>(after.st_mode & 07777), mode);
}

// Saving through a link replaces the file it leads to; the link itself, as the
// user made it, stays.
void FilesTest::linkStaysALink_data() {
    // A relative target counts from the folder that holds the link. The two columns differ only in
    // the row with a second link, where the content must go on to doc.sx1.
    QTest::addColumn<QString>("linkTarget");  // as written into the link
    QTest::addColumn<QString>("realFile");    // the file that takes the content
    QTest::newRow("beside it") << QStringLiteral("doc.sx1") << QStringLiteral("doc.sx1");
    QTest::newRow("in another folder")
        << QStringLiteral("store/kept.sx1") << QStringLiteral("store/kept.sx1");
    QTest::newRow("through a second link")
        << QStringLiteral("second-link") << QStringLiteral("doc.sx1");
    QTest::newRow("to a file not there yet")
        << QStringLiteral("new.sx1") << QStringLiteral("new.sx1");
}

void FilesTest::linkStaysALink() {
    QFETCH(QString, linkTarget);
    QFETCH(QString, realFile);
    QDir dir(dir_->path());
    QVERIFY(dir.mkdir(QStringLiteral("store")));
    QVERIFY(QFile::copy(target_, dir.filePath(QStringLiteral("store/kept.sx1"))));
    QVERIFY(QFile::link(QStringLiteral("doc.sx1"), dir.filePath(QStringLiteral("second-link"))));
    const QString link = dir.filePath(QStringLiteral("link.sx1"));
    QVERIFY(QFile::link(linkTarget, link));
    // Taken after the links are made. QDir::System is needed because Qt leaves out a link whose
    // target does not exist, which is the case for link.sx1 in the last row.
    const QStringList before =
        dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    QString error;
    QVERIFY2(files_.write(link, platform::Parts({"new content"}), error), qPrintable(error));

    QVERIFY(QFileInfo(link).isSymLink());
    // symLinkTarget follows one step and returns an absolute path. In the row with a second link
    // it must still name second-link, not doc.sx1.
    QCOMPARE(QFile::symLinkTarget(link), QFileInfo(dir.filePath(linkTarget)).absoluteFilePath());
    QCOMPARE(content(dir.filePath(realFile)), QByteArray("new content"));
    QStringList expected = before;
    // Only new.sx1 is added by this. A file in store does not show in the listing of the folder
    // above, and doc.sx1 is there already.
    if (!realFile.contains(u'/') && !expected.contains(realFile)) expected << realFile;
    // entryList returns sorted names, so new.sx1 has to move between link.sx1 and second-link.
    expected.sort();
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
}

// A device of its own, so that a fault here can never replace the machine's /dev/full.
void FilesTest::deviceIsWrittenIntoNotReplaced() {
    const QString full = dir_->filePath(QStringLiteral("full"));
    // Where the system refuses to make the device, the test is skipped, not failed.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        QSKIP("devices cannot be made here (needs root outside a restricted container)");
    }
    QString error;
    QVERIFY(!files_.write(full, platform::Parts({"new content"}), error));
    // This text comes from the operating system, as no FaultyDisk takes part here.
    QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
    struct stat after {};
    // lstat looks at the entry itself. Had the write replaced the device, S_ISCHR would find a
    // regular file.
    QVERIFY(::lstat(QFile::encodeName(full).constData(), &after) == 0);
    QVERIFY(S_ISCHR(after.st_mode));
}

void FilesTest::pipeIsWrittenIntoNotReplaced() {
    const QString pipe = dir_->filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QByteArray received;
    // Opening a pipe waits until the other end is opened too, so the reader needs a thread of its
    // own, started before the write.
    std::thread reader([&] {
        QFile end(pipe);
        if (end.open(QIODevice::ReadOnly)) received = end.readAll();
    });
    QString error;
    const bool written = files_.write(pipe, platform::Parts({"new ", "content"}), error);
    // Joined before any check. A failing check returns from the function, and destroying a thread
    // that is still joinable ends the whole program. The join also makes it right to read what the
    // thread received.
    reader.join();
    QVERIFY2(written, qPrintable(error));
    QCOMPARE(received, QByteArray("new content"));
    // A regular file put in place of the pipe would make isFile true.
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(FilesTest)
#include "files_test.moc"
