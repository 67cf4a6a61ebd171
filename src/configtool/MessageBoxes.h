#pragma once

#include <QString>

#include <string>

class QWidget;

namespace halcyra::configtool {

// The tool's titled message boxes: modal, with the text, an OK button, the error,
// warning or information icon, and the calling application's title as caption.
// Copied into each window that shows boxes; GUI thread only.
class MessageBoxes {
 public:
  static constexpr const char* kDefaultTitle = "HALCYRALINK";

  explicit MessageBoxes(std::string app_title = {}) : app_title_(std::move(app_title)) {}

  // The application title, or the tool's own when none was given.
  QString MsgTitle() const;

  // CR LF in the text is a line break.
  void ShowError(QWidget* parent, const QString& text) const;
  void ShowWarning(QWidget* parent, const QString& text) const;
  void ShowInfo(QWidget* parent, const QString& text) const;

 private:
  std::string app_title_;
};

}  // namespace halcyra::configtool
