// Compare: the reference patch and the switch between it and the edit, by ear (the device gets
// only what differs) and by eye (the window shows the side that plays).
#include <QAction>
#include <QScopeGuard>

#include "device/Compare.h"
#include "device/Memory.h"
#include "TForm1.h"

namespace corvan {

namespace {
// Put before the toolkit's modified mark, so that the mark stays where it was.
const QString kComparingCaption =
    QStringLiteral(" - showing the reference (Edit > Compare or Ctrl+B returns to the edit)");
const QLatin1String kModifiedMark("[*]");
}  // namespace

void TForm1::SetReference() {
  LeaveCompare();
  SetReference(session_.Image());
}

void TForm1::SetReference(const PatchImage& reference) {
  LeaveCompare();
  reference_ = reference;
  SetReference1->setEnabled(true);
  Compare1->setEnabled(true);
  MarkDifferences();
  if (differencesListener_) differencesListener_();
}

void TForm1::StartFromReference() {
  // The edit that was kept is gone with the patch it belonged to; nothing is sent here, the
  // command that replaced the patch sends the new one whole.
  if (comparing_) ShowComparing(false);
  SetReference();
}

void TForm1::Compare() {
  if (!reference_) return;
  if (comparing_) {
    SwitchTo(edit_);
    ShowComparing(false);
    return;
  }
  // Marked first: a switch that fails halfway leaves a window that is neither side, and the
  // next Compare then brings the whole edit back.
  edit_ = session_.Image();
  ShowComparing(true);
  SwitchTo(*reference_);
}

void TForm1::LeaveCompare() {
  if (comparing_) Compare();
}

void TForm1::SwitchTo(const PatchImage& target) {
  ++notRecording_;
  const auto done = qScopeGuard([this] { --notRecording_; });
  SendAddresses(target,
                device::DifferingAddresses(device::MemoryFromImage(session_.Image()), device::MemoryFromImage(target)));
}

void TForm1::SendAddresses(const PatchImage& target, const std::vector<std::int32_t>& addresses) {
  try {
    for (const std::int32_t address : addresses)
      session_.SendParam(address, static_cast<float>(target.GetParam(address)));
  } catch (...) {
    RefreshQuietly();
    throw;
  }
  RefreshQuietly();
}

void TForm1::ShowComparing(bool comparing) {
  if (comparing == comparing_) return;
  comparing_ = comparing;
  EnableControls(!comparing);
  QString title = windowTitle();
  const bool marked = title.endsWith(kModifiedMark);
  if (marked) title.chop(kModifiedMark.size());
  if (comparing)
    title += kComparingCaption;
  else if (title.endsWith(kComparingCaption))
    title.chop(kComparingCaption.size());
  setWindowTitle(marked ? title + kModifiedMark : title);
}

}  // namespace corvan
