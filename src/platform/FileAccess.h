#pragma once

#include <string>

#include "platform/FileIo.h"

namespace halcyra::platform {

// Gives the file open as fd the mode, owner and group of the existing regular file
// `like`, as far as the process may set them; without one, `access`'s mode less the
// process's umask and its group. Thread-safe: reads the umask without changing it.
void TakeFileAccess(int fd, const std::string& like, const NewFileAccess& access);

}  // namespace halcyra::platform
