#pragma once

class QPrinter;
class QTextDocument;

namespace halcyra::errviewer::windows {

// Prints a laid-out page as a browser does: shrunk, where needed, so that its widest
// table fits the paper's width (Qt's own printing cuts whatever is wider), each page
// numbered at its foot, page breaks kept. The page is laid out anew for the paper:
// pass a copy of what a window shows. GUI thread only.
void PrintFitted(QTextDocument& page, QPrinter& printer);

}  // namespace halcyra::errviewer::windows
