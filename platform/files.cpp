#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace platform {

bool Disk::open(QFileDevice &file, QIODevice::OpenMode mode, QString &error) {
    if (file.open(mode)) return true;
    error = file.errorString();
    return false;
}

qint64 Disk::read(QFileDevice &file, char *data, qint64 size, QString &error) {
    const qint64 n = file.read(data, size);
    if (n < 0) error = file.errorString();
    return n;
}

qint64 Disk::write(QFileDevice &file, const char *data, qint64 size, QString &error) {
    const qint64 n = file.write(data, size);
    if (n <= 0) error = file.errorString();
    return n;
}

bool Disk::commit(QSaveFile &file, QString &error) {
    if (file.commit()) return true;
    error = file.errorString();
    return false;
}

Disk &QtFileSystem::SystemDisk() {
    static Disk disk;
    return disk;
}

bool QtFileSystem::read(const QString &path, const std::function<void(std::string_view)> &piece,
                        QString &error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    QFile file(path);
    if (!disk_.open(file, QIODevice::ReadOnly, error)) return false;
    // A piece that fits the core's cache beside the reader's own buffers, starting on
    // a page: some CPUs copy from the page cache several times slower into a buffer
    // that does not, and a large malloc block starts 16 bytes past one.
    struct alignas(4096) Page {
        char bytes[4096];
    };
    std::vector<Page> pages(32);
    char *const buffer = pages.front().bytes;
    const auto size = static_cast<qint64>(pages.size() * sizeof(Page));
    for (;;) {
        const qint64 n = disk_.read(file, buffer, size, error);
        if (n < 0) return false;
        if (n == 0) return true;
        piece(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

namespace {

// Hands what `produce` makes to `file` through `disk`; false with the reason in
// `error` when the producer stops or a write fails.
bool Produce(Disk &disk, QFileDevice &file, const FileSystem::Producer &produce, QString &error) {
    bool failed = false;
    const FileSystem::Put put = [&](std::string_view part) {
        // QIODevice::write takes at most qint64 at once but may write less; loop.
        while (!failed && !part.empty()) {
            const qint64 n = disk.write(file, part.data(), static_cast<qint64>(part.size()), error);
            if (n <= 0) {
                failed = true;
            } else {
                part.remove_prefix(static_cast<std::size_t>(n));
            }
        }
        return !failed;
    };
    if (produce(put) && !failed) return true;
    if (!failed) error = QStringLiteral("Writing was stopped before the file was complete.");
    return false;
}

}  // namespace

bool QtFileSystem::write(const QString &path, const Producer &produce, QString &error) {
    const QFileInfo info(path);
    if (info.isDir()) {
        error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    // A device or a pipe is written into, as any program does. Replacing it would put
    // a regular file where /dev/full was, say, which only root could do, and would.
    // Such a target cannot be filled all or nothing, but it never holds a document.
    if (info.exists() && !info.isFile()) {
        QFile device(path);
        return disk_.open(device, QIODevice::WriteOnly | QIODevice::Unbuffered, error) &&
               Produce(disk_, device, produce, error);
    }
    const bool replacing = info.exists();
    // The bits of the file itself; the "user" ones say what this process may do.
    constexpr QFileDevice::Permissions kOwnBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = info.permissions() & kOwnBits;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);  // never write the target in place
    if (!disk_.open(file, QIODevice::WriteOnly, error)) return false;
    if (!Produce(disk_, file, produce, error)) {
        file.cancelWriting();
        return false;
    }
    if (!disk_.commit(file, error)) return false;
    // QSaveFile gives the new file the old one's permissions plus the owner's right to
    // write, which only root gets this far without; a read-only file stays read-only.
    if (replacing && (QFile::permissions(path) & kOwnBits) != permissions) {
        QFile::setPermissions(path, permissions);
    }
    return true;
}

FileSystem::Producer Parts(std::initializer_list<std::string_view> parts) {
    // The list's array lives only as long as the call that made it; keep the views.
    return [views = std::vector<std::string_view>(parts)](const FileSystem::Put &put) {
        for (std::string_view part : views) {
            if (!put(part)) return false;
        }
        return true;
    };
}

}  // namespace platform
