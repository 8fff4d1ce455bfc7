// The status line under the panels: where the editor sends and whether it can, what it sent last
// in the device's words, what did not arrive, and whether the device still plays its own patch.
#include <algorithm>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSizePolicy>
#include <QStatusBar>
#include <QTimer>

#include "Catalogue.h"
#include "device/Texts.h"
#include "editor/widgets/Tag.h"
#include "TForm1.h"

namespace corvan {

namespace {

constexpr std::size_t kAddressHigh = 7;
constexpr std::size_t kAddressLow = 8;
constexpr std::size_t kValueHigh = 9;
constexpr std::size_t kValueLow = 10;

std::string Separator() { return QLocale::system().decimalPoint().toStdString(); }

}  // namespace

void TForm1::BuildStatusLine() {
  // One label for the whole line: the cheapest widget to rewrite, and one text for a screen
  // reader to read.
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);  // the window is not resized by hand
  statusLine_ = new QLabel(bar);
  statusLine_->setObjectName(QStringLiteral("StatusLine"));
  statusLine_->setAccessibleName(QStringLiteral("Status"));
  statusLine_->setTextFormat(Qt::PlainText);
  // A long line is cut at the window's edge rather than widening the window; its tooltip has
  // it whole.
  statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  WriteStatus();
  statusLine_->setFixedHeight(statusLine_->sizeHint().height());
  bar->addWidget(statusLine_, 1);
  statusBarChrome_ = bar->sizeHint().height() - statusLine_->height();
  RememberLaidOut(statusLine_);
  // A test hook for the real program, read from outside: each text the line takes, one a line,
  // after the bar's height and a tab.
  statusLog_ = qEnvironmentVariable("CORVAN_STATUS_LOG");
  if (!statusLog_.isEmpty()) WriteStatus();
}

void TForm1::ShowNotice(const QString& text) {
  if (text == notice_) return;
  notice_ = text;
  WriteStatus();
}

void TForm1::ShowPort(const QString& name, bool open) {
  if (name == portName_ && open == portOpen_) return;
  portName_ = name;
  portOpen_ = open;
  WriteStatus();
}

void TForm1::ShowUndelivered(std::size_t count) {
  if (count == undelivered_) return;
  undelivered_ = count;
  WriteStatus();
}

void TForm1::ShowPatchLoaded(bool loaded) {
  EnableBlockCommands(loaded);
  if (loaded == patchLoaded_) return;
  patchLoaded_ = loaded;
  WriteStatus();
}

void TForm1::ShowPatchSent() {
  lastSent_ = LastSent::Patch;
  WriteSoon();
}

// On the send route, after a send that went out (LastMessage also keeps one that failed): a
// refresh sends dozens of parameters in one go, so the words are found once, when the event
// loop comes back, and the send pays for a copy of 13 bytes and a flag.
void TForm1::MessageSent() {
  const std::vector<std::uint8_t>& m = session_.LastMessage();
  if (m.size() != lastMessageSent_.size()) return;
  std::copy(m.begin(), m.end(), lastMessageSent_.begin());
  lastSent_ = LastSent::Parameter;
  WriteSoon();
}

void TForm1::WriteSoon() {
  if (statusPending_) return;
  statusPending_ = true;
  QTimer::singleShot(0, this, [this] { WriteStatus(); });
}

QString TForm1::StatusText() {
  if (statusPending_) WriteStatus();
  return statusLine_->text();
}

QString TForm1::LastSentText() const {
  const auto& m = lastMessageSent_;
  if (lastSent_ == LastSent::Patch) {
    const QWidget* name = Control(device::ParamId::Patchname);
    return QStringLiteral("Sent: the whole patch \"%1\"").arg(ShownText(name).trimmed());
  }
  const std::int32_t address = m[kAddressHigh] * 128 + m[kAddressLow];
  const std::int32_t value = m[kValueHigh] * 16 + m[kValueLow];
  if (address >= kPatchNameAddress && address <= kPatchNameAddress + 2 * (kPatchNameLength - 1)) {
    const QWidget* name = Control(device::ParamId::Patchname);
    return QStringLiteral("Sent: %1 = \"%2\"").arg(AccessibleLabel(name), ShownText(name).trimmed());
  }
  for (const ControlSpec& row : Catalogue()) {
    if (!row.EditsParameter() || row.Kind() == device::Control::NameEdit) continue;
    const QWidget* control = Control(*row.param);
    if (Tag(control) != address) continue;
    // A knob's address may hold a note value of the list beside it: then the list says it.
    const device::ParamId shares = row.Device().shares;
    const std::string note = shares != *row.param ? device::Text(shares, value, Separator()) : std::string();
    if (row.Kind() == device::Control::Knob && !note.empty())
      return QStringLiteral("Sent: %1 = %2").arg(AccessibleLabel(Control(shares)), QString::fromStdString(note));
    return QStringLiteral("Sent: %1 = %2")
        .arg(AccessibleLabel(control), QString::fromStdString(device::Text(*row.param, value, Separator())));
  }
  return QStringLiteral("Sent: address %1 = %2").arg(address).arg(value);
}

void TForm1::WriteStatus() {
  statusPending_ = false;
  if (differencesListener_) differencesListener_();
  QStringList parts;
  if (!notice_.isEmpty()) parts << notice_;
  parts << (portName_.isEmpty() ? QStringLiteral("MIDI out: no device")
                                : QStringLiteral("MIDI out: %1 (%2)")
                                      .arg(portName_, portOpen_ ? QStringLiteral("open") : QStringLiteral("closed")));
  parts << (lastSent_ == LastSent::Nothing ? QStringLiteral("Nothing sent yet") : LastSentText());
  if (undelivered_ > 0)
    parts << QStringLiteral("%1 %2 not delivered")
                 .arg(undelivered_)
                 .arg(undelivered_ == 1 ? QStringLiteral("message") : QStringLiteral("messages"));
  if (!patchLoaded_) parts << QStringLiteral("The device plays its own patch: nothing to save until New or Open");
  statusLine_->setText(parts.join(QStringLiteral("   |   ")));
  statusLine_->setToolTip(statusLine_->text());
  if (!statusLog_.isEmpty()) {
    QFile log(statusLog_);
    if (log.open(QIODevice::Append | QIODevice::Text))
      log.write(QStringLiteral("%1\t%2\n").arg(statusBar()->sizeHint().height()).arg(statusLine_->text()).toUtf8());
  }
}

}  // namespace corvan
