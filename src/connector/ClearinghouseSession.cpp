/*
 * Wraps one broker object for posting to the clearinghouse. Each post first copies the SSL flag,
 * host, user name and password from the settings into the broker, then sets the page and sends.
 * The default constructor creates and owns its own settings object, while the other refers to the
 * caller's settings, which must outlive the session. The XML overload serializes the request into
 * the reply string, which then goes out as the body.
 */
#include "connector/ClearinghouseSession.h"

#include <sstream>

#include "connector/broker/VEVidUvuZovuzov.h"

namespace halcyra::connector {

ClearinghouseSession::ClearinghouseSession()
    : owned_settings_(platform::CreateObjectAs<CSettings>(CSettings::kProgId)),
      settings_(*owned_settings_),
      broker_(platform::CreateObjectAs<broker::VEVidUvuZovuzov>(broker::VEVidUvuZovuzov::kProgId)) {
}

ClearinghouseSession::ClearinghouseSession(const CSettings& settings)
    : settings_(settings),
      broker_(platform::CreateObjectAs<broker::VEVidUvuZovuzov>(broker::VEVidUvuZovuzov::kProgId)) {
}

ClearinghouseSession::~ClearinghouseSession() = default;

bool ClearinghouseSession::Post(const std::string& page, std::string& body, long mode) {
  broker_->SetUseSSL(settings_.SSL());
  broker_->SetHost(settings_.ServerName());
  broker_->SetAccountUser(settings_.UserName());
  broker_->SetAccountPassword(settings_.Password());
  broker_->SetPagePath(page);
  int error_number = 0;
  // A post succeeds only when SendRequest returns true and also leaves the error number at zero.
  return broker_->SendRequest(mode, body, error_number) && error_number == 0;
}

bool ClearinghouseSession::Post(const std::string& page, const pugi::xml_node& request,
                                std::string& reply, long mode) {
  std::ostringstream text;
  // The request is written without indentation or an XML declaration, for example <Rq UN="name"/>,
  // and it overwrites whatever the reply string held.
  request.print(text, "", pugi::format_raw | pugi::format_no_declaration);
  reply = text.str();
  return Post(page, reply, mode);
}

std::string ClearinghouseSession::SupportNote() const {
  return "Please visit our Online Support Center at " + settings_.SupportSite() + " ";
}

}  // namespace halcyra::connector
