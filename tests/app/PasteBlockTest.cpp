// Copy Block and Paste Block on the editor's own simulated Corvan: a paste sends each address
// that changes once, in address order (the WAH type before its knobs), is one undo step, and
// leaves the device playing what the window shows; a refused text changes and sends nothing.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include "data/DefaultPatch.h"
#include "device/BlockCopy.h"
#include "device/Compare.h"
#include "SimulatedEditor.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// Drives a simulated editor through opening, copying and pasting, and checks after each step what
// the window holds, which addresses were sent and what the simulated device ended up with. Patches
// go in through files and blocks through the clipboard. The expected result is worked out apart
// from the paste, by merging the block into the opened image and listing the device addresses that
// differ. Order matters: a patch must be open before the block commands are enabled, and the
// recorder of sent addresses is made after opening, so that the opening is not counted.
std::vector<std::int32_t> Differing(const PatchImage& a, const PatchImage& b) {
  return device::DifferingAddresses(device::MemoryFromImage(a), device::MemoryFromImage(b));
}

// Each difference is empty when the device agrees with the window. A failing QVERIFY2 returns from
// this helper only, so the calling test runs on with the failure recorded.
void ExpectDevicePlaysTheWindow(SimulatedEditor& editor) {
  const std::optional<std::string> memory = editor.MemoryDifference();
  // The message argument can be evaluated even when the check passes, so an empty optional must
  // not be dereferenced in it.
  QVERIFY2(!memory, memory ? memory->c_str() : "");
  const std::optional<std::string> control = editor.ControlDifference();
  QVERIFY2(!control, control ? control->c_str() : "");
}

// A negative type leaves the patch as it is, which the rows of the other blocks use. Otherwise the
// type is stored before the knobs are looked up, because which of them have an address depends on
// the memory handed to AddressIn.
PatchImage WithWahType(PatchImage image, int type) {
  if (type < 0) return image;
  device::DeviceMemory memory = device::MemoryFromImage(image);
  memory.Store(device::Row(device::ParamId::WAHType).address, type);
  // The knobs the type places, within their ranges wherever they now stand.
  for (const device::ParamId id :
       {device::ParamId::WAH1, device::ParamId::WAH2, device::ParamId::WAHMode, device::ParamId::WAHPolarity})
    if (const std::int32_t address = device::AddressIn(id, memory); address != device::kNoAddress)
      memory.Store(address, std::min(memory.Value(address), device::Row(id).deviceMax));
  return device::ImageFromMemory(memory);
}

// Ends the whole run on an unknown name, so callers can use the result without a null check.
QAction* Item(TForm1& form, const QString& name) {
  auto* action = form.findChild<QAction*>(name);
  if (!action) qFatal("no menu item %s", qPrintable(name));
  return action;
}

// Leaves plain text alone on the clipboard, so that a paste finds no block in the editor's own
// format. The clipboard takes ownership of the QMimeData, so it is not deleted here.
void PutText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

// Lets a Block travel through the test table as a QVariant, which addColumn and QFETCH need. It
// must stand outside any namespace.
Q_DECLARE_METATYPE(device::Block)

class PasteBlockTest : public QObject {
  Q_OBJECT
 private slots:
  void beforeAnyPatchTheBlockCommandsWait() {
    SimulatedEditor editor;
    QVERIFY(!editor.Form().CopyBlock1->isEnabled());
    QVERIFY(!editor.Form().PasteBlock1->isEnabled());
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    QVERIFY(editor.Form().CopyBlock1->isEnabled());
    QVERIFY(editor.Form().PasteBlock1->isEnabled());
  }

  // Copied from one patch in the window, pasted into another: the JSON as copied, or only the
  // text lines (another program's clipboard, a person's editor).
  void pasteOfEachBlock_data() {
    QTest::addColumn<device::Block>("block");
    QTest::addColumn<int>("fromWahType");
    QTest::addColumn<int>("intoWahType");
    QTest::addColumn<bool>("textOnly");
    struct Row {
      const char* name;
      device::Block block;
      int from, into;
    };
    const Row rows[] = {{"Compressor", device::Block::Compressor, -1, -1},
                        {"WAH Auto into Auto", device::Block::Wah, 1, 1},
                        {"WAH Pedal into Auto", device::Block::Wah, 0, 1},
                        {"WAH Auto into Pedal", device::Block::Wah, 1, 0},
                        {"Pre-Amp", device::Block::PreAmp, -1, -1},
                        {"EQ", device::Block::Eq, -1, -1},
                        {"Noise Suppressor", device::Block::NoiseSuppressor, -1, -1},
                        {"Delay", device::Block::Delay, -1, -1},
                        {"Chorus", device::Block::Chorus, -1, -1},
                        {"Reverb", device::Block::Reverb, -1, -1},
                        {"Main", device::Block::Main, -1, -1}};
    // Eleven rows, each as JSON and as text, give 22 cases. A WAH type of -1 keeps whatever type
    // the random patch has.
    for (const Row& r : rows)
      for (const bool textOnly : {false, true})
        QTest::newRow(qPrintable(QString::fromLatin1(r.name) + (textOnly ? " as text" : " as JSON")))
            << r.block << r.from << r.into << textOnly;
  }
  void pasteOfEachBlock() {
    QFETCH(device::Block, block);
    QFETCH(int, fromWahType);
    QFETCH(int, intoWahType);
    QFETCH(bool, textOnly);
    // The seed depends on the block and the WAH types but not on textOnly, so both forms of a row
    // run on the same two patches and a failure can be repeated. A negative sum simply wraps to a
    // large unsigned seed.
    std::mt19937 random(static_cast<std::uint32_t>(static_cast<int>(block) * 7 + fromWahType * 3 + intoWahType));
    const PatchImage source = WithWahType(RandomPatch(random), fromWahType);
    const PatchImage into = WithWahType(RandomPatch(random), intoWahType);
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Source.syx"), source.Bytes()));
    form.CopyBlock(block);
    // Putting the text back by itself drops the JSON that CopyBlock stored beside it.
    if (textOnly) PutText(QGuiApplication::clipboard()->mimeData()->text());
    editor.Open(editor.Write(QStringLiteral("Into.syx"), into.Bytes()));
    const PatchImage opened = form.Session().Image();
    const PatchImage expected = device::WithBlockFrom(opened, block, source);
    // Guards against an empty test: if both patches held the same block, a paste that did nothing
    // would pass.
    QVERIFY(!Differing(opened, expected).empty());

    SentAddresses sent(editor);
    form.PasteBlock(block);
    QCOMPARE(sent.Take(), Differing(opened, expected));
    QCOMPARE(form.Session().Image().Bytes(), expected.Bytes());
    QVERIFY(form.HasUnsavedChanges());
    ExpectDevicePlaysTheWindow(editor);
    QCOMPARE(form.History().Size(), std::size_t{1});

    form.Undo();
    // Undo sends the same addresses from last to first, so the expected list is turned round.
    std::vector<std::int32_t> back = Differing(opened, expected);
    std::reverse(back.begin(), back.end());
    QCOMPARE(sent.Take(), back);
    QCOMPARE(device::MemoryFromImage(form.Session().Image()), device::MemoryFromImage(opened));
    ExpectDevicePlaysTheWindow(editor);
    form.Redo();
    QCOMPARE(sent.Take(), Differing(opened, expected));
    ExpectDevicePlaysTheWindow(editor);

    // A second paste finds everything there and sends nothing.
    form.PasteBlock(block);
    // Take hands over what was sent since the last Take, so this list covers the second paste
    // alone.
    QCOMPARE(sent.Take(), std::vector<std::int32_t>{});
    QVERIFY(editor.shell.reports.empty());
  }

  void onlyWhatChangesIsSent() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    SentAddresses sent(editor);
    PutText(QStringLiteral("AmpVol=50\nAmpBass=61\nAmpType=CLEAN TWIN\n"));
    form.PasteBlock(device::Block::PreAmp);
    // Three names are pasted but one address goes out: the default patch already has AmpVol at 50
    // and the type CLEAN TWIN, so only AmpBass, at 202, changes.
    QCOMPARE(sent.Take(), std::vector<std::int32_t>{202});
    ExpectDevicePlaysTheWindow(editor);
  }

  // Texts a person may have edited: each is refused with a message that names what is wrong,
  // and the window, the device and the history stay as they were.
  void refusedTexts_data() {
    QTest::addColumn<device::Block>("block");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    QTest::newRow("out of range") << device::Block::PreAmp << "AmpVol=60\nAmpBass=101"
                                  << "Paste Pre-Amp Block: line 2: AmpBass: 101 is outside 0 to 100";
    QTest::newRow("unknown name") << device::Block::Reverb << "RevTime=2.0 s"
                                  << "Paste Reverb Block: line 1: unknown parameter 'RevTime'; did you mean "
                                     "ReverbTime (Reverb Time)?";
    QTest::newRow("another block's") << device::Block::Delay << "DelayFeedback=40\nChorusLevel=80"
                                     << "Paste Delay Block: line 2: ChorusLevel is a parameter of the Chorus "
                                        "block, not of the Delay block";
    // The JSON goes in as plain text here, and is still recognised as a block and refused for
    // being the wrong one.
    QTest::newRow("JSON of another block")
        << device::Block::Delay << QString::fromStdString(device::BlockJson(device::Block::Chorus, MakeDefaultPatch()))
        << "Paste Delay Block: the clipboard holds the Chorus block, not the Delay block";
    QTest::newRow("empty") << device::Block::Eq << ""
                           << "Paste EQ Block: the clipboard holds no NAME=VALUE lines of the EQ block";
  }
  void refusedTexts() {
    QFETCH(device::Block, block);
    QFETCH(QString, text);
    QFETCH(QString, report);
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    const PatchImage before = form.Session().Image();
    const std::uint64_t received = editor.Received();
    PutText(text);
    // Menu items are named after the block with everything but letters removed, so "Pre-Amp" is
    // reached as PasteBlockPreAmp.
    Item(form, QStringLiteral("PasteBlock") + QString::fromLatin1(device::BlockName(block).data())
                                                  .remove(QRegularExpression(QStringLiteral("[^A-Za-z]"))))
        ->trigger();
    QCOMPARE(editor.shell.reports, (std::vector<std::string>{report.toStdString()}));
    // The count was taken after the file was opened, so an equal count means that the refused
    // paste sent nothing.
    QCOMPARE(editor.Received(), received);
    QCOMPARE(form.Session().Image().Bytes(), before.Bytes());
    QCOMPARE(form.History().Size(), std::size_t{0});
    ExpectDevicePlaysTheWindow(editor);
  }

  // The block under the mouse: a right-click on a knob of the Delay panel offers the Delay.
  void rightClickOffersThePanelsBlock() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    auto* knob = editor.Find<QWidget>("DelayFeedback");
    QCOMPARE(form.BlockUnder(knob), std::optional<device::Block>(device::Block::Delay));
    QCOMPARE(form.BlockUnder(editor.Find<QWidget>("Patchname")), std::optional<device::Block>(device::Block::Main));
    const QPoint at = knob->rect().center();
    // The event is sent straight to the knob, with both the local and the global position, as a
    // real right-click would carry them.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, knob->mapToGlobal(at));
    QCoreApplication::sendEvent(knob, &click);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("BlockMenu"));
    QVERIFY(menu);
    QStringList items;
    for (const QAction* a : menu->actions()) items << a->text();
    QCOMPARE(items, (QStringList{"Copy Delay Block", "Paste Delay Block"}));
    menu->actions().front()->trigger();
    // Copy fills two clipboard formats, JSON under the editor's own type and readable lines as
    // text; both are compared with the image in the session.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("application/x-corvan-block+json")),
             QByteArray::fromStdString(device::BlockJson(device::Block::Delay, form.Session().Image())));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(device::BlockText(device::Block::Delay, form.Session().Image())));
    menu->close();
  }

  // While the reference is shown, a paste goes into the edit: Compare switches back first.
  void pasteWhileComparingGoesIntoTheEdit() {
    SimulatedEditor editor;
    TForm1& form = editor.Form();
    editor.Open(editor.Write(QStringLiteral("Rhythm.syx"), MakeDefaultPatch().Bytes()));
    PutText(QStringLiteral("RevFXLev=77"));
    editor.Find<TAbPositionControl>("AmpVol")->setFocus();
    // One step up takes AmpVol, at address 200, from 50 to 51. This makes the edit differ from the
    // reference, so the 51 checked at the end shows which of the two received the paste.
    QTest::keyClick(editor.Find<TAbPositionControl>("AmpVol"), Qt::Key_Up);
    form.Compare();
    QVERIFY(form.Comparing());
    form.PasteBlock(device::Block::Reverb);
    QVERIFY(!form.Comparing());
    QCOMPARE(form.Session().Image().GetParam(device::Row(device::ParamId::RevFXLev).address), 77);
    QCOMPARE(form.Session().Image().GetParam(200), 51);
    ExpectDevicePlaysTheWindow(editor);
  }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it, or the test does not link.
QTEST_MAIN(PasteBlockTest)
#include "PasteBlockTest.moc"
