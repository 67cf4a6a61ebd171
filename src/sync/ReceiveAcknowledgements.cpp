// The 5010 acknowledgements of receiving: a 999 becomes its batch's file report and
// an event, a 277CA's claims become ErrorLog rows and notification items.
#include <string>
#include <vector>

#include "platform/database/Transaction.h"
#include "sync/AcknowledgementSegments.h"
#include "sync/ClaimAcknowledgement.h"
#include "sync/ClaimStatusTexts.h"
#include "sync/FunctionalAcknowledgement.h"
#include "sync/FunctionalAcknowledgementReport.h"
#include "sync/ReceiveExchange.h"

namespace halcyra::sync {
namespace {

using notification_store::FirstCharacters;

// Control numbers are nine digits; a group number is the interchange's without its
// leading zeros.
constexpr std::size_t kControlDigits = 9;
constexpr const char* kClaimAcknowledgementGuide = "005010X214";

std::optional<std::string> InterchangeOfGroup(const std::string& group_control) {
  if (group_control.empty() || group_control.size() > kControlDigits ||
      group_control.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::string(kControlDigits - group_control.size(), '0') + group_control;
}

long StoredCode(ClaimOutcome outcome) {
  return outcome == ClaimOutcome::kAccepted ? 0 : outcome == ClaimOutcome::kRejected ? 1 : 2;
}

std::string Composites(const ClaimAcknowledgement& claim) {
  std::string text;
  for (const ClaimStatusCode& code : claim.statuses)
    text += (text.empty() ? "" : " ") + code.category + ":" + code.status +
            (code.entity.empty() ? "" : ":" + code.entity);
  return text;
}

notification_store::ErrorItem ItemOf(const ClaimAcknowledgement& claim,
                                     const std::string& batch_control) {
  notification_store::ErrorItem item;
  item.code = StoredCode(claim.Outcome());
  item.message = FirstCharacters(ClaimReason(claim), 255);
  item.name = "STC";
  item.data_element = "STC01";
  item.error_data = FirstCharacters(Composites(claim), 255);
  item.error_level = item.code == 0 ? "0" : "3";
  item.event_ctrl_number = batch_control;
  item.event_reference = claim.patient_control_number;
  item.int_ctrl_number = FirstCharacters(batch_control, 20);
  item.document_id = FirstCharacters(claim.trace, 15);
  item.reference_number = FirstCharacters(claim.patient_control_number, 30);
  return item;
}

}  // namespace

std::vector<std::string> ReceiveExchange::SegmentTexts() const {
  const auto& segments = envelope_->Body().Segments();
  std::vector<std::string> texts;
  for (long i = 1; i <= segments.Count(); ++i) texts.push_back(segments.Item(i).SegmentText());
  return texts;
}

bool ReceiveExchange::IsClaimAcknowledgement() const {
  const auto& segments = envelope_->Body().Segments();
  if (segments.Count() < 2) return false;
  const std::string& isa = segments.Item(1).SegmentText();
  const auto gs =
      acknowledgement::Components(segments.Item(2).SegmentText(), isa.size() > 3 ? isa[3] : '*');
  return gs.size() > 8 && gs[0] == "GS" && gs[8].rfind(kClaimAcknowledgementGuide, 0) == 0;
}

bool ReceiveExchange::Refuse(const std::string& control, const std::string& kind,
                             const std::string& reason) {
  return !Cancelled([&](CReceiveFilesEvents& l, bool& c) {
    l.OnAcknowledgementRefused(control, kind, reason, c);
  });
}

bool ReceiveExchange::HandleFunctionalAcknowledgement(const std::string& control) {
  const std::vector<std::string> texts = SegmentTexts();
  FunctionalAcknowledgement ack;
  try {
    ack = ReadFunctionalAcknowledgement(texts);
  } catch (const acknowledgement::Malformed& malformed) {
    return Refuse(control, "999", malformed.what());
  }
  const auto interchange = InterchangeOfGroup(ack.group_control);
  if (!interchange || !notification_store::BatchCarries(Database(), *interchange))
    return Refuse(control, "999",
                  "it answers group " + ack.group_control + ", which no claim batch was sent as");
  if (ack.HasErrors()) {
    const notification_store::FileReport report =
        FunctionalAcknowledgementReport(ack, *interchange);
    platform::database::Transaction transaction(Database());
    if (notification_store::SaveFileReport(Database(), report) > 0) {
      pugi::xml_document parsed;
      parsed.load_string(report.xml.c_str());
      envelope_->ReportData().append_copy(parsed.document_element());
      StoreReportCopy();
    }
    transaction.Commit();
  }
  std::vector<std::string> header = texts;
  header.insert(header.begin(), "999");
  const CReceiveFilesEvents::NotificationOrigin origin{
      notification_store::MessageIdentity(header, {}), 0};
  return !Cancelled([&](CReceiveFilesEvents& l, bool& c) {
    l.OnImplementationAcknowledgement(control, *interchange, ack.GroupRejected(),
                                      ack.RejectedSets(), origin, c);
  });
}

bool ReceiveExchange::HandleClaimAcknowledgement(const std::string& control) {
  ClaimAcknowledgementSet set;
  try {
    set = ReadClaimAcknowledgement(SegmentTexts());
  } catch (const acknowledgement::Malformed& malformed) {
    return Refuse(control, "277", malformed.what());
  }
  if (!notification_store::BatchCarries(Database(), set.batch_control))
    return Refuse(control, "277",
                  "it names interchange " + set.batch_control + ", which no claim batch carries");
  std::vector<notification_store::ErrorItem> items;
  for (const ClaimAcknowledgement& claim : set.claims)
    items.push_back(ItemOf(claim, set.batch_control));
  return StoreAndAnnounce(items, std::nullopt, {"277", control, set.reference});
}

}  // namespace halcyra::sync
