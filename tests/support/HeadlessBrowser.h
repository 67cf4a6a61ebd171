#pragma once

#include <cstdlib>
#include <string>

#include "FileText.h"
#include "TempFolder.h"

// A page as a real browser reads it: headless Chromium (HALCYRA_CHROMIUM names another
// binary) loads the file and dumps the DOM it built; its log holds the console.
struct BrowserRun {
  int status;
  std::string dom;
  std::string log;
};

// Loads file://page with a profile in `work` and returns the DOM and the log.
inline BrowserRun DumpDom(const TempFolder& work, const std::string& page) {
  const char* chosen = std::getenv("HALCYRA_CHROMIUM");
  const std::string browser = chosen && *chosen ? chosen : "chromium";
  const std::string command =
      "timeout 120 " + browser +
      " --headless --disable-gpu --no-sandbox --user-data-dir=" + work.File("profile") +
      " --enable-logging=stderr --v=0 --dump-dom 'file://" + page + "' >" + work.File("dom.html") +
      " 2>" + work.File("browser.log");
  const int status = std::system(command.c_str());
  return {status, ReadWholeFile(work.File("dom.html")), ReadWholeFile(work.File("browser.log"))};
}
