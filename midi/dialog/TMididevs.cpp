#include "midi/dialog/TMididevs.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "midi/MidiStartup.h"
#include "midi/Settings.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

// Liberation Sans stands in for MS Sans Serif; 8 points at 96 pixels per inch is 11 pixels.
// Asked for as the main window asks for it, so that both use the one font the toolkit loads.
QFont DialogFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// The check mark of the standard OK button, drawn here rather than taken from a platform theme.
QIcon CheckMark() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath mark;
  mark.moveTo(2.5, 8.5);
  mark.lineTo(6.5, 12.5);
  mark.lineTo(13.5, 3.5);
  painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(mark);
  return QIcon(pixmap);
}

QComboBox* DeviceCombo(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setFrame(false);
  // Names compare exactly: the completer would match a typed name regardless of case, and a
  // typed name must not join the list of installed devices.
  combo->setCompleter(nullptr);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setGeometry(geometry);
  return combo;
}

// An auto-sized label: at its place, as wide and high as its text needs in the dialog's font
// (the widths the form gives, 81 and 89, cut the last letters in Liberation Sans).
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, const QPoint& topLeft) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAutoFillBackground(false);
  label->move(topLeft);
  label->adjustSize();
  return label;
}

// The device a port is on: the name it selected, else device 0 (where a port stays when the
// start-up selection failed before it, and which the dialog's creation opens), if there is one.
template <class Port>
std::string InUse(const Port& port) {
  if (!port.ProductName().empty()) return port.ProductName();
  return port.DeviceID() == 0 && port.DeviceCount() > 0 ? port.DeviceName(0) : std::string();
}

}  // namespace

TMididevs::TMididevs(TMidiInput& input, TMidiOutput& output, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      input_(input),
      output_(output) {
  setObjectName(QStringLiteral("Mididevs"));
  setWindowTitle(QStringLiteral("Midi Devices"));
  // One row more than the two devices: the pause; below it the room for what OK found wrong,
  // then OK and Cancel.
  setFixedSize(378, 240);
  setFont(DialogFont());
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  black.setColor(QPalette::Text, Qt::black);
  black.setColor(QPalette::ButtonText, Qt::black);
  setPalette(black);

  Label1 = Caption(this, QStringLiteral("Label1"), QStringLiteral("Midi Input device"), QPoint(22, 26));
  Label2 = Caption(this, QStringLiteral("Label2"), QStringLiteral("Midi Output device"), QPoint(22, 58));
  cMidiIn = DeviceCombo(this, QStringLiteral("cMidiIn"), QRect(142, 18, 209, 21));
  cMidiOut = DeviceCombo(this, QStringLiteral("cMidiOut"), QRect(142, 58, 209, 21));
  Label3 = Caption(this, QStringLiteral("Label3"), QStringLiteral("Pause between messages"), QPoint(22, 102));
  // Beside its label, which is wider than the device labels.
  sMessagePause = new QSpinBox(this);
  sMessagePause->setObjectName(QStringLiteral("sMessagePause"));
  sMessagePause->setRange(0, kMaxMessagePause);
  sMessagePause->setSuffix(QStringLiteral(" ms"));
  sMessagePause->setGeometry(162, 98, 73, 21);
  Label3->setBuddy(sMessagePause);

  lProblem = new QLabel(this);
  lProblem->setObjectName(QStringLiteral("lProblem"));
  lProblem->setGeometry(22, 132, 334, 52);
  lProblem->setWordWrap(true);
  lProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette red = lProblem->palette();
  red.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
  lProblem->setPalette(red);

  OKButton = new QPushButton(CheckMark(), QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(198, 190, 73, 33);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TMididevs::OKButtonPressed);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(278, 190, 73, 33);
  CancelButton->setAutoDefault(false);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(OKButton, cMidiIn);
  setTabOrder(cMidiIn, cMidiOut);
  setTabOrder(cMidiOut, sMessagePause);
  setTabOrder(sMessagePause, CancelButton);
}

void TMididevs::FormCreate() {
  CloseMidiOut(output_);
  const MidiSettings stored = ReadMidiSettings();

  cMidiIn->clear();
  for (int id = 0; id < input_.DeviceCount(); ++id) cMidiIn->addItem(QString::fromStdString(input_.DeviceName(id)));
  cMidiIn->setCurrentIndex(-1);
  // Kept quirk: the texts show the stored names, not the devices the ports are set to; where the file names
  // no device, the one in use, so that a first start shows what it talks to.
  cMidiIn->setEditText(QString::fromStdString(stored.midiIn.empty() ? InUse(input_) : stored.midiIn));

  cMidiOut->clear();
  for (int id = 0; id < output_.DeviceCount(); ++id) cMidiOut->addItem(QString::fromStdString(output_.DeviceName(id)));
  cMidiOut->setCurrentIndex(-1);
  cMidiOut->setEditText(QString::fromStdString(stored.midiOut.empty() ? InUse(output_) : stored.midiOut));
  sMessagePause->setValue(stored.messagePause.value_or(0));

  OpenMidiOut(output_);
}

void TMididevs::OKButtonClick() {
  const std::string inName = cMidiIn->currentText().toStdString();
  const std::string outName = cMidiOut->currentText().toStdString();
  const int pause = sMessagePause->value();
  WriteMidiSettings({inName, outName, pause});
  // Before the device is chosen again: a name that is not installed keeps the pause all the same.
  output_.SetMessagePause(pause);
  CloseMidiOut(output_);
  if (!outName.empty())
    output_.SetProductName(outName);
  else
    output_.SetDeviceID(0);
  OpenMidiOut(output_);
  hide();
}

namespace {

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// "There is no MIDI output device "x". Installed: a, b." or the same with "none is installed".
QString NotInstalled(const char* direction, const QString& name, const QStringList& installed) {
  QString text = QStringLiteral("There is no MIDI %1 device \"%2\". ").arg(QLatin1String(direction), name);
  if (installed.isEmpty()) return text + QStringLiteral("None is installed: clear the name.");
  return text + QStringLiteral("Installed: %1. Pick one, or clear the name for the first.")
                    .arg(installed.join(QStringLiteral(", ")));
}

}  // namespace

QString TMididevs::NameProblem() const {
  QStringList problems;
  // Exactly, letter case included, as the ports compare names.
  const auto check = [&](const QComboBox* combo, const char* direction) {
    const QString name = combo->currentText();
    const QStringList installed = Items(combo);
    if (!name.isEmpty() && !installed.contains(name, Qt::CaseSensitive))
      problems << NotInstalled(direction, name, installed);
  };
  check(cMidiIn, "input");
  check(cMidiOut, "output");
  return problems.join(QLatin1Char('\n'));
}

void TMididevs::OKButtonPressed() {
  // A name that is not installed is said here, where it can be put right; nothing is written
  // and no port changes until it is.
  const QString problem = NameProblem();
  lProblem->setText(problem);
  if (!problem.isEmpty()) return;
  // The modal result is set before the work, so the dialog closes also when a step failed.
  setResult(QDialog::Accepted);
  Guarded([this] { OKButtonClick(); });
  accept();
}

void TMididevs::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  lProblem->clear();
  OKButton->setFocus();
}

}  // namespace corvan
