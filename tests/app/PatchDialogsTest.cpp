// The real file dialogs and the simple message box, driven as a user would: typing a name
// and pressing Enter, answering the overwrite question.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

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

 private:
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<FileDialogs> dialogs;
  std::unique_ptr<QTimer> watchdog;
};

QTEST_MAIN(PatchDialogsTest)
#include "PatchDialogsTest.moc"
