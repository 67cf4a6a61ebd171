/*
 * Tests of building a claims interchange against a small fixture database, reading the result back
 * through XPath over the stored segment tree. Each test inserts claims into a fresh ClaimsFixture,
 * changes rows to reach one case, then builds the batch and compares segment texts. Success cases
 * check the envelope, transaction set counts, hierarchical levels, header and billing provider
 * segments. Failure cases check the error number and description, and whether a control number was
 * taken. Most tests loop over a case table, and SCOPED_TRACE names the failing case.
 */
#include <gtest/gtest.h>

#include "ClaimsFixture.h"
#include "ErrorOf.h"
#include "platform/AutomationError.h"
#include "x12utils/InterchangeContext.h"
#include "x12utils/mCreateFileFunctions.h"
#include "x12utils/mX12Utils.h"

using namespace halcyra::platform;
using namespace halcyra::x12utils;

namespace {

// Returns the text of every node the XPath selects, in document order, so the order of sets and
// segments is part of what is compared.
std::vector<std::string> Texts(const pugi::xml_document& document, const char* xpath) {
  std::vector<std::string> texts;
  for (const auto& found : document.select_nodes(xpath)) texts.push_back(SegmentText(found.node()));
  return texts;
}

// Gives "(n found)" instead of a text when the path matches zero or several nodes, so a failed
// comparison shows the count; "(0 found)" is also how a test expects a segment to be left out.
std::string One(const pugi::xml_document& document, const char* xpath) {
  const auto found = Texts(document, xpath);
  return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " found)";
}

}  // namespace

// With no claim in batch 1 the output is just ISA, GS, GE and IEA; GE01 is 0 because no
// transaction set was written.
TEST(Interchange, EmptyBatchHasOnlyTheEnvelope) {
  ClaimsFixture fixture;
  fixture.InsertClaim(1, {{"BatchID", 2}});  // another batch's claim is not taken
  const auto document = fixture.BuildDocument(1);
  EXPECT_EQ(SegmentLines(document),
            "ISA*00*          *00*          *ZZ*12345          *ZZ*870123456      *261216*0905"
            "*U*00401*000000123*1*P*:\n"
            "GS*HC*HARBORAPP*870123456*20261216*0905*123*X*004010X098A1\n"
            "GE*0*123\n"
            "IEA*1*000000123\n");
  EXPECT_EQ(fixture.ControlNumberUsed(), "000000123");
  // A finished build leaves the root named DATA, while the failed builds below find it still named
  // data.
  EXPECT_EQ(std::string(document.document_element().name()), "DATA");
}

// Five claims are inserted, but only claims 1 to 3 produce sets: claim 4 has BatchID 0 and claim 5
// has Status W, so three ST segments and GE01 of 3 follow.
TEST(Interchange, OneTransactionSetPerClaim) {
  ClaimsFixture fixture;
  fixture.InsertClaim(1);
  fixture.InsertClaim(2,
                      {{"InsuredID", 501}, {"PatientID", 502}, {"InsuredPatientRelation", "19"}});
  fixture.InsertClaim(3);
  fixture.InsertClaim(4, {{"BatchID", 0}});  // never generated: not in a batch
  fixture.InsertClaim(5, {{"Status", "W"}});
  const auto document = fixture.BuildDocument();

  EXPECT_EQ(Texts(document, "/DATA/ST"),
            (std::vector<std::string>{"ST*837*0001", "ST*837*0002", "ST*837*0003"}));
  // GE02 repeats the group control number that GS06 carries, 123 in this fixture.
  EXPECT_EQ(One(document, "/DATA/GE"), "GE*3*123");
  EXPECT_EQ(Texts(document, "/DATA/HL").size(), 3u);
  EXPECT_EQ(Texts(document, "/DATA/HL/HL").size(), 3u);
  // Only one claim, claim 2, whose patient 502 differs from its insured 501 with relation 19, gets
  // a third HL level.
  EXPECT_EQ(Texts(document, "/DATA/HL/HL/HL"), (std::vector<std::string>{"HL*3*2*23*0"}));
  // The second set's BHT carries 0002, the same number as its ST02.
  EXPECT_EQ(Texts(document, "//BHT")[1], "BHT*0019*00*0002*20261216*0905*CH");

  // SE01 counts the segments from ST to SE; SE02 repeats ST02.
  const pugi::xml_node root = document.document_element();
  long count = 0;
  std::string control;
  // Counts a node and all its descendants, because child segments are nested under their parent's
  // node in the tree.
  std::function<long(pugi::xml_node)> subtree = [&](pugi::xml_node node) {
    long n = 1;
    for (pugi::xml_node child : node.children()) n += subtree(child);
    return n;
  };
  // Walks the root's direct children in order; the count is reset at each ST and the SE's own
  // subtree is added before the check, so both ST and SE are counted.
  for (pugi::xml_node segment : root.children()) {
    const std::string name = segment.name();
    if (name == "ST") {
      count = 0;
      control = segment.attribute("ST02").value();
    }
    count += subtree(segment);
    if (name == "SE") {
      EXPECT_EQ(std::to_string(count), segment.attribute("SE01").value());
      EXPECT_EQ(control, segment.attribute("SE02").value());
    }
  }
}

// Each case shows how the contact is formed: the phone keeps only its digits, the email is
// upper-cased, a blank email or a phone with no digits drops its pair, and with neither left the
// PER segment is omitted.
TEST(Interchange, HeaderNamesSubmitterContactAndReceiver) {
  struct Case {
    const char* phone;
    const char* email;
    const char* per;
  };
  const Case cases[] = {
      {"(555) 555-0134", "jsmith@harbor.example",
       "PER*IC*JOHN SMITH*TE*5555550134*EM*JSMITH@HARBOR.EXAMPLE"},
      {"555-0134", "  ", "PER*IC*JOHN SMITH*TE*5550134"},
      {"", "jsmith@harbor.example", "PER*IC*JOHN SMITH*EM*JSMITH@HARBOR.EXAMPLE"},
      {"( ) -", "", "(0 found)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.per);
    ClaimsFixture fixture;
    fixture.InsertClaim(1);
    // Changes every Users row, so whichever user the claim names gets the case's contact values.
    fixture.Db().Execute("UPDATE Users SET Phone = ?, [Email] = ?", {c.phone, c.email});
    const auto document = fixture.BuildDocument();
    EXPECT_EQ(One(document, "/DATA/PER"), c.per);
    EXPECT_EQ(Texts(document, "/DATA/NM1"),
              (std::vector<std::string>{"NM1*41*2*HARBOR FAMILY PRACTICE*****46*12345",
                                        "NM1*40*2*HALCYRA CLEARINGHOUSE*****46*870123456"}));
    EXPECT_EQ(One(document, "/DATA/REF"), "REF*87*004010X098A1");
  }
}

// Each case lists the billing provider level as expected: PRV appears only in the cases labelled
// same person under the same enrolment, and NPI, tax identifier type and payer REF vary with the
// provider and payer rows.
TEST(Interchange, BillingProviderIdentifiersAndTaxonomy) {
  struct Case {
    const char* name;
    ClaimsFixture::Row claim;
    const char* provider_update;
    std::vector<std::string> level;  // the billing provider's HL and its segments
  };
  const Case cases[] = {
      {"same person under the same enrolment: PRV, NPI and EI",
       {},
       "",
       {"HL*1**20*1", "PRV*BI*ZZ*207Q00000X", "NM1*85*1*DOE*JANE*Q**MD*XX*1234567893",
        "N3*12 HARBOR WAY*SUITE 4", "N4*PORTLAND*ME*04101", "REF*1C*B12345", "REF*EI*111223333"}},
      {"without NPI: the tax identifier names the provider, no tax REF",
       {},
       "UPDATE MasterProviders SET UseNPI = NULL WHERE ProviderID = 100",
       {"HL*1**20*1", "PRV*BI*ZZ*207Q00000X", "NM1*85*1*DOE*JANE*Q**MD*24*111223333",
        "N3*12 HARBOR WAY*SUITE 4", "N4*PORTLAND*ME*04101", "REF*1C*B12345"}},
      {"social security number as tax identifier, no payer identifier",
       {},
       "UPDATE MasterProviders SET EtinType = '34' WHERE ProviderID = 100; "
       "UPDATE PayerInfo SET Identifier = ' ' WHERE PayerInfoID = 1000",
       {"HL*1**20*1", "PRV*BI*ZZ*207Q00000X", "NM1*85*1*DOE*JANE*Q**MD*XX*1234567893",
        "N3*12 HARBOR WAY*SUITE 4", "N4*PORTLAND*ME*04101", "REF*SY*111223333"}},
      {"organisation: no PRV",
       {{"PayerID", 1001},
        {"BillingProviderID", 101},
        {"RendProvPayerInfo", 1002},
        {"RenderingProviderID", 102}},
       "",
       {"HL*1**20*1", "NM1*85*2*CITY CLINIC*****24*222334444", "N3*40 MAIN ST",
        "N4*BANGOR*ME*04401", "REF*G2*G5550"}},
      {"same person, rendering under another enrolment: no PRV",
       {{"RendProvPayerInfo", 1003}},
       "",
       {"HL*1**20*1", "NM1*85*1*DOE*JANE*Q**MD*XX*1234567893", "N3*12 HARBOR WAY*SUITE 4",
        "N4*PORTLAND*ME*04101", "REF*1C*B12345", "REF*EI*111223333"}},
      {"another rendering person with the billing NPI but another provider row: no PRV",
       {{"RenderingProviderID", 102}},
       "UPDATE MasterProviders SET NPINumber = '1234567893' WHERE ProviderID = 102",
       {"HL*1**20*1", "NM1*85*1*DOE*JANE*Q**MD*XX*1234567893", "N3*12 HARBOR WAY*SUITE 4",
        "N4*PORTLAND*ME*04101", "REF*1C*B12345", "REF*EI*111223333"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    fixture.InsertClaim(1, c.claim);
    // An empty update string means the fixture's rows are used as they are.
    if (*c.provider_update) fixture.Db().ExecuteScript(c.provider_update);
    const auto document = fixture.BuildDocument();
    std::vector<std::string> level;
    const pugi::xml_node hl = document.select_node("/DATA/HL").node();
    level.push_back(SegmentText(hl));
    // The billing provider's own segments are its non-HL children; the nested HL levels below it
    // are skipped.
    for (pugi::xml_node child : hl.children())
      if (std::string(child.name()) != "HL") level.push_back(SegmentText(child));
    EXPECT_EQ(level, c.level);
  }
}

// Each case breaks claim 2's joins after claim 1 is in place, so the build fails partway through
// the batch with error 1 and no description.
TEST(Interchange, ClaimThatDoesNotJoinFailsTheBatchWithErrorOne) {
  struct Case {
    const char* name;
    const char* break_it;
  };
  const Case cases[] = {
      {"patient without member number at the payer",
       "DELETE FROM MemberNoXPayers WHERE MemberID = 502"},
      {"rendering provider missing",
       "UPDATE Claims SET RenderingProviderID = 999 WHERE ClaimID = 2"},
      {"enrolment missing", "UPDATE Claims SET PayerID = 999 WHERE ClaimID = 2"},
      {"member twice at the payer",
       "INSERT INTO MemberNoXPayers (MemberID, PayerID, MemberNo) VALUES (502, 10, 'DUP')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    fixture.InsertClaim(1);
    fixture.InsertClaim(2,
                        {{"InsuredID", 501}, {"PatientID", 502}, {"InsuredPatientRelation", "19"}});
    fixture.Db().ExecuteScript(c.break_it);
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    EXPECT_EQ(error.number(), 1);
    EXPECT_EQ(error.description(), "");
    // The control number was taken all the same; the interchange was not finished
    // (the rows are counted as they are built, so the claims that join may be there).
    EXPECT_EQ(fixture.ControlNumbersTaken(), 1);
    // The control number is taken before the claims are read, so a failure here still spends it.
    EXPECT_EQ(fixture.ControlNumberUsed(), "000000123");
    std::string written;
    for (pugi::xml_node child : fixture.Document().Root().children())
      written += std::string(child.name()) + " ";
    // The partial document starts with ISA and GS but has neither GE nor IEA, since the trailers
    // are written only after every claim is built.
    EXPECT_EQ(written.rfind("ISA GS ", 0), 0u) << written;
    EXPECT_EQ(written.find("GE"), std::string::npos) << written;
    EXPECT_EQ(written.find("IEA"), std::string::npos) << written;
    EXPECT_EQ(fixture.Document().Root().name(), std::string("data"));
    // After the failure the count of claims with status S is 2, one for each claim inserted.
    auto statuses = fixture.Db().OpenRecordset("SELECT COUNT(*) FROM Claims WHERE Status = 'S'");
    EXPECT_EQ(statuses.Field(0), "2");
  }
}

// A missing lookup row gives kNoCurrentRecord, and the description must contain the case's words
// so the missing row can be told apart.
TEST(Interchange, MissingLookupRowNamesTheLookup) {
  struct Case {
    const char* break_it;
    const char* named;
  };
  const Case cases[] = {
      {"UPDATE Claims SET Username = 'nobody'", "Users row"},
      {"DELETE FROM Entities WHERE EntityID = 1", "submitter"},
      {"DELETE FROM Entities WHERE EntityID = 2", "receiver"},
      {"DELETE FROM Entities WHERE EntityID = 10", "no payer"},
      {"UPDATE PayerInfo SET ProviderID = 999 WHERE PayerInfoID = 1000", "no billing provider"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    ClaimsFixture fixture;
    fixture.InsertClaim(1);
    fixture.Db().ExecuteScript(c.break_it);
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    EXPECT_EQ(error.number(), kNoCurrentRecord);
    EXPECT_NE(error.description().find(c.named), std::string::npos) << error.description();
  }
}

// Values that cannot be read as the expected type, including an empty string, a null, an
// impossible date and a non-flag word, each raise kTypeMismatch.
TEST(Interchange, UnreadableValuesAreTypeMismatches) {
  struct Case {
    const char* column;
    database::Value value;
  };
  const Case cases[] = {
      {"PriPayerIDResp", "P"},
      {"PriPayerIDResp", ""},
      {"CurrentProblem", database::Value()},
      {"DateOfCurrent", "sometime in May"},
      {"HospitalizationEndDate", "2026-13-45"},
      {"HomeBoundInd", "maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    ClaimsFixture fixture;
    fixture.InsertClaim(1, {{c.column, c.value}});
    const AutomationError error = ErrorOf([&] { fixture.Build(); });
    EXPECT_EQ(error.number(), kTypeMismatch) << error.what();
    // One control number is taken even here, so these values are read only after numbering has
    // begun.
    EXPECT_EQ(fixture.ControlNumbersTaken(), 1);
  }
}

// A batch whose text would be larger than one outbox row holds fails before a control
// number is taken, saying how many claims a batch can hold; lines count as well.
TEST(Interchange, BatchTooLargeForOneOutboxRowFailsBeforeItIsBuilt) {
  struct Case {
    const char* name;
    std::size_t largest_body;
    int lines_per_claim;
    const char* refused;  // "" when the batch is built
  };
  // Three claims; the builder reckons with 3000 bytes a claim, 700 a line and 2048 for
  // the envelope.
  const Case cases[] = {
      {"claims alone too large", 10000, 0, "a batch can hold at most 2 claims like these"},
      {"lines make it too large", 9000, 2, "a batch can hold at most 1 claims like these"},
      {"room for all", 1000000, 2, ""},
  };
  // By the reckoning above, with 10000 bytes: three claims need 3 x 3000 + 2048 = 11048, too
  // large, and two need 8048, so at most 2. With 9000 and two lines a claim: each claim is 3000 +
  // 2 x 700 = 4400, two claims with the envelope are 10848, one is 6448, so at most 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClaimsFixture fixture;
    for (long claim = 1; claim <= 3; ++claim) {
      fixture.InsertClaim(claim);
      for (int line = 1; line <= c.lines_per_claim; ++line)
        fixture.Insert("ClaimsDetails", {{"ClaimID", claim},
                                         {"LineID", line},
                                         {"ProcedureCode", "99213"},
                                         {"Charges", 50},
                                         {"Measure", "UN"},
                                         {"DaysOrUnits", 1},
                                         {"DiagnosisCodeID", 1},
                                         {"ServiceDateFrom", "2026-11-20"},
                                         {"ServiceDateTo", "2026-11-20"}});
    }
    mX12Utils::LoadFieldCatalogue();
    m837Data::InterchangeContext context;
    mCreateFileFunctions::CreateX12Document(context.Document, "harbor01");
    m837Data::InterchangeProfile profile = fixture.Profile();
    profile.LargestBody = c.largest_body;
    std::string control_number;
    // The case with room for all is built; its XML must stay under the limit and its group must
    // hold all three sets.
    if (*c.refused == '\0') {
      const auto& document = m837Data::BuildInterchange(context, profile, 1, control_number);
      EXPECT_LT(document.XmlSize(), c.largest_body);
      EXPECT_EQ(document.SegmentValue("GE", 1), "3");
      continue;
    }
    try {
      m837Data::BuildInterchange(context, profile, 1, control_number);
      ADD_FAILURE() << "built";
    } catch (const AutomationError& error) {
      // The refusal carries kBatchTooLarge's number, a description naming the batch and its claim
      // count and the limit, and no line break.
      EXPECT_EQ(error.number(), kBatchTooLarge.number);
      EXPECT_NE(error.description().find("BatchID 1 is too large: its 3 claims"), std::string::npos)
          << error.description();
      EXPECT_NE(error.description().find(c.refused), std::string::npos) << error.description();
      EXPECT_EQ(error.description().find('\n'), std::string::npos);
    }
    // Nothing is taken and the output control number stays empty, because the size check runs
    // before numbering starts.
    EXPECT_EQ(fixture.ControlNumbersTaken(), 0);
    EXPECT_EQ(control_number, "");
  }
}
