// TWMsgBox: the status message window server. Started by the first CMsgBox that
// finds no server answering; serves every CMsgBox of this user until none is left
// and the window is closed.

#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgbox/protocol/MsgBoxProtocol.h"
#include "msgbox/server/MsgBoxServer.h"
#include "msgbox/server/ServerLock.h"
#include "platform/AutomationError.h"
#include "platform/Display.h"

int main(int argc, char** argv) {
  std::string socket_path;
  int ready_fd = -1;
  bool offscreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc)
      socket_path = argv[++i];
    else if (std::strcmp(argv[i], "--ready-fd") == 0 && i + 1 < argc)
      ready_fd = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--offscreen") == 0)
      offscreen = true;
  }
  // Whoever started this server learns that it listens, or, by the pipe's end
  // without it, that it died first.
  auto report_ready = [&ready_fd] {
    if (ready_fd < 0) return;
    if (write(ready_fd, "R", 1) < 0) {
      // The starter gave up waiting; it finds the socket all the same.
    }
    close(ready_fd);
    ready_fd = -1;
  };
  try {
    if (socket_path.empty()) socket_path = halcyra::msgbox::protocol::SocketPath();
  } catch (const halcyra::platform::AutomationError& error) {
    std::fprintf(stderr, "TWMsgBox: %s\n", error.description().c_str());
    return 1;
  }

  halcyra::msgbox::server::ServerLock lock(socket_path);
  if (!lock.Acquire()) return 0;  // another server answers on this socket

  // Without a display the window still exists, offscreen, so callers keep working;
  // such a server ends with its last client, as nobody can see or close its window.
  if (!halcyra::platform::HasDisplay()) offscreen = true;
  if (offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // A style that honours the window's own colours on every desktop.
  if (QStyle* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);

  const char* hooks = std::getenv("HALCYRA_MSGBOX_TEST_HOOKS");
  halcyra::msgbox::server::MsgBoxServer server(QString::fromStdString(socket_path),
                                               hooks != nullptr && std::strcmp(hooks, "1") == 0,
                                               offscreen);
  QString error;
  if (!server.Listen(error)) {
    std::fprintf(stderr, "TWMsgBox: cannot listen on %s: %s\n", socket_path.c_str(),
                 error.toLocal8Bit().constData());
    return 1;
  }
  report_ready();
  server.OnShutdown([&lock] { lock.Release(); });
  return QApplication::exec();
}
