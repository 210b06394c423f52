// baseline-codec: the straightforward way to make and read a Sealix document, as
// the comparison for sealix-codec. One layer at a time, each a whole std::string,
// with OpenSSL's EVP aes-128-ecb (AES-NI where the CPU has it). It is meant to be a
// fair, competent version of that design: every buffer has its exact size, hex
// goes through tables in one pass, ECB runs in place, the file is read in one piece
// and written as the editor writes it (a temporary file, fdatasync, rename). It
// writes and reads the very bytes sealix-codec does, which bench/run checks.
//
//   baseline-codec encode IN OUT   UTF-8 text -> document
//   baseline-codec decode IN OUT   document -> UTF-8 text
// OUT "-" is standard output.
// The passphrase comes from SEALIX_PASSPHRASE, as for sealix-codec.

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "codepage.h"

namespace {

constexpr int kLayers = 7;

// The whole file in one page-aligned buffer: some CPUs copy from the page cache
// several times slower into one that is not (see platform/files.cpp), and the
// baseline should not pay for that.
struct WholeFile {
    std::unique_ptr<char[], void (*)(char *)> bytes{nullptr, [](char *p) { std::free(p); }};
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

WholeFile ReadWhole(const char *path) {
    WholeFile file;
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0) return file;
    struct stat info {};
    ::fstat(fd, &info);
    const auto capacity = static_cast<std::size_t>(info.st_size);
    file.bytes.reset(
        static_cast<char *>(std::aligned_alloc(4096, (capacity + 4096) / 4096 * 4096)));
    for (ssize_t n; file.size < capacity &&
                    (n = ::read(fd, file.bytes.get() + file.size, capacity - file.size)) > 0;) {
        file.size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return file;
}

bool WriteWhole(const std::string &path, const std::string &a, const std::string &b) {
    if (path == "-") {  // standard output, without the flush a file gets
        return std::fwrite(a.data(), 1, a.size(), stdout) == a.size() &&
               std::fwrite(b.data(), 1, b.size(), stdout) == b.size() && std::fflush(stdout) == 0;
    }
    const std::string temporary = path + ".baseline-tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (const std::string *part : {&a, &b}) {
        for (std::size_t at = 0; ok && at < part->size();) {
            const ssize_t n = ::write(fd, part->data() + at, part->size() - at);
            ok = n > 0;
            if (ok) at += static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::array<unsigned char, 16> Key() {
    const char *value = std::getenv("SEALIX_PASSPHRASE");
    const std::string ansi = sealix::ToAnsi(sealix::FromUtf8(value != nullptr ? value : ""));
    std::array<unsigned char, 16> key{};
    std::memcpy(key.data(), ansi.data(), std::min(ansi.size(), key.size()));
    return key;
}

// One layer: zero fill to whole blocks, ECB in place, then groups of 32 digits.
std::string EncryptLayer(EVP_CIPHER_CTX *ctx, const std::array<unsigned char, 16> &key,
                         const std::string &text) {
    std::string blocks((text.size() + 15) / 16 * 16, '\0');
    std::memcpy(blocks.data(), text.data(), text.size());
    auto *data = reinterpret_cast<unsigned char *>(blocks.data());
    int written = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, data, &written, data, static_cast<int>(blocks.size()));

    static const auto pairs = [] {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> t{};
        for (std::size_t b = 0; b < 256; ++b) t[b] = {kDigits[b >> 4], kDigits[b & 15]};
        return t;
    }();
    const std::size_t k = blocks.size() / 16;
    std::string hex(34 * k - 2, ' ');
    char *out = hex.data();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0 && i % 16 == 0) out += 2;
        const auto &pair = pairs[data[i]];
        *out++ = pair[0];
        *out++ = pair[1];
    }
    return hex;
}

// One layer back: digit pairs across anything else, ECB in place, cut at the first NUL.
bool DecryptLayer(EVP_CIPHER_CTX *ctx, const std::array<unsigned char, 16> &key,
                  std::string_view text, std::string &plain) {
    static const auto digits = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = c - '0';
        for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = c - 'A' + 10;
        for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = c - 'a' + 10;
        return t;
    }();
    std::string blocks(text.size() / 2, '\0');
    std::size_t count = 0;
    int pending = -1;
    for (char c : text) {
        const int d = digits[static_cast<unsigned char>(c)];
        if (d < 0) continue;
        if (pending < 0) {
            pending = d;
        } else {
            blocks[count++] = static_cast<char>(pending * 16 + d);
            pending = -1;
        }
    }
    if (count == 0 || count % 16 != 0) return false;
    blocks.resize(count);
    auto *data = reinterpret_cast<unsigned char *>(blocks.data());
    int written = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, data, &written, data, static_cast<int>(count));
    blocks.resize(std::strlen(blocks.c_str()));
    plain = std::move(blocks);
    return true;
}

int Fail(const char *what) {
    std::fprintf(stderr, "baseline-codec: %s\n", what);
    return 2;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 4) return Fail("usage: baseline-codec encode|decode IN OUT");
    const std::string command = argv[1];
    const auto key = Key();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    WholeFile input = ReadWhole(argv[2]);
    std::string text;
    int status = 0;
    if (command == "encode") {
        text = sealix::ToAnsi(sealix::FromUtf8(input.view()));
        for (int i = 0; i < kLayers && !text.empty(); ++i) text = EncryptLayer(ctx, key, text);
        if (!WriteWhole(argv[3], text, "\r\n")) status = Fail("cannot write");
    } else if (command == "decode") {
        // The outermost layer is read straight from the file's line, the others from
        // the text the layer before left.
        const std::string_view file = input.view();
        const std::string_view line = file.substr(0, file.find_first_of("\r\n"));
        bool ok = line.empty() || DecryptLayer(ctx, key, line, text);  // empty: the empty document
        input = WholeFile();  // the file is not needed once its layer is off
        for (int i = 1; ok && i < kLayers && !text.empty(); ++i) {
            ok = DecryptLayer(ctx, key, text, text);
        }
        if (!ok) status = Fail("the document does not decode");
        if (status == 0) {
            const std::u16string plain = sealix::FromAnsi(text);
            std::string utf8;
            utf8.reserve(plain.size());
            for (char16_t c : plain) {  // the code page lies within the BMP
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else if (c < 0x800) {
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    utf8 += static_cast<char>(0xE0 | (c >> 12));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            if (!WriteWhole(argv[3], utf8, "")) status = Fail("cannot write");
        }
    } else {
        status = Fail("usage: baseline-codec encode|decode IN OUT");
    }
    EVP_CIPHER_CTX_free(ctx);
    return status;
}
