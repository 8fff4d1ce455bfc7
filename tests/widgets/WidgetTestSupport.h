// Helpers shared by the widget tests: capturing error reports, sending wheel and mouse events
// with explicit button state, and looking at the pixels of a grabbed widget.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointF>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "protocol/ErrorGuard.h"

namespace corvan::testing {

// Collects what the error reporter receives while it lives; the old reporter comes back after.
class ReportCapture {
 public:
  ReportCapture() : previous_(SetErrorReporter([this](const std::string& t) { reports.push_back(t); })) {}
  ~ReportCapture() { SetErrorReporter(previous_); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;
  std::vector<std::string> reports;

 private:
  ErrorReporter previous_;
};

inline bool SendWheel(QWidget* widget, int angleY) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  return QApplication::sendEvent(widget, &event);
}

// A mouse event as the window system delivers it, with the buttons held down after it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}
inline void Press(QWidget* w, QPointF at) {
  SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void DragTo(QWidget* w, QPointF at) { SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
inline void Release(QWidget* w, QPointF at) {
  SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The same, with keyboard modifiers held (Shift for a fine drag).
inline void SendMouseWith(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}
inline void ShiftPress(QWidget* w, QPointF at) {
  SendMouseWith(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
}
inline void ShiftDragTo(QWidget* w, QPointF at) {
  SendMouseWith(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
}
inline void DoubleClick(QWidget* w, QPointF at) {
  Press(w, at);
  Release(w, at);
  SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Release(w, at);
}

inline QImage Grab(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

struct ColourSpot {
  int count = 0;
  QPointF centre;  // mean position of the matching pixels
};

inline ColourSpot FindColour(const QImage& image, const QColor& colour, QRect area = {}) {
  if (area.isNull()) area = image.rect();
  ColourSpot spot;
  double sx = 0, sy = 0;
  const QRgb wanted = colour.rgb();
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == wanted) {
        ++spot.count;
        sx += x;
        sy += y;
      }
  if (spot.count > 0) spot.centre = QPointF(sx / spot.count, sy / spot.count);
  return spot;
}

// A top-level host, shown and active, so that its children can take the keyboard focus.
inline bool ShowActive(QWidget* host) {
  host->show();
  host->activateWindow();
  QApplication::setActiveWindow(host);
  return QTest::qWaitForWindowActive(host);
}

}  // namespace corvan::testing
