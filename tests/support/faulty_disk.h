#pragma once
// The real disk, with one step of one file made to fail the way a broken disk or
// another program would make it fail. CI runs as root, where permissions cannot.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <functional>

#include "files.h"

class FaultyDisk final : public platform::Disk {
public:
    enum class Step {
        None,
        OpenForWriting,  // the temporary file cannot be made
        Write,           // a write fails once `bytesBefore` bytes have gone through
        Rename,          // the finished file cannot take the old one's place
        OpenForReading,
        Read,  // a read fails once `bytesBefore` bytes have been read
    };

    // Makes `step` fail with `reason`, for every file from now on.
    void fail(Step step, qint64 bytesBefore = 0,
              const QString &reason = QStringLiteral("Input/output error")) {
        step_ = step;
        bytesBefore_ = bytesBefore;
        reason_ = reason;
    }
    // Runs just before a file is opened for reading, after any dialog that named it:
    // the moment another program may remove or replace the file.
    std::function<void(const QString &path)> beforeReading;
    // Runs just before the finished file is renamed over the old one.
    std::function<void(const QString &path)> beforeRename;

    qint64 bytesWritten = 0;  // by every write that went through
    qint64 bytesRead = 0;

    bool open(QFileDevice &file, QIODevice::OpenMode mode, QString &error) override {
        const bool reading = mode & QIODevice::ReadOnly;
        if (reading && beforeReading) beforeReading(file.fileName());
        if (step_ == (reading ? Step::OpenForReading : Step::OpenForWriting)) {
            error = reason_;
            return false;
        }
        return Disk::open(file, mode, error);
    }

    qint64 read(QFileDevice &file, char *data, qint64 size, QString &error) override {
        if (step_ == Step::Read && bytesRead >= bytesBefore_) return refuse(error);
        const qint64 n =
            Disk::read(file, data, step_ == Step::Read ? allowed(bytesRead, size) : size, error);
        if (n > 0) bytesRead += n;
        return n;
    }

    qint64 write(QFileDevice &file, const char *data, qint64 size, QString &error) override {
        if (step_ == Step::Write && bytesWritten >= bytesBefore_) return refuse(error);
        const qint64 n = Disk::write(
            file, data, step_ == Step::Write ? allowed(bytesWritten, size) : size, error);
        if (n > 0) bytesWritten += n;
        return n;
    }

    bool commit(QSaveFile &file, QString &error) override {
        if (beforeRename) beforeRename(file.fileName());
        if (step_ != Step::Rename) return Disk::commit(file, error);
        // What QSaveFile does when its rename fails: the new content is thrown away.
        file.cancelWriting();
        file.commit();
        error = reason_;
        return false;
    }

private:
    qint64 allowed(qint64 done, qint64 size) const {
        return std::max<qint64>(0, std::min(size, bytesBefore_ - done));
    }
    qint64 refuse(QString &error) const {
        error = reason_;
        return -1;
    }

    Step step_ = Step::None;
    qint64 bytesBefore_ = 0;
    QString reason_;
};

// What another program may do to a file between the dialog that named it and the read.
enum class Meddling { None, Removed, ReplacedByJunk, CutShort, ReplacedByFolder };

// Does `meddling` to the file at `path`, which holds `whole`.
inline void Meddle(Meddling meddling, const QString &path, const QByteArray &whole) {
    const auto replace = [&path](const QByteArray &bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    };
    switch (meddling) {
        case Meddling::None:
            return;
        case Meddling::Removed:
            QFile::remove(path);
            return;
        case Meddling::ReplacedByJunk:
            replace("zzz qqq\r\n");  // not one hex digit
            return;
        case Meddling::CutShort:
            replace(whole.left(whole.size() / 2));
            return;
        case Meddling::ReplacedByFolder:
            QFile::remove(path);
            QDir().mkdir(path);
            return;
    }
}
