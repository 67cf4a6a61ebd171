#include "x12utils/InterchangeStatements.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "x12utils/X12Conversions.h"

namespace halcyra::x12utils::m837Data {

InterchangeStatements::InterchangeStatements(platform::database::Connection& connection)
    : Submitter(connection.Prepare(kSubmitterQuery)),
      BillingProvider(connection.Prepare(kBillingProviderQuery)),
      Contact(connection.Prepare(kContactQuery)),
      ReceiverName(connection.Prepare(kReceiverNameQuery)),
      Payer(connection.Prepare(kPayerQuery)),
      ObligatedToAcceptSum(connection.Prepare(kObligatedToAcceptSumQuery)),
      LatestServiceDate(connection.Prepare(kLatestServiceDateQuery)),
      ReferringProvider(connection.Prepare(kReferringProviderQuery)),
      RenderingPayerInfoOfPayer(connection.Prepare(kRenderingPayerInfoOfPayerQuery)),
      RenderingPayerInfo(connection.Prepare(kRenderingPayerInfoQuery)),
      ServiceFacility(connection.Prepare(kServiceFacilityQuery)),
      OtherSubscriber(connection.Prepare(kOtherSubscriberQuery)),
      OtherPayerPaidSum(connection.Prepare(kOtherPayerPaidSumQuery)),
      OtherPayerAllowedSum(connection.Prepare(kOtherPayerAllowedSumQuery)),
      AdjudicationDate(connection.Prepare(kAdjudicationDateQuery)),
      Lines(connection.Prepare(kLinesQuery)),
      LineAdjustments(connection.Prepare(kLineAdjustmentsQuery)),
      OrderingProvider(connection.Prepare(kOrderingProviderQuery)),
      CertificateForm(connection.Prepare(kCertificateFormQuery)) {}

const platform::database::Recordset& InterchangeStatements::Lookup(
    platform::database::Statement& statement, const std::string& value, bool as_key) {
  auto [found, inserted] = lookups_.try_emplace({&statement, value});
  if (inserted)
    found->second =
        statement.Open({as_key ? KeyParameter(value) : platform::database::Value(value)});
  return found->second;
}

platform::database::Value KeyParameter(const std::string& text) {
  const std::string trimmed = Trim(text);
  std::int64_t number = 0;
  const auto [end, error] =
      std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size())
    return platform::database::Value(number);
  return platform::database::Value(text);
}

}  // namespace halcyra::x12utils::m837Data
