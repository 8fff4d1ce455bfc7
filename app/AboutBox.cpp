#include "AboutBox.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "corvan/Version.h"

namespace corvan {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Corvan"));
  setFixedSize(303, 148);

  Label1 = new QLabel(QStringLiteral("Corvan Basic Guitar Editor"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSize(10);
  Label1->setFont(font);
  Label1->move(16, 12);
  // Sized to its text when the box is first shown: measuring loads the label's font, which
  // nothing else at start-up needs.

  Version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(kVersion)), this);
  Version->setObjectName(QStringLiteral("Version"));
  Version->move(16, 40);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(210, 102, 55, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // The box has no Cancel button, so Escape ends nothing: only OK does.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // The label keeps its measured size hint, so sizing it again at a later show costs nothing.
  Label1->adjustSize();
  Version->adjustSize();
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  OKButton->setFocus();
}

}  // namespace corvan
