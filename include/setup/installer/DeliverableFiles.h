#pragma once

#include <span>

namespace halcyra::setup::installer {

// One file the service pack replaces, by its path inside an installation.
struct DeliverableFile {
  enum class Unregister { kNo, kYes, kIfPresent };
  enum class Copy { kStopOnError, kErrorsIgnored };

  const char* path;
  Unregister unregister;
  Copy copy;
  bool register_again;
};

// The files of this service pack, in the order they are unregistered, copied and
// registered: the claims application and its data, then the components, then the
// libraries they are built on. A new service pack changes the list.
std::span<const DeliverableFile> DeliverableFiles();

// The registration file, beside the libraries.
inline constexpr const char* kRegistryFile = "lib/components.reg";
// The list of the files a run is changing, there until the run has finished them.
inline constexpr const char* kJournalFile = "lib/.setup-journal";

}  // namespace halcyra::setup::installer
