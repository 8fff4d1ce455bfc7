#include "ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

#include "protocol/ErrorGuard.h"

namespace corvan {

std::unique_ptr<QMessageBox> MakeErrorReport(const QString& text, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, kApplicationTitle, text + QLatin1Char('.'),
                                           QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("ErrorReport"));
  return box;
}

void ShowErrorReport(const QString& text) {
  // Before the main window is shown the box stands on its own; afterwards it belongs to the
  // window that is active, so it stays in front of it.
  auto box = MakeErrorReport(text, QApplication::activeWindow());
  box->exec();
}

void InstallErrorReport() {
  // Texts from the system (file names, device names) are passed on as their bytes: UTF-8.
  SetErrorReporter([](const std::string& text) { ShowErrorReport(QString::fromStdString(text)); });
}

}  // namespace corvan
