/*
 * Proxies a message window held by a separate server process over the socket at
 * protocol::SocketPath(). Each method is one synchronous Channel::Call with its arguments as text
 * fields. Events from the server are queued while calls wait, then handed to the handler when the
 * DoEvents hook runs DeliverEvents. The hook and the object share the Channel, so a failure marks
 * the channel broken for every later call.
 */
#include "msgbox/client/CMsgBox.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

#include "msgbox/client/ServerConnection.h"
#include "msgbox/protocol/MsgBoxProtocol.h"
#include "platform/Display.h"
#include "platform/Wait.h"

namespace halcyra::msgbox::client {

// One connection to the server: requests, their replies and the events that arrive
// in between. Shared with the DoEvents hook, so a handler may release the object
// while its event is being raised.
class CMsgBox::Channel {
 public:
  explicit Channel(int fd) : fd_(fd) {}
  ~Channel() { Close(); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // Sends one request and waits for its reply; events met on the way are queued.
  std::vector<std::string> Call(const std::string& method, std::vector<std::string> arguments) {
    // Once broken, a channel fails at once with the first failure's reason and never touches the
    // socket again.
    if (!broken_.empty()) Raise(method, broken_);
    std::string id = std::to_string(next_id_++);
    // A request goes out as fields {id, method, args...}. For example, AddMsg with id 7 sends
    // {"7", "AddMsg", text, qualifier, position}.
    arguments.insert(arguments.begin(), {id, method});
    Send(method, protocol::JoinMessage(arguments));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CallTimeoutMs());
    while (true) {
      // Complete lines are taken from input_ first, since earlier reads may already hold the
      // reply.
      while (auto line = protocol::TakeLine(input_)) {
        auto fields = protocol::SplitMessage(*line);
        if (fields.size() >= 2 && fields[0] == "E") {
          events_.push_back(std::move(fields));
        } else if (fields.size() >= 3 && fields[0] == "R" && fields[1] == id) {
          if (fields[2] == "OK") return {fields.begin() + 3, fields.end()};
          if (fields[2] == "ERR" && fields.size() >= 5) {
            auto number = protocol::ParseInteger(fields[3]);
            // An error number that cannot be parsed becomes 0.
            throw platform::AutomationError(static_cast<std::int32_t>(number.value_or(0)),
                                            "TWMsgBox", fields[4]);
          }
          // This is reached by any status other than OK, and by an ERR reply with fewer than five
          // fields.
          Break(method, "the message window server sent a reply that cannot be read");
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The deadline covers the whole call, so events that keep arriving cannot extend it.
      if (left.count() <= 0)
        Break(method, "the message window server did not answer within " +
                          std::to_string(CallTimeoutMs()) + " ms");
      pollfd waiting{fd_, POLLIN, 0};
      int ready = poll(&waiting, 1, static_cast<int>(left.count()));
      // A poll interrupted by a signal just loops and polls again with the time that is left.
      if (ready < 0 && errno != EINTR) Break(method, std::strerror(errno));
      if (ready > 0 && !Receive()) Break(method, "the message window server closed the connection");
    }
  }

  // Reads whatever has arrived without waiting and raises the queued events.
  void DeliverEvents() {
    // A broken channel is not read, but events already queued are still delivered below.
    if (broken_.empty()) {
      pollfd waiting{fd_, POLLIN, 0};
      // Everything readable is drained without blocking; the loop stops at no data or at end of
      // stream.
      while (poll(&waiting, 1, 0) > 0 && Receive()) {
      }
      while (auto line = protocol::TakeLine(input_)) {
        auto fields = protocol::SplitMessage(*line);
        // Lines that are not events, such as late replies to abandoned calls, are discarded here.
        if (fields.size() >= 2 && fields[0] == "E") events_.push_back(std::move(fields));
      }
    }
    while (!events_.empty()) {
      auto event = std::move(events_.front());
      events_.pop_front();
      // Only CancelAction events reach the handler; all others are dropped.
      if (event[1] != "CancelAction") continue;
      // A missing or unparsable flag is taken as 1.
      auto flag = protocol::ParseInteger(event.size() > 2 ? event[2] : "1").value_or(1);
      // The handler is held weakly, so a released handler silently misses its events.
      if (auto handler = handler_.lock()) handler->CancelAction(static_cast<std::int32_t>(flag));
    }
  }

  void SetHandler(std::weak_ptr<CMsgBoxEvents> handler) { handler_ = std::move(handler); }

 private:
  [[noreturn]] static void Raise(const std::string& method, const std::string& why) {
    throw platform::AutomationError(
        platform::kServerUnavailable, "TWMsgBox",
        std::string(platform::kServerUnavailable.text) + " (" + method + "): " + why);
  }

  // After a lost or late reply the stream cannot be trusted again.
  [[noreturn]] void Break(const std::string& method, const std::string& why) {
    broken_ = why;
    Close();
    Raise(method, why);
  }

  void Send(const std::string& method, const std::string& message) {
    std::size_t sent = 0;
    while (sent < message.size()) {
      // MSG_NOSIGNAL turns writing to a closed socket into an error instead of SIGPIPE.
      ssize_t n = send(fd_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      // A zero-byte send is treated like a closed peer, so this loop cannot spin.
      if (n <= 0) Break(method, "the message window server closed the connection");
      sent += static_cast<std::size_t>(n);
    }
  }

  // False at the end of the stream.
  bool Receive() {
    char buffer[4096];
    ssize_t n;
    do n = recv(fd_, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    // Both end of stream and a read error return false, which callers treat as a lost connection.
    if (n <= 0) return false;
    input_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  // IDs start at 1 and grow with every call on this connection, so each reply can be matched to
  // its request.
  std::uint64_t next_id_ = 1;
  std::string input_;
  std::deque<std::vector<std::string>> events_;
  std::weak_ptr<CMsgBoxEvents> handler_;
  std::string broken_;
};

namespace {

std::string Bool(bool value) {
  return value ? "1" : "0";
}

std::string Value(const std::vector<std::string>& reply) {
  return reply.empty() ? "" : reply[0];
}

}  // namespace

CMsgBox::CMsgBox() {
  std::string socket_path = protocol::SocketPath();
  const bool visible = platform::HasDisplay();
  // A server that is just ending may accept the connection and then close it; the
  // next attempt starts a fresh one.
  for (int attempt = 1;; ++attempt) {
    // A failure to connect or start the server is not retried; only a failed Hello is.
    auto channel = std::make_shared<Channel>(ConnectOrStart(socket_path, !visible));
    try {
      // The Hello call says whether the window is shown or kept off screen, depending on whether a
      // display exists.
      channel->Call("Hello",
                    {protocol::kVersion, visible ? protocol::kVisible : protocol::kOffscreen});
      channel_ = std::move(channel);
      break;
    } catch (const platform::AutomationError& error) {
      // The third failed Hello gives up, with the last error's description added to
      // kCannotCreateObject.
      if (attempt == 3)
        platform::RaisePlatformError(platform::kCannotCreateObject, "CreateObject",
                                     std::string(kProgId) + " (" + error.description() + ")");
    }
  }
  // The hook captures the Channel rather than this object, so DeliverEvents stays valid even if
  // the handler releases this object.
  hook_ = platform::AddDoEventsHook([channel = channel_] { channel->DeliverEvents(); });
}

CMsgBox::~CMsgBox() {
  // The hook is removed before closing, so DeliverEvents cannot run on the channel as it closes.
  platform::RemoveDoEventsHook(hook_);
  // Closing the connection detaches this object from the window.
  channel_->Close();
}

std::int32_t CMsgBox::AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                             std::int32_t lngPos) {
  auto reply =
      channel_->Call("AddMsg", {strMessage, std::to_string(icQualifier), std::to_string(lngPos)});
  // An empty or unparsable reply gives 0.
  return static_cast<std::int32_t>(protocol::ParseInteger(Value(reply)).value_or(0));
}

void CMsgBox::AddDetail(const std::string& strDetails, IconQualifier lngQlfr, bool Tittle) {
  channel_->Call("AddDetail", {strDetails, std::to_string(lngQlfr), Bool(Tittle)});
}

void CMsgBox::Clear(bool DisableClose) {
  channel_->Call("Clear", {Bool(DisableClose)});
}

void CMsgBox::ChangeLastTo(IconQualifier icQualifier) {
  channel_->Call("ChangeLastTo", {std::to_string(icQualifier)});
}

void CMsgBox::CloseWindow() {
  channel_->Call("CloseWindow", {});
}

void CMsgBox::EnableClose() {
  channel_->Call("EnableClose", {});
}

void CMsgBox::ChangeProgressBar(double dblPercent) {
  channel_->Call("ChangeProgressBar", {protocol::FormatDouble(dblPercent)});
}

void CMsgBox::DisableClose() {
  channel_->Call("DisableClose", {});
}

void CMsgBox::SetManualProgressBar(bool value) {
  // The wire names use Let and Get for property writes and reads.
  channel_->Call("LetManualProgressBar", {Bool(value)});
}

bool CMsgBox::ManualProgressBar() {
  // Only "1" counts as true.
  return Value(channel_->Call("GetManualProgressBar", {})) == "1";
}

void CMsgBox::SetDetailsAsMsgBox(bool value) {
  channel_->Call("LetDetailsAsMsgBox", {Bool(value)});
}

bool CMsgBox::DetailsAsMsgBox() {
  return Value(channel_->Call("GetDetailsAsMsgBox", {})) == "1";
}

void CMsgBox::SetFormTitle(const std::string& value) {
  channel_->Call("LetFormTitle", {value});
}

std::string CMsgBox::FormTitle() {
  return Value(channel_->Call("GetFormTitle", {}));
}

void CMsgBox::SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) {
  channel_->SetHandler(std::move(handler));
}

}  // namespace halcyra::msgbox::client
