// The window's zoom: Options > Zoom, and every panel, control and label scaled from its unzoomed
// place, size and font, so that the window fits a small or a high-resolution screen.
#include <algorithm>
#include <cmath>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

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
  ZoomMenu = Options->addMenu(QStringLiteral("Zoom"));
  ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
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

QSize TForm1::OuterSize(int percent, const QMargins& frame) const {
  const int notice = noticeLine_ && !noticeLine_->isHidden() ? noticeLine_->sizeHint().height() : 0;
  const QSize client = Scale(kClientSize, percent);
  return {client.width() + frame.left() + frame.right(),
          client.height() + menuBar()->sizeHint().height() + notice + frame.top() + frame.bottom()};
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

void TForm1::ShowNotice(const QString& text) {
  if (!noticeLine_) {
    noticeLine_ = statusBar();
    noticeLine_->setObjectName(QStringLiteral("NoticeLine"));
    noticeLine_->setSizeGripEnabled(false);  // the window is not resized by hand
  }
  noticeLine_->showMessage(text);
  noticeLine_->show();
  FitWindowSize();
}

QString TForm1::Notice() const { return noticeLine_ ? noticeLine_->currentMessage() : QString(); }

}  // namespace corvan
