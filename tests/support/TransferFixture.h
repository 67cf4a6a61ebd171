#pragma once

// An installation whose Folders.qvl lists a few document types with outbound folders
// in a temporary folder, signed in to the practice's account on the simulated
// clearinghouse. Link HalcyraTestInstallation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AccountSettings.h"
#include "InstallationHome.h"
#include "PracticeSimulator.h"
#include "connector/CFileTransfer.h"
#include "connector/DocumentSettingsFile.h"
#include "connector/envelope/QvlEnvelope.h"
#include "platform/FileIo.h"

namespace transfer_test {

// Records every event; can cancel at one of them.
struct EventLog : halcyra::connector::CFileTransferEvents {
  std::vector<std::string> lines;
  std::string cancel_at;  // event name
  std::function<void(long part)> after_part;

  void Note(const std::string& line, bool& cancel) {
    lines.push_back(line);
    if (!cancel_at.empty() && line.rfind(cancel_at, 0) == 0) cancel = true;
  }
  void OnStartTransmission(long count, bool& cancel) override {
    Note("Start " + std::to_string(count), cancel);
  }
  void OnFolderBeginScan(const std::string&, long number, long count, const std::string& name,
                         bool& cancel) override {
    Note("Begin " + std::to_string(number) + " " + name + " " + std::to_string(count), cancel);
  }
  void OnSendFile(const std::string& file, long number, std::int64_t, bool& cancel) override {
    Note("Send " + std::to_string(number) + " " + file, cancel);
  }
  void OnPartSent(const std::string&, long part, long total) override {
    lines.push_back("Part " + std::to_string(part) + "/" + std::to_string(total));
    if (after_part) after_part(part);
  }
  void OnFileSent(const std::string& file, long number, std::int64_t, bool status,
                  bool& cancel) override {
    Note("Sent " + std::to_string(number) + " " + file + (status ? " True" : " False"), cancel);
  }
  void OnFolderEndScan(const std::string&, long number, long count, const std::string& name,
                       bool& cancel) override {
    Note("End " + std::to_string(number) + " " + name + " " + std::to_string(count), cancel);
  }
  void OnEndTransmission(long count, long errors) override {
    lines.push_back("Finish " + std::to_string(count) + " " + std::to_string(errors));
  }
};

struct TransferFixture : ::testing::Test {
  PracticeSimulator sim;
  InstallationHome home;
  std::string x12_out = home.File("x12-out");
  std::string x12_history = home.File("x12-history");
  std::string text_out = home.File("text-out");
  std::string formatted_out = home.File("formatted-out");
  std::string catalog_out = home.File("catalog-out");

  TransferFixture() {
    for (const auto& folder : {x12_out, x12_history, text_out, formatted_out, catalog_out})
      std::filesystem::create_directories(folder);
    WriteAccountSettings(sim);
    WriteFolders({});
  }

  // Document types in file order; extra attributes per code override the defaults.
  void WriteFolders(const std::map<std::string, std::map<std::string, std::string>>& extra) {
    struct Doc {
      std::map<std::string, std::string> attributes;
    };
    std::vector<Doc> documents = {
        {{{"ID", "3"}, {"Code", "QVLNOTIFMSG"}, {"Name", "Notifications"}, {"RowDelimiter", "2"}}},
        {{{"ID", "0"},
          {"Code", "X12"},
          {"Name", "X12 Interchange"},
          {"RowDelimiter", "~"},
          {"OutputPath", x12_out},
          {"HistoryPath", x12_history}}},
        {{{"ID", "7"},
          {"Code", "CAT"},
          {"Name", "Catalog"},
          {"IsCatalog", "1"},
          {"RowDelimiter", "2"},
          {"OutputPath", catalog_out}}},
        {{{"ID", "8"},
          {"Code", "GONE"},
          {"Name", "Missing folder"},
          {"RowDelimiter", "2"},
          {"OutputPath", home.File("no-such-folder")}}},
        {{{"ID", "5"},
          {"Code", "TEXT"},
          {"Name", "Text report"},
          {"RowDelimiter", "2"},
          {"OutputPath", text_out},
          {"HistoryPath", home.File("no-such-history")}}},
        {{{"ID", "9"},
          {"Code", "FMT"},
          {"Name", "Formatted"},
          {"RowDelimiter", "2"},
          {"BodyFormat", "1"},
          {"OutputPath", formatted_out}}},
    };
    std::filesystem::remove(halcyra::connector::DocumentSettingsFile::DefaultPath());
    halcyra::connector::DocumentSettingsFile folders =
        halcyra::connector::DocumentSettingsFile::LoadOrCreate();
    for (const Doc& doc : documents) {
      pugi::xml_node node = folders.Root().append_child("Document");
      std::map<std::string, std::string> attributes = {
          {"IsCatalog", "0"}, {"BodyFormat", "0"}, {"LocalFileExt", "*.*"}, {"HistoryPath", ""}};
      for (const auto& [k, v] : doc.attributes) attributes[k] = v;
      auto more = extra.find(doc.attributes.at("Code"));
      if (more != extra.end())
        for (const auto& [k, v] : more->second) attributes[k] = v;
      for (const auto& [k, v] : attributes) node.append_attribute(k.c_str()) = v.c_str();
    }
    folders.Save();
  }

  static void Write(const std::string& path, const std::string& bytes) {
    halcyra::platform::WriteFileBytes(path, bytes);
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
};

// n rows of 100 characters, each followed by CR LF.
inline std::string TextRows(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string row = "ROW " + std::to_string(i) + " ";
    row.resize(100, static_cast<char>('A' + i % 26));
    text += row + "\r\n";
  }
  return text;
}

// A small X12 interchange with "~" CR LF after every segment.
inline std::string X12Text(const std::string& control = "000000101") {
  std::string isa =
      "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *260105*"
      "1403*U*00401*" +
      control + "*0*T*:";
  std::string text = isa + "~\r\n";
  text += "GS*HC*SUBMITTER*RECEIVER*20260105*1403*1*X*004010X098A1~\r\n";
  text += "ST*837*0001~\r\nNM1*85*2*SMITH & JONES <CLINIC>*****XX*1234567893~\r\n";
  text += "SE*3*0001~\r\nGE*1*1~\r\nIEA*1*" + control + "~\r\n";
  return text;
}

// A 997 (no AK segments) from the clearinghouse, as a message's Envelope element.
inline std::string Envelope997(const std::string& control) {
  halcyra::connector::envelope::QvlEnvelope envelope;
  envelope.Header().SetMsgDocID("0");
  envelope.Body().SetBodyRowDelimiter("~");
  for (const std::string& text :
       {"ISA*00*          *00*          *ZZ*HALCYRA01      *ZZ*593456789      *260105*1410*U*"
        "00401*" +
            control + "*0*P*:",
        std::string("GS*FA*HALCYRA01*593456789*20260105*1410*902*X*004010"),
        std::string("ST*997*0001"), std::string("SE*2*0001"), std::string("GE*1*902"),
        "IEA*1*" + control})
    envelope.Body().AddSegment().SetSegmentText(text);
  return envelope.EnvelopeXML();
}

}  // namespace transfer_test
