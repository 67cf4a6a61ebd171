// TWMsgBox: the status message window server. Started by the first CMsgBox that
// finds no server answering; serves every CMsgBox of this user until none is left
// and the window is closed.

#include <unistd.h>

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgbox/client/MsgBoxProtocol.h"
#include "msgbox/server/MsgBoxServer.h"
#include "msgbox/server/ServerLock.h"
#include "platform/AutomationError.h"

int main(int argc, char** argv) {
  std::string socketPath;
  int readyFd = -1;
  bool offscreen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--socket") == 0 && i + 1 < argc)
      socketPath = argv[++i];
    else if (std::strcmp(argv[i], "--ready-fd") == 0 && i + 1 < argc)
      readyFd = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--offscreen") == 0)
      offscreen = true;
  }
  // Whoever started this server learns that it listens, or, by the pipe's end
  // without it, that it died first.
  auto reportReady = [&readyFd] {
    if (readyFd < 0) return;
    if (write(readyFd, "R", 1) < 0) {
      // The starter gave up waiting; it finds the socket all the same.
    }
    close(readyFd);
    readyFd = -1;
  };
  try {
    if (socketPath.empty()) socketPath = halcyra::msgbox_protocol::SocketPath();
  } catch (const halcyra::AutomationError& error) {
    std::fprintf(stderr, "TWMsgBox: %s\n", error.description().c_str());
    return 1;
  }

  halcyra::msgbox::ServerLock lock(socketPath);
  if (!lock.Acquire()) return 0;  // another server answers on this socket

  // Without a display the window still exists, offscreen, so callers keep working;
  // such a server ends with its last client, as nobody can see or close its window.
  if (!halcyra::msgbox_protocol::HasDisplay()) offscreen = true;
  if (offscreen) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // A style that honours the window's own colours on every desktop.
  if (QStyle* style = QStyleFactory::create("Fusion")) QApplication::setStyle(style);

  const char* hooks = std::getenv("HALCYRA_MSGBOX_TEST_HOOKS");
  halcyra::msgbox::MsgBoxServer server(QString::fromStdString(socketPath),
                                       hooks != nullptr && std::strcmp(hooks, "1") == 0, offscreen);
  QString error;
  if (!server.Listen(error)) {
    std::fprintf(stderr, "TWMsgBox: cannot listen on %s: %s\n", socketPath.c_str(),
                 error.toLocal8Bit().constData());
    return 1;
  }
  reportReady();
  server.OnShutdown([&lock] { lock.Release(); });
  return QApplication::exec();
}
