// How the start-up programs of bench/startup end: run until the window closes, or, for callgrind,
// once the window has painted (--quit-after-paint) or has been shown, the map request sent
// (--exit-after-show).
#pragma once

#include <unistd.h>

#include <cstring>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace corvan::bench {

// True when one of the arguments is flag.
inline bool HasFlag(int argc, char* argv[], const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) return true;
  return false;
}

// Quits the event loop once the watched window has had its first paint.
class QuitAfterPaint : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QObject::eventFilter(watched, event);
  }
};

// Shows window and runs the event loop as the arguments ask.
inline int ShowAndRun(QWidget& window, int argc, char* argv[]) {
  QuitAfterPaint quit;
  if (HasFlag(argc, argv, "--quit-after-paint")) window.installEventFilter(&quit);
  window.show();
  if (HasFlag(argc, argv, "--exit-after-show")) _exit(0);
  return QApplication::exec();
}

}  // namespace corvan::bench
