#pragma once

// The CancelAction events a message window client raised, in order, for the tests.

#include <cstdint>
#include <vector>

#include "msgbox/MsgBoxInterface.h"

class CancelRecorder : public halcyra::msgbox::CMsgBoxEvents {
 public:
  void CancelAction(std::int32_t Flag) override { flags.push_back(Flag); }
  std::vector<std::int32_t> flags;
};
