#include "AccountStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/FileIo.h"

namespace clearinghouse_sim {
namespace {

constexpr int kIterations = 20000;
constexpr int kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

std::string Unhex(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  unsigned char out[kHashBytes];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                        out) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return Hex(out, kHashBytes);
}

}  // namespace

AccountStore::AccountStore(std::string path) : path_(std::move(path)) {
  unsigned char key[32];
  if (RAND_bytes(key, sizeof key) != 1) throw std::runtime_error("RAND_bytes failed");
  cache_key_.assign(reinterpret_cast<const char*>(key), sizeof key);
  std::ifstream in(path_);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    hashes_[line.substr(0, tab)] = line.substr(tab + 1);
  }
}

bool AccountStore::ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return name != "." && name != "..";
}

bool AccountStore::Exists(const std::string& name) const {
  std::shared_lock lock(mutex_);
  return hashes_.count(name) != 0;
}

std::string AccountStore::Digest(const std::string& name, const std::string& password) const {
  const std::string text = name + '\0' + password;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), cache_key_.data(), static_cast<int>(cache_key_.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &size))
    throw std::runtime_error("HMAC failed");
  return std::string(reinterpret_cast<const char*>(out), size);
}

bool AccountStore::Verify(const std::string& name, const std::string& password) const {
  const std::string digest = Digest(name, password);
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(cache_mutex_);
    auto remembered = verified_.find(name);
    if (remembered != verified_.end() && remembered->second.until > now &&
        CRYPTO_memcmp(remembered->second.digest.data(), digest.data(), digest.size()) == 0)
      return true;
  }
  std::string stored;
  {
    std::shared_lock lock(mutex_);
    auto found = hashes_.find(name);
    if (found == hashes_.end()) return false;
    stored = found->second;
  }
  // pbkdf2-sha256$iterations$salt$hash
  std::istringstream parts(stored);
  std::string scheme, iterations, salt, hash;
  std::getline(parts, scheme, '$');
  std::getline(parts, iterations, '$');
  std::getline(parts, salt, '$');
  std::getline(parts, hash, '$');
  if (scheme != "pbkdf2-sha256" || iterations.empty()) return false;
  std::string derived = Derive(password, Unhex(salt), std::stoi(iterations));
  if (derived.size() != hash.size() || CRYPTO_memcmp(derived.data(), hash.data(), hash.size()) != 0)
    return false;
  std::lock_guard lock(cache_mutex_);
  // Only if the password did not change meanwhile.
  std::shared_lock still(mutex_);
  auto found = hashes_.find(name);
  if (found != hashes_.end() && found->second == stored)
    verified_[name] = {digest, now + kRememberFor};
  return true;
}

void AccountStore::SetPassword(const std::string& name, const std::string& password) {
  if (!ValidName(name)) throw std::invalid_argument("invalid account name");
  unsigned char salt[16];
  if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("RAND_bytes failed");
  std::string salt_text(reinterpret_cast<const char*>(salt), sizeof salt);
  std::string hash = "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + Hex(salt, sizeof salt) +
                     "$" + Derive(password, salt_text, kIterations);
  std::lock_guard cache_lock(cache_mutex_);
  std::unique_lock lock(mutex_);
  hashes_[name] = std::move(hash);
  verified_.erase(name);
  Save();
}

void AccountStore::Save() const {
  std::string text;
  for (const auto& [name, hash] : hashes_) text += name + "\t" + hash + "\n";
  halcyra::platform::ReplaceFileAtomically(path_, text, 0600);
}

}  // namespace clearinghouse_sim
