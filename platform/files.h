#pragma once
// Whole-file reading and writing for the document commands, behind an interface so
// that tests can make any step fail.

#include <QString>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace platform {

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
    bool read(const QString &path, const std::function<void(std::string_view)> &piece,
              QString &error) override;
    bool write(const QString &path, const Producer &produce, QString &error) override;
};

}  // namespace platform
