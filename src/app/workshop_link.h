// Points the workshop client at its server: the host the settings name, or the game's own on loopback.
#pragma once

#include "server/workshop_server.h"

#include <memory>
#include <string>

namespace destruct {

class PrefStore;

/// string, base address of a workshop server ("https://host:port"); empty: the game runs its own.
inline constexpr char kWorkshopHost[] = "WorkshopHost";
/// string, PEM file of the certificate to trust for that host; empty: the system's trust store.
inline constexpr char kWorkshopCertificate[] = "WorkshopCertificate";

/// Fills WorkshopEndpoint::current(); returns the game's own server when it started one (it serves
/// until the returned object is destroyed).
std::unique_ptr<server::WorkshopServer> linkWorkshop(const PrefStore& prefs, const std::string& dataDir,
                                                     const std::string& assetsDir);

} // namespace destruct
