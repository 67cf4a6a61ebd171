#pragma once

#include <string>

#include "platform/AutomationError.h"
#include "platform/database/Connection.h"

// Why a batch is inconsistent: which of its claims ready to generate do not join the
// rows the 837 builder reads, and what each one lacks. Read-only; the caller owns the
// connection. Not thread-safe beyond what the connection allows.
namespace halcyra::x12utils::m837Data {

// One line naming each claim in status S of BatchID whose insured, patient,
// rendering provider or payer rows, or member numbers with the payer, are missing
// or doubled, whose payer responsibilities are not 1-3, or that are billed to a later
// payer without the earlier payer's rows, e.g. "claim 12 (CN-12): no member number of the patient
// with the payer (MemberNoXPayers)". Empty when every claim joins once.
std::string DescribeUnjoinedClaims(platform::database::Connection& connection, long BatchID);

// The claim the builder itself refused in an inconsistent-batch error, in the same
// form ("claim 12 (CN-12): the subscriber's last name (InsuredLastName) has no
// character X12 can carry"): a claim that joins but whose loops cannot be written
// whole. Empty for any other error and for an inconsistency found by counting.
std::string RefusedClaim(const platform::AutomationError& error);

}  // namespace halcyra::x12utils::m837Data
