// The file layer's writing seam: content made while the file is written, and the old
// file kept whenever the new one is not complete.

#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void partsAreWrittenInOrder();
    void incompleteContentKeepsTheOldFile_data();
    void incompleteContentKeepsTheOldFile();

private:
    QByteArray content(const QString &path) const;
    std::unique_ptr<QTemporaryDir> dir_;
    QString target_;
    platform::QtFileSystem files_;
};

void FilesTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    target_ = dir_->filePath(QStringLiteral("doc.sx1"));
    QFile old(target_);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
}

QByteArray FilesTest::content(const QString &path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void FilesTest::partsAreWrittenInOrder() {
    QString error;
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
    const auto produce = [&](const platform::FileSystem::Put &put) {
        if (afterSomeBytes) put(std::string(100000, 'A'));
        return false;
    };
    QVERIFY(!files_.write(target_, produce, error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(content(target_), QByteArray("old content"));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.sx1")});
}

QTEST_GUILESS_MAIN(FilesTest)
#include "files_test.moc"
