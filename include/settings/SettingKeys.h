#pragma once

// The keys of the settings file (Settings.tws) as the system reads and writes them,
// each spelt once. Stored files and the clearinghouse's setting records use these
// exact spellings (one misspelling included), so a key never changes. Constants
// only: safe from any thread.
namespace halcyra::settings::key {

// The claims database.
inline constexpr const char* kConnectionString = "ConnectionString";

// The clearinghouse account and how the connector talks to it.
inline constexpr const char* kServer = "sServer";
inline constexpr const char* kSSL = "bSSL";
inline constexpr const char* kUserName = "sUserName";
inline constexpr const char* kPassword = "sPassword";
inline constexpr const char* kAccountName = "sAccountName";
inline constexpr const char* kLAN = "bLAN";
inline constexpr const char* kHangUp = "bHangUp";
inline constexpr const char* kDialUpCommand = "sDialUpCommand";
inline constexpr const char* kRunQvld = "bRunQvld";
inline constexpr const char* kCloseOnExit = "bCloseOnExit";
inline constexpr const char* kInterval = "lInterval";
inline constexpr const char* kIntervalQual = "lIntervalQual";
inline constexpr const char* kSaveLogOnExit = "bSaveLogOnExit";
inline constexpr const char* kLogSize = "lLogSize";
inline constexpr const char* kEntityType = "sEntityType";
inline constexpr const char* kParseLoadFiles = "bParseLoadFiles";
inline constexpr const char* kErrorReportFmt = "lErrRepFmt";
inline constexpr const char* kPrivateBrand = "PrivateBrand";

// The component's version now and at the previous start.
inline constexpr const char* kVersion = "sVersion";
inline constexpr const char* kPrevVersion = "sPrevVersion";

// Synchronisation with the clearinghouse.
inline constexpr const char* kLastSyncDate = "sLastSyncDate";
inline constexpr const char* kLastBatchStatusUpd = "LastBatchStatusUpd";
inline constexpr const char* kUseSavedTBSett = "UseSavedTBSett";

// The practice and the clearinghouse in the interchanges.
inline constexpr const char* kDefaultIdentifier = "DefaultIdentifier";
inline constexpr const char* kDefaultIdentifierType = "DefaultIdentifierType";
inline constexpr const char* kDefaultApplicationID = "DefaultApplicationID";
inline constexpr const char* kDefaultETIN = "DefaultETIN";
inline constexpr const char* kExtendedPlan = "ExtendedPlan";
inline constexpr const char* kCHIdentifier = "CHIdentifier";
inline constexpr const char* kCHIdentifierQual = "CHIdentifierQual";
// "4010" (also when missing) or "5010": the 837 Professional guide billed in.
inline constexpr const char* kX12Version = "X12Version";
inline constexpr const char* kDocProcAttempts = "DocProcAttempts";
// Spelt as stored.
inline constexpr const char* kInterchangeControlNoIndex = "InterchageControlNoIndex";

}  // namespace halcyra::settings::key
