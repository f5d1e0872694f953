// A self-signed certificate and key for a server on loopback, made once and kept in files.
#pragma once

#include <string>

namespace destruct::server {

// Makes an ECDSA P-256 key (keyFile, owner-only) and a certificate for "localhost" and 127.0.0.1
// (certFile) when either file is missing, in directories made (owner-only) when they are missing too;
// true when both are there afterwards. On false, error says why.
bool ensureSelfSigned(const std::string& certFile, const std::string& keyFile, std::string* error);

} // namespace destruct::server
