#include "x12utils/UnjoinedClaims.h"

#include <array>

#include "x12utils/X12Conversions.h"

namespace halcyra::x12utils::m837Data {
namespace {

// One count per row the builder's claim query joins; each must be exactly 1.
constexpr const char* kJoinCounts =
    "SELECT C.ClaimID, C.ClaimNumber, C.InsuredID, C.PatientID, C.RenderingProviderID, "
    "C.PayerID, C.PriPayerIDResp, C.SecPayerIDResp, C.SecondaryPayerID, "
    "(SELECT COUNT(*) FROM Members M, MemberNoXPayers X, PayerInfo P, Entities E "
    "WHERE M.MemberID = X.MemberID AND M.MemberID = C.SecondaryInsuredID AND "
    "X.PayerID = P.PayerID AND P.PayerInfoID = C.SecondaryPayerID AND E.EntityID = P.PayerID) "
    "AS OtherPayer, "
    "(SELECT COUNT(*) FROM Members M WHERE M.MemberID = C.InsuredID) AS Insured, "
    "(SELECT COUNT(*) FROM Members M WHERE M.MemberID = C.PatientID) AS Patient, "
    "(SELECT COUNT(*) FROM MasterProviders D WHERE D.ProviderID = C.RenderingProviderID) "
    "AS Provider, "
    "(SELECT COUNT(*) FROM PayerInfo PI WHERE PI.PayerInfoID = C.PayerID AND PI.PayerID > 0) "
    "AS Payer, "
    "(SELECT COUNT(*) FROM PayerInfo PI, MemberNoXPayers X WHERE PI.PayerInfoID = C.PayerID "
    "AND X.PayerID = PI.PayerID AND X.MemberID = C.PatientID) AS PatientNumber, "
    "(SELECT COUNT(*) FROM PayerInfo PI, MemberNoXPayers X WHERE PI.PayerInfoID = C.PayerID "
    "AND X.PayerID = PI.PayerID AND X.MemberID = C.InsuredID) AS InsuredNumber "
    "FROM Claims C WHERE C.Status = 'S' AND C.BatchID = ? ORDER BY C.ClaimID";

constexpr std::size_t kMostClaimsNamed = 5;

std::string Problem(const std::string& count, const std::string& what, const std::string& row) {
  if (count == "1") return {};
  return (count == "0" ? "no " : count + " rows for the ") + what + " (" + row + ")";
}

// A responsibility (1 primary, 2 secondary, 3 tertiary) the builder cannot write.
bool IsResponsibility(const std::string& text) {
  const std::string trimmed = Trim(text);
  return trimmed == "1" || trimmed == "2" || trimmed == "3";
}

// What keeps the claim's other-payer loops from being written, or empty.
std::string OtherPayerProblem(platform::database::Recordset& claim) {
  const std::string other_payer = Trim(claim.Field("SecondaryPayerID"));
  const bool named = !other_payer.empty() && other_payer != "0";
  const std::string primary = Trim(claim.Field("PriPayerIDResp"));
  if (!named)
    return primary == "2" || primary == "3"
               ? "billed to a later payer without other-payer data (SecondaryPayerID)"
               : std::string();
  if (claim.Field("OtherPayer") != "1")
    return Problem(claim.Field("OtherPayer"), "other payer or other subscriber",
                   "SecondaryPayerID " + other_payer + ", SecondaryInsuredID and MemberNoXPayers");
  if (!IsResponsibility(claim.Field("SecPayerIDResp")))
    return "other payer responsibility '" + claim.Field("SecPayerIDResp") +
           "' is not 1, 2 or 3 (SecPayerIDResp)";
  return {};
}

}  // namespace

std::string DescribeUnjoinedClaims(platform::database::Connection& connection, long BatchID) {
  platform::database::Recordset claims = connection.OpenRecordset(kJoinCounts, {BatchID});
  std::string description;
  std::size_t named = 0, more = 0;
  for (; !claims.IsEOF(); claims.MoveNext()) {
    const std::array<std::string, 8> problems = {
        Problem(claims.Field("Insured"), "insured", "Members " + claims.Field("InsuredID")),
        Problem(claims.Field("Patient"), "patient", "Members " + claims.Field("PatientID")),
        Problem(claims.Field("Provider"), "rendering provider",
                "MasterProviders " + claims.Field("RenderingProviderID")),
        Problem(claims.Field("Payer"), "payer", "PayerInfo " + claims.Field("PayerID")),
        Problem(claims.Field("PatientNumber"), "member number of the patient with the payer",
                "MemberNoXPayers"),
        Problem(claims.Field("InsuredNumber"), "member number of the insured with the payer",
                "MemberNoXPayers"),
        IsResponsibility(claims.Field("PriPayerIDResp"))
            ? std::string()
            : "payer responsibility '" + claims.Field("PriPayerIDResp") +
                  "' is not 1, 2 or 3 (PriPayerIDResp)",
        OtherPayerProblem(claims),
    };
    std::string lacks;
    for (const std::string& problem : problems)
      if (!problem.empty()) lacks += (lacks.empty() ? "" : ", ") + problem;
    if (lacks.empty()) continue;
    if (named == kMostClaimsNamed) {
      ++more;
      continue;
    }
    ++named;
    const std::string number = claims.Field("ClaimNumber");
    description += (description.empty() ? "" : "; ") + std::string("claim ") +
                   claims.Field("ClaimID") + (number.empty() ? "" : " (" + number + ")") + ": " +
                   lacks;
  }
  if (more > 0) description += "; and " + std::to_string(more) + " more claim(s)";
  return description;
}

std::string RefusedClaim(const platform::AutomationError& error) {
  if (error.number() != platform::kInconsistentBatch) return {};
  const std::string prefix = std::string(platform::kInconsistentBatch.text) + ": ";
  const std::string& description = error.description();
  if (!description.starts_with(prefix + "claim ")) return {};
  return description.substr(prefix.size());
}

}  // namespace halcyra::x12utils::m837Data
