// The real file dialogs and the simple message box, driven as a user would: typing a name
// and pressing Enter, answering the overwrite question.
#include <functional>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/PatchDialogs.h"

using namespace corvan;

namespace {

// Runs act on the first visible modal widget of type W, from inside its own event loop.
template <class W>
void WhenShown(std::function<void(W*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* widget = qobject_cast<W*>(QApplication::activeModalWidget());
    if (!widget || !widget->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(widget);
  });
  timer->start();
}

// Types name into the dialog's file name box and presses Enter.
void TypeAndEnter(QFileDialog* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setFocus();
  edit->setText(name);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Types name key by key, as a user does, so that the name box's completer offers the match,
// and presses Return.
void TypeKeysAndReturn(QFileDialog* dialog, const QString& name, bool* popupShown) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  // The keys go in once the name box has the focus and the folder is listed, as a user sees
  // them before typing: the activation of a dialog just shown can still move the focus, and a
  // file the list picks while the name box has no focus replaces what was typed so far; the
  // folder's model is read in the background.
  auto* model = dialog->findChild<QFileSystemModel*>();
  QVERIFY(model);
  QTRY_VERIFY_WITH_TIMEOUT(model->rowCount(model->index(dialog->directory().absolutePath())) >= 2, 20000);
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  QTest::keyClicks(edit, name);
  QVERIFY(edit->completer());
  // Under load the model can change under the completer (the folder's watcher reports the files
  // made for the test) and take the popup away; the completer then offers again, as it does
  // at the user's next key.
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        if (edit->completer()->popup()->isVisible()) return true;
        edit->completer()->complete();
        return false;
      }(),
      20000);
  *popupShown = true;
  // Return through the window system, which hands it to the popup while that is open.
  QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
}

// The top-level widgets on screen, by class and name, to show in a failure.
QStringList VisibleTopLevels() {
  QStringList shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
  return shown;
}

void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("x");
}

}  // namespace

class PatchDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    dialogs = std::make_unique<FileDialogs>();
    dialogs->OpenDialog().setDirectory(folder->path());
    dialogs->SaveDialog().setDirectory(folder->path());
    // A dialog left open by a failing step must not hang the run.
    watchdog = std::make_unique<QTimer>();
    watchdog->setInterval(20000);
    connect(watchdog.get(), &QTimer::timeout, [] {
      while (QWidget* w = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
          dialog->reject();
        else
          w->close();
        QCoreApplication::processEvents();
      }
    });
    watchdog->start();
  }
  void cleanup() {
    watchdog.reset();
    dialogs.reset();
    folder.reset();
  }

  void filterFromTheOriginalDescription_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("patch files") << kPatchFileFilter
                                 << QStringList{QStringLiteral("Corvan Patch Files (*.syx)"),
                                                QStringLiteral("All files (*)")};
    QTest::newRow("several patterns") << QStringLiteral("Patches|*.syx;*.SYX")
                                      << QStringList{QStringLiteral("Patches (*.syx *.SYX)")};
    QTest::newRow("dangling name") << QStringLiteral("Patches|*.syx|Orphan")
                                   << QStringList{QStringLiteral("Patches (*.syx)")};
  }
  void filterFromTheOriginalDescription() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(NameFilters(filter), expected);
  }

  void lastFilterMatchesNamesWithoutADot() {
    // Why the original's "*.*" is not kept: here it hides every name without a dot.
    QVERIFY(!QDir::match(QStringLiteral("*.*"), QStringLiteral("MYPATCH")));
    QVERIFY(QDir::match(QStringLiteral("*"), QStringLiteral("MYPATCH")));
  }

  void bothDialogsAreSetUpAlike_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("OpenDialog") << false;
    QTest::newRow("SaveDialog") << true;
  }
  void bothDialogsAreSetUpAlike() {
    QFETCH(bool, save);
    QFileDialog& dialog = save ? dialogs->SaveDialog() : dialogs->OpenDialog();
    QCOMPARE(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("syx"));
    QCOMPARE(dialog.nameFilters(), NameFilters(kPatchFileFilter));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("Corvan Patch Files (*.syx)"));
  }

  void openAcceptsANameThatDoesNotExist() {
    WhenShown<QFileDialog>([](QFileDialog* d) { TypeAndEnter(d, QStringLiteral("missing")); });
    const auto path = dialogs->AskOpenPath();
    QVERIFY(path);
    QCOMPARE(*path, QDir(folder->path()).filePath(QStringLiteral("missing.syx")));
  }

  void openReturnsAnExistingFile() {
    Touch(QDir(folder->path()).filePath(QStringLiteral("song.syx")));
    WhenShown<QFileDialog>([](QFileDialog* d) { TypeAndEnter(d, QStringLiteral("song.syx")); });
    const auto path = dialogs->AskOpenPath();
    QVERIFY(path);
    QCOMPARE(*path, QDir(folder->path()).filePath(QStringLiteral("song.syx")));
  }

  void cancelGivesNothing_data() { bothDialogsAreSetUpAlike_data(); }
  void cancelGivesNothing() {
    QFETCH(bool, save);
    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    QVERIFY(!(save ? dialogs->AskSavePath() : dialogs->AskOpenPath()));
  }

  void saveAddsTheSuffix() {
    WhenShown<QFileDialog>([](QFileDialog* d) { TypeAndEnter(d, QStringLiteral("new")); });
    const auto path = dialogs->AskSavePath();
    QVERIFY(path);
    QCOMPARE(*path, QDir(folder->path()).filePath(QStringLiteral("new.syx")));
  }

  // The suffix is added before the question, so typing "old" asks about old.syx.
  void saveAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void saveAsksBeforeReplacing() {
    QFETCH(bool, replace);
    Touch(QDir(folder->path()).filePath(QStringLiteral("old.syx")));
    bool asked = false;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      WhenShown<QMessageBox>([&, d](QMessageBox* box) {
        asked = box->text().contains(QStringLiteral("old.syx"));
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        if (!replace) {
          QTimer::singleShot(50, d, [&, d] {
            stillOpen = d->isVisible();
            d->reject();
          });
        }
      });
      TypeAndEnter(d, QStringLiteral("old"));
    });
    const auto path = dialogs->AskSavePath();
    QVERIFY(asked);
    if (replace) {
      QVERIFY(path);
      QCOMPARE(*path, QDir(folder->path()).filePath(QStringLiteral("old.syx")));
    } else {
      QVERIFY(stillOpen);
      QVERIFY(!path);
    }
  }

  void dialogsRememberTheFolderLastVisited() {
    QDir(folder->path()).mkdir(QStringLiteral("sub"));
    const QString sub = QDir(folder->path()).filePath(QStringLiteral("sub"));
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      d->setDirectory(sub);
      d->reject();
    });
    dialogs->AskOpenPath();
    QCOMPARE(dialogs->OpenDialog().directory().absolutePath(), sub);
  }

  // Nothing of the dialogs is built until one is asked for, and each is built once.
  void eachDialogIsMadeOnItsFirstUse() {
    QWidget window;
    FileDialogs lazy(&window);
    QVERIFY(window.findChildren<QFileDialog*>().isEmpty());
    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    lazy.AskOpenPath();
    QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);
    QCOMPARE(window.findChild<QFileDialog*>()->objectName(), QStringLiteral("OpenDialog"));
    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    lazy.AskOpenPath();
    QCOMPARE(window.findChildren<QFileDialog*>().size(), 1);
    QFileDialog* saveDialog = &lazy.SaveDialog();
    QCOMPARE(&lazy.SaveDialog(), saveDialog);
    QCOMPARE(window.findChildren<QFileDialog*>().size(), 2);
  }

  // A dialog made late starts where one made at start would: in the folder that was the working
  // one then, whatever the other dialog has visited since; and the folder last visited, which the
  // toolkit shares among its dialogs and keeps in its settings, stays the other dialog's.
  void aDialogMadeLateStartsInTheStartFolder_data() { bothDialogsAreSetUpAlike_data(); }
  void aDialogMadeLateStartsInTheStartFolder() {
    QFETCH(bool, save);
    const QString start = QDir(folder->path()).filePath(QStringLiteral("start"));
    const QString visited = QDir(folder->path()).filePath(QStringLiteral("visited"));
    QVERIFY(QDir().mkpath(start) && QDir().mkpath(visited));
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(start));
    FileDialogs late;
    QVERIFY(QDir::setCurrent(folder->path()));
    QFileDialog& first = save ? late.OpenDialog() : late.SaveDialog();
    QCOMPARE(first.directory().absolutePath(), start);
    WhenShown<QFileDialog>([&](QFileDialog* d) {
      d->setDirectory(visited);
      d->reject();
    });
    save ? late.AskOpenPath() : late.AskSavePath();
    QFileDialog& second = save ? late.SaveDialog() : late.OpenDialog();
    QCOMPARE(second.directory().absolutePath(), start);
    QCOMPARE(first.directory().absolutePath(), visited);
    QFileDialog other;  // takes the folder last visited
    QCOMPARE(other.directory().absolutePath(), visited);
  }

  // A name typed key by key pops up the completer; once the dialog has closed, nothing of it
  // stays on screen and the next key goes to the main window, whose Ctrl+S works.
  void typedNameLeavesOnlyTheMainWindow_data() { bothDialogsAreSetUpAlike_data(); }
  void typedNameLeavesOnlyTheMainWindow() {
    QFETCH(bool, save);
    Touch(QDir(folder->path()).filePath(QStringLiteral("lead.syx")));
    Touch(QDir(folder->path()).filePath(QStringLiteral("rhythm.syx")));
    QMainWindow window;
    window.setObjectName(QStringLiteral("Form1"));
    window.resize(400, 300);
    int saves = 0;
    QAction* saveAction = window.addAction(QStringLiteral("Save"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(saveAction, &QAction::triggered, [&] { ++saves; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    dialogs = std::make_unique<FileDialogs>(&window);
    // The dialogs are the window's children here: they go before it.
    const auto dialogsFirst = qScopeGuard([this] { dialogs.reset(); });
    for (QFileDialog* d : {&dialogs->OpenDialog(), &dialogs->SaveDialog()}) d->setDirectory(folder->path());

    // Twice, because the dialogs are kept between uses.
    for (int round = 0; round < 2; ++round) {
      bool popupShown = false;
      WhenShown<QFileDialog>([&](QFileDialog* d) {
        // Save as asks before replacing the file it was given.
        if (save) WhenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        TypeKeysAndReturn(d, QStringLiteral("lead.syx"), &popupShown);
        if (d->isVisible()) d->reject();  // a failed step must not leave the dialog open
      });
      const auto path = save ? dialogs->AskSavePath() : dialogs->AskOpenPath();
      QVERIFY(popupShown);
      QVERIFY(path);
      QCOMPARE(*path, QDir(folder->path()).filePath(QStringLiteral("lead.syx")));
      QCoreApplication::processEvents();
      const QStringList shown = VisibleTopLevels();
      QVERIFY2(shown == QStringList{QStringLiteral("QMainWindow:Form1")}, qPrintable(shown.join(QLatin1Char(' '))));
      QVERIFY(!QApplication::activePopupWidget());
      // The key goes where the system sends it: to the window that has the focus.
      QTRY_COMPARE(QGuiApplication::focusWindow(), window.windowHandle());
      QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_S, Qt::ControlModifier);
      QCOMPARE(saves, round + 1);
    }
  }

  void messageBoxShowsTheTextWithOneOkButton() {
    QString title, text;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Critical;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      buttons = static_cast<int>(box->buttons().size());
      icon = box->icon();
      QTest::keyClick(box, Qt::Key_Return);
    });
    dialogs->ShowMessage(kRejectedPatchText);
    QCOMPARE(title, QStringLiteral("Corvan Editor"));
    QCOMPARE(text, QStringLiteral("Sorry, only DorireZE1 algorythm patches can be edited !"));
    QCOMPARE(buttons, 1);
    QCOMPARE(icon, QMessageBox::NoIcon);
  }

  // "Save changes to the patch?" offers Save (the default, so Enter saves), Discard and Cancel;
  // Escape, like the close box, is Cancel.
  void saveChangesQuestion_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << int(SaveChangesAnswer::Save);
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << int(SaveChangesAnswer::Cancel);
    QTest::newRow("Save") << 0 << int(QMessageBox::Save) << int(SaveChangesAnswer::Save);
    QTest::newRow("Discard") << 0 << int(QMessageBox::Discard) << int(SaveChangesAnswer::Discard);
    QTest::newRow("Cancel") << 0 << int(QMessageBox::Cancel) << int(SaveChangesAnswer::Cancel);
  }
  void saveChangesQuestion() {
    QFETCH(int, key);
    QFETCH(int, button);
    QFETCH(int, answer);
    QString title, text;
    QMessageBox::StandardButtons buttons;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      if (key)
        QTest::keyClick(box, Qt::Key(key));
      else
        box->button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(int(dialogs->AskSaveChanges()), answer);
    QCOMPARE(title, QStringLiteral("Corvan Editor"));
    QCOMPARE(text, QStringLiteral("Save changes to the patch?"));
    QCOMPARE(buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  }

  // Save's refusal in a bank offers Save As... (the default, so Enter takes it) and Cancel;
  // Escape is Cancel.
  void offerOfSaveAs_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Enter") << QStringLiteral("Enter") << true;
    QTest::newRow("Escape") << QStringLiteral("Escape") << false;
    QTest::newRow("Save As...") << QStringLiteral("Save As...") << true;
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
  }
  void offerOfSaveAs() {
    QFETCH(QString, press);
    QFETCH(bool, taken);
    const QString why = NotSavedIntoBankText(QStringLiteral("Live.syx@2"), QStringLiteral("the file is gone"));
    QString title, text;
    QStringList buttons;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle();
      text = box->text();
      for (QAbstractButton* button : box->buttons()) buttons << button->text().remove(QLatin1Char('&'));
      if (press == QStringLiteral("Enter") || press == QStringLiteral("Escape")) {
        QTest::keyClick(box, press == QStringLiteral("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* button : box->buttons())
        if (button->text().remove(QLatin1Char('&')) == press) button->click();
    });
    QCOMPARE(dialogs->OfferSaveAs(why), taken);
    QCOMPARE(title, QStringLiteral("Corvan Editor"));
    QCOMPARE(text, QStringLiteral("Live.syx@2 was not saved: the file is gone. Save as writes the patch to a file of "
                                  "its own."));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save As...")}));
  }

 private:
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<FileDialogs> dialogs;
  std::unique_ptr<QTimer> watchdog;
};

QTEST_MAIN(PatchDialogsTest)
#include "PatchDialogsTest.moc"
