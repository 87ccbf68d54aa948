/*
 * Loads the CA and server pairs from disk, checks them, and makes and signs whatever cannot be
 * used, using OpenSSL. The CA comes first because the server certificate is checked against it and
 * signed by its key. A new certificate passes through fixed stages: fields and public key, then
 * extensions, then the signature that covers them all, then the files. Loading reports trouble as
 * a null pointer, which leads to a new pair, while making or writing throws.
 */
#include "tls/CertificateAuthority.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kora::localservice {
namespace {

constexpr long kDay = 24L * 60 * 60;
constexpr long kCaLifetime = 3650 * kDay;
// With the 30 days below, a server certificate is replaced by the first start after about day 700;
// a service that keeps running does not renew it.
constexpr long kServerLifetime = 730 * kDay;
// A server certificate this close to its end is replaced at start.
constexpr long kRenewBefore = 30 * kDay;

// One deleter for all the C types used here. unique_ptr does not call it for null, so fclose()
// never sees a null file.
struct Free
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
    void operator()(BIGNUM* number) const { BN_free(number); }
    void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;

[[noreturn]] void failCertificates(const std::string& what)
{
    throw std::runtime_error("certificates: " + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    if (!key) {
        failCertificates("cannot make a key");
    }
    return key;
}

// The context lets OpenSSL derive values from the two certificates: "hash" is computed from the
// subject's public key, and "keyid" is taken from the issuer's key identifier. Both must be set
// before the extension that needs them. For a self-signed certificate, issuer and certificate are
// the same.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    // X509_add_ext() stores a copy, so the extension made here is still freed at the end.
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        failCertificates(std::string("cannot add the extension ") + OBJ_nid2sn(nid));
    }
}

// Returns a certificate without issuer, extensions or signature; the caller adds the extensions
// and calls sign() last.
Certificate newCertificate(EVP_PKEY* key, const char* commonName, long lifetime)
{
    Certificate certificate(X509_new());
    if (!certificate) {
        failCertificates("out of memory");
    }
    X509_set_version(certificate.get(), 2); // version 3
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) {
        failCertificates("no random serial number");
    }
    // For example, a first byte of 0xF3 becomes 0x73. With the top bit clear, the DER form needs
    // no extra leading zero byte.
    serial[0] &= 0x7f; // a positive number
    std::unique_ptr<BIGNUM, Free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate.get()))) {
        failCertificates("cannot set the serial number");
    }
    // A little slack before now, for clocks that differ.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kDay);
    // Counted from now, not from the start date set above, so the whole span is one day longer
    // than the lifetime.
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), lifetime);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kora local service"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

void sign(X509* certificate, X509* issuer, EVP_PKEY* issuerKey)
{
    // Set before signing, because the signature covers the issuer's name too.
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
    // Success returns the size of the signature, not 1, hence the test against zero.
    if (X509_sign(certificate, issuerKey, EVP_sha256()) <= 0) {
        failCertificates("cannot sign a certificate");
    }
}

std::unique_ptr<FILE, Free> openForWriting(const std::string& path, bool secret)
{
    // Written beside and renamed into place, so that a crash never leaves half a file.
    std::unique_ptr<FILE, Free> file(std::fopen((path + ".new").c_str(), "wb"));
    if (!file) {
        failCertificates("cannot write " + path);
    }
    // The mode is set while the file is still empty, and the rename carries it over to the final
    // name.
    if (secret) {
        ::chmod((path + ".new").c_str(), S_IRUSR | S_IWUSR);
    }
    return file;
}

void commit(std::unique_ptr<FILE, Free> file, const std::string& path)
{
    // Flushing brings out write errors still hidden in the buffer, before the old file is
    // replaced.
    if (std::fflush(file.get()) != 0) {
        failCertificates("cannot write " + path);
    }
    file.reset();
    // A failure throws filesystem_error, which is a std::runtime_error like the other failures
    // here.
    std::filesystem::rename(path + ".new", path);
}

void writeKey(EVP_PKEY* key, const std::string& path)
{
    auto file = openForWriting(path, true);
    if (PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        failCertificates("cannot write " + path);
    }
    commit(std::move(file), path);
}

void writeCertificate(X509* certificate, const std::string& path)
{
    auto file = openForWriting(path, false);
    if (PEM_write_X509(file.get(), certificate) != 1) {
        failCertificates("cannot write " + path);
    }
    commit(std::move(file), path);
}

// A missing file and one that does not parse both give null, which ensureCertificates() answers
// with a new key.
Key readKey(const std::string& path)
{
    std::unique_ptr<FILE, Free> file(std::fopen(path.c_str(), "rb"));
    return Key(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

Certificate readCertificate(const std::string& path)
{
    std::unique_ptr<FILE, Free> file(std::fopen(path.c_str(), "rb"));
    return Certificate(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

// True while the certificate stays valid for `margin` seconds more.
bool lastsFor(X509* certificate, long margin)
{
    const time_t until = std::time(nullptr) + margin;
    // Zero means that the time could not be read and counts as expiring. With a margin of 30 days,
    // a certificate with 29 left gives false.
    return X509_cmp_time(X509_get0_notAfter(certificate), const_cast<time_t*>(&until)) > 0;
}

// The server certificate is usable when it was signed by this CA, belongs
// to its key and is not about to expire.
bool serverUsable(X509* server, EVP_PKEY* serverKey, X509* ca, EVP_PKEY* caKey)
{
    // The null checks must stay in front, as the calls after them use both pointers. X509_verify()
    // checks the signature alone; X509_check_issued() compares the issuer's name and key
    // identifier.
    return server && serverKey && X509_verify(server, caKey) == 1
           && X509_check_private_key(server, serverKey) == 1
           && X509_check_issued(ca, server) == X509_V_OK && lastsFor(server, kRenewBefore);
}

} // namespace

TlsFiles tlsFiles(const std::string& runFolder)
{
    const std::filesystem::path folder = std::filesystem::path(runFolder) / "tls";
    return TlsFiles{(folder / "ca.pem").string(), (folder / "ca-key.pem").string(),
                    (folder / "server.pem").string(), (folder / "server-key.pem").string()};
}

TlsFiles ensureCertificates(const std::string& runFolder)
{
    const TlsFiles files = tlsFiles(runFolder);
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(files.caCertificate).parent_path(),
                                        error);
    if (error) {
        failCertificates("cannot make the folder for " + files.caCertificate + ": " + error.message());
    }

    Key caKey = readKey(files.caKey);
    Certificate ca = readCertificate(files.caCertificate);
    const bool caUsable = caKey && ca && X509_check_private_key(ca.get(), caKey.get()) == 1
                          && lastsFor(ca.get(), kRenewBefore);
    if (!caUsable) {
        caKey = newKey();
        ca = newCertificate(caKey.get(), "Kora local service CA", kCaLifetime);
        // pathlen:0 lets this CA sign server certificates but no further CA below it.
        addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // The server's authority key identifier is taken from this one, so it has to be here.
        addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        addExtension(ca.get(), ca.get(), NID_name_constraints,
                     "critical,permitted;IP:127.0.0.0/255.0.0.0,permitted;DNS:localhost");
        sign(ca.get(), ca.get(), caKey.get());
        // Key and certificate are two separate renames. If the service stops between them, the
        // next start finds a pair that does not match and makes both again.
        writeKey(caKey.get(), files.caKey);
        writeCertificate(ca.get(), files.caCertificate);
    }

    Key serverKey = readKey(files.serverKey);
    Certificate server = readCertificate(files.serverCertificate);
    // caUsable still tells how the CA was found: after a new CA, the server certificate is always
    // made anew.
    if (!caUsable || !serverUsable(server.get(), serverKey.get(), ca.get(), caKey.get())) {
        serverKey = newKey();
        server = newCertificate(serverKey.get(), "localhost", kServerLifetime);
        addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        addExtension(server.get(), ca.get(), NID_key_usage,
                     "critical,digitalSignature,keyEncipherment");
        addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        // Clients match the host against these names; both lie within the CA's name constraints.
        addExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
        sign(server.get(), ca.get(), caKey.get());
        writeKey(serverKey.get(), files.serverKey);
        writeCertificate(server.get(), files.serverCertificate);
    }
    return files;
}

} // namespace kora::localservice
