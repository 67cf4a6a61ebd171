#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "NotificationEnvelopes.h"

// Small reports built in the tests.
inline pugi::xml_document ParseXml(const std::string& text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text.c_str())) << text;
  return document;
}

// A file report around one FileInfo body (interchanges, errors) and optional extras.
inline std::string FileReportXml(const std::string& file_info_body,
                                 const std::string& after_file_info = {},
                                 const std::string& file_info_extra = {}) {
  return "<FileReport><FileInfo FileID='17' DocumentName='X12' OrigFileName='B1.TXT' "
         "OrigFileDate='2026-01-05' SubmittedDate='2026-01-06' FileSize='99' ErrorCount='1'" +
         file_info_extra + ">" + file_info_body + "</FileInfo>" + after_file_info + "</FileReport>";
}

// One interchange holding one group, one transaction and one destination with items.
inline std::string InterchangeXml(
    const std::string& items, const std::string& ack = "1",
    const std::string& transaction_attributes = "Transaction_Set='837'") {
  return "<Interchange SenderIDQualifier='ZZ' SenderID='S1' ReceiverIDQualifier='01' "
         "ReceiverID='R1' ControlNumber='000000001' IntDate='260105' IntTime='1403' "
         "AckRequested='" +
         ack +
         "' UsageIndicator='T'><Errors/>"
         "<Group SenderID='S1' ReceiverID='R1' GrpDate='20260105' GrpTime='1403' "
         "ControlNumber='1' GroupVersionNumber='004010X098A1' TransactionCount='1'><Errors/>"
         "<Transaction " +
         transaction_attributes + "><Errors/><Destination Payer_Name='P'>" + items +
         "</Destination></Transaction></Group></Interchange>";
}

inline std::string ErrorXml(const std::string& name, const std::string& code,
                            const std::string& data = "D") {
  return "<Error Name='" + name + "' ErrorType='T' ErrorMessage='M' ErrorData='" + data +
         "' ErrorLevel='1' ReferenceNumber='R'" +
         (code.empty() ? std::string() : " ErrorCode='" + code + "'") + "/>";
}

// Counts the occurrences of a text.
inline int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
    ++count;
  return count;
}
