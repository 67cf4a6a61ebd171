#pragma once

#include <string>

namespace clearinghouse_sim {

// Writes a fresh self-signed certificate for localhost and 127.0.0.1 (EC P-256, two
// days) and its private key (mode 0600). Throws std::runtime_error on failure.
void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path);

}  // namespace clearinghouse_sim
