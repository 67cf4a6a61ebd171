#pragma once

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connector/ClearinghouseSession.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/database/Connection.h"
#include "sync/CReceiveFiles.h"
#include "sync/NotificationStore.h"

namespace halcyra::sync {

// The working state of one ReceiveFiles call: the request re-posted every cycle, the
// IDs of the messages handled since the last post, the session and envelope of the
// call, and the database connection (opened when a message first has something to
// store). Lives for one call; not thread-safe.
class ReceiveExchange {
 public:
  // Reads the settings and prepares the session, the envelope and the request.
  explicit ReceiveExchange(std::shared_ptr<CReceiveFilesEvents> listener);

  // The cycles of the exchange; false when a listener cancelled.
  bool Run(long& FileCount);

 private:
  // Raises one event; true when the listener set Cancel.
  template <class Raise>
  bool Cancelled(Raise&& raise) {
    bool cancel = false;
    if (listener_) raise(*listener_, cancel);
    return cancel;
  }

  std::string Post();
  bool HandleMessage(const pugi::xml_node& message);
  bool HandleNotification();
  bool HandleInterchange();
  // A 999 or a 277CA: read, stored in one transaction, announced; false when a
  // listener cancelled. Defined in ReceiveAcknowledgements.cpp.
  bool HandleFunctionalAcknowledgement(const std::string& control);
  bool HandleClaimAcknowledgement(const std::string& control);
  // Whether the group is of the claim acknowledgement's guide (GS08 005010X214): other
  // 277s (claim status) are only announced and saved.
  bool IsClaimAcknowledgement() const;
  bool Refuse(const std::string& control, const std::string& kind, const std::string& reason);
  std::vector<std::string> SegmentTexts() const;
  // Writes one message's rows and report in one transaction, then raises
  // OnNotificationItem for its items; false when a listener cancelled. `header` are
  // the fields that name the message besides its items.
  bool StoreAndAnnounce(const std::vector<notification_store::ErrorItem>& items,
                        const std::optional<notification_store::FileReport>& report,
                        const std::vector<std::string>& header);
  void StoreReportCopy();
  platform::database::Connection& Database();

  std::shared_ptr<CReceiveFilesEvents> listener_;
  std::string folder_;
  connector::ClearinghouseSession session_;
  std::shared_ptr<connector::envelope::QvlEnvelope> envelope_;
  pugi::xml_document request_;
  pugi::xml_node header_;       // RQ/RH
  pugi::xml_document msg_ids_;  // MsgIDs collected since the last post
  std::optional<platform::database::Connection> database_;
};

}  // namespace halcyra::sync
