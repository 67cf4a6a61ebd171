// Which claims a transaction set of a sent interchange held.
#include "InterchangeSets.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <utility>

#include "x12utils/StoredControlNumber.h"

namespace halcyra::x12utils {
namespace {

// The newest copy of the batch's document with this ISA13, sent or still queued. A
// body can be tens of megabytes: only the one that matches is read whole.
std::optional<std::string> DocumentCopy(platform::database::Connection& connection, long long batch,
                                        const std::string& control_number) {
  for (const auto& [table, key] :
       {std::pair<const char*, const char*>{"Message", "MessageID"}, {"Outbox", "MsgID"}}) {
    std::vector<long long> rows;
    for (auto found = connection.OpenRecordset(
             std::string("SELECT ") + key + " FROM " + table +
                 " WHERE DocNo = (SELECT BatchNumber FROM ClaimBatches WHERE BatchID = ?) ORDER "
                 "BY " +
                 key + " DESC",
             {batch}, platform::database::CursorType::kStatic);
         !found.IsEOF(); found.MoveNext())
      rows.push_back(std::stoll(found.Field(0)));
    for (long long row : rows)
      if (StoredControlNumber(connection, table, row) == control_number)
        return connection
            .OpenRecordset(std::string("SELECT Body FROM ") + table + " WHERE " + key + " = ?",
                           {row})
            .Field("Body");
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
