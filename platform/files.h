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
    virtual ~FileSystem() = default;
    // Hands the file's bytes to `piece` in order, in pieces of any size. On failure
    // returns false with the reason in `error`.
    virtual bool read(const QString &path, const std::function<void(std::string_view)> &piece,
                      QString &error) = 0;
    // Replaces the file with the concatenation of `parts`, all or nothing: the old
    // file stays intact until the new one is complete on disk. On failure returns
    // false with the reason in `error`.
    virtual bool write(const QString &path, std::initializer_list<std::string_view> parts,
                       QString &error) = 0;
};

// QFile pieces for reading; QSaveFile (a temporary file beside the target, then a
// rename over it) for writing.
class QtFileSystem final : public FileSystem {
public:
    bool read(const QString &path, const std::function<void(std::string_view)> &piece,
              QString &error) override;
    bool write(const QString &path, std::initializer_list<std::string_view> parts,
               QString &error) override;
};

}  // namespace platform
