// Nothing lost without asking, on the real window offscreen: the title's mark, and the question
// before Ctrl+X, the close box, New and Open replace edits that are not saved.
#include <QAction>
#include <QCloseEvent>
#include <QTest>

#include "editor/widgets/TAbPositionControl.h"
#include "editor/widgets/TEdit.h"
#include "protocol/PatchFile.h"
#include "protocol/SafeFile.h"
#include "ShellFixture.h"
#include "tests/support/FakeMidiBackend.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

enum class Command { CtrlX, CloseBox, CtrlN };

// The editor with Lead.syx (a copy of the default patch) open, shown and active.
struct OpenEditor {
  OpenEditor() : app(shell.Start(ports.input, ports.output)) {
    path = shell.work.filePath(QStringLiteral("Lead.syx"));
    QFile::copy(shell.work.filePath(QStringLiteral("Default.syx")), path);
    app.Show();
    QVERIFY(QTest::qWaitForWindowActive(&app.Form1()));
    shell.dialogs->paths.push_back(path);
    app.Form1().Open1->trigger();
    knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
  }
  // A knob turned one step: sent, stored, not saved.
  void Edit() {
    knob->setFocus();
    QTest::keyClick(knob, Qt::Key_Up);
  }
  void Run(Command command) {
    switch (command) {
      case Command::CtrlX: QTest::keyClick(knob, Qt::Key_X, Qt::ControlModifier); break;
      case Command::CloseBox: {
        // What the window system sends when the title bar's close box is pressed.
        QCloseEvent close;
        QCoreApplication::sendEvent(app.Form1().windowHandle(), &close);
        break;
      }
      case Command::CtrlN: QTest::keyClick(knob, Qt::Key_N, Qt::ControlModifier); break;
    }
  }
  std::vector<std::uint8_t> FileBytes() const { return ReadRegularFile(path.toStdString()); }

  ShellFixture shell;
  FakePorts ports;
  CorvanApplication& app;
  QString path;
  TAbPositionControl* knob = nullptr;
};

}  // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(SaveChangesAnswer)

class UnsavedChangesTest : public QObject {
  Q_OBJECT
 private slots:
  // The title is today's caption while nothing is unsaved, and marked once something is;
  // a path holding "[*]" is shown as written either way.
  void titleMarksUnsavedChanges_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Lead.syx");
    QTest::newRow("placeholder") << QStringLiteral("Lead[*].syx");
  }
  void titleMarksUnsavedChanges() {
    QFETCH(QString, name);
    OpenEditor editor;
    TForm1& form = editor.app.Form1();
    const QString path = editor.shell.work.filePath(name);
    if (path != editor.path) QVERIFY(QFile::copy(editor.path, path));
    editor.shell.dialogs->paths.push_back(path);
    form.Open1->trigger();
    const QString caption = QStringLiteral("Corvan editor ") + path;
    QCOMPARE(ShownTitle(form), caption);
    editor.Edit();
    QCOMPARE(ShownTitle(form), caption + QLatin1Char('*'));
    form.Save1->trigger();
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
    QCOMPARE(ShownTitle(form), caption);
    editor.Edit();
    form.Undo1->trigger();  // back where it was saved
    QCOMPARE(ShownTitle(form), caption);
  }

  // A knob turned before any New or Open edits the device's own patch, which the editor cannot
  // save: nothing is marked until a patch is loaded, and then its changes are.
  void theStartCaptionIsMarkedOnlyOnceAPatchIsLoaded() {
    ShellFixture shell;
    FakePorts ports;
    CorvanApplication& app = shell.Start(ports.input, ports.output);
    app.Show();
    QVERIFY(QTest::qWaitForWindowActive(&app.Form1()));
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
    auto* knob = app.Form1().findChild<TAbPositionControl*>(QStringLiteral("AmpVol"));
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan Editor"));
    app.Form1().New->trigger();
    QTest::keyClick(knob, Qt::Key_Up);
    QCOMPARE(ShownTitle(app.Form1()), QStringLiteral("Corvan editor*"));
  }

  // With changes, each asks once: Save saves to the current file and goes on, Discard goes on,
  // Cancel leaves everything as it was.
  void asksBeforeChangesAreLost_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<SaveChangesAnswer>("answer");
    const std::pair<const char*, Command> commands[] = {
        {"Ctrl+X", Command::CtrlX}, {"close box", Command::CloseBox}, {"Ctrl+N", Command::CtrlN}};
    const std::pair<const char*, SaveChangesAnswer> answers[] = {{"Save", SaveChangesAnswer::Save},
                                                                 {"Discard", SaveChangesAnswer::Discard},
                                                                 {"Cancel", SaveChangesAnswer::Cancel}};
    for (const auto& [commandName, command] : commands)
      for (const auto& [answerName, answer] : answers)
        QTest::addRow("%s, %s", commandName, answerName) << command << answer;
  }
  void asksBeforeChangesAreLost() {
    QFETCH(Command, command);
    QFETCH(SaveChangesAnswer, answer);
    OpenEditor editor;
    TForm1& form = editor.app.Form1();
    const std::vector<std::uint8_t> original = editor.FileBytes();
    editor.Edit();
    PatchImage edited = editor.app.Session().Image();
    RecomputeChecksums(edited);
    const QString markedTitle = ShownTitle(form);
    editor.shell.dialogs->saveChanges.push_back(answer);

    editor.Run(command);

    QCOMPARE(editor.shell.dialogs->questions, 1);
    QCOMPARE(editor.shell.reports, std::vector<std::string>{});
    QCOMPARE(editor.FileBytes(), answer == SaveChangesAnswer::Save ? edited.Bytes() : original);
    const bool wentOn = answer != SaveChangesAnswer::Cancel;
    if (command == Command::CtrlN) {
      QCOMPARE(ShownTitle(form), wentOn ? QStringLiteral("Corvan editor") : markedTitle);
      QCOMPARE(editor.app.Session().Image().GetParam(200), wentOn ? 50 : 51);
    } else {
      QCOMPARE(form.isVisible(), !wentOn);
    }
    if (!wentOn) QCOMPARE(ShownTitle(form), markedTitle);
  }

  // Without changes nothing is asked: the command does what it always did.
  void asksNothingWithoutChanges_data() {
    QTest::addColumn<Command>("command");
    QTest::newRow("Ctrl+X") << Command::CtrlX;
    QTest::newRow("close box") << Command::CloseBox;
    QTest::newRow("Ctrl+N") << Command::CtrlN;
  }
  void asksNothingWithoutChanges() {
    QFETCH(Command, command);
    OpenEditor editor;
    editor.ports.backend->sent.clear();
    editor.Run(command);
    QCOMPARE(editor.shell.dialogs->questions, 0);
    if (command == Command::CtrlN) {
      QCOMPARE(ShownTitle(editor.app.Form1()), QStringLiteral("Corvan editor"));
      QVERIFY(editor.ports.backend->sent.size() >= 3);
    } else {
      QVERIFY(!editor.app.Form1().isVisible());
    }
  }

  // Save with no file yet goes through Save as; its dialog cancelled keeps the window open.
  void saveAsCancelledKeepsTheWindow() {
    OpenEditor editor;
    TForm1& form = editor.app.Form1();
    form.New->trigger();
    editor.Edit();
    editor.shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Save);
    editor.Run(Command::CtrlX);
    QVERIFY(form.isVisible());
    QCOMPARE(editor.app.Session().Image().GetParam(200), 51);

    // A save that fails is reported and keeps the window too.
    editor.shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Save);
    editor.shell.dialogs->paths.push_back(editor.path + QStringLiteral("/under-a-file.syx"));
    editor.Run(Command::CloseBox);
    QCOMPARE(editor.shell.reports.size(), size_t(1));
    QVERIFY(form.isVisible());
  }

  // A refused file is told before anything is asked, and the edited patch stays: in the window,
  // unsaved, and on the device.
  void aRefusedOpenAsksNothingAndKeepsTheEdit() {
    OpenEditor editor;
    TForm1& form = editor.app.Form1();
    PatchImage refused = editor.app.Session().Image();
    refused.StoreParam(2, 1);
    const QString path = editor.shell.work.filePath(QStringLiteral("Refused.syx"));
    WritePatchFile(path.toStdString(), refused);
    editor.Edit();
    const PatchImage edited = editor.app.Session().Image();
    const QString title = ShownTitle(form);
    editor.shell.dialogs->saveChanges.push_back(SaveChangesAnswer::Discard);
    editor.shell.dialogs->paths.push_back(path);
    QTest::keyClick(editor.knob, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(editor.shell.dialogs->questions, 0);
    QCOMPARE(editor.shell.dialogs->messages, std::vector<QString>{kRejectedPatchText});
    QVERIFY(editor.app.Session().Image() == edited);
    QCOMPARE(ShownTitle(form), title);
    QVERIFY(form.HasUnsavedChanges());
    QVERIFY(editor.knob->isEnabled());
  }
};

QTEST_MAIN(UnsavedChangesTest)
#include "UnsavedChangesTest.moc"
