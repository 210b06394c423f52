#pragma once
// The real file system, with a seam to make the next read or write fail the way a
// full disk or a failing drive would; CI runs as root, where permissions cannot.

#include <QString>
#include <optional>
#include <utility>

#include "files.h"

class FakeFileSystem final : public platform::FileSystem {
public:
    // The next read hands over whatever the file holds and then fails with this
    // reason, so that a caller that trusts the pieces it already got is caught.
    void failNextRead(const QString &reason) { readFault_ = reason; }
    // The next write fails with this reason before anything reaches the disk.
    void failNextWrite(const QString &reason) { writeFault_ = reason; }

    int reads = 0;   // read attempts, failed ones included
    int writes = 0;  // write attempts, failed ones included

    bool read(const QString &path, const std::function<void(std::string_view)> &piece,
              QString &error) override {
        ++reads;
        const bool ok = real_.read(path, piece, error);
        if (readFault_) {
            error = *std::exchange(readFault_, std::nullopt);
            return false;
        }
        return ok;
    }

    bool write(const QString &path, const Producer &produce, QString &error) override {
        ++writes;
        if (writeFault_) {
            error = *std::exchange(writeFault_, std::nullopt);
            return false;
        }
        return real_.write(path, produce, error);
    }

private:
    platform::QtFileSystem real_;
    std::optional<QString> readFault_;
    std::optional<QString> writeFault_;
};
