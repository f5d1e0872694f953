// Where the workshop client sends its requests: the server's base address and the certificate it trusts.
#pragma once

#include <string>

// Filled by the app before the game scene starts: from the workshop settings, or with the address and
// self-signed certificate of the server the game runs itself on loopback when no address is set.
struct WorkshopEndpoint {
    std::string baseUrl; // "https://host:port" without a trailing slash; script paths are appended
    std::string caFile;  // PEM file of the one certificate to trust; empty: the system's trust store

    static WorkshopEndpoint& current(); // the process's endpoint; lives as long as the process
};
