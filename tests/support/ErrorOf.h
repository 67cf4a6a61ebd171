#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/AutomationError.h"

// The automation error an operation raises; fails the test when there is none.
inline halcyra::platform::AutomationError ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const halcyra::platform::AutomationError& error) {
    return error;
  }
  ADD_FAILURE() << "no automation error";
  return halcyra::platform::AutomationError(0, "", "");
}
