#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbox/server/FrmMsgBox.h"
#include "platform/ErrorNumbers.h"

namespace halcyra::msgbox::server {

// Serves CMsgBox objects over the local socket: one connection per object, one
// request at a time across all of them, all on the user-interface thread. The
// process ends when no object is attached and the window is closed; a server that
// draws offscreen ends with its last object, and serves no object that wants a
// window on the screen.
class MsgBoxServer : public QObject {
  Q_OBJECT
 public:
  // test_hooks adds the Inspect and Press requests that tests use to look at the
  // window and press its buttons from outside.
  MsgBoxServer(QString socket_path, bool test_hooks, bool offscreen = false);
  ~MsgBoxServer() override;

  bool Listen(QString& error);
  // Called once the server has stopped listening, before the process ends.
  void OnShutdown(std::function<void()> callback) { shutdown_ = std::move(callback); }

  // The status window, loaded (not shown) when it is not.
  FrmMsgBox& Form();

 private:
  struct Client {
    QByteArray input;
    bool attached = false;
  };
  struct Request {
    QPointer<QLocalSocket> socket;
    std::vector<std::string> fields;
  };
  struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
  };

  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket);
  void OnDisconnected(QLocalSocket* socket);
  void ProcessQueue();
  void Handle(const Request& request);
  void HandleCloseWindow(const Request& request);
  std::vector<std::string> Inspect();
  void Reply(const Request& request, std::vector<std::string> values);
  void ReplyError(const Request& request, const platform::ErrorNumber& error);
  void SendCancelAction(int flag);
  void OnFormClosed();
  int AttachedCount() const;
  void QuitIfDone();

  QString socket_path_;
  bool test_hooks_;
  bool offscreen_;
  QLocalServer server_;
  std::map<QLocalSocket*, Client> clients_;
  std::deque<Request> queue_;
  bool busy_ = false;
  bool ever_attached_ = false;
  bool startup_over_ = false;
  bool quitting_ = false;
  std::unique_ptr<FrmMsgBox, DeleteLater> form_;
  std::function<void()> shutdown_;
};

}  // namespace halcyra::msgbox::server
