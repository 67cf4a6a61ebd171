#include "msgbox/server/MsgBoxServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include "msgbox/MsgBoxInterface.h"
#include "msgbox/protocol/MsgBoxProtocol.h"
#include "platform/Wait.h"

namespace halcyra::msgbox::server {

namespace {

constexpr int kCloseWindowWaitMs = 2000;
// A server started for a client that never came ends after this long.
constexpr int kStartupGraceMs = 30000;
constexpr int kSocketCheckMs = 5000;

// The fixed waits follow HALCYRA_WAIT_SCALE, like every other wait of the system.
int ScaledMs(int milliseconds) {
  return static_cast<int>(platform::ScaledWaitMs(milliseconds));
}

QString Text(const std::string& utf8) {
  return QString::fromStdString(utf8);
}
std::string Utf8(const QString& text) {
  return text.toStdString();
}
std::string Bool(bool value) {
  return value ? "1" : "0";
}

struct BadArgument {};

int Integer(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) throw BadArgument{};
  auto value = protocol::ParseInteger(fields[index]);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) throw BadArgument{};
  return static_cast<int>(*value);
}

bool Boolean(const std::vector<std::string>& fields, std::size_t index) {
  return Integer(fields, index) != 0;
}

const std::string& Field(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) throw BadArgument{};
  return fields[index];
}

// Only this user's processes may drive the window.
bool PeerIsThisUser(QLocalSocket* socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  auto fd = static_cast<int>(socket->socketDescriptor());
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

}  // namespace

MsgBoxServer::MsgBoxServer(QString socket_path, bool test_hooks, bool offscreen)
    : socket_path_(std::move(socket_path)), test_hooks_(test_hooks), offscreen_(offscreen) {
  connect(&server_, &QLocalServer::newConnection, this, &MsgBoxServer::OnNewConnection);
  QTimer::singleShot(kStartupGraceMs, this, [this] {
    startup_over_ = true;
    QuitIfDone();
  });
  // A removed socket (the runtime folder is gone, as at logout or after a test) means
  // no client can ever reach this server again: end once nobody is attached.
  auto* socket_check = new QTimer(this);
  connect(socket_check, &QTimer::timeout, this, [this] {
    if (!quitting_ && server_.isListening() && !QFileInfo::exists(socket_path_) &&
        AttachedCount() == 0) {
      if (form_) form_->hide();
      QuitIfDone();
    }
  });
  socket_check->start(std::max(50, ScaledMs(kSocketCheckMs)));
}

MsgBoxServer::~MsgBoxServer() {
  delete form_.release();
}

bool MsgBoxServer::Listen(QString& error) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // The caller holds the server lock, so a socket file left here is stale.
  QLocalServer::removeServer(socket_path_);
  if (!server_.listen(socket_path_)) {
    error = server_.errorString();
    return false;
  }
  return true;
}

FrmMsgBox& MsgBoxServer::Form() {
  if (!form_) {
    form_.reset(new FrmMsgBox());
    connect(form_.get(), &FrmMsgBox::CancelAction, this, &MsgBoxServer::SendCancelAction);
    connect(form_.get(), &FrmMsgBox::Closed, this, &MsgBoxServer::OnFormClosed);
    // With nobody left to act on Cancel, refusing to close would keep the window forever.
    if (ever_attached_ && AttachedCount() == 0) form_->EnableClose();
  }
  return *form_;
}

void MsgBoxServer::OnNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!PeerIsThisUser(socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    clients_[socket] = Client{};
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // Queued: a write may notice the end of the connection while clients_ is walked.
    connect(
        socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); },
        Qt::QueuedConnection);
    OnReadyRead(socket);
  }
}

void MsgBoxServer::OnReadyRead(QLocalSocket* socket) {
  auto found = clients_.find(socket);
  if (found == clients_.end()) return;
  found->second.input += socket->readAll();
  QByteArray& input = found->second.input;
  qsizetype end;
  while ((end = input.indexOf('\n')) >= 0) {
    std::string line = input.left(end).toStdString();
    input.remove(0, end + 1);
    queue_.push_back({socket, protocol::SplitMessage(line)});
  }
  ProcessQueue();
}

void MsgBoxServer::OnDisconnected(QLocalSocket* socket) {
  clients_.erase(socket);
  socket->deleteLater();
  if (ever_attached_ && AttachedCount() == 0 && form_) form_->EnableClose();
  QuitIfDone();
}

void MsgBoxServer::ProcessQueue() {
  while (!busy_ && !queue_.empty()) {
    Request request = std::move(queue_.front());
    queue_.pop_front();
    if (!request.socket || request.fields.size() < 2) continue;
    Handle(request);
  }
}

void MsgBoxServer::Handle(const Request& request) {
  const auto& fields = request.fields;
  const std::string& method = fields[1];
  try {
    if (method == "Hello") {
      if (offscreen_ && fields.size() > 3 && fields[3] == protocol::kVisible) {
        ReplyError(request, platform::kNoVisibleWindow);
        return;
      }
      clients_[request.socket.data()].attached = true;
      ever_attached_ = true;
      Form();
      Reply(request, {});
    } else if (method == "Probe") {
      Reply(request, {std::to_string(getpid())});
    } else if (method == "AddMsg") {
      int line = Form().AddMsg(Text(Field(fields, 2)), Integer(fields, 3), Integer(fields, 4));
      Reply(request, {std::to_string(line)});
    } else if (method == "AddDetail") {
      Form().AddDetail(Text(Field(fields, 2)), Integer(fields, 3), Boolean(fields, 4));
      Reply(request, {});
    } else if (method == "Clear") {
      Form().Clear(Boolean(fields, 2));
      Reply(request, {});
    } else if (method == "ChangeLastTo") {
      Form().ChangeLastTo(Integer(fields, 2));
      Reply(request, {});
    } else if (method == "CloseWindow") {
      HandleCloseWindow(request);
    } else if (method == "EnableClose") {
      Form().EnableClose();
      Reply(request, {});
    } else if (method == "DisableClose") {
      Form().DisableClose();
      Reply(request, {});
    } else if (method == "ChangeProgressBar") {
      auto percent = protocol::ParseDouble(Field(fields, 2));
      if (!percent) throw BadArgument{};
      if (!Form().ChangeProgressBar(*percent))
        ReplyError(request, platform::kInvalidPropertyValue);
      else
        Reply(request, {});
    } else if (method == "LetManualProgressBar") {
      Form().manual_progress_bar = Boolean(fields, 2);
      Reply(request, {});
    } else if (method == "GetManualProgressBar") {
      Reply(request, {Bool(Form().manual_progress_bar)});
    } else if (method == "LetDetailsAsMsgBox") {
      Form().details_as_msg_box = Boolean(fields, 2);
      Reply(request, {});
    } else if (method == "GetDetailsAsMsgBox") {
      Reply(request, {Bool(Form().details_as_msg_box)});
    } else if (method == "LetFormTitle") {
      Form().SetFormTitle(Text(Field(fields, 2)));
      Reply(request, {});
    } else if (method == "GetFormTitle") {
      Reply(request, {Utf8(Form().FormTitle())});
    } else if (test_hooks_ && method == "Inspect") {
      Reply(request, Inspect());
    } else if (test_hooks_ && method == "Press") {
      // Pressed before the answer, so the events it raises reach their clients first.
      const std::string& button = Field(fields, 2);
      if (button == "btnClose")
        Form().btnClose()->click();
      else if (button == "btnDetails")
        Form().btnDetails()->click();
      Reply(request, {});
    } else {
      ReplyError(request, platform::kObjectDoesNotSupport);
    }
  } catch (const BadArgument&) {
    ReplyError(request, platform::kTypeMismatch);
  }
}

void MsgBoxServer::HandleCloseWindow(const Request& request) {
  // The caller waits for its reply, and every other request waits in the queue, while
  // the window keeps painting.
  busy_ = true;
  QTimer::singleShot(ScaledMs(kCloseWindowWaitMs), this, [this, request] {
    Form().CloseWindow();
    Reply(request, {});
    busy_ = false;
    ProcessQueue();
    QuitIfDone();
  });
}

std::vector<std::string> MsgBoxServer::Inspect() {
  std::vector<std::string> state = {std::to_string(getpid()), Bool(form_ != nullptr)};
  if (!form_) return state;
  FrmMsgBox& form = *form_;
  QTreeWidget* list = form.lvMsgBox();
  state.insert(state.end(), {Bool(form.isVisible()), Utf8(form.windowTitle()),
                             std::to_string(form.pbStatus()->value()),
                             Utf8(form.btnClose()->text()), Bool(form.btnClose()->isEnabled()),
                             Bool(form.CloseAllowed()), Bool(form.btnDetails()->isEnabled()),
                             Utf8(form.DetailsText()), std::to_string(list->topLevelItemCount())});
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    state.push_back(Utf8(item->text(0)));
    state.push_back(std::to_string(item->data(0, FrmMsgBox::kQualifierRole).toInt()));
    state.push_back(Bool(item->font(0).bold()));
  }
  return state;
}

void MsgBoxServer::Reply(const Request& request, std::vector<std::string> values) {
  if (!request.socket) return;
  values.insert(values.begin(), {"R", request.fields[0], "OK"});
  request.socket->write(QByteArray::fromStdString(protocol::JoinMessage(values)));
  request.socket->flush();
}

void MsgBoxServer::ReplyError(const Request& request, const platform::ErrorNumber& error) {
  if (!request.socket) return;
  std::string message = protocol::JoinMessage(
      {"R", request.fields[0], "ERR", std::to_string(error.number), std::string(error.text)});
  request.socket->write(QByteArray::fromStdString(message));
  request.socket->flush();
}

void MsgBoxServer::SendCancelAction(int flag) {
  std::string event = protocol::JoinMessage({"E", "CancelAction", std::to_string(flag)});
  std::vector<QPointer<QLocalSocket>> attached;
  for (auto& [socket, client] : clients_)
    if (client.attached) attached.emplace_back(socket);
  for (auto& socket : attached) {
    if (!socket) continue;
    // Written through now, so the event is there before any reply that follows it.
    socket->write(QByteArray::fromStdString(event));
    socket->flush();
  }
}

void MsgBoxServer::OnFormClosed() {
  // A later call loads a fresh window, as the first object did.
  form_.reset();
  QTimer::singleShot(0, this, &MsgBoxServer::QuitIfDone);
}

int MsgBoxServer::AttachedCount() const {
  int count = 0;
  for (const auto& [socket, client] : clients_) count += client.attached ? 1 : 0;
  return count;
}

void MsgBoxServer::QuitIfDone() {
  if (quitting_ || busy_) return;
  if (AttachedCount() > 0 || (!ever_attached_ && !startup_over_)) return;
  // Offscreen, a "shown" window is one nobody can see or close.
  if (!offscreen_ && form_ && form_->isVisible()) return;
  quitting_ = true;
  server_.close();
  if (shutdown_) shutdown_();
  QCoreApplication::quit();
}

}  // namespace halcyra::msgbox::server
