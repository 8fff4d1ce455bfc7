// The about box: a small dialog without title-bar buttons, closed by its OK button.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace corvan {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* Label1;
  // "Version 0.1": which build the guitarist runs, for a question or a report.
  QLabel* Version;
  QPushButton* OKButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace corvan
