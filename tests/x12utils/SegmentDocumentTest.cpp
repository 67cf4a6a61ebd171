#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "x12utils/ProcessAppInfo.h"
#include "x12utils/mCreateFileFunctions.h"

using namespace halcyra::x12utils;
using namespace halcyra::x12utils::mCreateFileFunctions;

namespace {

std::string ElementXml(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// The XML of everything written under the root since CreateX12Document.
std::string WrittenSegments(const X12SegmentDocument& doc) {
  std::string text;
  for (pugi::xml_node child : doc.Root().children()) text += ElementXml(child);
  return text;
}

X12Values Empties(int count) {
  return X12Values(static_cast<std::size_t>(count));
}

X12Values Join(std::initializer_list<X12Values> parts) {
  X12Values all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

TEST(SegmentBuilders, WriteConditionsAndAdjustments) {
  X12SegmentDocument doc;
  struct Case {
    std::string name;
    std::function<void()> build;
    std::string expected;  // "" when nothing is written
  } cases[] = {
      {"NM1 @ gives a name-less segment",
       [&] {
         AddNM1(doc, {"QB", "2", "@"});
       },
       R"(<NM1 NM100="NM1" NM101="QB" NM102="2"/>)"},
      {"NM1 blank NM109 clears NM108",
       [&] {
         AddNM1(doc, {"85", "2", "CITY CLINIC", "", "", "", "", "XX", ""});
       },
       R"(<NM1 NM100="NM1" NM101="85" NM102="2" NM103="CITY CLINIC"/>)"},
      {"NM1 NM109 of spaces is trimmed away with NM108",
       [&] {
         AddNM1(doc, {"85", "2", "CITY CLINIC", "", "", "", "", "XX", "  "});
       },
       R"(<NM1 NM100="NM1" NM101="85" NM102="2" NM103="CITY CLINIC"/>)"},
      {"NM1 with NPI",
       [&] {
         AddNM1(doc, {"85", "2", "CITY CLINIC", "", "", "", "", "XX", "1234567890"});
       },
       R"(<NM1 NM100="NM1" NM101="85" NM102="2" NM103="CITY CLINIC" NM104="" NM105="" )"
       R"(NM106="" NM107="" NM108="XX" NM109="1234567890"/>)"},
      {"NM1 blank name",
       [&] {
         AddNM1(doc, {"85", "2", " ", "", "", "", "", "XX", "1"});
       },
       ""},
      {"AMT zero",
       [&] {
         AddAMT(doc, {"F5", "0"});
       },
       ""},
      {"AMT zero with blanks",
       [&] {
         AddAMT(doc, {"F5", " 0 "});
       },
       ""},
      {"AMT 0.00",
       [&] {
         AddAMT(doc, {"F5", "0.00"});
       },
       R"(<AMT AMT00="AMT" AMT01="F5" AMT02="0.00"/>)"},
      {"AMT number",
       [&] {
         AddAMT(doc, {"F5", 12.5});
       },
       R"(<AMT AMT00="AMT" AMT01="F5" AMT02="12.5"/>)"},
      {"PER without number",
       [&] {
         AddPER(doc, {"IC", "JANE"});
       },
       ""},
      {"PER clears qualifiers of missing numbers",
       [&] {
         AddPER(doc, {"IC", "JANE", "TE", "5551234", "EX", "", "FX", ""});
       },
       R"(<PER PER00="PER" PER01="IC" PER02="JANE" PER03="TE" PER04="5551234"/>)"},
      {"PAT always written, qualifiers cleared",
       [&] {
         AddPAT(doc, {"01", "", "", "", "D8", "", "01", "150"});
       },
       R"(<PAT PAT00="PAT" PAT01="01" PAT02="" PAT03="" PAT04="" PAT05="" PAT06="" PAT07="01" )"
       R"(PAT08="150"/>)"},
      {"REF blank",
       [&] {
         AddREF(doc, {"EI", ""});
       },
       ""},
      {"MEA needs three",
       [&] {
         AddMEA(doc, {"TR", "R1", ""});
       },
       ""},
      {"CAS needs group and reason",
       [&] {
         AddCAS(doc, {"CO", "", "10"});
       },
       ""},
      {"NTE with a blank note",
       [&] {
         AddNTE(doc, {"ADD", "   "});
       },
       ""},
      {"REF spaces after value trimmed away",
       [&] {
         AddREF(doc, {"EI", "123", "  "});
       },
       R"(<REF REF00="REF" REF01="EI" REF02="123"/>)"},
      {"CLM keeps an empty middle component",
       [&] {
         AddCLM(doc,
                Join({{"PCN1", "100"}, Empties(2), {"11", "", "1"}, {"Y", "A", "Y", "Y", "B"}}));
       },
       R"(<CLM CLM00="CLM" CLM01="PCN1" CLM02="100" CLM03="" CLM04="" CLM05_01="11" )"
       R"(CLM05_02="" CLM05_03="1" CLM06="Y" CLM07="A" CLM08="Y" CLM09="Y" CLM10="B"/>)"},
      {"CLM blank composite in the middle leaves its first component",
       [&] {
         AddCLM(doc, Join({{"P", "1", "", ""}, Empties(3), {"Y"}}));
       },
       R"(<CLM CLM00="CLM" CLM01="P" CLM02="1" CLM03="" CLM04="" CLM05_01="" CLM06="Y"/>)"},
      {"CLM second composite and later elements",
       [&] {
         AddCLM(doc, Join({{"P", "1"}, Empties(10), {"AA", "", "", "NY", ""}, {"", "", "Z"}}));
       },
       R"(<CLM CLM00="CLM" CLM01="P" CLM02="1" CLM03="" CLM04="" CLM05_01="" CLM06="" )"
       R"(CLM07="" CLM08="" CLM09="" CLM10="" CLM11_01="AA" CLM11_02="" CLM11_03="" )"
       R"(CLM11_04="NY" CLM12="" CLM13="" CLM14="Z"/>)"},
      {"HI example",
       [&] {
         AddHI(doc, Join({{"BK", "4019"}, Empties(5), {"BF", "25000"}, Empties(5)}));
       },
       R"(<HI HI00="HI" HI01_01="BK" HI01_02="4019" HI02_01="BF" HI02_02="25000"/>)"},
      {"HI qualifiers without codes are cleared",
       [&] {
         X12Values values = Join({{"BK", "4019"}, Empties(5), {"BF", "25000"}, Empties(5)});
         for (int composite = 2; composite < 8; ++composite) {
           X12Values next = {"BF", ""};
           next.resize(7);
           values = Join({values, next});
         }
         AddHI(doc, values);
       },
       R"(<HI HI00="HI" HI01_01="BK" HI01_02="4019" HI02_01="BF" HI02_02="25000"/>)"},
      {"HI blank first code",
       [&] {
         AddHI(doc, {"BK", " "});
       },
       ""},
      {"HI08 components run to the end",
       [&] {
         AddHI(doc, Join({{"BK", "1"}, Empties(47), {"BF", "2", "x"}}));
       },
       R"(<HI HI00="HI" HI01_01="BK" HI01_02="1" HI02_01="" HI03_01="" HI04_01="" HI05_01="" )"
       R"(HI06_01="" HI07_01="" HI08_01="BF" HI08_02="2" HI08_03="x"/>)"},
      {"SV1 composites",
       [&] {
         AddSV1(doc, {"HC", "99213", "25", "", "", "", "", 80, "UN", 1, "", "", 1, 2, "", ""});
       },
       R"(<SV1 SV100="SV1" SV101_01="HC" SV101_02="99213" SV101_03="25" SV102="80" )"
       R"(SV103="UN" SV104="1" SV105="" SV106="" SV107_01="1" SV107_02="2"/>)"},
      {"SV5 composite",
       [&] {
         AddSV5(doc, {"HC", "E0114", "DA", 1, 50});
       },
       R"(<SV5 SV500="SV5" SV501_01="HC" SV501_02="E0114" SV502="DA" SV503="1" SV504="50"/>)"},
      {"SVD composite",
       [&] {
         AddSVD(doc, {"PAYER1", "55.5", "HC", "99213", "", "", "", "", "", "", 1});
       },
       R"(<SVD SVD00="SVD" SVD01="PAYER1" SVD02="55.5" SVD03_01="HC" SVD03_02="99213" )"
       R"(SVD04="" SVD05="1"/>)"},
  };
  for (const auto& c : cases) {
    CreateX12Document(doc, "user");
    doc.SetSegmentCount(0);
    c.build();
    EXPECT_EQ(WrittenSegments(doc), c.expected) << c.name;
    EXPECT_EQ(doc.SegmentCount(), c.expected.empty() ? 0 : 1) << c.name;
  }
}

TEST(SegmentDocument, HlNestingAndSegmentCount) {
  X12SegmentDocument doc;
  CreateX12Document(doc, "user");
  AddISA(doc, {"00"});
  AddST(doc, {"837", "0001"});
  doc.SetSegmentCount(0);
  AddHL(doc, {"1", "", "20", "1"});
  AddNM1(doc, {"85", "2", "CLINIC"});
  AddHL(doc, {"2", "1", "22", "0"});
  AddSBR(doc, {"P", "18"});
  for (int i = 0; i < 31; ++i) AddDTP(doc, {"472", "D8", "20260101"});
  doc.ResetCurrentParent();
  AddSE(doc, {doc.SegmentCount() + 2, "0001"});

  pugi::xml_node root = doc.Root();
  pugi::xml_node billing = root.child("HL");
  ASSERT_TRUE(billing);
  EXPECT_STREQ(billing.first_child().name(), "NM1");
  pugi::xml_node subscriber = billing.child("HL");
  ASSERT_TRUE(subscriber) << "the next HL is a child of the previous one";
  EXPECT_STREQ(subscriber.first_child().name(), "SBR");
  EXPECT_EQ(std::distance(subscriber.children().begin(), subscriber.children().end()), 32);
  // ST, 35 segments (2 HL, NM1, SBR, 31 DTP) and SE.
  EXPECT_STREQ(root.child("SE").attribute("SE01").value(), "37");
  EXPECT_STREQ(root.last_child().name(), "SE");
}

TEST(SegmentDocument, RootAttributesAndFinishing) {
  X12SegmentDocument doc;
  SetProcessAppName("Medora Prof.");
  SetProcessAppVersion("7.1");
  CreateX12Document(doc, "o'neil & <co>");
  pugi::xml_node root = doc.Root();
  EXPECT_STREQ(root.name(), "data");
  EXPECT_STREQ(root.attribute("UserName").value(), "o'neil & <co>");
  EXPECT_STREQ(root.first_attribute().name(), "UserName");
  EXPECT_STREQ(root.last_attribute().name(), "OSVersion");
  AddNM1(doc, {"PR", "2", "smith & sons", "", "", "", "", "pi", "jos\xC3\xA9"});
  AddHL(doc, {"1", "", "20", "1"});
  AddREF(doc, {"ei", "x<y"});

  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(FinishX12Document(doc).c_str()));
  pugi::xml_node data = parsed.child("DATA");
  ASSERT_TRUE(data);
  EXPECT_STREQ(data.attribute("UserName").value(), "O'NEIL & <CO>");
  EXPECT_STREQ(data.attribute("AppName").value(), "MEDORA PROF.");
  EXPECT_STREQ(data.child("NM1").attribute("NM103").value(), "SMITH & SONS");
  // Letters outside the X12 character sets lose their accents.
  EXPECT_STREQ(data.child("NM1").attribute("NM109").value(), "JOSE");
  EXPECT_STREQ(data.child("HL").child("REF").attribute("REF02").value(), "X<Y");
  EXPECT_TRUE(data.child("HL").child("REF").attribute("REF01")) << "names keep their case";
}

// The document writes its XML text itself; it must be the text pugixml writes for
// the same elements, escapes included, before and after finishing.
TEST(SegmentDocument, XmlTextIsWhatPugixmlWrites) {
  X12SegmentDocument doc;
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  CreateX12Document(doc, "o'neil & <co> \"q\"\t" + every_byte);
  AddISA(doc, {"00", "  ", "zz", every_byte});
  AddHL(doc, {"1", "", "20", "1"});
  AddNM1(doc, {"85", "2", "a&b<c>d\"e'f\r\n", "", "", "", "", "XX", "1"});
  AddHL(doc, {"2", "1", "22", "0"});
  AddCLM(doc, {"PCN", "10", "", "", "11", "", "1", "Y", "", "", "", "", "AA", " ", "", "", ""});
  AddREF(doc, {"EI", std::string("cut\0off", 7)});
  doc.ResetCurrentParent();
  AddSE(doc, {3, "0001"});
  AddIEA(doc, {});

  auto pugixml_text = [&] {
    std::ostringstream out;
    doc.Root().print(out, "", pugi::format_raw);
    return out.str();
  };
  EXPECT_EQ(doc.Xml(), pugixml_text());
  doc.Finish();
  EXPECT_EQ(doc.Xml(), pugixml_text());
  EXPECT_EQ(doc.Xml().find("cut\0off"), std::string::npos) << "a value ends at a NUL";
}

// The texts written in pieces are the texts whole: escapes, accents, a NUL, a value
// larger than a piece, and segments that straddle pieces; the XML size is known
// exactly before it is written.
TEST(SegmentDocument, TextsWrittenInPiecesAndTheirSize) {
  X12SegmentDocument doc;
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  CreateX12Document(doc, "o'neil & <co> \"q\"\t" + every_byte);
  AddISA(doc, {"00", "  ", "ZZ", "S", "ZZ", "R", "261216", "0905", "U", "00401", "000000007", "1",
               "P", "^"});
  AddHL(doc, {"1", "", "20", "1"});
  AddNM1(doc, {"85", "2", "a&b<c>d\"e'f\r\n", "", "", "", "", "XX", "1"});
  AddNTE(doc, {"ADD", std::string(200000, 'x') + "&"});
  for (int i = 0; i < 3000; ++i) {
    AddHL(doc, {std::to_string(i + 2), "1", "22", "0"});
    AddCLM(doc, {"PCN" + std::to_string(i), "10", "", "", "11", "", "1", "Y", "", "", "", "", "AA",
                 " ", "", "", "", "ÁRBOL"});
    AddREF(doc, {"EI", std::string("cut\0off", 7)});
  }
  doc.ResetCurrentParent();
  AddIEA(doc, {"1", "000000007"});

  for (const bool finished : {false, true}) {
    SCOPED_TRACE(finished ? "finished" : "as built");
    if (finished) doc.Finish();
    const std::string xml = doc.Xml();
    EXPECT_EQ(doc.XmlSize(), xml.size());
    std::string pieces;
    std::size_t piece_count = 0;
    doc.WriteXml([&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      pieces += piece;
      ++piece_count;
    });
    EXPECT_EQ(pieces, xml);
    EXPECT_GE(piece_count, 2u);
    std::ostringstream pugixml_text;
    doc.Root().print(pugixml_text, "", pugi::format_raw);
    EXPECT_EQ(xml, pugixml_text.str());

    std::string x12;
    doc.WriteX12([&](std::string_view piece) { x12 += piece; });
    EXPECT_EQ(x12, doc.X12Text());
    EXPECT_NE(x12.find("NTE*ADD*" + std::string(200000, finished ? 'X' : 'x') + "&~\n"),
              std::string::npos);
  }
  EXPECT_EQ(doc.SegmentValue("IEA", 2), "000000007");
  EXPECT_EQ(doc.SegmentValue("ISA", 3), "ZZ");
  EXPECT_EQ(doc.SegmentValue("GE", 1), "");

  // Released, the document is as new: the root alone, and ready for the next one.
  doc.Release();
  EXPECT_EQ(doc.Xml(), "<data/>");
  EXPECT_EQ(doc.XmlSize(), 7u);
  EXPECT_EQ(doc.X12Text(), "");
  CreateX12Document(doc, "next");
  AddIEA(doc, {"1", "000000008"});
  EXPECT_EQ(doc.SegmentValue("IEA", 2), "000000008");
  EXPECT_EQ(doc.Xml().size(), doc.XmlSize());
}

// A document built in parts, each part its own document, and the parts appended in
// order, is the document built in one go: nesting, composites, escapes, accents and
// the segment count included.
TEST(SegmentDocument, AppendedPartsMakeTheDocumentBuiltWhole) {
  auto transaction = [](X12SegmentDocument& doc, int number) {
    const std::string id = "000" + std::to_string(number);
    AddST(doc, {"837", id});
    doc.SetSegmentCount(0);
    AddHL(doc, {"1", "", "20", "1"});
    AddNM1(doc, {"85", "2", "a&b<c>\"" + id, "", "", "", "", "XX", "ÁRBOL"});
    AddHL(doc, {"2", "1", "22", "0"});
    AddCLM(doc,
           {"PCN" + id, "10", "", "", "11", "", "1", "Y", "", "", "", "", "AA", " ", "", "", ""});
    AddREF(doc, {"EI", std::string("cut\0off", 7)});
    doc.ResetCurrentParent();
    AddSE(doc, {doc.SegmentCount() + 2, id});
  };
  X12SegmentDocument whole;
  CreateX12Document(whole, "user");
  AddISA(whole, {"00", "  ", "ZZ", "S", "ZZ", "R", "261216", "0905", "U", "00401", "000000007", "1",
                 "P", "^"});
  for (int number = 1; number <= 5; ++number) transaction(whole, number);
  AddIEA(whole, {"1", "000000007"});

  X12SegmentDocument built;
  CreateX12Document(built, "user");
  AddISA(built, {"00", "  ", "ZZ", "S", "ZZ", "R", "261216", "0905", "U", "00401", "000000007", "1",
                 "P", "^"});
  X12SegmentDocument part;
  built.Append(part);  // an empty part adds nothing
  for (const auto& numbers : {std::vector{1, 2}, std::vector{3}, std::vector{4, 5}}) {
    part.Create("", "", "", "");
    for (int number : numbers) transaction(part, number);
    built.Append(part);
  }
  AddIEA(built, {"1", "000000007"});

  EXPECT_EQ(built.Xml(), whole.Xml());
  EXPECT_EQ(built.X12Text(), whole.X12Text());
  EXPECT_EQ(WrittenSegments(built), WrittenSegments(whole));
  EXPECT_EQ(built.SegmentValue("SE", 2), "0005");
  whole.Finish();
  built.Finish();
  EXPECT_EQ(built.Xml(), whole.Xml());
  EXPECT_EQ(built.XmlSize(), whole.XmlSize());
  EXPECT_THROW(built.Append(built), std::invalid_argument);

  // Swapped, each document is what the other was, its pugixml view included.
  const std::string whole_xml = whole.Xml();
  X12SegmentDocument other;
  CreateX12Document(other, "other");
  AddIEA(other, {"1", "000000008"});
  const std::string other_xml = other.Xml();
  EXPECT_STREQ(whole.Root().name(), "DATA");
  whole.Swap(other);
  EXPECT_EQ(whole.Xml(), other_xml);
  EXPECT_EQ(other.Xml(), whole_xml);
  EXPECT_STREQ(whole.Root().name(), "data");
  EXPECT_EQ(whole.SegmentValue("IEA", 2), "000000008");
}
