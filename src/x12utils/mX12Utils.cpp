#include "x12utils/mX12Utils.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AutomationError.h"
#include "platform/Text.h"
#include "x12utils/FieldCatalogueContent.h"
#include "x12utils/InterchangeContext.h"

namespace halcyra::x12utils::mX12Utils {
namespace {

// Looked up by string_view, so a variable name needs no copy.
struct NameHash {
  // The standard library looks this member up by its own name.
  using is_transparent = void;  // NOLINT(readability-identifier-naming)
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

}  // namespace

// Variables numbered in catalogue order, so a recordset's column indexes can be kept
// in a vector.
class FieldCatalogue {
 public:
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> number;
  std::vector<std::string> column;
};

namespace {

constexpr const char* kSource = "GetFieldValue";

std::mutex& SlotLock() {
  static std::mutex mutex;
  return mutex;
}

// Used only under SlotLock().
std::shared_ptr<const FieldCatalogue>& CatalogueSlot() {
  static std::shared_ptr<const FieldCatalogue> catalogue;
  return catalogue;
}

const FieldCatalogue& CatalogueOf(const m837Data::InterchangeContext& context) {
  if (!context.Catalogue)
    throw platform::AutomationError(platform::kObjectNotSet, kSource,
                                    "The claim field catalogue has not been loaded");
  return *context.Catalogue;
}

// A variable by its number in the catalogue (-1 for one it lacks, which fails like a
// missing column).
std::string ReadNumber(const m837Data::InterchangeContext& context, int number) {
  const FieldCatalogue& catalogue = CatalogueOf(context);
  static const std::string kNone;
  const std::string& column =
      number < 0 ? kNone : catalogue.column[static_cast<std::size_t>(number)];
  if (column == kNoColumn) return {};

  const bool line = context.CurrentLineNo > 0;
  const platform::database::Recordset* recordset =
      line ? &context.LineRecordset : context.ClaimRecordset;
  if (!recordset || !recordset->IsOpen())
    platform::RaisePlatformError(platform::kObjectNotSet, kSource);
  const std::vector<int>& bound = line ? context.LineColumns : context.ClaimColumns;
  if (number >= 0 && !bound.empty()) {
    const int index = bound[static_cast<std::size_t>(number)];
    if (index >= 0) return recordset->Field(index);
  }
  return recordset->Field(column);
}

std::string ReadVariable(const m837Data::InterchangeContext& context, std::string_view name) {
  const FieldCatalogue& catalogue = CatalogueOf(context);
  const auto found = catalogue.number.find(name);
  return ReadNumber(context, found == catalogue.number.end() ? -1 : found->second);
}

template <typename Read>
std::string Named(std::string_view name, Read read) {
  try {
    return read();
  } catch (const platform::AutomationError& error) {
    throw platform::AutomationError(error.number(), error.source(),
                                    error.description() + ". Variable Name: " + std::string(name));
  }
}

}  // namespace

void LoadFieldCatalogue() {
  auto catalogue = std::make_shared<FieldCatalogue>();
  // Numbered in the order of kCatalogue, as Variable numbers them.
  for (const auto& [variable, column] : kCatalogue) {
    catalogue->number.emplace(std::string(variable), static_cast<int>(catalogue->column.size()));
    catalogue->column.emplace_back(column);
  }
  std::lock_guard lock(SlotLock());
  CatalogueSlot() = std::move(catalogue);
}

std::shared_ptr<const FieldCatalogue> LoadedFieldCatalogue() {
  std::lock_guard lock(SlotLock());
  return CatalogueSlot();
}

std::shared_ptr<const FieldCatalogue> CatalogueForVersion(
    const std::shared_ptr<const FieldCatalogue>& Base, m837Data::X12Version Version) {
  if (!Base || Version == m837Data::X12Version::k4010) return Base;
  auto catalogue = std::make_shared<FieldCatalogue>(*Base);
  for (const auto& [variable, column] : kCatalogue5010Changes) {
    const auto found = catalogue->number.find(variable);
    if (found != catalogue->number.end())
      catalogue->column[static_cast<std::size_t>(found->second)] = std::string(column);
  }
  return catalogue;
}

std::size_t FieldCatalogueSize() {
  const auto catalogue = LoadedFieldCatalogue();
  return catalogue ? catalogue->number.size() : 0;
}

std::vector<int> BindFieldCatalogue(const m837Data::InterchangeContext& Context,
                                    const platform::database::Recordset& recordset) {
  const FieldCatalogue* catalogue = Context.Catalogue.get();
  if (!catalogue) return {};
  std::unordered_map<std::string, int> columns;
  for (int i = 0; i < recordset.FieldCount(); ++i)
    columns[platform::AsciiLowerCase(recordset.FieldName(i))] = i;
  std::vector<int> indexes;
  indexes.reserve(catalogue->column.size());
  for (const std::string& column : catalogue->column) {
    const auto found = columns.find(platform::AsciiLowerCase(column));
    indexes.push_back(found == columns.end() ? -1 : found->second);
  }
  return indexes;
}

std::string GetFieldValue(const m837Data::InterchangeContext& Context,
                          std::string_view VariableName) {
  std::string_view name = VariableName;
  const long line = Context.CurrentLineNo;
  if (line > 0) {
    // The line builders add "_" and the line number; as many characters go.
    std::size_t suffix = 2;
    for (long rest = line; rest >= 10; rest /= 10) ++suffix;
    name = name.substr(0, name.size() > suffix ? name.size() - suffix : 0);
  }
  return Named(name, [&] { return ReadVariable(Context, name); });
}

std::string FieldValue(const m837Data::InterchangeContext& Context, Variable Name) {
  return Named(Name.Name(), [&] { return ReadNumber(Context, Name.Number()); });
}

}  // namespace halcyra::x12utils::mX12Utils
