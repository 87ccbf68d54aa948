#pragma once

// The service's own certificate authority in its run folder: a CA key and
// certificate made at the first start, and a server certificate for
// 127.0.0.1 and localhost signed by it. Later starts reuse them (a missing
// or expiring server certificate is made anew under the same CA), so that a
// client that trusts the CA file once keeps trusting the service.
//
// The CA may only vouch for loopback names (name constraints), so trusting
// it cannot make a client accept a certificate for any other host.
//
// Files under <run folder>/tls/: ca.pem (what clients trust), ca-key.pem,
// server.pem and server-key.pem (keys readable by the owner only).

#include <string>

namespace kora::localservice {

struct TlsFiles
{
    std::string caCertificate;
    std::string caKey;
    std::string serverCertificate;
    std::string serverKey;
};

// The file names under `runFolder` (nothing is created).
TlsFiles tlsFiles(const std::string& runFolder);

// Makes the folder, the CA and the server certificate where they are missing,
// unreadable or about to expire; returns the files. Throws std::runtime_error
// naming what failed.
TlsFiles ensureCertificates(const std::string& runFolder);

} // namespace kora::localservice
