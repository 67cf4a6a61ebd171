#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/database/Connection.h"
#include "platform/database/Transaction.h"

// A patients table of 20,000 active names for the search combo's tests, benchmark
// and demo: "Last, First I." from fixed lists, plus names that hold a quote, "%" or
// "_" and the decoys a wildcard or a dropped quote would also find, names with accents
// (one stored decomposed, as some systems send it), and one inactive patient that the
// host's query leaves out.
namespace patient_names {

inline constexpr int kActiveCount = 20000;
inline constexpr const char* kComboSQL =
    "SELECT PatientID, LastName FROM Patients WHERE Active = 1";
inline constexpr const char* kNameField = "LastName";
inline constexpr const char* kInactiveName = "Smith, Hidden";

// "Peña, José" with its "ñ" as "n" and a combining tilde.
inline constexpr const char* kDecomposedPena = "Pen\u0303a, Jos\u00E9";

// Kept at the front of the table: identifiers 1 to 11.
inline const std::vector<std::string>& SpecialNames() {
  static const std::vector<std::string> kNames = {
      "O'Brien, Patrick", "OBrien, Decoy",       "100% Cotton, Ltd",  "1000 Acres, Farm",
      "Under_Score, Ann", "UnderXScore, Bob",    "Zoe's Clinic, The", "M\u00FCller, Hans",
      kDecomposedPena,    "S\u00F8rensen, Lars", "Strau\u00DF, Eva"};
  return kNames;
}

inline std::vector<std::string> ActiveNames() {
  static constexpr std::array<const char*, 40> kLast = {
      "Adams",    "Baker", "Brown",  "Carter", "Clark",    "Collins", "Cook",     "Davis",
      "Edwards",  "Evans", "Garcia", "Green",  "Hall",     "Harris",  "Hill",     "Jackson",
      "Johnson",  "Jones", "King",   "Lee",    "Lewis",    "Lopez",   "Martin",   "Martinez",
      "Miller",   "Moore", "Morris", "Nelson", "Parker",   "Perez",   "Phillips", "Roberts",
      "Robinson", "Smith", "Taylor", "Thomas", "Thompson", "Walker",  "White",    "Wright"};
  static constexpr std::array<const char*, 50> kFirst = {
      "Aaron",  "Abigail", "Adam",    "Alice",  "Amber", "Andrew", "Anna",  "Brian", "Carla",
      "Carmen", "Chris",   "Claire",  "Daniel", "Diana", "Edgar",  "Elena", "Emily", "Frank",
      "Gloria", "Grace",   "Hector",  "Helen",  "Ian",   "Irene",  "Jack",  "Jane",  "John",
      "Julia",  "Karen",   "Kevin",   "Laura",  "Linda", "Maria",  "Mark",  "Nancy", "Nathan",
      "Olga",   "Oscar",   "Paul",    "Peggy",  "Quinn", "Rachel", "Ramon", "Rosa",  "Sam",
      "Sofia",  "Thomas",  "Valerie", "Walter", "Yvonne"};
  std::vector<std::string> names = SpecialNames();
  for (int i = 0; static_cast<int>(names.size()) < kActiveCount; ++i) {
    const char initial = static_cast<char>('A' + i % 10);
    names.push_back(std::string(kLast[(i / 10) % kLast.size()]) + ", " +
                    kFirst[(i / 400) % kFirst.size()] + " " + initial + ".");
  }
  return names;
}

// Patients(PatientID, LastName, Active) in a new database file; the active names get
// identifiers 1 to 20,000 in the order of ActiveNames, the inactive one 20,001.
inline void CreatePatients(const std::string& path) {
  namespace database = halcyra::platform::database;
  database::Connection::CreateDatabaseFile(path);
  database::Connection connection("Data Source=" + path);
  connection.ExecuteScript(
      "CREATE TABLE Patients (PatientID INTEGER PRIMARY KEY, LastName TEXT COLLATE NOCASE, "
      "Active INTEGER NOT NULL);");
  database::Transaction transaction(connection);
  auto insert =
      connection.Prepare("INSERT INTO Patients (PatientID, LastName, Active) VALUES (?, ?, ?)");
  int id = 0;
  for (const std::string& name : ActiveNames()) insert.Execute({++id, name, 1});
  insert.Execute({++id, kInactiveName, 0});
  transaction.Commit();
}

}  // namespace patient_names
