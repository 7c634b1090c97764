// The credential store over libsecret: items of the schema "com.zarvo.Password" with the attributes
// "key" and "scope" in the default collection of the user's keyring.
#include "Cocoa/CredentialStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "Cocoa/NSLog.h"

const char* const CCredentialStore::GlobalScope = "global";

namespace {

const SecretSchema* passwordSchema()
{
    static const SecretSchema schema = {
        COCOA_APP_DOMAIN_PREFIX ".Password",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"scope", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

enum class TService { Unknown, Reachable, MemoryOnly };

struct CStoreState {
    std::mutex mutex;
    TService service = TService::Unknown;
    bool warned = false;
    // What this process knows: the passwords it stored or read (the only copy without a service);
    // nothing for an item known to be absent.
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> known;
};

CStoreState& state()
{
    static CStoreState* s = new CStoreState();  // used until the process ends
    return *s;
}

void warnOnce(CStoreState& s, const char* reason)
{
    if (s.warned)
        return;
    s.warned = true;
    NSLog("Warning %s: passwords are kept in memory only until the program ends", reason);
}

void switchToMemory(CStoreState& s, const char* reason, GError* error)
{
    if (error)
        g_error_free(error);
    s.service = TService::MemoryOnly;
    warnOnce(s, reason);
}

// Looks for the Secret Service once: a session bus and a service that opens a session.
bool serviceReachable(CStoreState& s)
{
    if (s.service != TService::Unknown)
        return s.service == TService::Reachable;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        switchToMemory(s, "no session bus for the Secret Service", nullptr);
        return false;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        switchToMemory(s, "no Secret Service is reachable", error);
        return false;
    }
    g_object_unref(service);
    s.service = TService::Reachable;
    return true;
}

}  // namespace

bool CCredentialStore::storePassword(const std::string& key, const std::string& scope, const std::string& password)
{
    if (password.empty())
        return removePassword(key, scope);
    CStoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.known.find({key, scope});
    if (found != s.known.end() && found->second == password)
        return true;  // unchanged: the keyring is not asked again
    s.known[{key, scope}] = password;
    if (!serviceReachable(s))
        return true;
    const std::string label = "Pelmark " + key + " (" + scope + ")";
    GError* error = nullptr;
    if (!secret_password_store_sync(passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr,
                                    &error, "key", key.c_str(), "scope", scope.c_str(), nullptr)) {
        switchToMemory(s, "the keyring refused a password", error);
        return false;
    }
    return true;
}

std::optional<std::string> CCredentialStore::passwordForKey(const std::string& key, const std::string& scope)
{
    CStoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.known.find({key, scope});
    if (found != s.known.end())
        return found->second;
    if (!serviceReachable(s))
        return std::nullopt;
    GError* error = nullptr;
    gchar* password = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "key", key.c_str(), "scope",
                                                  scope.c_str(), nullptr);
    if (error) {
        switchToMemory(s, "the keyring could not be read", error);
        return std::nullopt;
    }
    if (!password) {
        s.known[{key, scope}] = std::nullopt;
        return std::nullopt;
    }
    std::string result(password);
    secret_password_free(password);
    s.known[{key, scope}] = result;
    return result;
}

bool CCredentialStore::removePassword(const std::string& key, const std::string& scope)
{
    CStoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.known.find({key, scope});
    if (found != s.known.end() && !found->second)
        return true;  // known to be absent
    s.known[{key, scope}] = std::nullopt;
    if (!serviceReachable(s))
        return true;
    GError* error = nullptr;
    secret_password_clear_sync(passwordSchema(), nullptr, &error, "key", key.c_str(), "scope", scope.c_str(), nullptr);
    if (error) {
        switchToMemory(s, "the keyring could not remove a password", error);
        return false;
    }
    return true;
}

bool CCredentialStore::usesSecretService()
{
    CStoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return serviceReachable(s);
}

void CCredentialStore::reset()
{
    CStoreState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.known.clear();
    // The shared connection to the service is made again, on the session bus of that moment.
    if (s.service == TService::Reachable)
        secret_service_disconnect();
    s.service = TService::Unknown;
    s.warned = false;
}
