// Claim status category, claim status (code list 508) and entity codes in words.
#include "sync/ClaimStatusTexts.h"

#include <map>

#include "sync/AcknowledgementSegments.h"

namespace halcyra::sync {

std::string CategoryText(const std::string& category) {
  static const std::map<std::string, std::string> kCategories = {
      {"A0", "Forwarded to another entity"},
      {"A1", "Received (not yet accepted for adjudication)"},
      {"A2", "Accepted into adjudication"},
      {"A3", "Returned unprocessed"},
      {"A4", "Not found by the payer"},
      {"A5", "Split on acceptance into adjudication"},
      {"A6", "Rejected, information missing"},
      {"A7", "Rejected, information not valid"},
      {"A8", "Rejected, fields in error against each other"},
  };
  return acknowledgement::CodeText(kCategories, category, "category");
}

std::string StatusText(const std::string& status) {
  static const std::map<std::string, std::string> kStatuses = {
      {"0", "no more status can be given electronically"},
      {"3", "adjudicated, waiting for the payment cycle"},
      {"16", "forwarded to the entity"},
      {"19", "the entity has the claim"},
      {"20", "accepted for processing"},
      {"21", "information missing or not valid"},
      {"78", "duplicate of a claim processed before"},
      {"164", "the entity's contract or member number"},
      {"178", "the submitted charges"},
      {"187", "the date(s) of service"},
      {"400", "the claim does not balance"},
      {"562", "the entity's National Provider Identifier"},
  };
  return acknowledgement::CodeText(kStatuses, status, "status code");
}

std::string EntityText(const std::string& entity) {
  static const std::map<std::string, std::string> kEntities = {
      {"40", "receiver"},
      {"41", "submitter"},
      {"77", "service location"},
      {"82", "rendering provider"},
      {"85", "billing provider"},
      {"DN", "referring provider"},
      {"IL", "insured or subscriber"},
      {"PR", "payer"},
      {"QC", "patient"},
  };
  return acknowledgement::CodeText(kEntities, entity, "entity");
}

std::string ClaimReason(const ClaimAcknowledgement& claim) {
  std::string reason = CategoryText(claim.statuses.front().category) + ":";
  const char* separator = " ";
  for (const ClaimStatusCode& code : claim.statuses) {
    reason += separator + StatusText(code.status);
    if (!code.entity.empty()) reason += " (" + EntityText(code.entity) + ")";
    reason += " [" + code.category + ":" + code.status + "]";
    separator = "; ";
  }
  if (!claim.payer_claim_number.empty())
    reason += "; payer claim number " + claim.payer_claim_number;
  return reason;
}

}  // namespace halcyra::sync
