// A main window over a recording port, with helpers to reach its controls by name, to write the
// patch image without sending, and to read back what was sent as (address, value) pairs.
#pragma once

#include <memory>
#include <QString>
#include <QTest>
#include <string>
#include <vector>

#include "editor/TForm1.h"
#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/TUpDown.h"
#include "protocol/ErrorGuard.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

namespace corvan::testing {

// One data-set message as the device reads it.
struct Sent {
  int address;
  int value;
  bool operator==(const Sent&) const = default;
};

inline char* toString(const Sent& s) { return QTest::toString(QStringLiteral("(%1, %2)").arg(s.address).arg(s.value)); }

inline std::vector<Sent> Decode(const RecordingPort& port) {
  std::vector<Sent> out;
  for (const auto& block : port.sent) {
    if (block.size() != 13) continue;
    out.push_back({block[7] * 128 + block[8], block[9] * 16 + block[10]});
  }
  return out;
}

class WindowFixture {
 public:
  WindowFixture() : session(port), form(std::make_unique<TForm1>(session)) {}

  TForm1& Form() { return *form; }
  TAbPositionControl* Position(const char* name) { return Get<TAbPositionControl>(name); }
  TColor95Button* Button(const char* name) { return Get<TColor95Button>(name); }
  TComboBox* List(const char* name) { return Get<TComboBox>(name); }
  TLabel* Label(const char* name) { return Get<TLabel>(name); }
  TEdit* Edit(const char* name) { return Get<TEdit>(name); }
  TUpDown* UpDown(const char* name) { return Get<TUpDown>(name); }
  QWidget* Widget(const char* name) { return Get<QWidget>(name); }

  template <class T>
  T* Get(const char* name) {
    T* widget = form->Find<T>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }

  // Writes a device value into the image as a loaded file would, sending nothing.
  void Put(int address, int value) { session.Image().StoreParam(address, value); }
  int Stored(int address) const { return session.Image().GetParam(address); }

  std::vector<Sent> Messages() const { return Decode(port); }
  void ClearSent() { port.Clear(); }

  // A user pick in a list: what the toolkit does when an item is chosen.
  void Pick(const char* list, int index) {
    TComboBox* box = List(list);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  RecordingPort port;
  PatchSession session;
  std::unique_ptr<TForm1> form;
};

// Collects the error reports made while it lives.
class ReportRecorder {
 public:
  ReportRecorder() {
    previous_ = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
  }
  ~ReportRecorder() { SetErrorReporter(previous_); }
  std::vector<std::string> reports;

 private:
  ErrorReporter previous_;
};

}  // namespace corvan::testing

namespace QTest {
template <>
inline char* toString(const std::vector<corvan::testing::Sent>& sent) {
  QStringList parts;
  for (const auto& s : sent) parts << QStringLiteral("(%1, %2)").arg(s.address).arg(s.value);
  return toString(QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]"));
}
}  // namespace QTest
