#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace halcyra::platform {

// SHA-256 over bytes added piece by piece, as 64 lower-case hex digits: tells one
// content from another (a received message's identity, a file's bytes before and
// after it is sent). One object per digest; not shared between threads.
class ContentDigest {
 public:
  ContentDigest();
  ~ContentDigest();
  ContentDigest(const ContentDigest&) = delete;
  ContentDigest& operator=(const ContentDigest&) = delete;

  void Add(std::string_view bytes);
  // Adds a field so that no two lists of fields give the same bytes: its length,
  // then the field.
  void AddField(std::string_view field);
  // The digest of everything added; the object is spent afterwards.
  std::string Hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of a file's bytes, read in blocks (never whole). Raises the platform's
// file errors.
std::string FileDigest(const std::string& path);

}  // namespace halcyra::platform
