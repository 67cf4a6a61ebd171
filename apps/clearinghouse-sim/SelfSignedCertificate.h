#pragma once

#include <chrono>
#include <string>

namespace clearinghouse_sim {

// Writes a fresh self-signed certificate for localhost and 127.0.0.1 (EC P-256,
// valid for `lifetime` from now; a negative one makes an expired certificate) and
// its private key (mode 0600). Throws std::runtime_error on failure.
void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path,
                                std::chrono::seconds lifetime = std::chrono::hours(48));

// True when the certificate file can be read and stays valid for at least `margin`.
bool CertificateValidFor(const std::string& cert_path, std::chrono::seconds margin);

}  // namespace clearinghouse_sim
