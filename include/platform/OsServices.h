#pragma once

#include <string>

namespace halcyra::platform {

// Platform identifier reported for Linux in version texts. The Windows values are
// 0 to 3; 4 is free, so the clearinghouse can tell a Linux client apart.
inline constexpr int kLinuxPlatformId = 4;

// "platform.major.minor.build" from the kernel release (6.1.0-18 gives 4.6.1.0);
// "0.0.0.0" when the system cannot tell.
std::string OsVersionText();

// A new UUID, upper case 8-4-4-4-12 without braces; "" when the generator fails.
std::string NewUuid();

// Makes this process non-dumpable (no core file, no attaching by other processes
// of the same user): for processes that hold the clearinghouse password. Idempotent.
void ProtectProcessSecrets();

// True once ProtectProcessSecrets has taken effect.
bool ProcessSecretsProtected();

// The environment variable, or "" when unset.
std::string GetEnvironment(const std::string& name);

// The keyless reverse-and-complement transform of scrambled files: the bytes in
// reverse order, each byte c replaced by 255 - c. Its own inverse.
std::string ScrambleBytes(std::string_view bytes);

}  // namespace halcyra::platform
