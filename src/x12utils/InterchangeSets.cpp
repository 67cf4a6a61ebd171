// Which claims a transaction set of a sent interchange held.
#include "InterchangeSets.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>

namespace halcyra::x12utils {
namespace {

// The newest copy of the batch's document with this ISA13, sent or still queued.
std::optional<std::string> DocumentCopy(platform::database::Connection& connection, long long batch,
                                        const std::string& control_number) {
  const std::string marker = "%ISA13=\"" + control_number + "\"%";
  for (const char* sql :
       {"SELECT Body FROM Message WHERE DocNo = (SELECT BatchNumber FROM ClaimBatches WHERE "
        "BatchID = ?) AND Body LIKE ? ORDER BY MessageID DESC",
        "SELECT Body FROM Outbox WHERE DocNo = (SELECT BatchNumber FROM ClaimBatches WHERE "
        "BatchID = ?) AND Body LIKE ? ORDER BY MsgID DESC"}) {
    auto rows = connection.OpenRecordset(sql, {batch, marker});
    if (!rows.IsEOF()) return rows.Field("Body");
  }
  return std::nullopt;
}

// Segments are elements in document order; a CLM belongs to the last ST before it.
void CollectClaims(const pugi::xml_node& node, const std::vector<std::string>& sets,
                   std::string& current, SentClaims& sent) {
  for (pugi::xml_node child : node.children()) {
    const std::string_view name = child.name();
    if (name == "ST") current = child.attribute("ST02").value();
    const bool wanted = std::find(sets.begin(), sets.end(), current) != sets.end();
    if (name == "CLM" && wanted)
      sent.claims_by_set[current].push_back(child.attribute("CLM01").value());
    CollectClaims(child, sets, current, sent);
  }
}

}  // namespace

SentClaims ClaimsOfSentSets(platform::database::Connection& connection, long long batch,
                            const std::string& control_number,
                            const std::vector<std::string>& sets) {
  SentClaims sent;
  const auto body = DocumentCopy(connection, batch, control_number);
  pugi::xml_document document;
  if (!body || !document.load_string(body->c_str())) return sent;
  sent.found = true;
  std::string current;
  CollectClaims(document, sets, current, sent);
  return sent;
}

}  // namespace halcyra::x12utils
