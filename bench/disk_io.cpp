// What the disk alone costs: writes N bytes the way a document is saved (in 1 MiB
// pieces to a temporary file beside the target, fdatasync, rename, as QSaveFile
// does), or reads a file in the pieces Open uses. bench/run sets Save and Open
// against these with the same number of bytes on the same disk.
//
//   disk-io write N PATH
//   disk-io read PATH

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char *argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 4) {
        std::size_t left = std::strtoull(argv[2], nullptr, 10);
        const std::string path = argv[3];
        const std::string temporary = path + ".disk-tmp";
        const std::vector<char> piece(std::size_t{1} << 20, '7');
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool ok = fd >= 0;
        while (ok && left > 0) {
            const ssize_t n = ::write(fd, piece.data(), std::min(left, piece.size()));
            ok = n > 0;
            if (ok) left -= static_cast<std::size_t>(n);
        }
        ok = ok && ::fdatasync(fd) == 0;
        ok = fd >= 0 && ::close(fd) == 0 && ok;
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
        return ok ? 0 : 1;
    }
    if (command == "read" && argc == 3) {
        const int fd = ::open(argv[2], O_RDONLY);
        if (fd < 0) return 1;
        // Page-aligned, as Sealix reads: see platform/files.cpp.
        struct alignas(4096) Page {
            char bytes[4096];
        };
        std::vector<Page> piece(32);
        unsigned long long total = 0;
        for (ssize_t n; (n = ::read(fd, piece.data(), piece.size() * sizeof(Page))) > 0;) {
            total += static_cast<unsigned long long>(n);
        }
        ::close(fd);
        std::printf("%llu\n", total);
        return 0;
    }
    std::fprintf(stderr, "usage: disk-io write N PATH | disk-io read PATH\n");
    return 2;
}
