/*
 * A "..." tool button that, when clicked, runs a modal Qt folder chooser at the start folder and
 * emits DirChosen with the cleaned path. Cancelling or selecting nothing emits nothing.
 */
#include "configtool/ucChooseDir.h"

#include <QDir>
#include <QFileDialog>

namespace halcyra::configtool {

ucChooseDir::ucChooseDir(QWidget* parent) : QToolButton(parent) {
  setText("...");
  setToolTip(kChooserTitle);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QToolButton::clicked, this, &ucChooseDir::Choose);
}

void ucChooseDir::Choose() {
  // An empty start folder is tested apart from the rest, because QDir("") means the current
  // folder, which always exists.
  const QString start =
      QDir(start_folder_).exists() && !start_folder_.isEmpty() ? start_folder_ : QDir::homePath();
  // Qt's own dialog, the same on every desktop (and on the offscreen platform).
  QFileDialog chooser(this, kChooserTitle, start);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  emit DirChosen(QDir::cleanPath(chooser.selectedFiles().constFirst()));
}

}  // namespace halcyra::configtool
