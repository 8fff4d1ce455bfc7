// A bare toolkit main window for bench/startup to measure the editor's start-up against: the
// editor's client size under a menu bar of the same three menus and items, and nothing else.
// With --quit-after-paint it ends once the window has painted, with
// --exit-after-show once it has been shown (the map request sent), for callgrind.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "bench/app/ShowAndRun.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Bare Window"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare Window"));
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
  QMenuBar* bar = window.menuBar();
  bar->setNativeMenuBar(false);
  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("New"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  file->addAction(QStringLiteral("Open"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  file->addAction(QStringLiteral("Save"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  file->addAction(QStringLiteral("Save as ..."));
  QAction* exit = file->addAction(QStringLiteral("Exit"));
  exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  QObject::connect(exit, &QAction::triggered, &window, &QMainWindow::close);
  bar->addMenu(QStringLiteral("Options"))->addAction(QStringLiteral("Midi Devices"));
  bar->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("About ..."));

  auto* client = new QWidget(&window);
  client->setFixedSize(794, 531);
  window.setCentralWidget(client);
  window.setFixedSize(794, 531 + bar->sizeHint().height());
  return corvan::bench::ShowAndRun(window, argc, argv);
}
