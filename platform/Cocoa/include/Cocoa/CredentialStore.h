// The credential store: passwords kept in the user's keyring through the Secret Service, one item
// per key and per scope (a document's folder or "global"). Without a reachable Secret Service the
// passwords stay in the process's memory for its lifetime (one warning in the log); they are never
// written to a file by this store.
#pragma once

#include <optional>
#include <string>

#include "Cocoa/CocoaBase.h"

class COCOA_API CCredentialStore {
public:
    // The scope of passwords that belong to no document.
    static const char* const GlobalScope;  // "global"

    // Stores the password of the key in the scope; an empty password removes the item. False when
    // the keyring refused it (the password is then kept in memory).
    static bool storePassword(const std::string& key, const std::string& scope, const std::string& password);
    // The stored password, or nothing.
    static std::optional<std::string> passwordForKey(const std::string& key, const std::string& scope);
    // Removes the item of the key in the scope.
    static bool removePassword(const std::string& key, const std::string& scope);
    // Whether the passwords go to a Secret Service (false: memory only).
    static bool usesSecretService();
    // Forgets the passwords in memory and looks for the Secret Service again at the next use (a
    // program whose session changed, tests).
    static void reset();
};
