#pragma once

#include <QToolButton>

namespace halcyra::configtool {

// A button beside a folder field: it opens a folder chooser and reports the folder
// the user picked through DirChosen (nothing when the user cancels). GUI thread only.
class ucChooseDir : public QToolButton {
  Q_OBJECT
 public:
  static constexpr const char* kChooserTitle = "Choose a Folder";

  explicit ucChooseDir(QWidget* parent = nullptr);

  // The folder the chooser opens at; the user's home folder when it does not exist.
  void SetStartFolder(const QString& folder) { start_folder_ = folder; }

 signals:
  void DirChosen(const QString& folder);

 private:
  void Choose();

  QString start_folder_;
};

}  // namespace halcyra::configtool
