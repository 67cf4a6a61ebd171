// A CMsgBox client in a process of its own, driven line by line on standard input:
//   add <text>     AddMsg(text, icqRun, 0); prints the line number
//   doevents       DoEvents(); prints the number of CancelAction events so far
//   quit           releases the object and ends
#include <iostream>
#include <memory>
#include <string>

#include "msgbox/MsgBoxInterface.h"
#include "platform/ComponentRegistry.h"
#include "platform/Wait.h"

namespace {
class Counter : public halcyra::msgbox::CMsgBoxEvents {
 public:
  void CancelAction(std::int32_t Flag) override { count += Flag == 1 ? 1 : 1000; }
  int count = 0;
};
}  // namespace

int main() {
  try {
    auto box = halcyra::platform::CreateObjectAs<halcyra::msgbox::_CMsgBox>(
        halcyra::msgbox::_CMsgBox::kProgId);
    auto counter = std::make_shared<Counter>();
    box->SetEventHandler(counter);
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.rfind("add ", 0) == 0) {
        std::cout << box->AddMsg(line.substr(4), halcyra::msgbox::icqRun, 0) << std::endl;
      } else if (line == "doevents") {
        halcyra::platform::DoEvents();
        std::cout << counter->count << std::endl;
      } else if (line == "quit") {
        break;
      }
    }
  } catch (const std::exception& error) {
    std::cout << "error " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
