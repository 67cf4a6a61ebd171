#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace halcyra::msgbox::server {

// frmText: the details window. Closing it only hides it.
class FrmText : public QWidget {
  Q_OBJECT
 public:
  explicit FrmText(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QPlainTextEdit* txtText() const { return txtText_; }

 private:
  QPlainTextEdit* txtText_;
};

}  // namespace halcyra::msgbox::server
