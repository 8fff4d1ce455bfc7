// Peak memory of a process that builds and shows one window: "editor" (the main window) or
// "bare" (a toolkit main window of the same client size). Run each in a process of its own.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <QApplication>
#include <QMainWindow>

#include "editor/TForm1.h"
#include "protocol/PatchSession.h"
#include "RecordingPort.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const bool editor = argc < 2 || std::strcmp(argv[1], "bare") != 0;
  QApplication app(argc, argv);
  corvan::testing::DiscardingPort port;
  corvan::PatchSession session(port);
  std::unique_ptr<QMainWindow> window;
  if (editor) {
    auto form = std::make_unique<corvan::TForm1>(session);
    form->FormCreate();
    window = std::move(form);
  } else {
    window = std::make_unique<QMainWindow>();
    auto* central = new QWidget(window.get());
    central->setFixedSize(794, 531);
    window->setCentralWidget(central);
  }
  window->show();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  window->grab();  // paint every control once
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s window: peak resident memory %ld KiB\n", editor ? "editor" : "bare", usage.ru_maxrss);
  return 0;
}
