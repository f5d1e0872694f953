// The desktop's secret service (libsecret) as a credential store, used when one answers on the session bus.
#include "platform/store/credential_store.h"

#include "platform/core/log.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace destruct {

namespace {

// Keeps secrets in the desktop's keyring through libsecret, one item per name. openSecretService
// first tests that a service can be used and returns null if not, so the caller can pick another
// back end. Storing, looking up and clearing share this schema, whose single "name" attribute is
// the search key; the attribute lists passed with it end in nullptr. The calls are synchronous and
// block until the service answers.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.destruct.Credentials",
        SECRET_SCHEMA_NONE,
        {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s;
}

/// Takes and frees the error; true when there was none.
bool fine(GError* error, const char* what) {
    if (!error) return true;
    log::warn(std::string("credentials: secret service ") + what + ": " + error->message);
    g_error_free(error);
    return false;
}

class SecretServiceCredentials final : public CredentialStore {
  public:
    // An item with the same name attribute is updated rather than duplicated. The label is only
    // for display; lookups go by the attribute.
    bool save(const std::string& name, const std::string& secret) override {
        GError* error = nullptr;
        const std::string label = "Destruct " + name;
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, &error, "name", name.c_str(), nullptr);
        return fine(error, "store");
    }
    std::optional<std::string> load(const std::string& name) override {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        // A name that was never stored gives null without an error, so it returns nothing and logs
        // nothing. fine comes first so that an error is freed.
        if (!fine(error, "lookup") || !found) return std::nullopt;
        std::string out = found;
        // The password comes from libsecret's own allocation and has to go back through its free
        // function, after the copy is made.
        secret_password_free(found);
        return out;
    }
    void remove(const std::string& name) override {
        GError* error = nullptr;
        secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
        fine(error, "clear");
    }
    const char* backend() const override { return "secret-service"; }
};

} // namespace

std::unique_ptr<CredentialStore> openSecretService() {
    // Without a session bus, libsecret would try to launch one; headless runs and CI have none.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
    GError* error = nullptr;
    // The flag loads the collections while connecting; without it the list read below would be
    // null even for a working service. A service without collections counts as unusable.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
    if (!service) {
        if (error) g_error_free(error);
        return nullptr;
    }
    const bool usable = secret_service_get_collections(service) != nullptr;
    g_object_unref(service);
    if (!usable) return nullptr;
    return std::make_unique<SecretServiceCredentials>();
}

} // namespace destruct
