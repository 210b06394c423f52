#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

namespace platform {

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
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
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
        const qint64 n = file.read(buffer, size);
        if (n < 0) {
            error = file.errorString();
            return false;
        }
        if (n == 0) return true;
        piece(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

bool QtFileSystem::write(const QString &path, const Producer &produce, QString &error) {
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);  // never write the target in place
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    bool failed = false;
    const Put put = [&](std::string_view part) {
        // QIODevice::write takes at most qint64 at once but may write less; loop.
        while (!failed && !part.empty()) {
            const qint64 n = file.write(part.data(), static_cast<qint64>(part.size()));
            if (n <= 0) {
                error = file.errorString();
                failed = true;
            } else {
                part.remove_prefix(static_cast<std::size_t>(n));
            }
        }
        return !failed;
    };
    if (!produce(put) || failed) {
        if (!failed) error = QStringLiteral("Writing was stopped before the file was complete.");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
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
