// The main window's Save, Save As and Open on a disk that fails at one step, or on a
// file that another program removes or replaces after the dialog named it. Whatever
// fails, the stored file stays as it was, nothing is left beside it, and the document
// on screen is the one the user had.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>

#include "faulty_disk.h"
#include "folder_entries.h"
#include "frm1.h"
#include "scripted_dialogs.h"

using platform::Answer;
using platform::Icon;
using Step = FaultyDisk::Step;

namespace {

// The same text is given to the faulty disk and later looked for in the message box, which shows
// that the disk's own reason reaches the user.
const QString kReason = QStringLiteral("No space left on device");

// A file that cannot be opened and an empty file both give an empty array.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fixture(const QString &name) {
    return bytesOf(QStringLiteral(SEALIX_FIXTURES "/") + name);
}

// Opening with WriteOnly empties a file that is already there, so the bytes replace its whole
// content. The QFile closes on return, so a caller can read the path straight afterwards.
bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// The metatype declarations let these types be test table columns, used by addColumn, the rows and
// QFETCH. They stand outside the unnamed namespace because the macro specializes a Qt template.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Meddling)
Q_DECLARE_METATYPE(platform::Icon)

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not once per function, so a row never
    // sees the folder, window or armed fault of the row before.
    void init();
    void cleanup();

    void failedSaveKeepsFileAndDocument_data();
    void failedSaveKeepsFileAndDocument();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void fileReplacedByAnotherDocumentOpensWhatIsThere();

private:
    QString inDir(const QString &name) const { return dir_->filePath(name); }
    // The letter, opened from the temporary folder and then edited, so that every
    // part of the document state has a value that a fault could disturb.
    void openEditedLetter();

    // Each object is built from ones declared above it: the file system from the disk, the window
    // from the dialogs and the file system. Keep that order, as members are destroyed from the
    // last to the first.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FaultyDisk> disk_;
    std::unique_ptr<platform::QtFileSystem> files_;
    std::unique_ptr<frm1> window_;
    // Full path of the letter. It doubles as the name the window must still hold after a failure.
    QString letter_;
};

void FaultsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    disk_ = std::make_unique<FaultyDisk>();
    files_ = std::make_unique<platform::QtFileSystem>(*disk_);
    window_ = std::make_unique<frm1>(*dialogs_, *files_);
    window_->show();
    // A failing check in the helper returns only from the helper, but Qt Test records the failure
    // and then does not run the test function itself.
    openEditedLetter();
}

// The window goes first because it was built on the other objects. The script's complaints are
// read after that, so anything the window does while closing is included, and are checked last,
// because a failing QVERIFY2 returns at once and would skip the resets.
void FaultsTest::cleanup() {
    window_.reset();
    const QString offScript = dialogs_->offScript();
    dialogs_.reset();
    files_.reset();
    disk_.reset();
    dir_.reset();
    QVERIFY2(offScript.isEmpty(), qPrintable(offScript));
}

void FaultsTest::openEditedLetter() {
    letter_ = inDir(QStringLiteral("letter.sx1"));
    QVERIFY(writeBytes(letter_, fixture(QStringLiteral("letter.sx1"))));
    // The path is queued before the click, since the command asks for it while the call runs.
    dialogs_->paths.push_back(letter_);
    window_->mnuOpen_Click();
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(window_->savedText(), QString::fromUtf8(fixture(QStringLiteral("letter.txt"))));
    // Only the editor changes here. savedText still holds the letter's text, and this difference
    // is what brings up the save question in the Open tests.
    window_->editor()->SetText(QStringLiteral("edited"));
    // Drops the request recorded for this opening, so that the record starts empty for the test.
    dialogs_->files.clear();
}

void FaultsTest::failedSaveKeepsFileAndDocument_data() {
    QTest::addColumn<bool>("saveAs");  // to a new file; otherwise Save over the letter
    QTest::addColumn<Step>("step");
    // How many bytes the disk lets through before the step fails; it matters only for the Write
    // and Read steps.
    QTest::addColumn<qint64>("bytesBefore");

    // Two commands with four faults each make eight rows.
    for (const bool saveAs : {false, true}) {
        const char *command = saveAs ? "Save As a new file" : "Save over the open file";
        QTest::addRow("%s, temporary file cannot be made", command)
            << saveAs << Step::OpenForWriting << qint64{0};
        QTest::addRow("%s, first byte", command) << saveAs << Step::Write << qint64{0};
        // The count must stay below the size of the file being saved. Otherwise the fault never
        // strikes, the save succeeds and the expected message does not come.
        QTest::addRow("%s, middle", command) << saveAs << Step::Write << qint64{1800};
        QTest::addRow("%s, rename", command) << saveAs << Step::Rename << qint64{0};
    }
}

void FaultsTest::failedSaveKeepsFileAndDocument() {
    QFETCH(bool, saveAs);
    QFETCH(Step, step);
    QFETCH(qint64, bytesBefore);
    const QString target = saveAs ? inDir(QStringLiteral("new.sx1")) : letter_;
    // The state is noted after the edit and before the fault is armed, so that it can be compared
    // once the command has failed.
    const QString saved = window_->savedText();
    const std::string fileText = window_->fileText();
    const QStringList entries = EntriesBelow(dir_->path());
    // Armed only now, because init had to read the letter without a fault.
    disk_->fail(step, bytesBefore, kReason);
    if (saveAs) dialogs_->paths.push_back(target);
    dialogs_->answers.push_back(Answer::Ok);

    if (saveAs) {
        window_->mnSaveAs_Click();
    } else {
        window_->mnuSave_Click();
    }

    // Besides ruling out a second box, this guards the next line: a failing QCOMPARE returns
    // before messages[0] is touched.
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    const platform::MessageRequest &box = dialogs_->messages[0];
    QCOMPARE(box.icon, Icon::Error);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(target)), qPrintable(box.text));
    QVERIFY2(box.text.contains(kReason), qPrintable(box.text));
    // Checked for Save As too, where the letter is not even the target.
    QVERIFY(bytesOf(letter_) == fixture(QStringLiteral("letter.sx1")));
    QCOMPARE(EntriesBelow(dir_->path()), entries);  // no new file, no temporary one
    QCOMPARE(window_->editor()->Text(), QStringLiteral("edited"));
    QCOMPARE(window_->savedText(), saved);  // so that closing still asks
    QVERIFY(window_->fileText() == fileText);
    // After a failed Save As the user has already picked new.sx1, yet the name must be the
    // letter's again, or the next Save would go to the wrong file.
    QCOMPARE(window_->commonDialog().FileName, letter_);
}

void FaultsTest::failedOpenChangesNothing_data() {
    QTest::addColumn<Step>("step");
    QTest::addColumn<qint64>("bytesBefore");
    QTest::addColumn<Meddling>("meddling");
    QTest::addColumn<Icon>("icon");  // of the one message

    QTest::newRow("file cannot be opened")
        << Step::OpenForReading << qint64{0} << Meddling::None << Icon::Error;
    QTest::newRow("first byte") << Step::Read << qint64{0} << Meddling::None << Icon::Error;
    QTest::newRow("middle") << Step::Read << qint64{9000} << Meddling::None << Icon::Error;
    // From here on the disk itself works (Step::None) and the hook in the test does the damage
    // between the dialog and the read.
    QTest::newRow("removed after the dialog")
        << Step::None << qint64{0} << Meddling::Removed << Icon::Error;
    // The one row that expects a box without the error icon; the test then does not ask for the
    // path in its text.
    QTest::newRow("replaced by junk after the dialog")
        << Step::None << qint64{0} << Meddling::ReplacedByJunk << Icon::None;
    QTest::newRow("cut short after the dialog")
        << Step::None << qint64{0} << Meddling::CutShort << Icon::Error;
    QTest::newRow("replaced by a folder after the dialog")
        << Step::None << qint64{0} << Meddling::ReplacedByFolder << Icon::Error;
}

void FaultsTest::failedOpenChangesNothing() {
    QFETCH(Step, step);
    QFETCH(qint64, bytesBefore);
    QFETCH(Meddling, meddling);
    QFETCH(Icon, icon);
    // The one being opened; the letter stays the open document throughout.
    const QString other = inDir(QStringLiteral("other.sx1"));
    const QByteArray otherBytes = fixture(QStringLiteral("one-char.sx1"));
    QVERIFY(writeBytes(other, otherBytes));
    const QString saved = window_->savedText();
    const std::string fileText = window_->fileText();
    disk_->fail(step, bytesBefore, kReason);
    // Set after init has opened the letter, so it acts on the reading of other.sx1 alone.
    disk_->beforeReading = [&](const QString &path) { Meddle(meddling, path, otherBytes); };
    // The answers are used in the order of the boxes: No to the question, then Ok to the report of
    // the failure. The queued path serves the file dialog between them.
    dialogs_->answers.push_back(Answer::No);  // "Save Changes ?" for the edited letter
    dialogs_->paths.push_back(other);
    dialogs_->answers.push_back(Answer::Ok);

    window_->mnuOpen_Click();

    QCOMPARE(dialogs_->messages.size(), std::size_t{2});
    QCOMPARE(dialogs_->messages[1].icon, icon);
    if (icon == Icon::Error) {
        QVERIFY2(dialogs_->messages[1].text.contains(QDir::toNativeSeparators(other)),
                 qPrintable(dialogs_->messages[1].text));
    }
    // Only a simulated fault must leave the file as it was; in the other rows the hook has changed
    // it on purpose.
    if (step != Step::None) QVERIFY(bytesOf(other) == otherBytes);
    QVERIFY(bytesOf(letter_) == fixture(QStringLiteral("letter.sx1")));
    QCOMPARE(window_->editor()->Text(), QStringLiteral("edited"));
    QCOMPARE(window_->savedText(), saved);
    QVERIFY(window_->fileText() == fileText);
    QCOMPARE(window_->commonDialog().FileName, letter_);
}

// The read takes the file as it is then: a whole document, so it opens.
void FaultsTest::fileReplacedByAnotherDocumentOpensWhatIsThere() {
    // The file starts as the letter and turns into the one-character document just before it is
    // read, so content taken any earlier would show the wrong text below.
    const QString other = inDir(QStringLiteral("other.sx1"));
    QVERIFY(writeBytes(other, fixture(QStringLiteral("letter.sx1"))));
    disk_->beforeReading = [](const QString &path) {
        writeBytes(path, fixture(QStringLiteral("one-char.sx1")));
    };
    dialogs_->answers.push_back(Answer::No);
    dialogs_->paths.push_back(other);

    window_->mnuOpen_Click();

    QCOMPARE(dialogs_->messages.size(), std::size_t{1});  // the question alone
    QCOMPARE(window_->editor()->Text(), QString::fromUtf8(fixture(QStringLiteral("one-char.txt"))));
    // The opened text is also the new saved text, so the document counts as unchanged, and the
    // name moves to the new file.
    QCOMPARE(window_->savedText(), window_->editor()->Text());
    QCOMPARE(window_->commonDialog().FileName, other);
}

// The window needs a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
