// The window's zoom: Options > Zoom, and every panel, control and label scaled from its unzoomed
// place, size and font, so that the window fits a small or a high-resolution screen.
#include <algorithm>
#include <cmath>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TLabel.h"
#include "TForm1.h"

namespace corvan {

namespace {

constexpr QSize kClientSize(794, 531);

int Scale(int pixels, int percent) { return static_cast<int>(std::lround(pixels * percent / 100.0)); }

QSize Scale(QSize size, int percent) { return {Scale(size.width(), percent), Scale(size.height(), percent)}; }

QFont Scale(const QFont& font, int percent) {
  QFont scaled = font;
  if (font.pixelSize() > 0)
    scaled.setPixelSize(std::max(1, Scale(font.pixelSize(), percent)));
  else
    scaled.setPointSizeF(font.pointSizeF() * percent / 100.0);
  return scaled;
}

}  // namespace

void TForm1::BuildZoomMenu() {
  zoomGroup_ = new QActionGroup(this);
  for (std::size_t i = 0; i < kZoomSteps.size(); ++i) {
    const int percent = kZoomSteps[i];
    QAction* action = ZoomMenu->addAction(QStringLiteral("%1 %").arg(percent));
    action->setObjectName(QStringLiteral("Zoom%1").arg(percent));
    action->setCheckable(true);
    action->setChecked(percent == zoom_);
    zoomGroup_->addAction(action);
    connect(action, &QAction::triggered, this, [this, percent] {
      SetZoom(percent);
      if (zoomListener_) zoomListener_(percent);
    });
    ZoomActions[i] = action;
  }
}

void TForm1::Remember(QWidget* widget, QSize wrapped) {
  placed_.push_back({widget, widget->geometry(), widget->font(), wrapped,
                     qobject_cast<TLabel*>(widget) != nullptr && !wrapped.isValid()});
}

void TForm1::RememberLaidOut(QWidget* widget) {
  placed_.push_back({widget, widget->geometry(), widget->font(), QSize(), false, true});
}

namespace {
// A laid-out widget keeps at least the height of a line of its text.
int LaidOutHeight(int height, const QFont& font, int percent) {
  return std::max(Scale(height, percent), QFontMetrics(Scale(font, percent)).height());
}
}  // namespace

void TForm1::SetZoom(int percent) {
  if (std::find(kZoomSteps.begin(), kZoomSteps.end(), percent) == kZoomSteps.end()) percent = 100;
  for (std::size_t i = 0; i < kZoomSteps.size(); ++i)
    if (ZoomActions[i]) ZoomActions[i]->setChecked(kZoomSteps[i] == percent);
  if (percent == zoom_) return;
  zoom_ = percent;
  ApplyZoom();
}

void TForm1::ApplyZoom() {
  const int z = zoom_;
  for (const Placed& p : placed_) {
    // The font first: a label sized to its text takes its size from it.
    p.widget->setFont(Scale(p.font, z));
    if (p.wrapped.isValid()) {
      static_cast<TLabel*>(p.widget)->SetWrapped(Scale(p.wrapped.width(), z), Scale(p.wrapped.height(), z));
      p.widget->move(Scale(p.geometry.x(), z), Scale(p.geometry.y(), z));
    } else if (p.laidOut) {
      p.widget->setFixedHeight(LaidOutHeight(p.geometry.height(), p.font, z));
      // The bar around the line is at least a line of its own font high: the same font, so
      // that it shrinks with the line.
      if (QWidget* around = p.widget->parentWidget()) {
        around->setFont(p.widget->font());
        QEvent relayout(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(around, &relayout);
      }
    } else if (p.sizedToText) {
      p.widget->move(Scale(p.geometry.x(), z), Scale(p.geometry.y(), z));
    } else {
      p.widget->setGeometry(Scale(p.geometry.x(), z), Scale(p.geometry.y(), z), Scale(p.geometry.width(), z),
                            Scale(p.geometry.height(), z));
    }
    if (auto* position = qobject_cast<TAbPositionControl*>(p.widget)) position->SetZoom(z / 100.0);
    if (auto* list = qobject_cast<TComboBox*>(p.widget)) list->SetItemHeight(Scale(TComboBox::kItemHeight, z));
  }
  // The difference marks frame the controls where they now stand.
  MarkDifferences();
  FitWindowSize();
}

void TForm1::FitWindowSize() {
  const QSize client = Scale(kClientSize, zoom_);
  client_->setFixedSize(client);
  setFixedSize(OuterSize(zoom_, QMargins()));
}

int TForm1::StatusBarHeight(int percent) const {
  for (const Placed& p : placed_)
    if (p.laidOut) return statusBarChrome_ + LaidOutHeight(p.geometry.height(), p.font, percent);
  return 0;
}

QSize TForm1::OuterSize(int percent, const QMargins& frame) const {
  const QSize client = Scale(kClientSize, percent);
  return {client.width() + frame.left() + frame.right(),
          client.height() + menuBar()->sizeHint().height() + StatusBarHeight(percent) + frame.top() + frame.bottom()};
}

int TForm1::FittingZoom(int wanted, const QSize& room, const QMargins& frame) const {
  int fitting = kZoomSteps.front();
  for (const int percent : kZoomSteps) {
    if (percent > wanted) break;
    const QSize outer = OuterSize(percent, frame);
    if (outer.width() <= room.width() && outer.height() <= room.height()) fitting = percent;
  }
  return fitting;
}

}  // namespace corvan
