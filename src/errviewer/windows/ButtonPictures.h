#pragma once

#include <QIcon>

// The pictures of the report windows, drawn at run time: no image files to ship.
// Call from the GUI thread once a QApplication exists.
namespace halcyra::errviewer::windows {

// The product icon of both windows.
QIcon ProductIcon();
// The picture of the report window's print button: a printer.
QIcon PrintPicture();
// The picture of its exit button: a door with an arrow.
QIcon ExitPicture();

}  // namespace halcyra::errviewer::windows
