#pragma once
// Whole-file reading and writing for the document commands, behind an interface so
// that tests can make any step fail.

#include <QIODevice>
#include <QString>
#include <functional>
#include <initializer_list>
#include <string_view>

class QFileDevice;
class QSaveFile;

namespace platform {

// The steps at which reading or writing a file meets the disk, each of which a real
// disk can fail: a full disk fails a write, a pulled stick a read, a lost race the
// rename. QtFileSystem takes every step through one of these so that tests can make
// exactly that step fail and watch what is left behind. Each returns false (or a
// negative count) with the reason in `error`.
class Disk {
public:
    virtual ~Disk() = default;
    // Opens a QFile for reading, or a QSaveFile, whose new content stays unseen beside
    // the target until commit.
    virtual bool open(QFileDevice &file, QIODevice::OpenMode mode, QString &error);
    virtual qint64 read(QFileDevice &file, char *data, qint64 size, QString &error);
    virtual qint64 write(QFileDevice &file, const char *data, qint64 size, QString &error);
    // Puts the new content in the target's place: flush, sync, rename.
    virtual bool commit(QSaveFile &file, QString &error);
};

class FileSystem {
public:
    // Takes the next bytes of the file being written; false once writing has failed,
    // after which the producer should stop.
    using Put = std::function<bool(std::string_view bytes)>;
    // Hands the file's whole content to `put`, in order, in pieces of any size; true
    // when it is complete. False keeps the old file, as a failed write does.
    using Producer = std::function<bool(const Put &put)>;

    virtual ~FileSystem() = default;
    // Hands the file's bytes to `piece` in order, in pieces of any size. On failure
    // returns false with the reason in `error`.
    virtual bool read(const QString &path, const std::function<void(std::string_view)> &piece,
                      QString &error) = 0;
    // Replaces the file with what `produce` puts, all or nothing: the old file stays
    // intact until the new one is complete on disk, so the content can be made while
    // it is written and never has to be held whole. On failure returns false with
    // the reason in `error`.
    virtual bool write(const QString &path, const Producer &produce, QString &error) = 0;
};

// A producer for content that is at hand in parts.
FileSystem::Producer Parts(std::initializer_list<std::string_view> parts);

// QFile pieces for reading; QSaveFile (a temporary file beside the target, then a
// rename over it) for writing.
class QtFileSystem final : public FileSystem {
public:
    QtFileSystem() : QtFileSystem(SystemDisk()) {}
    explicit QtFileSystem(Disk &disk) : disk_(disk) {}

    bool read(const QString &path, const std::function<void(std::string_view)> &piece,
              QString &error) override;
    bool write(const QString &path, const Producer &produce, QString &error) override;

    // The disk as it is: each step is the QFile or QSaveFile call.
    static Disk &SystemDisk();

private:
    Disk &disk_;
};

}  // namespace platform
