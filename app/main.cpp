// Starts the Corvan Editor.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvan Editor"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Corvan Editor"));
  window.show();
  return app.exec();
}
