#pragma once

#include <span>
#include <string_view>

namespace halcyra::errviewer {

// One report image compiled into the library.
struct EmbeddedImage {
  std::string_view name;   // file name the pages refer to
  std::string_view bytes;  // the file's content
};

// Every image the report pages refer to (generated from data/errviewer/).
std::span<const EmbeddedImage> EmbeddedReportImages();

}  // namespace halcyra::errviewer
