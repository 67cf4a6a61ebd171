#pragma once

#include <QIcon>

namespace halcyra::msgbox::server {

// The picture of a line state (icqOK to icqTime); a null icon for any other value.
QIcon StateIcon(int qualifier);

// The window's own icon.
QIcon WindowIcon();

}  // namespace halcyra::msgbox::server
