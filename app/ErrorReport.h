// The standard error report: a critical message box with the error's text and a full stop,
// titled with the application's title, one OK button.
#pragma once

#include <memory>
#include <QString>

class QMessageBox;
class QWidget;

namespace corvan {

inline const QString kApplicationTitle = QStringLiteral("Corvan Editor");

// The box that reports text; shown modally by ShowErrorReport.
std::unique_ptr<QMessageBox> MakeErrorReport(const QString& text, QWidget* parent = nullptr);
void ShowErrorReport(const QString& text);

// Makes ShowErrorReport the reporter of every guard.
void InstallErrorReport();

}  // namespace corvan
