#pragma once

#include <QLineEdit>

namespace halcyra::configtool {

// A text box for a password: every character shows as "*", and nothing can be
// copied out of it.
QLineEdit* MaskedEdit(QWidget* parent);

}  // namespace halcyra::configtool
