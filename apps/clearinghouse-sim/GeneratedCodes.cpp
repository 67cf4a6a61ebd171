#include "GeneratedCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "errviewer/HtmlText.h"

namespace clearinghouse_sim {
namespace {

// A fixed mixing function: the same numbers on every machine and compiler.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

constexpr std::string_view kConditions[] = {"Acute",
                                            "Chronic",
                                            "Recurrent",
                                            "Unspecified",
                                            "Congenital",
                                            "Secondary",
                                            "Primary",
                                            "Late effect of",
                                            "Personal history of",
                                            "Screening for",
                                            "Malignant neoplasm of",
                                            "Benign neoplasm of",
                                            "Infection of",
                                            "Injury of",
                                            "Disorder of",
                                            "Open wound of",
                                            "Closed fracture of",
                                            "Ménière's disease of",
                                            "Crohn's disease of",
                                            "Sjögren's syndrome of"};
constexpr std::string_view kSites[] = {"upper respiratory tract",
                                       "lower limb",
                                       "left knee",
                                       "right shoulder",
                                       "lumbar region",
                                       "cervical spine",
                                       "small intestine",
                                       "large intestine",
                                       "kidney",
                                       "urinary bladder",
                                       "heart valve",
                                       "coronary artery",
                                       "skin of trunk",
                                       "scalp",
                                       "middle ear",
                                       "optic nerve",
                                       "pancreas",
                                       "liver",
                                       "thyroid gland",
                                       "bone marrow"};
constexpr std::string_view kQualifiers[] = {"without mention of complication",
                                            "with complication",
                                            "site unspecified",
                                            "not elsewhere classified",
                                            "initial episode of care",
                                            "subsequent episode of care",
                                            "with obstruction",
                                            "without obstruction",
                                            "bilateral",
                                            "type II, controlled",
                                            "\"so-called\" variant",
                                            "A & B subtype",
                                            "stage 1; mild",
                                            "O'Brien's classification"};
constexpr std::string_view kProcedures[] = {"Office visit",
                                            "Excision",
                                            "Incision and drainage",
                                            "Repair",
                                            "Injection",
                                            "Radiologic examination",
                                            "Laboratory panel",
                                            "Immunization administration",
                                            "Anesthesia for procedure",
                                            "Arthroscopy",
                                            "Biopsy",
                                            "Debridement",
                                            "Ultrasound",
                                            "Therapeutic exercise",
                                            "Supply item"};

template <std::size_t N>
std::string_view Pick(const std::string_view (&words)[N], std::uint64_t value) {
  return words[value % N];
}

int Wording(std::uint64_t index, int edition) {
  int wording = 0;
  for (int e = 2; e <= edition; ++e)
    if (Mix(index * 131 + static_cast<std::uint64_t>(e)) % 25 == 0) wording = e;
  return wording;
}

std::string Description(std::uint64_t index, int edition, bool procedure) {
  const std::uint64_t a = Mix(index);
  const std::uint64_t b = Mix(a);
  std::string text;
  if (procedure) {
    text = std::string(Pick(kProcedures, a)) + ", " + std::string(Pick(kSites, b)) + ", " +
           std::string(Pick(kQualifiers, b >> 20));
  } else {
    text = std::string(Pick(kConditions, a)) + " " + std::string(Pick(kSites, b)) + ", " +
           std::string(Pick(kQualifiers, b >> 20));
  }
  // Now and then a text that would break a statement built by concatenation.
  if (index % 97 == 0) text += "'; DROP TABLE Codes_ICD9; --";
  if (const int wording = Wording(index, edition))
    text += " (rev. " + std::to_string(wording) + ")";
  return text;
}

// About 1% of the codes turn over per edition: each edition starts its range later.
std::uint64_t FirstIndex(int edition, std::size_t records) {
  return static_cast<std::uint64_t>(edition - 1) * (records / 100);
}

// The category (a letter, two digits) cycles fastest; each round through the 2,500
// categories gives them one more subdivision: none, one digit, then two, three or four
// characters in turn, the four-character ones with an X placeholder and a seventh
// character (A, D or S) as injury codes have.
std::string Icd10Code(std::uint64_t index) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTVWXYZ";
  constexpr std::uint64_t kCategories = (sizeof kLetters - 1) * 100;
  const std::uint64_t category = index % kCategories;
  const std::uint64_t round = index / kCategories;
  char code[16];
  const char letter = kLetters[category % (sizeof kLetters - 1)];
  const auto digits = static_cast<unsigned>(category / (sizeof kLetters - 1));
  if (round == 0) {
    std::snprintf(code, sizeof code, "%c%02u", letter, digits);
  } else if (round <= 10) {
    std::snprintf(code, sizeof code, "%c%02u%u", letter, digits, static_cast<unsigned>(round - 1));
  } else {
    const std::uint64_t later = round - 11;
    const auto value = static_cast<unsigned>(later / 3 % 100);
    switch (later % 3) {
      case 0:
        std::snprintf(code, sizeof code, "%c%02u%02u", letter, digits, value);
        break;
      case 1:
        std::snprintf(code, sizeof code, "%c%02u%03u", letter, digits, value);
        break;
      default:
        std::snprintf(code, sizeof code, "%c%02u%02uX%c", letter, digits, value, "ADS"[value % 3]);
    }
  }
  return code;
}

int Clamp(int edition) {
  return std::clamp(edition, 1, 12);
}

// Category 001 to 999, then the subdivision: 001.0 ... 001.9, 001.10 ... 001.99.
std::string Icd9Code(std::uint64_t index) {
  const unsigned category = static_cast<unsigned>(index % 999) + 1;
  const unsigned sub = static_cast<unsigned>(index / 999);
  char code[16];
  std::snprintf(code, sizeof code, sub < 10 ? "%03u.%u" : "%03u.%02u", category, sub % 100);
  return code;
}

// <ROOT EC="0" ED="" Changed="..."><C ID="" Ds=""/>...</ROOT>
std::string DiagnosisFile(const char* root, int edition, std::size_t records,
                          std::string (*code_of)(std::uint64_t)) {
  edition = Clamp(edition);
  std::string out;
  out.reserve(records * 100 + 100);
  out += std::string("<") + root + " EC=\"0\" ED=\"\" Changed=\"" + EditionDate(edition) + "\">";
  const std::uint64_t first = FirstIndex(edition, records);
  for (std::uint64_t index = first; index < first + records; ++index) {
    out += "<C ID=\"";
    out += code_of(index);
    out += "\" Ds=\"";
    out += halcyra::errviewer::EscapeHtml(Description(index, edition, false));
    out += "\"/>";
  }
  out += std::string("</") + root + ">";
  return out;
}

}  // namespace

std::string EditionDate(int edition) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-%02d-01 00:00:00", Clamp(edition));
  return text;
}

std::string GenerateIcd9File(int edition, std::size_t records) {
  return DiagnosisFile("ICD9", edition, records, Icd9Code);
}

std::string GenerateIcd10File(int edition, std::size_t records) {
  return DiagnosisFile("ICD10", edition, records, Icd10Code);
}

std::string GenerateProcedureFile(int edition, std::size_t records) {
  edition = Clamp(edition);
  static constexpr char kLetters[] = "ABCEGHJKLMPQRSTV";
  std::string out;
  out.reserve(records * 110 + 100);
  out += "<ProcedureCodes EC=\"0\" ED=\"\" Changed=\"" + EditionDate(edition) + "\">";
  const std::uint64_t first = FirstIndex(edition, records);
  for (std::uint64_t index = first; index < first + records; ++index) {
    // Four in five are CPT codes (five digits), the rest HCPCS (a letter, four digits).
    const bool cpt = index % 5 != 4;
    char code[16];
    if (cpt)
      std::snprintf(code, sizeof code, "%05u", static_cast<unsigned>(10000 + index));
    else
      std::snprintf(code, sizeof code, "%c%04u", kLetters[(index / 5) % 16],
                    static_cast<unsigned>(index / 80 % 10000));
    out += "<P ID=\"";
    out += code;
    out += "\" Ds=\"";
    out += halcyra::errviewer::EscapeHtml(Description(index, edition, true));
    out += cpt ? "\" Lv=\"1\" Ty=\"CPT\"/>" : "\" Lv=\"2\" Ty=\"HCPCS\"/>";
  }
  out += "</ProcedureCodes>";
  return out;
}

}  // namespace clearinghouse_sim
