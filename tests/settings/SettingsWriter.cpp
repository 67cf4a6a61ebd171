// Rewrites one settings file for ever, for the tests that kill a writer mid-write:
//   settings_writer FILE
// Writes a dot to standard output after every completed write.
#include <unistd.h>

#include <string>

#include "settings/CTWSettFile.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  halcyra::settings::CTWSettFile settings;
  settings.SetSettingsPath(argv[1]);
  // Large enough that a kill often lands between creating and renaming the temporary.
  std::string value(256 * 1024, 'p');
  for (unsigned long round = 0;; ++round) {
    value[round % value.size()] = static_cast<char>('a' + round % 26);
    settings.SetTWSetting("sPassword", value);
    if (::write(1, ".", 1) != 1) return 1;
  }
}
