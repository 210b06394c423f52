// The main window's Save, Save As, Open and close commands against real files in a
// temporary folder, with every dialog answered from a script.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>

#include "document.h"
#include "engine_support.h"
#include "fake_files.h"
#include "folder_entries.h"
#include "frm1.h"
#include "scripted_dialogs.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Drives a frm1 window through its menu handlers and close(), then compares what it shows,
// remembers and writes with sample files. Tests queue answers and paths in ScriptedDialogs before
// the command, which uses them up while it runs, and afterwards inspect the recorded messages and
// file requests. FakeFileSystem counts reads and writes and can make the next one fail. Stored
// bytes are decoded by a separate engine, so the window's own state cannot colour the result.
// QVERIFY and QCOMPARE return only from the function they stand in, so tests ask
// currentTestFailed() before relying on a helper's outcome.
enum class Command { Save, SaveAs, SaveMe };
// Ways in which the file handed to Open can be unusable. The switch in
// badFileOpensNothingAndShowsOneMessage() turns each value into a state on disk or an injected
// fault, so a new value needs a case there and a data row.
enum class BadFile { WrongKey, NotHex, Truncated, ZeroBytes, Missing, Folder, ReadFails };

const QString kFilter = QStringLiteral("Sealix Files (*.sx1)");

// SEALIX_FIXTURES has to be defined by the build as a quoted string, because it is joined to "/"
// as adjacent literals at compile time.
QString fixturePath(const QString &name) {
    return QStringLiteral(SEALIX_FIXTURES "/") + name;
}

// Gives an empty array both for an empty file and for one that cannot be opened. Two unreadable
// files therefore compare equal, which is why a test that could hit this checks for emptiness or
// existence as well.
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected text of a sample lies beside its .sx1 file as UTF-8 in a .txt file of the same
// name. A missing .txt yields an empty string, not an error.
QString fixtureText(const QString &name) {
    return QString::fromUtf8(bytesOf(fixturePath(name + QStringLiteral(".txt"))));
}

// Copies by length and not up to a terminator, so the result owns its characters and a NUL inside
// the text would survive. The cast only changes the name of the 16-bit unit type.
std::u16string toU16(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()),
            static_cast<std::size_t>(text.size())};
}

// The document in `file` as a fresh engine reads it; nothing if it does not open.
std::optional<QString> decode(const QByteArray &file,
                              const QString &passphrase = QStringLiteral("qz#w590kvbn")) {
    // A new engine and sink for each call: nothing set in the window under test, its passphrase
    // included, reaches this decoding.
    sealix::testing::RecordingSink sink;
    sealix::rij engine(sink);
    engine.txtPassword.SetText(toU16(passphrase));
    const sealix::DocumentReader::Result result = sealix::DecodeDocument(
        engine, std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
    // A message shown to the sink counts as a failure even when the result reports no error, so a
    // returned text means that decoding was silent as well as successful.
    if (result.error != sealix::DocumentError::None || !sink.shown.empty()) return std::nullopt;
    return QString::fromUtf16(result.text.data(), static_cast<qsizetype>(result.text.size()));
}

}  // namespace

// The data tables use these enums as column types, which Qt Test handles as metatypes. The macro
// has to stand at global scope, hence outside the unnamed namespace that holds the enums.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(BadFile)
Q_DECLARE_METATYPE(platform::Icon)

class StorageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by name. init() and cleanup() run around every data row, not
    // just once per test, and a slot ending in _data fills the table for the slot of the same name
    // without that ending, so the two must be renamed together.
    void init();
    void cleanup();

    void saveWithoutFileNameAsksWhereAndWrites_data();
    void saveWithoutFileNameAsksWhereAndWrites();
    void savedTextIsWrittenAsTheSampleFile_data();
    void savedTextIsWrittenAsTheSampleFile();
    void saveWithFileNameWritesWithoutDialog();
    void saveAsAsksEvenWithFileName();
    void twoTypedLinesAreStoredWithCrLf();

    void openShowsDocumentOfFile_data();
    void openShowsDocumentOfFile();

    void unwrittenSaveKeepsSavedTextSoCloseStillAsks_data();
    void unwrittenSaveKeepsSavedTextSoCloseStillAsks();
    void cancelledSaveAsWritesNothing();
    void cancelledOpenChangesNothing();
    void badFileOpensNothingAndShowsOneMessage_data();
    void badFileOpensNothingAndShowsOneMessage();
    void emptyPassphraseStoresNothing_data();
    void emptyPassphraseStoresNothing();
    void emptyPassphraseOpensNothing();
    void failedWriteReportsAndKeepsOldFile_data();
    void failedWriteReportsAndKeepsOldFile();
    void textOutsideCodePageAsksBeforeStoring_data();
    void textOutsideCodePageAsksBeforeStoring();

    void unchangedDocumentClosesWithoutQuestion_data();
    void unchangedDocumentClosesWithoutQuestion();
    void changedDocumentIsSavedOnYesAndCloses();
    void changedDocumentStaysOpenWhenNotWritten_data();
    void changedDocumentStaysOpenWhenNotWritten();

private:
    // Only builds the path and creates nothing; a name such as "missing/new.sx1" gives a path
    // whose folder does not exist.
    QString inDir(const QString &name) const { return dir_->filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes);
    // Opens a copy of the sample in the temporary folder, checks that it opened,
    // and forgets the dialogs that this took; returns the copy's path.
    QString openCopyOf(const QString &fixture);
    void forgetShown();
    void setPassphrase(const QString &passphrase);
    void run(Command command);
    // Checks that exactly one message box has been shown since forgetShown().
    void checkOneMessage(Icon icon);
    void checkSaveChangesQuestion(const platform::MessageRequest &question);
    // Open on a changed document first asks "Save Changes ?"; the tests of a bad or
    // cancelled Open answer No and look at what comes after the question.
    void declineSavingChanges() { dialogs_->answers.push_back(Answer::No); }
    void takeSaveChangesQuestion();

    // Members are destroyed in reverse order, so the window, which is constructed from the dialogs
    // and the file system, goes before them, and the folder goes last. cleanup() follows the same
    // order by hand.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FakeFileSystem> files_;
    std::unique_ptr<frm1> window_;
};

// The dialogs and the file system must exist before the window that is built from them. Each row
// starts with an empty folder, an empty script and counters of its own.
void StorageTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    files_ = std::make_unique<FakeFileSystem>();
    window_ = std::make_unique<frm1>(*dialogs_, *files_);
    window_->show();
}

// The script's complaint is fetched after the window is gone, so that anything the window does
// while being destroyed is included, and before the dialogs are released. The check comes last
// because a failing QVERIFY2 returns at once and would skip the resets.
void StorageTest::cleanup() {
    window_.reset();
    files_.reset();
    const QString offScript = dialogs_->offScript();
    dialogs_.reset();
    dir_.reset();
    QVERIFY2(offScript.isEmpty(), qPrintable(offScript));
}

QString StorageTest::writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = inDir(name);
    QFile file(path);
    // A short write counts as a failure, while an empty array passes as 0 == 0. The QFile is
    // closed when the function returns, so the bytes are in the file before a caller hands the
    // path to the window.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // QVERIFY2 expands to a plain return on failure, which does not compile in a function that
    // returns a QString. The lambda takes that return, so the path is handed back even after a
    // failure and the caller has to ask currentTestFailed().
    [&] { QVERIFY2(written, qPrintable(name)); }();
    return path;
}

// Working on a copy keeps the samples untouched when a test saves over the open file. Call it
// while the editor is unchanged and the default passphrase is set: a changed document would bring
// up a question that has no answer queued here.
QString StorageTest::openCopyOf(const QString &fixture) {
    const QString path = writeFile(fixture, bytesOf(fixturePath(fixture)));
    dialogs_->paths.push_back(path);
    window_->mnuOpen_Click();
    [&] {
        QVERIFY(dialogs_->messages.empty());
        // FileName changes only when an Open succeeds, so this shows that the document was
        // accepted and not just that no message came up.
        QCOMPARE(window_->commonDialog().FileName, path);
    }();
    // Later counts such as "one file dialog" would otherwise include the Open dialog used here. It
    // runs even if the checks above failed, since they return only from the lambda.
    forgetShown();
    return path;
}

// Clears the record of what was shown, not the queued answers and paths, so a script prepared
// earlier stays in force.
void StorageTest::forgetShown() {
    dialogs_->messages.clear();
    dialogs_->files.clear();
}

// Writes straight into the window's engine, so the new passphrase applies to the next Save or
// Open. An empty one makes both refuse with "No Password".
void StorageTest::setPassphrase(const QString &passphrase) {
    window_->engine().txtPassword.SetText(toU16(passphrase));
}

void StorageTest::run(Command command) {
    switch (command) {
        case Command::Save:
            window_->mnuSave_Click();
            return;
        case Command::SaveAs:
            window_->mnSaveAs_Click();
            return;
        case Command::SaveMe:
            // SaveMe() is the one command here that returns a result, and this expects false.
            // Command::SaveMe therefore fits only rows in which nothing may be stored.
            QVERIFY(!window_->SaveMe());
            return;
    }
}

void StorageTest::checkOneMessage(Icon icon) {
    // The count is checked first because messages[0] below needs an element. A failure returns
    // only from this helper, so callers that go on to read messages[0] test currentTestFailed()
    // first.
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    const platform::MessageRequest &box = dialogs_->messages[0];
    QCOMPARE(box.title, QStringLiteral("Sealix"));
    QCOMPARE(box.buttons, Buttons::Ok);
    QCOMPARE(box.icon, icon);
}

// Checks the first box and removes it from the record, so that checkOneMessage() or an emptiness
// check afterwards sees only what followed the question.
void StorageTest::takeSaveChangesQuestion() {
    QVERIFY(!dialogs_->messages.empty());
    checkSaveChangesQuestion(dialogs_->messages.front());
    dialogs_->messages.erase(dialogs_->messages.begin());
}

// Yes is the default here, so Enter alone keeps the work. The question about characters outside
// the code page is the opposite case, with No as its default.
void StorageTest::checkSaveChangesQuestion(const platform::MessageRequest &question) {
    QCOMPARE(question.text, QStringLiteral("Save Changes ?"));
    QCOMPARE(question.title, QStringLiteral("Sealix"));
    QCOMPARE(question.buttons, Buttons::YesNo);
    QCOMPARE(question.defaultButton, Answer::Yes);
}

void StorageTest::saveWithoutFileNameAsksWhereAndWrites_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size");

    // An empty text is stored as nothing but the CR LF that ends the line, hence 2 bytes.
    QTest::newRow("empty text") << QString() << qint64{2};
    QTest::newRow("one character") << QStringLiteral("x") << qint64{3706};
    // The size includes the CR LF, so 3704 bytes belong to the encoded text in both one-character
    // rows. A character above ASCII must not make the file longer than "x" does.
    QTest::newRow("one character above ASCII") << QStringLiteral("\u00E9") << qint64{3706};
}

void StorageTest::saveWithoutFileNameAsksWhereAndWrites() {
    QFETCH(QString, text);
    QFETCH(qint64, size);
    window_->editor()->SetText(text);
    const QString path = inDir(QStringLiteral("new.sx1"));
    dialogs_->paths.push_back(path);

    window_->mnuSave_Click();

    QCOMPARE(dialogs_->files.size(), std::size_t{1});
    QCOMPARE(dialogs_->files[0].mode, platform::FileRequest::Mode::Save);
    QCOMPARE(dialogs_->files[0].filter, kFilter);
    // With no file open the dialog starts without a name; saveAsAsksEvenWithFileName() covers the
    // case where it starts at the open file.
    QCOMPARE(dialogs_->files[0].fileName, QString());
    QVERIFY(dialogs_->messages.empty());
    const QByteArray bytes = bytesOf(path);
    QCOMPARE(bytes.size(), size);
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), 1);  // one line: CR LF ends it and is nowhere else
    QCOMPARE(bytes.count('\r'), 1);
    // The comparison is between optionals, so in the row with empty text a file that fails to
    // decode, which gives no value, cannot pass for one that decodes to an empty string.
    QCOMPARE(decode(bytes), std::optional<QString>(text));
    // The saved text is what the editor is measured against when the window closes, so a
    // successful Save has to move it to the current text.
    QCOMPARE(window_->savedText(), text);
    QCOMPARE(window_->commonDialog().FileName, path);
}

void StorageTest::savedTextIsWrittenAsTheSampleFile_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("passphrase");  // empty: the default one

    QTest::newRow("empty") << QStringLiteral("empty") << QString();
    QTest::newRow("one-char") << QStringLiteral("one-char") << QString();
    QTest::newRow("letter") << QStringLiteral("letter") << QString();
    QTest::newRow("other-key") << QStringLiteral("other-key") << QStringLiteral("Tr0ub4dor&3");
    // Here the passphrase has characters above ASCII as well as the text, so the bytes also depend
    // on how the passphrase is converted.
    QTest::newRow("cp1252-all") << QStringLiteral("cp1252-all") << QStringLiteral("ÄÖÜ-key");
}

// Files written here must open in every other build of the format, so they must be
// those builds' bytes exactly, not merely something this build reads back.
void StorageTest::savedTextIsWrittenAsTheSampleFile() {
    QFETCH(QString, sample);
    QFETCH(QString, passphrase);
    // Has to come before the Save, which encodes with whatever passphrase the engine holds at that
    // moment.
    if (!passphrase.isEmpty()) setPassphrase(passphrase);
    window_->editor()->SetText(fixtureText(sample));
    const QString path = inDir(sample + QStringLiteral(".sx1"));
    dialogs_->paths.push_back(path);

    window_->mnuSave_Click();

    // For the cp1252-all sample this also shows that text lying wholly inside the code page is
    // stored without the question about lost characters.
    QVERIFY(dialogs_->messages.empty());
    const QByteArray expected = bytesOf(fixturePath(sample + QStringLiteral(".sx1")));
    // bytesOf() gives an empty array for a missing sample, which would match the output of a Save
    // that wrote nothing.
    QVERIFY(!expected.isEmpty());
    QVERIFY(bytesOf(path) == expected);
}

// No path is queued, because Save on an open file must go straight to that file. The record of
// file dialogs staying empty is the point of the test.
void StorageTest::saveWithFileNameWritesWithoutDialog() {
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    window_->editor()->SetText(QStringLiteral("Revised\r\nletter"));

    window_->mnuSave_Click();

    QVERIFY(dialogs_->files.empty());
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(decode(bytesOf(path)), std::optional<QString>(QStringLiteral("Revised\r\nletter")));
    QCOMPARE(window_->savedText(), QStringLiteral("Revised\r\nletter"));
    QCOMPARE(window_->commonDialog().FileName, path);
}

void StorageTest::saveAsAsksEvenWithFileName() {
    const QString original = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    window_->editor()->SetText(QStringLiteral("A copy"));
    const QString copy = inDir(QStringLiteral("copy.sx1"));
    dialogs_->paths.push_back(copy);

    window_->mnSaveAs_Click();

    QCOMPARE(dialogs_->files.size(), std::size_t{1});
    QCOMPARE(dialogs_->files[0].mode, platform::FileRequest::Mode::Save);
    QCOMPARE(dialogs_->files[0].filter, kFilter);
    QCOMPARE(dialogs_->files[0].fileName, original);  // the dialog starts at the open file
    QCOMPARE(decode(bytesOf(copy)), std::optional<QString>(QStringLiteral("A copy")));
    // Save As must leave the file that was open before byte for byte as it was; only the copy
    // receives the new text.
    QVERIFY(bytesOf(original) == bytesOf(fixturePath(QStringLiteral("letter.sx1"))));
    // The copy is now the open file, and the saved text follows it.
    QCOMPARE(window_->commonDialog().FileName, copy);
    QCOMPARE(window_->savedText(), QStringLiteral("A copy"));
}

// Types through key events instead of SetText(), so the line break begins as a paragraph in the
// editor and has to become CR LF on its way to the file: 5 + 2 + 5 = 12 characters.
void StorageTest::twoTypedLinesAreStoredWithCrLf() {
    platform::RichTextBox *editor = window_->editor();
    QTest::keyClicks(editor, QStringLiteral("line1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("line2"));
    const QString path = inDir(QStringLiteral("lines.sx1"));
    dialogs_->paths.push_back(path);

    window_->mnuSave_Click();

    const QByteArray bytes = bytesOf(path);
    QCOMPARE(decode(bytes), std::optional<QString>(QStringLiteral("line1\r\nline2")));
    // Builds the expected line with a second engine. Neither it nor the window has had its
    // passphrase changed, so the bytes must agree. EncodeDocument() leaves out the line end, which
    // is why CR LF is added in the comparison.
    sealix::testing::RecordingSink sink;
    sealix::rij engine(sink);
    std::string line;
    QCOMPARE(sealix::EncodeDocument(engine, u"line1\r\nline2", line), sealix::DocumentError::None);
    QVERIFY(bytes == QByteArray::fromStdString(line + "\r\n"));

    // A second window on the same dialogs and file system. Its document is unchanged, so Open asks
    // nothing first and only a path has to be queued.
    frm1 reopened(*dialogs_, *files_);
    dialogs_->paths.push_back(path);
    reopened.mnuOpen_Click();
    QCOMPARE(reopened.editor()->Text(), QStringLiteral("line1\r\nline2"));
    // CR LF must come back as one paragraph break; treating CR and LF separately would give three
    // blocks instead of two.
    QCOMPARE(reopened.editor()->document()->blockCount(), 2);
    QVERIFY(dialogs_->messages.empty());
}

void StorageTest::openShowsDocumentOfFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("passphrase");  // empty: the default one
    QTest::addColumn<QString>("text");

    const auto sample = [](const char *name) {
        return bytesOf(fixturePath(QString::fromLatin1(name) + QStringLiteral(".sx1")));
    };
    QTest::newRow("empty (CR LF alone)") << sample("empty") << QString() << QString();
    QTest::newRow("one-char") << sample("one-char") << QString()
                              << fixtureText(QStringLiteral("one-char"));
    QTest::newRow("letter") << sample("letter") << QString()
                            << fixtureText(QStringLiteral("letter"));
    QTest::newRow("other-key, its passphrase set")
        << sample("other-key") << QStringLiteral("Tr0ub4dor&3")
        << fixtureText(QStringLiteral("other-key"));
    QTest::newRow("cp1252-all") << sample("cp1252-all") << QStringLiteral("ÄÖÜ-key")
                                << fixtureText(QStringLiteral("cp1252-all"));
    // Lower-casing changes the letters among the hex digits but not the CR LF, so Open has to
    // accept either case and arrive at the same text.
    QTest::newRow("letter in lower case")
        << sample("letter").toLower() << QString() << fixtureText(QStringLiteral("letter"));
}

void StorageTest::openShowsDocumentOfFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, passphrase);
    QFETCH(QString, text);
    // Also catches a missing sample, for which bytesOf() returns an empty array, and makes sure
    // that the last two bytes cut off at the end of this test are the line end.
    QVERIFY(file.endsWith("\r\n"));
    if (!passphrase.isEmpty()) setPassphrase(passphrase);
    // The text differs from the saved one, so Open asks about saving first; the No queued next
    // lets it go on and replace the text.
    window_->editor()->SetText(QStringLiteral("unsaved text that the document replaces"));
    declineSavingChanges();
    const QString path = writeFile(QStringLiteral("doc.sx1"), file);
    dialogs_->paths.push_back(path);

    window_->mnuOpen_Click();

    // Must come before the emptiness check, because the expected question is itself in the record
    // of messages.
    takeSaveChangesQuestion();
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(dialogs_->files.size(), std::size_t{1});
    QCOMPARE(dialogs_->files[0].mode, platform::FileRequest::Mode::Open);
    QCOMPARE(dialogs_->files[0].filter, kFilter);
    QCOMPARE(window_->editor()->Text(), text);
    QCOMPARE(window_->savedText(), text);
    QCOMPARE(window_->commonDialog().FileName, path);
    // fileText() holds the stored line without its CR LF and with the letter case of the file, so
    // the lower-case row stays in lower case. For the empty sample, 2 bytes less 2 leave an empty
    // string.
    QVERIFY(window_->fileText() == file.chopped(2).toStdString());
}

void StorageTest::unwrittenSaveKeepsSavedTextSoCloseStillAsks_data() {
    QTest::addColumn<bool>("fileOpen");
    QTest::addColumn<bool>("writeFails");  // otherwise the Save dialog is cancelled

    // The combination of an open file and a cancelled dialog is left out, since Save on an open
    // file shows no dialog that could be cancelled.
    QTest::newRow("first Save, dialog cancelled") << false << false;
    QTest::newRow("first Save, write fails") << false << true;
    QTest::newRow("Save over the open file, write fails") << true << true;
}

// A Save that wrote nothing must not mark the text as saved; closing would then
// throw the text away without asking.
void StorageTest::unwrittenSaveKeepsSavedTextSoCloseStillAsks() {
    QFETCH(bool, fileOpen);
    QFETCH(bool, writeFails);
    // With no file open the path stays empty, which is also the FileName expected after the failed
    // Save.
    const QString path = fileOpen ? openCopyOf(QStringLiteral("letter.sx1")) : QString();
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    window_->editor()->SetText(QStringLiteral("draft"));
    const QString target = fileOpen ? path : inDir(QStringLiteral("draft.sx1"));
    // A first Save takes one entry from the script: the target if the write is to fail, or no
    // value, which stands for Cancel. Saving over the open file must not take any.
    if (!fileOpen) dialogs_->paths.push_back(writeFails ? std::optional(target) : std::nullopt);
    if (writeFails) {
        files_->failNextWrite(QStringLiteral("No space left on device"));
        dialogs_->answers.push_back(Answer::Ok);
    }

    window_->mnuSave_Click();

    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
    // The counter goes up for an attempt that fails too, so 1 means that the write was tried and 0
    // that the cancelled dialog stopped the Save earlier.
    QCOMPARE(files_->writes, writeFails ? 1 : 0);
    QCOMPARE(dialogs_->messages.size(), std::size_t{writeFails ? 1u : 0u});
    // The open file must still be there after the failed write, while a new target must not have
    // come into being.
    QCOMPARE(QFileInfo::exists(target), fileOpen);

    forgetShown();
    // The same question on closing proves that the draft still counts as unsaved. With No the
    // window closes, and the unchanged write count below shows that nothing was tried again.
    dialogs_->answers.push_back(Answer::No);
    QVERIFY(window_->close());
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    checkSaveChangesQuestion(dialogs_->messages[0]);
    QVERIFY(dialogs_->files.empty());
    QCOMPARE(files_->writes, writeFails ? 1 : 0);
    QVERIFY(!window_->isVisible());
}

void StorageTest::cancelledSaveAsWritesNothing() {
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    window_->editor()->SetText(QStringLiteral("edited"));
    // Taken after the sample was copied, so the copy is part of the list. Comparing lists finds
    // names that were added or removed; the contents are compared separately.
    const QStringList entries = EntriesBelow(dir_->path());
    dialogs_->paths.push_back(std::nullopt);

    window_->mnSaveAs_Click();

    QCOMPARE(dialogs_->files.size(), std::size_t{1});
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(files_->writes, 0);
    QVERIFY(bytesOf(path) == bytesOf(fixturePath(QStringLiteral("letter.sx1"))));
    QCOMPARE(EntriesBelow(dir_->path()), entries);
    QCOMPARE(window_->commonDialog().FileName, path);
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->editor()->Text(), QStringLiteral("edited"));
}

void StorageTest::cancelledOpenChangesNothing() {
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    const std::string fileText = window_->fileText();
    window_->editor()->SetText(QStringLiteral("unsaved edits"));
    declineSavingChanges();
    // Opening the sample has already been counted, so the test compares with the value at this
    // point and not with zero.
    const int reads = files_->reads;
    dialogs_->paths.push_back(std::nullopt);

    window_->mnuOpen_Click();

    takeSaveChangesQuestion();
    QCOMPARE(dialogs_->files.size(), std::size_t{1});
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(files_->reads, reads);
    QCOMPARE(window_->editor()->Text(), QStringLiteral("unsaved edits"));
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
    QVERIFY(window_->fileText() == fileText);
}

void StorageTest::badFileOpensNothingAndShowsOneMessage_data() {
    QTest::addColumn<BadFile>("bad");
    QTest::addColumn<Icon>("icon");
    // Each row fills exactly one of the two columns below, and the test picks its check by whether
    // this one is empty.
    QTest::addColumn<QString>("text");    // the whole message, when it is fixed
    QTest::addColumn<QString>("reason");  // otherwise: the file's name, then this

    QTest::newRow("wrong passphrase")
        << BadFile::WrongKey << Icon::Error << QStringLiteral("Wrong Key") << QString();
    QTest::newRow("plain text without hex digits")
        << BadFile::NotHex << Icon::None << QStringLiteral("Text not Hex data") << QString();
    QTest::newRow("truncated") << BadFile::Truncated << Icon::Error << QString()
                               << QStringLiteral("damaged");
    QTest::newRow("zero bytes") << BadFile::ZeroBytes << Icon::Error << QString()
                                << QStringLiteral("empty");
    QTest::newRow("missing") << BadFile::Missing << Icon::Error << QString()
                             << QStringLiteral("does not exist");
    QTest::newRow("a folder") << BadFile::Folder << Icon::Error << QString()
                              << QStringLiteral("folder");
    // The reason serves twice in this row: it is the text of the injected fault and what the
    // message has to contain.
    QTest::newRow("read fails") << BadFile::ReadFails << Icon::Error << QString()
                                << QStringLiteral("Input/output error");
}

void StorageTest::badFileOpensNothingAndShowsOneMessage() {
    QFETCH(BadFile, bad);
    QFETCH(Icon, icon);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    const std::string fileText = window_->fileText();
    window_->editor()->SetText(QStringLiteral("unsaved edits"));
    declineSavingChanges();

    const QString badPath = inDir(QStringLiteral("bad.sx1"));
    switch (bad) {
        case BadFile::WrongKey:
            // This sample was written with another passphrase, while the window keeps its default
            // one.
            writeFile(QStringLiteral("bad.sx1"),
                      bytesOf(fixturePath(QStringLiteral("other-key.sx1"))));
            break;
        case BadFile::NotHex:
            // None of the letters in this sentence lies between a and f, so there is no hex digit
            // in it, yet the line ends in CR LF as a stored document does.
            writeFile(QStringLiteral("bad.sx1"), "Sunny mornings, long nights\r\n");
            break;
        case BadFile::Truncated: {
            // Half of the open document: it begins like a good file but has lost its second half
            // and the CR LF. The copy that is open stays whole.
            const QByteArray whole = bytesOf(path);
            writeFile(QStringLiteral("bad.sx1"), whole.left(whole.size() / 2));
            break;
        }
        case BadFile::ZeroBytes:
            writeFile(QStringLiteral("bad.sx1"), QByteArray());
            break;
        case BadFile::Missing:
            break;
        case BadFile::Folder:
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("bad.sx1")));
            break;
        case BadFile::ReadFails:
            // A document that would open, so that only the failed read can stop it.
            writeFile(QStringLiteral("bad.sx1"),
                      bytesOf(fixturePath(QStringLiteral("one-char.sx1"))));
            files_->failNextRead(reason);
            break;
    }
    dialogs_->paths.push_back(badPath);
    // Answers are used in the order of the boxes: the No queued above goes to "Save Changes ?",
    // this Ok to the message about the file. Swapping them would break the script.
    dialogs_->answers.push_back(Answer::Ok);

    window_->mnuOpen_Click();

    takeSaveChangesQuestion();
    checkOneMessage(icon);
    if (QTest::currentTestFailed()) return;
    const QString message = dialogs_->messages[0].text;
    if (!text.isEmpty()) {
        QCOMPARE(message, text);
    } else {
        // inDir() gives forward slashes, but the message shows the path in the platform's own
        // form, so the expected path is converted first.
        QVERIFY2(message.contains(QDir::toNativeSeparators(badPath)), qPrintable(message));
        QVERIFY2(message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    }
    // From here on everything the window holds must be as before the Open: the unsaved edits, the
    // saved text, the file name and the raw line of the file.
    QCOMPARE(window_->editor()->Text(), QStringLiteral("unsaved edits"));
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
    QVERIFY(window_->fileText() == fileText);
}

void StorageTest::emptyPassphraseStoresNothing_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("fileOpen");

    QTest::newRow("Save, new document") << Command::Save << false;
    QTest::newRow("Save, open document") << Command::Save << true;
    QTest::newRow("Save As") << Command::SaveAs << true;
    // run() also checks that SaveMe() returns false in this row.
    QTest::newRow("SaveMe") << Command::SaveMe << true;
}

void StorageTest::emptyPassphraseStoresNothing() {
    QFETCH(Command, command);
    QFETCH(bool, fileOpen);
    const QString path = fileOpen ? openCopyOf(QStringLiteral("letter.sx1")) : QString();
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    const QStringList entries = EntriesBelow(dir_->path());
    window_->editor()->SetText(QStringLiteral("draft"));
    // Emptied only after the sample was opened, because without a passphrase that Open would have
    // been refused too.
    setPassphrase(QString());
    dialogs_->answers.push_back(Answer::Ok);

    run(command);

    checkOneMessage(Icon::None);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(dialogs_->messages[0].text, QStringLiteral("No Password"));
    // The refusal comes before any Save dialog, for Save As and a new document as well, so no path
    // is queued for any of the rows.
    QVERIFY(dialogs_->files.empty());
    QCOMPARE(files_->writes, 0);
    QCOMPARE(EntriesBelow(dir_->path()), entries);
    if (fileOpen) QVERIFY(bytesOf(path) == bytesOf(fixturePath(QStringLiteral("letter.sx1"))));
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
}

void StorageTest::emptyPassphraseOpensNothing() {
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    window_->editor()->SetText(QStringLiteral("unsaved edits"));
    declineSavingChanges();
    setPassphrase(QString());
    // This sample opens under the default passphrase, so only the emptied passphrase can be what
    // stops it.
    dialogs_->paths.push_back(writeFile(QStringLiteral("one-char.sx1"),
                                        bytesOf(fixturePath(QStringLiteral("one-char.sx1")))));
    dialogs_->answers.push_back(Answer::Ok);

    window_->mnuOpen_Click();

    takeSaveChangesQuestion();
    checkOneMessage(Icon::None);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(dialogs_->messages[0].text, QStringLiteral("No Password"));
    QCOMPARE(window_->editor()->Text(), QStringLiteral("unsaved edits"));
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
}

void StorageTest::failedWriteReportsAndKeepsOldFile_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("target");  // for Save As; Save writes the open file
    QTest::addColumn<QString>("fault");   // injected; empty: the real file system fails
    QTest::addColumn<QString>("reason");  // what the message must give as the reason

    QTest::newRow("injected, Save over the open file")
        << Command::Save << QString() << QStringLiteral("No space left on device")
        << QStringLiteral("No space left on device");
    QTest::newRow("injected, Save As a new file")
        << Command::SaveAs << QStringLiteral("new.sx1") << QStringLiteral("Disk quota exceeded")
        << QStringLiteral("Disk quota exceeded");
    // The reason is left empty because its wording comes from the real failure. Every string
    // contains the empty one, so this row only requires that some reason is given.
    QTest::newRow("real, folder that does not exist")
        << Command::SaveAs << QStringLiteral("missing/new.sx1") << QString() << QString();
    QTest::newRow("real, path of a folder")
        << Command::SaveAs << QStringLiteral("folder") << QString() << QStringLiteral("folder");
}

void StorageTest::failedWriteReportsAndKeepsOldFile() {
    QFETCH(Command, command);
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    // Created in every row and before the entries are listed, so it belongs to the expected list.
    // The last row uses it as the target, a path that cannot be written as a file.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    const QString saved = window_->savedText();
    const QStringList entries = EntriesBelow(dir_->path());
    window_->editor()->SetText(QStringLiteral("new text"));
    // Save has no target of its own in the table and writes to the open file. Only Save As shows a
    // dialog, so only then is a path queued.
    const QString written = target.isEmpty() ? path : inDir(target);
    if (command == Command::SaveAs) dialogs_->paths.push_back(written);
    if (!fault.isEmpty()) files_->failNextWrite(fault);
    dialogs_->answers.push_back(Answer::Ok);

    run(command);

    checkOneMessage(Icon::Error);
    if (QTest::currentTestFailed()) return;
    const QString message = dialogs_->messages[0].text;
    QVERIFY2(message.contains(QDir::toNativeSeparators(written)), qPrintable(message));
    // Takes what follows the first ":\n", so "A:\nB" gives "B". The path stands before it and may
    // itself contain the word looked for, as in the row with "folder". Without that separator the
    // result is empty and the next check fails.
    const QString given = message.section(QStringLiteral(":\n"), 1).trimmed();
    QVERIFY2(!given.isEmpty(), qPrintable(message));
    QVERIFY2(given.contains(reason, Qt::CaseInsensitive), qPrintable(message));
    QVERIFY(bytesOf(path) == bytesOf(fixturePath(QStringLiteral("letter.sx1"))));
    QCOMPARE(EntriesBelow(dir_->path()), entries);  // no temporary file, no half a file
    // A failed Save As must not adopt the new name; the window still belongs to the file it had
    // open.
    QCOMPARE(window_->commonDialog().FileName, path);
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->editor()->Text(), QStringLiteral("new text"));
}

void StorageTest::textOutsideCodePageAsksBeforeStoring_data() {
    QTest::addColumn<Answer>("answer");

    QTest::newRow("No") << Answer::No;
    QTest::newRow("Yes") << Answer::Yes;
}

void StorageTest::textOutsideCodePageAsksBeforeStoring() {
    QFETCH(Answer, answer);
    // Ł and ź are not in Windows-1252, but ó is. After Yes the text is stored as "?ód?", with one
    // question mark for each of the two lost characters.
    window_->editor()->SetText(QStringLiteral("Łódź"));
    const QString path = inDir(QStringLiteral("city.sx1"));
    dialogs_->answers.push_back(answer);
    // After No there is no Save dialog, so a path is queued only for Yes.
    if (answer == Answer::Yes) dialogs_->paths.push_back(path);

    window_->mnuSave_Click();

    QVERIFY(!dialogs_->messages.empty());
    QCOMPARE(dialogs_->messages[0].buttons, Buttons::YesNo);
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Sealix"));
    // Enter alone must not throw characters away.
    QCOMPARE(dialogs_->messages[0].defaultButton, Answer::No);
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    if (answer == Answer::No) {
        QVERIFY(dialogs_->files.empty());  // asked before the Save dialog
        QCOMPARE(files_->writes, 0);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(window_->savedText(), QString());
        QCOMPARE(window_->commonDialog().FileName, QString());
        return;
    }
    // Decoding the file itself shows that the question marks were stored; the second window then
    // shows that they also reach the editor.
    QCOMPARE(decode(bytesOf(path)), std::optional<QString>(QStringLiteral("?ód?")));
    frm1 reopened(*dialogs_, *files_);
    dialogs_->paths.push_back(path);
    reopened.mnuOpen_Click();
    QCOMPARE(reopened.editor()->Text(), QStringLiteral("?ód?"));
}

void StorageTest::unchangedDocumentClosesWithoutQuestion_data() {
    QTest::addColumn<bool>("fileOpen");
    QTest::newRow("new window") << false;
    QTest::newRow("after Open") << true;
}

void StorageTest::unchangedDocumentClosesWithoutQuestion() {
    QFETCH(bool, fileOpen);
    // Opening sets the editor and the saved text together, so the document counts as unchanged
    // although the editor is no longer empty.
    if (fileOpen) openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;

    // No answer is queued: a question here would be one the script does not expect. close()
    // returns true once the window has accepted the closing.
    QVERIFY(window_->close());

    QVERIFY(dialogs_->messages.empty());
    QVERIFY(dialogs_->files.empty());
    QVERIFY(!window_->isVisible());
}

void StorageTest::changedDocumentIsSavedOnYesAndCloses() {
    const QString path = openCopyOf(QStringLiteral("letter.sx1"));
    if (QTest::currentTestFailed()) return;
    window_->editor()->SetText(QStringLiteral("changed"));
    dialogs_->answers.push_back(Answer::Yes);

    QVERIFY(window_->close());

    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    checkSaveChangesQuestion(dialogs_->messages[0]);
    // Yes saves to the open file directly, so there is one question, no Save dialog, and the
    // window closes.
    QVERIFY(dialogs_->files.empty());
    QCOMPARE(decode(bytesOf(path)), std::optional<QString>(QStringLiteral("changed")));
    QVERIFY(!window_->isVisible());
}

void StorageTest::changedDocumentStaysOpenWhenNotWritten_data() {
    QTest::addColumn<bool>("fileOpen");  // otherwise the Save dialog is cancelled
    QTest::newRow("Save dialog cancelled") << false;
    QTest::newRow("write over the open file fails") << true;
}

void StorageTest::changedDocumentStaysOpenWhenNotWritten() {
    QFETCH(bool, fileOpen);
    const QString path = fileOpen ? openCopyOf(QStringLiteral("letter.sx1")) : QString();
    if (QTest::currentTestFailed()) return;
    const QString saved = window_->savedText();
    const QStringList entries = EntriesBelow(dir_->path());
    window_->editor()->SetText(QStringLiteral("changed"));
    // Yes starts a Save that cannot finish. With a file open, a second answer is needed for the
    // box that reports the failed write; without one, the cancelled dialog adds no message.
    dialogs_->answers.push_back(Answer::Yes);
    if (fileOpen) {
        files_->failNextWrite(QStringLiteral("No space left on device"));
        dialogs_->answers.push_back(Answer::Ok);
    } else {
        dialogs_->paths.push_back(std::nullopt);
    }

    // Closing must be refused when the Save it asked for stored nothing, or the changed text would
    // be lost with the window.
    QVERIFY(!window_->close());

    // Two boxes when the write fails, the question and then the error; one when the dialog is
    // cancelled, as that brings up no error.
    QCOMPARE(dialogs_->messages.size(), std::size_t{fileOpen ? 2u : 1u});
    checkSaveChangesQuestion(dialogs_->messages[0]);
    QVERIFY(window_->isVisible());
    QCOMPARE(window_->editor()->Text(), QStringLiteral("changed"));
    QCOMPARE(window_->savedText(), saved);
    QCOMPARE(window_->commonDialog().FileName, path);
    QCOMPARE(EntriesBelow(dir_->path()), entries);
    if (fileOpen) QVERIFY(bytesOf(path) == bytesOf(fixturePath(QStringLiteral("letter.sx1"))));
}

// Provides main() for the test class. The class with Q_OBJECT is defined in this .cpp, so the
// generated moc code has to be included after it; without that include the test would not link.
QTEST_MAIN(StorageTest)
#include "storage_test.moc"
