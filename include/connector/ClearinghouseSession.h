#pragma once

#include <memory>
#include <string>

#include "connector/CSettings.h"
#include "connector/InterchangeHeader.h"
#include "connector/ServerReply.h"

namespace halcyra::connector {

namespace broker {
class VEVidUvuZovuzov;
}  // namespace broker

// The practice's conversation with the clearinghouse: requests posted to its pages
// as the account of the settings (server, SSL, user name, password). What comes back
// is read with ServerReply (the one reader of a reply's status) and, for a received
// interchange, InterchangeHeader; what a reply means is each caller's own business.
//
// The account is applied at every post, so a password changed through the settings
// is used by the next one. Owns one broker for all its posts. Created without
// settings it reads and owns its own CSettings; created on borrowed settings it must
// not outlive them. Not thread-safe: one post at a time.
class ClearinghouseSession {
 public:
  ClearinghouseSession();
  explicit ClearinghouseSession(const CSettings& settings);
  ~ClearinghouseSession();
  ClearinghouseSession(const ClearinghouseSession&) = delete;
  ClearinghouseSession& operator=(const ClearinghouseSession&) = delete;

  // Posts Body to the page (mode 1 marks list downloads; both are posted alike).
  // true: Body is the reply. false: Body is the broker's failure text, "ErrNo: "
  // and the HTTP status or transfer error first ("ErrNo: 401" for a refused account).
  bool Post(const std::string& page, std::string& body, long mode = 0);
  // Posts a request document as raw XML without declaration; Reply as Body above.
  bool Post(const std::string& page, const pugi::xml_node& request, std::string& reply,
            long mode = 0);

  const CSettings& Settings() const { return settings_; }
  // "Please visit our Online Support Center at ", the support site and one blank:
  // the pointer every failure text of the conversation ends with.
  std::string SupportNote() const;

 private:
  std::shared_ptr<const CSettings> owned_settings_;
  const CSettings& settings_;
  std::shared_ptr<broker::VEVidUvuZovuzov> broker_;
};

}  // namespace halcyra::connector
