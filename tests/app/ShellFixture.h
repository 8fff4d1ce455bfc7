// The whole application on ports of a test's choosing, in a working folder of its own that holds
// Default.syx, with settings in a folder of its own and error reports recorded.
#pragma once

#include <deque>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "app/Application.h"
#include "midi/Settings.h"
#include "protocol/ErrorGuard.h"

namespace corvan::testing {

// Dialogs that answer from queues: a path, or cancel when the queue is empty; the answer to
// "Save changes to the patch?", Cancel when none is left.
class ScriptedDialogs : public PatchDialogs {
 public:
  std::optional<QString> AskOpenPath() override { return Next(); }
  std::optional<QString> AskSavePath() override { return Next(); }
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  SaveChangesAnswer AskSaveChanges() override {
    ++questions;
    if (saveChanges.empty()) return SaveChangesAnswer::Cancel;
    const SaveChangesAnswer answer = saveChanges.front();
    saveChanges.pop_front();
    return answer;
  }

  // Save's offer of Save as: told, and taken when the next answer says so (none left: Cancel).
  bool OfferSaveAs(const QString& why) override {
    offers.push_back(why);
    if (saveAsAnswers.empty()) return false;
    const bool take = saveAsAnswers.front();
    saveAsAnswers.pop_front();
    return take;
  }

  // Save's question before blocks kept from another patch go into a file: recorded, and
  // answered from the queue (none left: Cancel).
  bool AskSaveKeptBlocks(const QString& text) override {
    keptBlocksQuestions.push_back(text);
    if (keptBlocksAnswers.empty()) return false;
    const bool save = keptBlocksAnswers.front();
    keptBlocksAnswers.pop_front();
    return save;
  }

  std::deque<QString> paths;
  std::vector<QString> messages;
  std::vector<QString> keptBlocksQuestions;
  std::deque<bool> keptBlocksAnswers;
  std::vector<QString> offers;
  std::deque<bool> saveAsAnswers;
  std::deque<SaveChangesAnswer> saveChanges;
  int questions = 0;

 private:
  std::optional<QString> Next() {
    if (paths.empty()) return std::nullopt;
    QString p = paths.front();
    paths.pop_front();
    return p;
  }
};

// What the desktop shows in the title bar, which is not always the widget's own title text (the
// toolkit puts its modified mark in place of "[*]"). Makes the window's native window if need be.
inline QString ShownTitle(QWidget& window) {
  if (!window.windowHandle()) window.winId();
  return window.windowHandle()->title();
}

// Files as the file manager drags them.
inline std::unique_ptr<QMimeData> Files(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// Drags data over the window's centre and drops it; true when the window took the drop.
inline bool Drop(QWidget& window, const QMimeData& data) {
  const QPoint centre = window.rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  return drop.isAccepted();
}

class ShellFixture {
 public:
  ShellFixture() {
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    previousDir = QDir::currentPath();
    QFile::copy(QStringLiteral(CORVAN_DEFAULT_SYX), work.filePath(QStringLiteral("Default.syx")));
    QDir::setCurrent(work.path());
    previousReporter = SetErrorReporter([this](const std::string& text) { reports.push_back(text); });
  }
  ~ShellFixture() {
    app.reset();
    SetErrorReporter(previousReporter);
    QDir::setCurrent(previousDir);
  }

  void WriteSettings(const std::string& midiIn, const std::string& midiOut) { WriteMidiSettings({midiIn, midiOut}); }

  // Creates the application on the given ports; dialogs stay reachable through `dialogs`.
  CorvanApplication& Start(TMidiInput& input, TMidiOutput& output) {
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    app = std::make_unique<CorvanApplication>(input, output, std::move(scripted));
    app->Create();
    return *app;
  }

  QTemporaryDir config;
  QTemporaryDir work;
  QString previousDir;
  ErrorReporter previousReporter;
  std::vector<std::string> reports;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<CorvanApplication> app;
};

}  // namespace corvan::testing
