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
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const qint64 n = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0) {
            error = file.errorString();
            return false;
        }
        if (n == 0) return true;
        piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

bool QtFileSystem::write(const QString &path, std::initializer_list<std::string_view> parts,
                         QString &error) {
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
    for (std::string_view part : parts) {
        // QIODevice::write takes at most qint64 at once but may write less; loop.
        while (!part.empty()) {
            const qint64 n = file.write(part.data(), static_cast<qint64>(part.size()));
            if (n <= 0) {
                error = file.errorString();
                file.cancelWriting();
                return false;
            }
            part.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace platform
