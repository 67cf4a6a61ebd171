#pragma once

#include <QColor>
#include <QIcon>

class QPushButton;
class QWidget;

// The look shared by the tool's windows: their colours and the product icon, drawn at
// run time. Call from the GUI thread once a QApplication exists.
namespace halcyra::configtool {

// Forms, frames, labels and check boxes.
inline const QColor kBackColor(236, 236, 236);
// Buttons.
inline const QColor kButtonColor(199, 209, 222);

// Gives a form the background colour (its frames, labels and check boxes inherit it)
// and every push button on it the button colour.
void PaintForm(QWidget& form);

QIcon ProductIcon();
// The form's window icon becomes the product icon.
void SetProductIcon(QWidget& form);

}  // namespace halcyra::configtool
