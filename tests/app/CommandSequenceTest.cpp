// Random runs of the window's commands against the simulated Corvan. After every step, once a
// whole patch has been sent, the device's memory equals the window's image, no message the
// device got was rejected, and every control shows the image's value. A failing run prints its
// seed and its steps; CORVAN_SEQUENCE_SEED=n runs that seed alone, CORVAN_SEQUENCE_STEPS=n
// makes each run n steps long. Every new command that sends joins the Command list here.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "device/BlockCopy.h"
#include "editor/widgets/TAbVSlider.h"
#include "librarywindow/LibraryWindow.h"
#include "SimulatedEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// Step draws a command as random_() % kCount, so the values must run from 0 without gaps and
// kCount must stay last. Adding or moving an entry changes what every seed replays.
enum class Command {
  Knob,
  Button,
  ListPick,
  UpDown,
  Name,
  Undo,
  Redo,
  New,
  Open,
  SendPatch,
  Compare,
  SetReference,
  TypedValue,
  DoubleClick,
  PasteBlock,
  KeepOpen,
  LibraryName,
  kCount
};

// The kinds of patch file a run opens.
enum class FileKind {
  // Good and Longer must stay the first two: KeepOpen draws its file with random_() % 2, which
  // gives only the values 0 and 1.
  Good,
  Longer,
  BankCutFirst,
  WrongChecksum,
  Zeros,
  Empty,
  Short,
  Text,
  WrongHeader,
  OtherAlgorithm,
  kCount
};

// The words a step's log line uses for a file. With no default in the switch, a compiler that
// checks enum switches can point out a new kind left without words.
const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Good: return "good";
    case FileKind::Longer: return "two patches";
    case FileKind::BankCutFirst: return "bank whose first patch is cut short";
    case FileKind::WrongChecksum: return "wrong checksums";
    case FileKind::Zeros: return "zeros";
    case FileKind::Empty: return "empty";
    case FileKind::Short: return "300 bytes";
    case FileKind::Text: return "text";
    case FileKind::WrongHeader: return "wrong header";
    case FileKind::OtherAlgorithm: return "algorithm 1";
    case FileKind::kCount: break;
  }
  return "?";
}

// Every kind starts from a random patch, so even Zeros or Empty take a patch's worth of numbers
// from random. Longer and BankCutFirst take a second patch's worth. Changing that shifts all later
// choices of a seed.
Bytes MakeFile(FileKind kind, std::mt19937& random) {
  Bytes bytes = RandomPatch(random).Bytes();
  switch (kind) {
    case FileKind::Good: break;
    case FileKind::Longer: {
      const Bytes second = RandomPatch(random).Bytes();
      bytes.insert(bytes.end(), second.begin(), second.end());
      break;
    }
    // The file has 200 bytes of the first patch, 3 stray bytes and then 423 bytes of the second,
    // 626 in all, so the whole patch begins at index 203.
    case FileKind::BankCutFirst: {
      // Open takes the first whole patch, the second.
      bytes.resize(200);
      bytes.insert(bytes.end(), 3, 0x55);
      const Bytes second = RandomPatch(random).Bytes();
      bytes.insert(bytes.end(), second.begin(), second.end());
      break;
    }
    // The checksum constants count from one, as PatchImage does, and Bytes counts from zero, hence
    // the - 1. Adding 1 or 7 modulo 128 always changes a value of 0 to 127 and keeps it below 128,
    // as a MIDI data byte must be: 127 becomes 0 in the first and 6 in the second.
    case FileKind::WrongChecksum:
      bytes[kFirstChecksumIndex - 1] = static_cast<std::uint8_t>((bytes[kFirstChecksumIndex - 1] + 1) % 128);
      bytes[kSecondChecksumIndex - 1] = static_cast<std::uint8_t>((bytes[kSecondChecksumIndex - 1] + 7) % 128);
      break;
    case FileKind::Zeros: bytes.assign(423, 0); break;
    case FileKind::Empty: bytes.clear(); break;
    case FileKind::Short: bytes.resize(300); break;
    case FileKind::Text: {
      // The line is 31 characters long and goes in whole, so the loop stops after 14 copies at 434
      // bytes: the text is at least as long as a patch, and its length alone does not give it away
      // as too short.
      const std::string text = "Rhythm patch, verse and chorus\n";
      bytes.clear();
      while (bytes.size() < 423) bytes.insert(bytes.end(), text.begin(), text.end());
      break;
    }
    case FileKind::WrongHeader: bytes[1] = 0x43; break;
    case FileKind::OtherAlgorithm: bytes[12] = 1; break;
    case FileKind::kCount: break;
  }
  return bytes;
}

// One run on an editor of its own. Steps calls Step, then Broken, for each command. Every choice,
// the contents of the files included, comes from random_, so a seed repeats the same draws as long
// as the window offers the same controls and library rows at each step.
class Run {
 public:
  // The controls are collected once, by type, and Pick later indexes into these lists, so their
  // order is part of what a seed replays. The form owns the widgets; the pointers hold only as
  // long as editor_ keeps that form.
  explicit Run(unsigned seed) : seed_(seed), random_(seed) {
    for (QWidget* widget : editor_.Form().findChildren<QWidget*>()) {
      if (!editor_.Form().IsControl(widget)) continue;
      if (auto* knob = qobject_cast<TAbPositionControl*>(widget)) knobs_.push_back(knob);
      if (auto* button = qobject_cast<TColor95Button*>(widget)) buttons_.push_back(button);
      if (auto* list = qobject_cast<TComboBox*>(widget)) lists_.push_back(list);
    }
    upDown_ = editor_.Find<TUpDown>("AmpPos");
    name_ = editor_.Find<TEdit>("Patchname");
  }

  // Runs steps commands; the first broken rule ends the run with its seed and steps.
  void Steps(int steps) {
    for (int i = 0; i < steps; ++i) {
      // Counted before the step, so that Broken reads only the lines the device got during this
      // step.
      const std::uint64_t received = editor_.Received();
      Step();
      if (const std::optional<std::string> broken = Broken(received)) {
        QString text =
            QStringLiteral("seed %1, step %2: %3\nsteps:").arg(seed_).arg(i + 1).arg(QString::fromStdString(*broken));
        for (std::size_t n = 0; n < log_.size(); ++n)
          text += QStringLiteral("\n  %1. %2").arg(n + 1).arg(QString::fromStdString(log_[n]));
        // QFAIL returns from Steps, so the list ends with the step that broke the rule.
        QFAIL(qPrintable(text));
      }
    }
  }

 private:
  // Chooses among the widgets a user could reach now, since hidden or disabled ones take no input.
  // With none left it returns null and draws no number; callers must check for null before they
  // note the widget's name.
  template <class T>
  T* Pick(const std::vector<T*>& widgets) {
    // isVisibleTo asks whether the widget would show when the form does, so a control on a hidden
    // page is left out, whether or not the form itself is on the screen.
    std::vector<T*> shown;
    for (T* w : widgets)
      if (w->isVisibleTo(&editor_.Form()) && w->isEnabled()) shown.push_back(w);
    if (shown.empty()) return nullptr;
    return shown[random_() % shown.size()];
  }

  // Draws one command, notes it and carries it out as a user would, through keys, mouse events or
  // the menu's actions. It judges nothing itself: Broken does that afterwards, also for what Fail
  // has stored.
  void Step() {
    const auto command = static_cast<Command>(random_() % static_cast<unsigned>(Command::kCount));
    TForm1& form = editor_.Form();
    switch (command) {
      case Command::Knob: {
        static constexpr std::array<std::pair<Qt::Key, const char*>, 6> kKeys{{{Qt::Key_Up, "Up"},
                                                                               {Qt::Key_Down, "Down"},
                                                                               {Qt::Key_PageUp, "PageUp"},
                                                                               {Qt::Key_PageDown, "PageDown"},
                                                                               {Qt::Key_Home, "Home"},
                                                                               {Qt::Key_End, "End"}}};
        TAbPositionControl* knob = Pick(knobs_);
        if (!knob) return Note("no knob shown");
        const auto& [key, keyName] = kKeys[random_() % kKeys.size()];
        Note("key " + std::string(keyName) + " on " + knob->objectName().toStdString());
        QTest::keyClick(knob, key);
        return;
      }
      // The typed number is a draw of 0 to 280 less 30, so it lies between -30 and 250.
      case Command::TypedValue: {
        TAbPositionControl* knob = Pick(knobs_);
        if (!knob) return Note("no knob shown");
        // Now and then out of the range, which is refused with nothing sent.
        const QString typed = QString::number(static_cast<int>(random_() % 281) - 30);
        Note("type " + typed.toStdString() + " in " + knob->objectName().toStdString());
        knob->OpenValueEditor(typed);
        // Return is pressed only in a value box that is really open. Without one, or with the knob
        // not editing, the step ends here and the usual checks still follow.
        if (QLineEdit* editor = knob->ValueEditor(); editor && knob->Editing()) QTest::keyClick(editor, Qt::Key_Return);
        return;
      }
      case Command::DoubleClick: {
        TAbPositionControl* knob = Pick(knobs_);
        if (!knob) return Note("no knob shown");
        Note("double-click " + knob->objectName().toStdString());
        // On the control, away from its value box: as the window system delivers it.
        const QPointF at(knob->width() / 2.0, qobject_cast<TAbVSlider*>(knob) ? 20.0 : knob->height() - 12.0);
        // A double-click is four events: the second press comes as MouseButtonDblClick, not as
        // another press. The second value of each pair is the set of buttons held after the event,
        // so it is empty for a release.
        for (const auto& [type, buttons] :
             {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
              std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
              std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
          QMouseEvent event(type, at, knob->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
          QApplication::sendEvent(knob, &event);
        }
        return;
      }
      case Command::Button: {
        TColor95Button* button = Pick(buttons_);
        if (!button) return Note("no button shown");
        Note("click " + button->objectName().toStdString());
        QTest::keyClick(button, Qt::Key_Space);
        return;
      }
      case Command::ListPick: {
        TComboBox* list = Pick(lists_);
        // The count is checked before the draw below, which would otherwise divide by zero on an
        // empty list.
        if (!list || list->count() == 0) return Note("no list shown");
        const int index = static_cast<int>(random_() % static_cast<unsigned>(list->count()));
        Note("pick item " + std::to_string(index) + " of " + list->objectName().toStdString());
        list->setCurrentIndex(index);
        // Qt emits activated only when the user picks an item, not from setCurrentIndex, so the
        // pick has to be completed by hand.
        emit list->activated(index);
        return;
      }
      case Command::UpDown: {
        if (!upDown_->isEnabled()) return Note("AmpPos not enabled");
        const bool up = random_() % 2 == 0;
        Note(std::string("AmpPos arrow ") + (up ? "up" : "down"));
        upDown_->ClickArrow(up);
        return;
      }
      case Command::Name: {
        // Takes 0 to 15 characters from 0x20 to 0x7E (0x20 + 94), the printable ASCII. 14 and 15
        // are longer than the 13 that SetNameInLibrary stops at. With 0 nothing is typed, and the
        // old name stays, selected.
        std::string text(random_() % 16, ' ');
        for (char& c : text) c = static_cast<char>(0x20 + random_() % 95);
        Note("type \"" + text + "\" over the name");
        name_->setFocus();
        name_->selectAll();
        QTest::keyClicks(name_, QString::fromLatin1(text.c_str()));
        return;
      }
      case Command::Undo:
        Note("Undo");
        form.Undo1->trigger();
        return;
      case Command::Redo:
        Note("Redo");
        form.Redo1->trigger();
        return;
      case Command::New:
        Note("New, discarding changes");
        // The answer has to be in place before the trigger, which may ask at once. Assigning the
        // list, not adding to it, also drops an answer that an earlier step left unused.
        editor_.shell.dialogs->saveChanges = {SaveChangesAnswer::Discard};
        form.New->trigger();
        return;
      case Command::Open: {
        const auto kind = static_cast<FileKind>(random_() % static_cast<unsigned>(FileKind::kCount));
        const Bytes bytes = MakeFile(kind, random_);
        // log_ still holds only the earlier steps, so size() + 1 is this step's number: step 7
        // writes step7.syx. The file must be written before Note, and each step's file keeps a
        // name of its own, which the library's scan then finds.
        const QString path = editor_.Write(QStringLiteral("step%1.syx").arg(log_.size() + 1), bytes);
        Note("Open a " + std::string(FileKindName(kind)) + " file, discarding changes");
        editor_.Open(path);
        return;
      }
      case Command::SendPatch:
        Note("Send Patch");
        editor_.App().Form1().SendPatch1->trigger();
        return;
      case Command::Compare:
        // Comparing is read before the trigger, so the log tells which way this switch goes.
        Note(form.Comparing() ? "Compare, back to the edit" : "Compare, to the reference");
        form.Compare1->trigger();
        return;
      case Command::SetReference:
        Note("Set as Reference");
        form.SetReference1->trigger();
        return;
      case Command::PasteBlock: {
        // A block of another patch, as another editor's JSON or as its text, or the window's
        // own block copied a moment ago (which sends nothing).
        const std::vector<device::Block> blocks = device::CopyableBlocks();
        // Block, other patch and form of the clipboard are drawn in this order. The other patch is
        // drawn even when the window's own block is pasted, so the three cases use the same count
        // of numbers.
        const device::Block block = blocks[random_() % blocks.size()];
        const std::string name(device::BlockName(block));
        const PatchImage other = RandomPatch(random_);
        auto* data = new QMimeData;
        switch (random_() % 3) {
          case 0:
            data->setData(QStringLiteral("application/x-corvan-block+json"),
                          QByteArray::fromStdString(device::BlockJson(block, other)));
            Note("Paste Block " + name + ", another patch's as JSON");
            break;
          case 1:
            data->setText(QString::fromStdString(device::BlockText(block, other)));
            Note("Paste Block " + name + ", another patch's as text");
            break;
          default:
            data->setText(QString::fromStdString(device::BlockText(block, form.Session().Image())));
            Note("Paste Block " + name + ", the window's own");
            break;
        }
        // The clipboard takes ownership of data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        // The action is looked up as PasteBlock followed by the letters of the block's name;
        // spaces, digits and signs drop out. The result is used unchecked, so each block in
        // CopyableBlocks needs an action with such an object name.
        QString word = QString::fromStdString(name);
        word.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        form.findChild<QAction*>(QStringLiteral("PasteBlock") + word)->trigger();
        return;
      }
      case Command::KeepOpen: {
        // A library row's audition with some blocks kept, as the library window opens it.
        std::vector<device::Block> keep;
        std::string names;
        // Each block is kept with a chance of one in three, so keep may be empty, or may hold
        // every block.
        for (const device::Block block : device::CopyableBlocks())
          if (random_() % 3 == 0) {
            keep.push_back(block);
            names += " " + std::string(device::BlockName(block));
          }
        // Only Good and Longer can come up here. In both, patch 1 is whole, and patch 1 is the one
        // asked for below.
        const Bytes bytes = MakeFile(static_cast<FileKind>(random_() % 2), random_);
        const QString path = editor_.Write(QStringLiteral("step%1.syx").arg(log_.size() + 1), bytes);
        Note("Audition from the library, keeping" + (names.empty() ? std::string(" nothing") : names) +
             ", discarding changes");
        editor_.shell.dialogs->saveChanges = {SaveChangesAnswer::Discard};
        form.LeaveCompare();
        editor_.App().Commands().OpenLibraryPatch(path.toStdString(), 1, keep);
        return;
      }
      case Command::LibraryName: return SetNameInLibrary();
      case Command::kCount: break;
    }
  }

  // The library window's Set Patch Name, on the row of the patch open in the window (which
  // takes the name as typed) or, now and then, on another row (which leaves the window as it is).
  void SetNameInLibrary() {
    LibraryWindow& library = Library();
    // Read before Rescan, so that the wait ends only when the count has risen. The rescan brings
    // in the files that earlier steps wrote; qWaitFor keeps the event loop going meanwhile.
    const int scans = library.ScansDone();
    library.Rescan();
    if (!QTest::qWaitFor([&] { return library.ScansDone() > scans; }, 10000))
      return Fail("the library's scan of the work folder did not end within 10 s");
    const LibraryModel& model = library.Model();
    // Source model rows, split by whether the window has that patch open. Rows with problems are
    // left out of others, but not out of current.
    std::vector<int> current, others;
    for (int r = 0; r < model.rowCount(); ++r) {
      const library::PatchRef& ref = model.Row(r).ref;
      if (editor_.App().Commands().IsCurrentPatch(ref.path, ref.number))
        current.push_back(r);
      else if (model.Row(r).problems.empty())
        others.push_back(r);
    }
    // With rows of both sorts, the window's patch is taken two times in three; with one sort, that
    // one. With neither, from is the empty others and the step ends with a note. A number is drawn
    // only when both have rows.
    const bool onCurrent = !current.empty() && (others.empty() || random_() % 3 != 0);
    const std::vector<int>& from = onCurrent ? current : others;
    if (from.empty()) return Note("Set Patch Name in the library: no row listed");
    const int row = from[random_() % from.size()];
    // Between 1 and 13 characters, so the new name is never empty, though it may be all spaces.
    std::string name(1 + random_() % 13, ' ');
    for (char& c : name) c = static_cast<char>(0x20 + random_() % 95);
    Note("Set Patch Name \"" + name + "\" in the library on " + model.Row(row).Name() +
         (onCurrent ? ", the window's patch" : ", another patch"));
    // Selected alone, with no current row: the row is not auditioned.
    QTableView& view = *library.View();
    view.selectionModel()->clearCurrentIndex();
    // The view shows the rows through a sorting proxy, so a row number of the model has to be
    // mapped to the proxy before it can be selected. Rows extends the selection from column 0 to
    // the whole row.
    view.selectionModel()->select(static_cast<QSortFilterProxyModel*>(view.model())->mapFromSource(model.index(row, 0)),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Both are read before the rename: the name to compare with when another row is renamed, and
    // the count by which a new message from the library is noticed.
    const QString before = name_->Text();
    const std::size_t told = editor_.shell.dialogs->messages.size();
    library.SetPatchNameOfSelected(QString::fromLatin1(name.c_str()));
    bool done = false;
    // The rename may still be at work when the call above returns. The callback tells when it has
    // ended; only then are messages and the name field worth checking.
    library.AfterPendingWork([&] { done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return Fail("Set Patch Name did not end within 10 s");
    if (editor_.shell.dialogs->messages.size() > told)
      return Fail("the library said: " + editor_.shell.dialogs->messages.back().toStdString());
    const QString expected = onCurrent ? QString::fromLatin1(name.c_str()) : before;
    // The window may take up the new name a little later, so this waits for it. Names are padded
    // with spaces and a random one may begin or end with some, so both sides are compared trimmed.
    if (!QTest::qWaitFor([&] { return name_->Text().trimmed() == expected.trimmed(); }, 5000))
      return Fail("the name field shows \"" + name_->Text().toStdString() + "\", not \"" + expected.toStdString() +
                  "\"");
    view.selectionModel()->clearSelection();
  }

  // The library window on the work folder, its database in a folder of the run's own.
  LibraryWindow& Library() {
    // Opened at the first use and kept for the rest of the run. XDG_DATA_HOME must be set before
    // OpenLibrary, so that the database goes into data_. The variable belongs to the whole
    // process; each run sets it anew to its own folder.
    if (!editor_.App().Library()) {
      qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
      editor_.App().OpenLibrary();
      editor_.App().Library()->AddFolder(editor_.shell.work.path().toStdString());
    }
    return static_cast<LibraryWindow&>(*editor_.App().Library());
  }

  void Note(std::string step) { log_.push_back(std::move(step)); }
  // Only stores the reason. The step returns as usual, and Broken reports it before any other
  // rule.
  void Fail(std::string why) { failed_ = std::move(why); }

  // The first rule broken after a step, or nothing if all hold. received is the device's count
  // from before the step. The order matters: a failed wait or an error report comes before the
  // differences it may have caused.
  std::optional<std::string> Broken(std::uint64_t received) {
    if (failed_) return failed_;
    if (!editor_.shell.reports.empty()) return "error report: " + editor_.shell.reports.front();
    const std::vector<std::string> rejected = Rejections(editor_.LinesSince(received));
    if (!rejected.empty()) return "the device " + rejected.front();
    // Before a patch is loaded the window shows its start state over the zero image, and the
    // device plays a patch of its own: nothing to compare yet.
    if (!editor_.App().Commands().PatchLoaded()) return std::nullopt;
    if (auto difference = editor_.MemoryDifference()) return "memory and image differ at " + *difference;
    const TForm1& form = editor_.Form();
    // While comparing, the window must show the reference itself. Both images are compared as the
    // device memory they stand for.
    if (form.Comparing() &&
        device::MemoryFromImage(form.Reference().value()) != device::MemoryFromImage(editor_.Form().Session().Image()))
      return std::string("the reference is shown, but the image is not the reference");
    return editor_.ControlDifference();
  }

  unsigned seed_;
  std::mt19937 random_;
  // Owns the form whose widgets the pointers below refer to.
  SimulatedEditor editor_;
  std::vector<TAbPositionControl*> knobs_;
  std::vector<TColor95Button*> buttons_;
  std::vector<TComboBox*> lists_;
  TUpDown* upDown_ = nullptr;
  TEdit* name_ = nullptr;
  std::vector<std::string> log_;
  std::optional<std::string> failed_;
  QTemporaryDir data_;
};

// Gives otherwise when the variable is unset, empty or not a number that fits an int. A plain 0
// counts as a number and is returned.
int EnvironmentNumber(const char* name, int otherwise) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : otherwise;
}

}  // namespace

class CommandSequenceTest : public QObject {
  Q_OBJECT
 private slots:
  // Fixed seeds, so that a run fails or passes every time; 4 runs of 300 steps.
  void randomCommandsKeepDeviceAndWindowEqual_data() {
    QTest::addColumn<unsigned>("seed");
    // -1 stands for no choice, so seed 0 can be asked for too. A seed above the range of int, such
    // as 3000000000, is not read, and the fixed seeds run.
    const int chosen = EnvironmentNumber("CORVAN_SEQUENCE_SEED", -1);
    if (chosen >= 0) {
      QTest::newRow("chosen") << static_cast<unsigned>(chosen);
      return;
    }
    for (unsigned seed : {1u, 22u, 423u, 2026u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  void randomCommandsKeepDeviceAndWindowEqual() {
    QFETCH(unsigned, seed);
    Run run(seed);
    // The QFAIL in Steps leaves only Steps, so this call has to stay last: whatever followed it
    // would run after a failure as well.
    run.Steps(EnvironmentNumber("CORVAN_SEQUENCE_STEPS", 300));
  }
};

QTEST_MAIN(CommandSequenceTest)
#include "CommandSequenceTest.moc"
