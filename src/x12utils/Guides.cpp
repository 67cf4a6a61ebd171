#include "x12utils/X12Guide.h"

namespace halcyra::x12utils::guide {

const Guide* FindGuide(std::string_view version) {
  for (const Guide* guide :
       {&Guide004010X098A1(), &Guide005010X222A1(), &Guide005010X231A1(), &Guide005010X214()})
    if (version == guide->version) return guide;
  return nullptr;
}

}  // namespace halcyra::x12utils::guide
