// Self-signed certificates through the OpenSSL API.
#include "server/certificate.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace destruct::server {

namespace {

// Gives a server an EC key and a self-signed certificate as PEM files. ensureSelfSigned returns
// early when both files exist; otherwise it generates the key, has makeCertificate build and sign
// the certificate with it, and passes both to writePem. OpenSSL objects are held in unique_ptrs
// whose deleter calls the matching free function, so the early returns release them.
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate here, because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext still frees its own; -1 appends.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

Cert makeCertificate(EVP_PKEY* key) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // X.509 counts versions from zero, so 2 means v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    FILE* urandom = std::fopen("/dev/urandom", "rb");
    bool gotSerial = urandom && std::fread(serial, 1, sizeof serial, urandom) == sizeof serial;
    if (urandom) std::fclose(urandom);
    if (!gotSerial) return nullptr;
    // Clearing the top bit keeps the serial at 16 bytes in DER, which would otherwise put a zero
    // byte in front to mark it positive.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour back lets a client whose clock runs slightly behind accept the new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 60 * 60);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // An issuer equal to the subject marks it self-signed, so the subject has to be filled in
    // first.
    X509_set_issuer_name(cert.get(), name);
    bool ok = addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") &&
              addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
              addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
              addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    // Signing comes last because the signature covers the fields and extensions set above.
    if (!ok || X509_sign(cert.get(), key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

bool writePem(const std::string& path, mode_t mode, const std::function<int(FILE*)>& write) {
    std::string tmp = path + ".new";
    // The umask makes the new file owner-only from its creation, before chmod sets the final mode.
    // It belongs to the whole process, so it is put back straight away.
    mode_t old = umask(0077);
    FILE* f = std::fopen(tmp.c_str(), "wb");
    umask(old);
    if (!f) return false;
    bool ok = write(f) == 1;
    // fclose stands first so that it runs even after a failed write; it also reports errors from
    // flushing the buffer.
    ok = std::fclose(f) == 0 && ok;
    // The rename puts the finished file in place in one step, so a reader of path does not meet a
    // half-written one.
    ok = ok && chmod(tmp.c_str(), mode) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

} // namespace

bool ensureSelfSigned(const std::string& certFile, const std::string& keyFile, std::string* error) {
    namespace fs = std::filesystem;
    if (fs::exists(certFile) && fs::exists(keyFile)) return true;
    // A directory named for the pair may not exist yet; one made here holds a private key: owner only.
    for (const std::string& file : {keyFile, certFile}) {
        const fs::path dir = fs::path(file).parent_path();
        std::error_code ec;
        if (dir.empty() || fs::exists(dir, ec)) continue;
        mode_t old = umask(0077);
        fs::create_directories(dir, ec);
        umask(old);
        if (ec) {
            if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    Key key(EVP_EC_gen("P-256"));
    Cert cert = key ? makeCertificate(key.get()) : nullptr;
    if (!cert) {
        if (error) *error = "OpenSSL could not make a certificate";
        return false;
    }
    bool ok = writePem(keyFile, 0600,
                       [&](FILE* f) {
                           return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                       }) &&
              writePem(certFile, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
    if (!ok && error) *error = "cannot write " + certFile + " and " + keyFile;
    return ok;
}

} // namespace destruct::server
