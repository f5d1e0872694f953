// Credential store back ends: memory, the sealed owner-only file (libsodium), and the current-store switch.
#include "platform/store/credential_store.h"

#include "platform/core/log.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace destruct {

// Provides a memory store and an encrypted file store, and picks the store to use. Opening tries
// the desktop's secret service first, then the file, and falls to memory if libsodium cannot
// start. The file store caches nothing: each operation reads and decrypts the whole file, and a
// change writes it whole again. The current store is a plain pointer to an object owned elsewhere,
// with a memory store standing in while none is set.
std::unique_ptr<CredentialStore> openSecretService(); // credential_secret_service.cpp; null if none answers

namespace {

// Holds secrets for the life of the object only.
class MemoryCredentials final : public CredentialStore {
  public:
    bool save(const std::string& name, const std::string& secret) override {
        secrets_[name] = secret;
        return true;
    }
    std::optional<std::string> load(const std::string& name) override {
        auto it = secrets_.find(name);
        if (it == secrets_.end()) return std::nullopt;
        return it->second;
    }
    void remove(const std::string& name) override { secrets_.erase(name); }
    const char* backend() const override { return "memory"; }

  private:
    std::map<std::string, std::string> secrets_;
};

// A file that cannot be opened gives nothing, while an empty one gives an empty string.
std::optional<std::string> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Writes through a temporary owner-only file, synced, then renamed over the old one.
bool writeOwnerOnly(const std::filesystem::path& p, const std::string& bytes) {
    const std::string tmp = p.string() + ".tmp";
    // The temporary file sits beside the target because rename cannot cross file systems. O_TRUNC
    // clears what an interrupted run may have left.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only when the file is created, so a leftover temporary file
    // needs its mode set here.
    bool ok = ::fchmod(fd, 0600) == 0;
    // write may take fewer bytes than asked: if 60 of 100 go out, the next round sends the other
    // 40.
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // Synced before the rename, so the final name does not come to stand for data that has not
    // reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), p.c_str()) == 0;
    // On failure the old file is still in place; only the temporary one is removed.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// Uses two files, one with the raw key and one with the sealed secrets: nonce first, then the
// authentication tag and the encrypted JSON object of names to secrets.
class FileCredentials final : public CredentialStore {
  public:
    explicit FileCredentials(std::filesystem::path dir)
        : keyPath_(dir / "credentials.key"), sealedPath_(dir / "credentials.sealed") {
        std::error_code ec;
        // An error is not reported here; it shows later, when a save cannot write its files.
        std::filesystem::create_directories(dir, ec);
    }

    bool save(const std::string& name, const std::string& secret) override {
        auto all = readAll();
        all[name] = secret;
        return writeAll(all);
    }
    std::optional<std::string> load(const std::string& name) override {
        auto all = readAll();
        auto it = all.find(name);
        if (it == all.end()) return std::nullopt;
        return it->second;
    }
    void remove(const std::string& name) override {
        auto all = readAll();
        // An unknown name writes nothing, so removing it creates neither a key nor a sealed file.
        if (all.erase(name)) writeAll(all);
    }
    const char* backend() const override { return "file"; }

  private:
    using Secrets = std::map<std::string, std::string>;

    using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

    /// The key, made on first use; nothing when there is none.
    std::optional<Key> key(bool create) {
        Key k{};
        const std::string stored = readFile(keyPath_).value_or("");
        // A key file of any other length counts as no key.
        if (stored.size() == k.size()) {
            std::copy(stored.begin(), stored.end(), k.begin());
            return k;
        }
        // Reading passes false, so only a write can make a key.
        if (!create) return std::nullopt;
        randombytes_buf(k.data(), k.size());
        // The key is handed out only once it is on disk; otherwise secrets could be sealed with a
        // key that is gone at the next start.
        if (writeOwnerOnly(keyPath_, std::string(k.begin(), k.end()))) return k;
        log::error("credentials: cannot write " + keyPath_.string());
        return std::nullopt;
    }

    Secrets readAll() {
        auto sealed = readFile(sealedPath_);
        const auto k = key(false);
        // No file or no key yet means an empty store, not damage, so there is no warning.
        if (!sealed || !k) return {};
        // 24 bytes of nonce and 16 of tag make 40. An empty object "{}" is sealed into 42 bytes: 2
        // of plain text, and 18 passed to the open call, which wants the tag included.
        const size_t head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
        if (sealed->size() < head) return damaged();
        std::string plain(sealed->size() - head, '\0');
        const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data());
        const auto* box = nonce + crypto_secretbox_NONCEBYTES;
        // Fails if the key is a different one or if any byte was changed, as the tag is checked
        // before decrypting.
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                       sealed->size() - crypto_secretbox_NONCEBYTES, nonce, k->data()) != 0)
            return damaged();
        auto j = nlohmann::json::parse(plain, nullptr, false);
        // sodium_memzero is used because a compiler may drop an ordinary memset on a buffer that
        // is not read again.
        sodium_memzero(plain.data(), plain.size());
        if (!j.is_object()) return damaged();
        Secrets out;
        for (auto& [name, value] : j.items())
            if (value.is_string()) out[name] = value.get<std::string>();
        return out;
    }

    // Returns an empty set, so the next save writes a new file holding just the secret being
    // saved.
    Secrets damaged() {
        log::warn("credentials: " + sealedPath_.string() + " cannot be opened; remembered secrets are lost");
        return {};
    }

    bool writeAll(const Secrets& all) {
        const auto k = key(true);
        if (!k) return false;
        std::string plain = nlohmann::json(all).dump();
        std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
        // A nonce must not be used twice with one key, so each write draws a new random one and
        // stores it in front for reading.
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                              k->data());
        sodium_memzero(plain.data(), plain.size());
        if (writeOwnerOnly(sealedPath_, sealed)) return true;
        log::error("credentials: cannot write " + sealedPath_.string());
        return false;
    }

    std::filesystem::path keyPath_, sealedPath_;
};

CredentialStore* g_current = nullptr;

} // namespace

// Keeps current() from returning a store that no longer exists.
CredentialStore::~CredentialStore() {
    if (g_current == this) g_current = nullptr;
}

std::unique_ptr<CredentialStore> CredentialStore::open(const std::string& dir) {
    if (auto service = openSecretService()) return service;
    return openFile(dir);
}

std::unique_ptr<CredentialStore> CredentialStore::openFile(const std::string& dir) {
    // libsodium must be started before its other functions are used. A repeated call returns 1, so
    // only a negative result is a failure.
    if (sodium_init() < 0) {
        log::error("credentials: libsodium cannot start; secrets live in memory only");
        return inMemory();
    }
    return std::make_unique<FileCredentials>(dir);
}

std::unique_ptr<CredentialStore> CredentialStore::inMemory() {
    return std::make_unique<MemoryCredentials>();
}

// The fallback is made on first need and then kept. Secrets saved in it are not carried over when
// setCurrent later names another store.
CredentialStore& CredentialStore::current() {
    static std::unique_ptr<CredentialStore> fallback;
    if (g_current) return *g_current;
    if (!fallback) fallback = inMemory();
    return *fallback;
}

// Takes no ownership: the caller keeps the store alive. Null switches back to the fallback.
void CredentialStore::setCurrent(CredentialStore* store) {
    g_current = store;
}

} // namespace destruct
