// The whole editor on a paced Corvan with the library window, its folder and database of a
// test's own: what the library window's tests drive.
#pragma once

#include <chrono>
#include <memory>
#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <string>

#include "library/Summary.h"
#include "librarywindow/LibraryWindow.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "protocol/SafeFile.h"
#include "tests/app/ShellFixture.h"
#include "tests/library/LibraryFixtures.h"
#include "tests/librarywindow/PacedCorvan.h"

namespace corvan::testing {

// The editor on a paced Corvan, with the library's folder and database of the test's own.
struct LibraryEditor {
  // The database under dataHome and the settings under configHome outlive one run.
  LibraryEditor(const QString& dataHome, const QString& configHome,
                std::chrono::milliseconds pause = std::chrono::milliseconds(0))
      : corvan(std::make_shared<PacedCorvan>(pause)), input(corvan), output(corvan) {
    qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
    shell.Start(input, output);
    shell.app->Form1().show();
  }
  ~LibraryEditor() { shell.app.reset(); }

  LibraryWindow& Library() {
    if (!shell.app->Library()) shell.app->OpenLibrary();
    // Linked in here, as MakeLibraryPanel makes it in tests.
    return static_cast<LibraryWindow&>(*shell.app->Library());
  }
  QTableView& View() { return *Library().View(); }
  // The File column of the rows as the view shows them.
  QStringList Files() {
    QStringList files;
    QAbstractItemModel* m = View().model();
    for (int r = 0; r < m->rowCount(); ++r) files << m->index(r, LibraryModel::File).data().toString();
    return files;
  }
  QString Cell(const QString& file, int column, int role = Qt::DisplayRole) {
    QAbstractItemModel* m = View().model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, LibraryModel::File).data().toString() == file) return m->index(r, column).data(role).toString();
    return QStringLiteral("(no row %1)").arg(file);
  }
  // Waits for the library's thread to have run what was posted and the scan's rows shown.
  bool Settled() {
    bool done = false;
    Library().AfterPendingWork([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 10000);
  }
  bool ScannedOnce(int before) {
    return QTest::qWaitFor([&] { return Library().ScansDone() > before; }, 10000);
  }
  void Press(Qt::Key key, int times = 1) {
    View().setFocus();
    for (int i = 0; i < times; ++i) QTest::keyClick(&View(), key);
  }
  std::string DeviceName() {
    std::string name = library::Summarize(corvan->device.Patch()).name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }

  ShellFixture shell;
  std::shared_ptr<PacedCorvan> corvan;
  TMidiInput input;
  TMidiOutput output;
};

inline void WriteFile(const QString& path, const Bytes& bytes) { WriteFileSafely(path.toStdString(), bytes); }

}  // namespace corvan::testing
