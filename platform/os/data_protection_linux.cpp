/*
 * Encrypts small texts with AES-256-GCM under a random key that is made on first use and kept in
 * the user's config folder. Both directions fetch the key through userKey, so bytes protected
 * under one key file cannot be read once another takes its place. The protected form is a version
 * byte, the IV, the ciphertext and the tag; protectData writes this layout and unprotectData cuts
 * it apart by the same constants, so the two must change together. A missing key or a failed
 * cipher step gives nullopt.
 */
#include "platform/os/data_protection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace molv::os {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr char kVersion = 1;

// An empty XDG_CONFIG_HOME counts as unset. With no HOME either, the path is empty and userKey
// gives up.
std::filesystem::path keyPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "molv_console" / "protect.key";
}

// Reads the user's key, creating it (0600, in a 0700 folder) on first use.
std::optional<std::string> userKey() {
    const auto path = keyPath();
    if (path.empty()) return std::nullopt;
    std::string key(kKeySize, '\0');
    if (std::ifstream in(path, std::ios::binary); in) {
        in.read(key.data(), kKeySize);
        if (in.gcount() == static_cast<std::streamsize>(kKeySize)) return key;
        // A file with fewer than 32 bytes is a failure and stays as it is; no new key is written
        // over it.
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    ::chmod(path.parent_path().c_str(), 0700);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeySize) != 1) return std::nullopt;
    // Written under a second name and then renamed, so that a half-written key never appears under
    // the final one.
    const auto tmp = path.string() + ".tmp";
    // The mask belongs to the whole process, so both ways out of the block put the old one back.
    const mode_t old = ::umask(077);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(key.data(), kKeySize);
        if (!out) {
            ::umask(old);
            return std::nullopt;
        }
    }
    ::umask(old);
    ::chmod(tmp.c_str(), 0600);
    std::filesystem::rename(tmp, path, ec);
    if (ec) return std::nullopt;
    return key;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

auto bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}
auto bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

std::optional<std::string> protectData(std::string_view clear) {
    auto key = userKey();
    if (!key) return std::nullopt;
    // Five clear bytes give 1 + 12 + 5 + 16 = 34.
    std::string out(1 + kIvSize + clear.size() + kTagSize, '\0');
    out[0] = kVersion;
    unsigned char* iv = bytes(out) + 1;
    // GCM loses its protection when an IV repeats under the same key, so each call draws a new
    // one.
    if (RAND_bytes(iv, kIvSize) != 1) return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    unsigned char* cipher = iv + kIvSize;
    // GCM adds no padding: the ciphertext is as long as the clear text, and the tag goes right
    // behind it.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(*key), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes(clear), static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + clear.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> unprotectData(std::string_view in) {
    // The shortest valid input is 29 bytes, the protected form of an empty text.
    if (in.size() < 1 + kIvSize + kTagSize || in[0] != kVersion) return std::nullopt;
    auto key = userKey();
    if (!key) return std::nullopt;
    const unsigned char* iv = bytes(in) + 1;
    const unsigned char* cipher = iv + kIvSize;
    const std::size_t cipherLen = in.size() - 1 - kIvSize - kTagSize;
    std::string tag(in.substr(in.size() - kTagSize));
    std::string clear(cipherLen, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    // The tag has to be set before EVP_DecryptFinal_ex, which checks it. Until that succeeds the
    // decrypted bytes are unverified and must not be returned.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(*key), iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(clear), &len, cipher, static_cast<int>(cipherLen)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(clear) + len, &len) != 1)
        return std::nullopt;
    return clear;
}

} // namespace molv::os
