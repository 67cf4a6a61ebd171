#include "SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace clearinghouse_sim {
namespace {

template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* pointer) const {
    Free(pointer);
  }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  Check(extension != nullptr, "extension");
  Check(X509_add_ext(cert, extension.get(), -1) == 1, "add extension");
}

}  // namespace

bool CertificateValidFor(const std::string& cert_path, std::chrono::seconds margin) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(cert_path.c_str(), "rb"));
  if (!file) return false;
  X509Ptr cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
  if (!cert) return false;
  time_t deadline = time(nullptr) + static_cast<time_t>(margin.count());
  // Not after the deadline: X509_cmp_time gives -1 when notAfter is earlier.
  return X509_cmp_time(X509_get0_notAfter(cert.get()), &deadline) > 0 &&
         X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0;
}

void WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path,
                                std::chrono::seconds lifetime) {
  PkeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");

  X509Ptr cert(X509_new());
  Check(cert != nullptr, "X509_new");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(time(nullptr)));
  const long seconds = static_cast<long>(lifetime.count());
  // An hour back for clock skew; before the end even for an expired one.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), std::min(-3600L, seconds - 3600));
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), seconds);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  {
    mode_t old_mask = umask(077);
    std::unique_ptr<FILE, FileCloser> key_file(std::fopen(key_path.c_str(), "wb"));
    umask(old_mask);
    Check(key_file != nullptr, "cannot write the key file");
    Check(
        PEM_write_PrivateKey(key_file.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write key");
  }
  std::unique_ptr<FILE, FileCloser> cert_file(std::fopen(cert_path.c_str(), "wb"));
  Check(cert_file != nullptr, "cannot write the certificate file");
  Check(PEM_write_X509(cert_file.get(), cert.get()) == 1, "write certificate");
}

}  // namespace clearinghouse_sim
