#include "platform/ContentDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/FileIo.h"

namespace halcyra::platform {

struct ContentDigest::State {
  struct Free {
    void operator()(EVP_MD_CTX* digest) const { EVP_MD_CTX_free(digest); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {
  if (!state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::Add(std::string_view bytes) {
  EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size());
}

void ContentDigest::AddField(std::string_view field) {
  Add(std::to_string(field.size()) + ":");
  Add(field);
}

std::string ContentDigest::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context.get(), digest, &length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

std::string FileDigest(const std::string& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) RaiseFileError(errno, "FileDigest", path);
  ContentDigest digest;
  std::string block(1 << 16, '\0');
  for (;;) {
    const std::size_t read = std::fread(block.data(), 1, block.size(), file.get());
    digest.Add(std::string_view(block.data(), read));
    if (read < block.size()) break;
  }
  if (std::ferror(file.get())) RaiseFileError(EIO, "FileDigest", path);
  return digest.Hex();
}

}  // namespace halcyra::platform
