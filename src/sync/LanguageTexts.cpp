#include "sync/LanguageTexts.h"

#include <unordered_map>

namespace halcyra::sync {
namespace {

struct Text {
  const char* code;
  const char* english;
  const char* spanish;
};

constexpr Text kTexts[] = {
    {"DM", "Downloading Data... ", "Descargando Datos... "},
    {"UM", "Updating Database... ", "Actualizando Base de datos... "},
    {"CH", "Application Settings", "Configuración de aplicacion"},
    {"ET", "Related Entities", "Entidades Relacionadas"},
    {"MP", "Master Providers", "Maestro de Proveedores"},
    {"ICD9", "ICD9 Codes", "Códigos ICD9"},
    {"ICD10", "ICD10 Codes", "Códigos ICD10"},
    {"PC", "Procedure Codes", "Códigos de Procedimientos"},
    {"ES", "Error during Synchronization:", "Error durante la Sincronización:"},
};

// Keyed by code and language number ("DM0", "DM1").
const std::unordered_map<std::string, std::string>& Table() {
  static const auto kTable = [] {
    std::unordered_map<std::string, std::string> built;
    for (const Text& text : kTexts) {
      built[std::string(text.code) + "0"] = text.english;
      built[std::string(text.code) + "1"] = text.spanish;
    }
    return built;
  }();
  return kTable;
}

}  // namespace

std::string LanguageText(const std::string& code, std::int32_t language) {
  const auto found = Table().find(code + std::to_string(language));
  return found == Table().end() ? std::string() : found->second;
}

}  // namespace halcyra::sync
