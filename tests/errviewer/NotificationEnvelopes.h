#pragma once

// Envelopes as the clearinghouse's notifications bring them, for the tests that
// store reports (with GoogleTest or Qt Test), and the fixture files.

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "connector/envelope/QvlEnvelope.h"

inline std::string FixturePath(const std::string& name) {
  return std::string(HALCYRA_ERRVIEWER_FIXTURES) + "/" + name;
}

// Adds the fixture file report (rich-report.xml) as the report of `file_name`.
inline void AddFileReport(halcyra::connector::envelope::QvlEnvelope& envelope,
                          const std::string& file_name) {
  pugi::xml_document report;
  if (!report.load_file(FixturePath("rich-report.xml").c_str()))
    throw std::runtime_error("cannot read rich-report.xml");
  report.document_element().child("FileInfo").attribute("OrigFileName") = file_name.c_str();
  envelope.ReportData().append_copy(report.document_element());
}

// A flat error list of two errors (codes 0 and 1) in `file_name`, and its file report
// when `with_report` is set.
inline std::unique_ptr<halcyra::connector::envelope::QvlEnvelope> NotificationEnvelope(
    const std::string& file_name, bool with_report) {
  auto envelope = std::make_unique<halcyra::connector::envelope::QvlEnvelope>();
  if (with_report) AddFileReport(*envelope, file_name);
  for (const char* code : {"0", "1"}) {
    pugi::xml_node error = envelope->ErrorsNode().append_child("Error");
    for (auto [name, value] : {std::pair{"FileName", file_name.c_str()},
                               {"FileDate", "2026-01-05 14:03:00"},
                               {"FileID", "5501"},
                               {"DocumentID", "0"},
                               {"IntCtrlNumber", "000000123"},
                               {"GroupSenderID", "593456789"},
                               {"ReferenceNumber", "CLM-1001"},
                               {"ErrorCode", code},
                               {"Name", "NM109"},
                               {"ErrorMessage", "Invalid NPI"},
                               {"DataElement", "NM109"},
                               {"ErrorData", "NM1*82*1*REYES"},
                               {"ErrorLevel", "2"}})
      error.append_attribute(name) = value;
  }
  return envelope;
}
