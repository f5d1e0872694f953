// Protected storage for secrets (the workshop password): the desktop's secret service, else a sealed file.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace destruct {

/// Secrets never go to the preference store, a log or the screen. Use from the main thread only.
class CredentialStore {
  public:
    virtual ~CredentialStore();

    /// Keeps `secret` under `name`, replacing an older one; false (logged without the secret) on failure.
    virtual bool save(const std::string& name, const std::string& secret) = 0;
    /// The secret under `name`, or nothing when there is none or it cannot be read.
    virtual std::optional<std::string> load(const std::string& name) = 0;
    /// No effect when absent.
    virtual void remove(const std::string& name) = 0;
    /// "secret-service", "file" or "memory", for diagnostics.
    virtual const char* backend() const = 0;

    /// The desktop's secret service when one answers on the session bus, else `openFile(dir)`.
    static std::unique_ptr<CredentialStore> open(const std::string& dir);
    /// dir/credentials.sealed, encrypted with a random key kept in dir/credentials.key; both files are
    /// owner-only (0600) and rewritten whole, so a crash leaves the old or the new contents.
    static std::unique_ptr<CredentialStore> openFile(const std::string& dir);
    /// Lives only as long as the returned object.
    static std::unique_ptr<CredentialStore> inMemory();

    /// The store game code uses; an in-memory one is made on first use if none was set.
    static CredentialStore& current();
    /// Makes `store` current without taking ownership; nullptr returns to the in-memory fallback.
    static void setCurrent(CredentialStore* store);
};

} // namespace destruct
