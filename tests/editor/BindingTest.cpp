// Binding of controls to parameters in both directions: what each kind of control sends, what a
// refresh sets from the image and re-sends, the patch name, enabling, and failing sends.
#include <QTest>

#include "editor/Catalogue.h"
#include "tests/support/CatalogueFacts.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// An image in which every control stands somewhere other than where the window starts it, with
// the WAH type Auto so that the WAH knobs are read from 184 and 186.
void FillMovingImage(WindowFixture& w) {
  int value = 1;
  for (const ControlSpec& row : Catalogue()) {
    if (row.Tag() < 0) continue;
    if (row.IsKnobOrSlider()) {
      // Inside the range, away from the start position.
      const int span = row.highestPosition - row.lowestPosition;
      int position = row.lowestPosition + (value++ % span);
      if (position == row.startPosition) position = position == row.highestPosition ? position - 1 : position + 1;
      const int device = int(device::ToDevice(
          row.Device().conversion,
          row.Kind() == device::Control::Knob && row.Device().conversion == device::Conversion::Double ? position / 2.0
                                                                                                       : position));
      w.Put(row.Tag(), device);
    } else if (row.IsButton()) {
      w.Put(row.Tag(), 1);
    } else if (row.Kind() == device::Control::List) {
      w.Put(row.Tag(), 2);
    }
  }
  // The Auto-mode WAH knobs, and what the Pedal addresses hold (the WAH mode and polarity).
  w.Put(184, 33);
  w.Put(186, 66);
  w.Put(180, 1);
  w.Put(182, 0);
}

// What a knob shows of its value: its read-out label where it has one, else its value box.
QString KnobShows(WindowFixture& w, const char* knob) {
  const ControlSpec& row = *FindSpec(knob);
  if (row.readOut.name) return w.Label(row.readOut.name)->Text();
  return w.Position(knob)->BoxText();
}

}  // namespace

class BindingTest : public QObject {
  Q_OBJECT
 private slots:
  void everyTagIsTheDeviceRowsAddress();
  void knobsAndSlidersSendTheirEnds_data();
  void knobsAndSlidersSendTheirEnds();
  void halfStepsAndOffsetValues_data();
  void halfStepsAndOffsetValues();
  void refreshSetsEachConversionBack_data();
  void refreshSetsEachConversionBack();
  void listsSendTheirIndex_data();
  void listsSendTheirIndex();
  void refreshSelectsListItems_data();
  void refreshSelectsListItems();
  void rateKnobsBlankTheirLists();
  void pickedNoteValueShowsOnItsKnob_data();
  void pickedNoteValueShowsOnItsKnob();
  void refreshedNoteValueShowsOnItsKnob_data();
  void refreshedNoteValueShowsOnItsKnob();
  void upDownSendsItsPosition();
  void refreshMovesOnlyWhatDiffers();
  void refreshOfTheSameImageTwiceSendsNothing();
  void refreshReadsWahKnobsFromTheTypeJustLoaded();
  void noteValueOnARateKnob();
  void malformedImage();
  void typingTheNameSendsAllThirteen();
  void nameRoundTrip_data();
  void nameRoundTrip();
  void nameCharacterOfCodeZeroIsABlankInItsPlace();
  void nameRefusesCharactersOutsideLatin1();
  void refreshWritesTheNameWithoutSending();
  void enableControls();
  void disabledControlsAreStillRefreshed();
  void failingSendStopsTheRefresh();
  void failingSendInAKeyIsReportedOnce();
  void failingSendInAPickOrAName();
};

// What every control carries in its tag comes from the device table: its row's address, and for
// the WAH knobs under Auto their other address; at start (Auto shown), after a refresh of each
// WAH type and after a click to Pedal.
void BindingTest::everyTagIsTheDeviceRowsAddress() {
  const auto check = [](WindowFixture& w, bool wahAuto, const char* when) {
    int tagged = 0;
    for (const ControlSpec& row : Catalogue()) {
      QWidget* control = w.Widget(row.Name());
      if (row.Kind() == device::Control::NameEdit || row.Kind() == device::Control::PositionEdit) {
        QVERIFY2(!control->property("Tag").isValid(), row.Name());
        continue;
      }
      const device::ParamRow& d = row.Device();
      const bool moved = wahAuto && d.mode == device::ModeRule::WahAddress;
      QVERIFY2(Tag(control) == (moved ? d.otherAddress : d.address),
               qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(row.Name()), QLatin1String(when))));
      ++tagged;
    }
    QCOMPARE(tagged, kControls - kNameEdits);
  };
  WindowFixture w;
  check(w, true, "at start");
  const int wahType = device::Row(device::ParamId::WAHType).address;
  w.Put(wahType, 0);
  w.Form().RefreshControls();
  check(w, false, "after a refresh to Pedal");
  w.Put(wahType, 1);
  w.Form().RefreshControls();
  check(w, true, "after a refresh to Auto");
  QTest::mouseClick(w.Button("WAHType"), Qt::LeftButton);
  check(w, false, "after a click to Pedal");
}

void BindingTest::knobsAndSlidersSendTheirEnds_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("lowest");
  QTest::addColumn<int>("highest");
  QTest::newRow("AmpVol") << "AmpVol" << 200 << 0 << 100;
  QTest::newRow("CompTone") << "CompTone" << 172 << 0 << 100;
  QTest::newRow("LoEQ") << "LoEQ" << 226 << 0 << 40;
  QTest::newRow("EQLevel") << "EQLevel" << 242 << 0 << 40;
  QTest::newRow("HiMidQ") << "HiMidQ" << 236 << 0 << 5;
  QTest::newRow("LoMidf") << "LoMidf" << 228 << 0 << 20;
  QTest::newRow("MainBMP") << "MainBMP" << 352 << 40 << 252;
  QTest::newRow("AmpMicSet") << "AmpMicSet" << 216 << 0 << 10;
  QTest::newRow("ChorusPreDel") << "ChorusPreDel" << 324 << 0 << 80;
  QTest::newRow("PreDelay") << "PreDelay" << 338 << 0 << 100;
  QTest::newRow("ReverbTime") << "ReverbTime" << 336 << 1 << 100;
  QTest::newRow("AbDial3") << "AbDial3" << 314 << 0 << 120;
  QTest::newRow("DelayTime") << "DelayTime" << 304 << 0 << 90;
  QTest::newRow("RevDens") << "RevDens" << 344 << 0 << 10;
}

void BindingTest::knobsAndSlidersSendTheirEnds() {
  QFETCH(QString, control);
  QFETCH(int, address);
  QFETCH(int, lowest);
  QFETCH(int, highest);
  WindowFixture w;
  auto* c = w.Form().Find<TAbPositionControl>(control);
  QTest::keyClick(c, Qt::Key_End);
  QTest::keyClick(c, Qt::Key_Home);
  QCOMPARE(w.Messages().size(), std::size_t(2));
  QCOMPARE(w.Messages()[0], (Sent{address, highest}));
  QCOMPARE(w.Messages()[1], (Sent{address, lowest}));
  // Stored after sending.
  QCOMPARE(w.Stored(address), lowest);
}

void BindingTest::halfStepsAndOffsetValues_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("sent");
  QTest::newRow("ChorusPreDel 0.5") << "ChorusPreDel" << 1 << 1;
  QTest::newRow("ChorusPreDel 2.5") << "ChorusPreDel" << 5 << 5;
  QTest::newRow("PreDelay 1") << "PreDelay" << 1 << 1;
  QTest::newRow("PreDelay 50") << "PreDelay" << 50 << 50;
  QTest::newRow("PreDelay 99") << "PreDelay" << 99 << 99;
  QTest::newRow("HiMidf -19") << "HiMidf" << -19 << 1;
  QTest::newRow("HiMidf -1") << "HiMidf" << -1 << 19;
  QTest::newRow("HiMidf 0") << "HiMidf" << 0 << 20;
  QTest::newRow("CompTone -1") << "CompTone" << -1 << 49;
  QTest::newRow("HiMidQ -16") << "HiMidQ" << -16 << 4;
}

void BindingTest::halfStepsAndOffsetValues() {
  QFETCH(QString, control);
  QFETCH(int, position);
  QFETCH(int, sent);
  WindowFixture w;
  auto* c = w.Form().Find<TAbPositionControl>(control);
  c->SetPosition(position);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{Tag(c), sent}}));
}

void BindingTest::refreshSetsEachConversionBack_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("position");
  QTest::newRow("knob, direct") << "AmpMaster" << 77 << 77;
  QTest::newRow("CompTone 0") << "CompTone" << 0 << -50;
  QTest::newRow("CompTone 100") << "CompTone" << 100 << 50;
  QTest::newRow("ChorusPreDel odd") << "ChorusPreDel" << 5 << 5;
  QTest::newRow("ChorusPreDel 80") << "ChorusPreDel" << 80 << 80;
  QTest::newRow("slider 0") << "HiEQ" << 0 << -20;
  QTest::newRow("slider 40") << "HiEQ" << 40 << 20;
  QTest::newRow("MainBMP 252") << "MainBMP" << 252 << 232;
  QTest::newRow("HiMidf 0") << "HiMidf" << 0 << -20;
  QTest::newRow("HiMidf 20") << "HiMidf" << 20 << 0;
  QTest::newRow("PreDelay 100") << "PreDelay" << 100 << 100;
  QTest::newRow("PreDelay 37") << "PreDelay" << 37 << 37;
  QTest::newRow("AmpMicSet 10") << "AmpMicSet" << 10 << -10;
  QTest::newRow("beyond the limits") << "AmpVol" << 200 << 200;
  // Its values stand a hair below its positions beyond 100: the value set is kept, so the
  // device value read is the one sent back, not one less.
  QTest::newRow("PreDelay beyond the limits") << "PreDelay" << 150 << 150;
  QTest::newRow("PreDelay far beyond") << "PreDelay" << 255 << 255;
  QTest::newRow("HiMidf beyond the limits") << "HiMidf" << 25 << 5;
  QTest::newRow("ChorusPreDel beyond, odd") << "ChorusPreDel" << 255 << 255;
}

void BindingTest::refreshSetsEachConversionBack() {
  QFETCH(QString, control);
  QFETCH(int, stored);
  QFETCH(int, position);
  WindowFixture w;
  auto* c = w.Form().Find<TAbPositionControl>(control);
  w.Put(Tag(c), stored);
  w.Form().RefreshControls();
  QCOMPARE(c->Position(), position);
  // The move re-sends the value just read, so the image and the device keep it.
  const std::vector<Sent> sent = w.Messages();
  QVERIFY(std::find(sent.begin(), sent.end(), Sent{Tag(c), stored}) != sent.end());
  QCOMPARE(w.Stored(Tag(c)), stored);
}

void BindingTest::listsSendTheirIndex_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<int>("index");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("sent");
  QTest::addColumn<QString>("delayReadOut");
  QTest::newRow("AmpType first") << "AmpType" << 0 << 198 << 0 << "600 ms";
  QTest::newRow("AmpType FUZZ") << "AmpType" << 17 << 198 << 17 << "600 ms";
  QTest::newRow("RevType PLATE") << "RevType" << 4 << 334 << 4 << "600 ms";
  QTest::newRow("ChorusBPM 4.0") << "ChorusBPM" << 0 << 320 << 101 << "600 ms";
  QTest::newRow("ChorusBPM 1/4") << "ChorusBPM" << 12 << 320 << 113 << "600 ms";
  QTest::newRow("WAHBPM 1.0") << "WAHBPM" << 6 << 190 << 107 << "600 ms";
  QTest::newRow("DelayBPM 4.0") << "DelayBPM" << 11 << 304 << 112 << "4.0";
  QTest::newRow("DelayBPM 1/3") << "DelayBPM" << 0 << 304 << 101 << "1/3";
}

void BindingTest::listsSendTheirIndex() {
  QFETCH(QString, list);
  QFETCH(int, index);
  QFETCH(int, address);
  QFETCH(int, sent);
  QFETCH(QString, delayReadOut);
  WindowFixture w;
  w.Position("DelayTime")->SetPosition(30);
  w.Position("ChorusRate")->SetPosition(30);
  w.ClearSent();
  w.Pick(list.toLatin1().constData(), index);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, sent}}));
  QCOMPARE(w.Stored(address), sent);
  // The knob that shares the address stays where it is; its read-out says the note value.
  QCOMPARE(w.Position("DelayTime")->Position(), 30);
  QCOMPARE(w.Label("DelayTimeLabel")->Text(), delayReadOut);
  QCOMPARE(w.Position("ChorusRate")->Position(), 30);
}

void BindingTest::refreshSelectsListItems_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("text");
  QTest::newRow("AmpType 0") << "AmpType" << 0 << "JC-120";
  QTest::newRow("AmpType 17") << "AmpType" << 17 << "FUZZ";
  QTest::newRow("AmpType 18, no item") << "AmpType" << 18 << "";
  QTest::newRow("RevType 2") << "RevType" << 2 << "HALL 1";
  QTest::newRow("RevType 5, no item") << "RevType" << 5 << "";
  QTest::newRow("ChorusBPM 107") << "ChorusBPM" << 107 << "1.0";
  QTest::newRow("ChorusBPM 113") << "ChorusBPM" << 113 << "1/4";
  QTest::newRow("ChorusBPM 100, no item") << "ChorusBPM" << 100 << "";
  QTest::newRow("ChorusBPM 114, no item") << "ChorusBPM" << 114 << "";
  QTest::newRow("WAHBPM 101") << "WAHBPM" << 101 << "4.0";
  QTest::newRow("ChorusBPM plain rate") << "ChorusBPM" << 40 << "";
}

void BindingTest::refreshSelectsListItems() {
  QFETCH(QString, list);
  QFETCH(int, stored);
  QFETCH(QString, text);
  WindowFixture w;
  TComboBox* box = w.Form().Find<TComboBox>(list);
  w.Pick(list.toLatin1().constData(), 1);
  w.Put(Tag(box), stored);
  w.ClearSent();
  w.Form().RefreshControls();
  QCOMPARE(box->Text(), text);
}

void BindingTest::rateKnobsBlankTheirLists() {
  WindowFixture w;
  w.Pick("ChorusBPM", 3);
  w.Pick("WAHBPM", 3);
  w.Pick("DelayBPM", 3);
  w.ClearSent();
  w.Position("ChorusRate")->SetPosition(12);
  QCOMPARE(w.List("ChorusBPM")->Text(), QString());
  QCOMPARE(w.List("WAHBPM")->Text(), QStringLiteral("2.0"));
  w.Position("WAHRate")->SetPosition(12);
  QCOMPARE(w.List("WAHBPM")->Text(), QString());
  QCOMPARE(w.List("DelayBPM")->Text(), QStringLiteral("2/3"));
  // The fine time has its own address, yet it blanks the delay list too.
  w.Position("FineTime")->SetPosition(4);
  QCOMPARE(w.List("DelayBPM")->Text(), QString());
  QCOMPARE(w.Stored(304), 104);
  // The delay time still holds the note value, and its own read-out says so.
  QCOMPARE(w.Label("DelayTimeLabel")->Text(), QStringLiteral("2/3"));
  // Only the knobs' own values went out; blanking sends nothing.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{320, 12}, {190, 12}, {306, 4}}));
  w.Pick("DelayBPM", 3);
  w.Position("DelayTime")->SetPosition(2);
  QCOMPARE(w.List("DelayBPM")->Text(), QString());
}

// A note value picked in a list shows on the knob that shares its address, in the list's words,
// without moving the knob or sending; undo and redo show what they bring back, and the knob's
// own move sends its own value and shows it again.
void BindingTest::pickedNoteValueShowsOnItsKnob_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("knob");
  QTest::addColumn<QString>("note");
  QTest::addColumn<QString>("at30");
  QTest::addColumn<QString>("at31");
  QTest::newRow("Chorus 2.0, value box") << "ChorusBPM" << 3 << "ChorusRate"
                                         << "2.0"
                                         << "30"
                                         << "31";
  QTest::newRow("Chorus 1/4, value box") << "ChorusBPM" << 12 << "ChorusRate"
                                         << "1/4"
                                         << "30"
                                         << "31";
  QTest::newRow("WAH 8/3, value box") << "WAHBPM" << 2 << "WAHRate"
                                      << "8/3"
                                      << "30"
                                      << "31";
  QTest::newRow("Delay 1/3, read-out") << "DelayBPM" << 0 << "DelayTime"
                                       << "1/3"
                                       << "600 ms"
                                       << "620 ms";
  QTest::newRow("Delay 4.0, read-out") << "DelayBPM" << 11 << "DelayTime"
                                       << "4.0"
                                       << "600 ms"
                                       << "620 ms";
}

void BindingTest::pickedNoteValueShowsOnItsKnob() {
  QFETCH(QString, list);
  QFETCH(int, index);
  QFETCH(QString, knob);
  QFETCH(QString, note);
  QFETCH(QString, at30);
  QFETCH(QString, at31);
  WindowFixture w;
  const QByteArray knobName = knob.toLatin1();
  TAbPositionControl* dial = w.Position(knobName.constData());
  const int address = Tag(dial);
  dial->SetPosition(30);
  QCOMPARE(KnobShows(w, knobName.constData()), at30);
  w.ClearSent();

  w.Pick(list.toLatin1().constData(), index);
  QCOMPARE(KnobShows(w, knobName.constData()), note);
  QCOMPARE(w.Form().ShownText(dial), note);
  QCOMPARE(w.Form().ShownDeviceValue(dial), 101 + index);
  // Display only: the knob stands where it stood, and only the list's value went out.
  QCOMPARE(dial->Position(), 30);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, 101 + index}}));
  QCOMPARE(w.Stored(address), 101 + index);

  // The knob's own move sends its own value, as any move does, and shows it.
  w.ClearSent();
  dial->setFocus();
  QTest::keyClick(dial, Qt::Key_Up);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, 31}}));
  QCOMPARE(w.Stored(address), 31);
  QCOMPARE(KnobShows(w, knobName.constData()), at31);
  QCOMPARE(w.Form().ShownDeviceValue(dial), 31);
  QCOMPARE(w.List(list.toLatin1().constData())->Text(), QString());

  // Undo and redo show what they bring back; they send only their replays.
  w.ClearSent();
  w.Form().Undo();
  QCOMPARE(KnobShows(w, knobName.constData()), note);
  w.Form().Undo();
  QCOMPARE(KnobShows(w, knobName.constData()), at30);
  QCOMPARE(w.Form().ShownDeviceValue(dial), 30);
  w.Form().Redo();
  QCOMPARE(KnobShows(w, knobName.constData()), note);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, 101 + index}, {address, 30}, {address, 101 + index}}));
}

// A refresh shows a stored note value on the knob too, whether it moves the knob beyond its
// limits or leaves it where it stood; a value that names no note reads as a number.
void BindingTest::refreshedNoteValueShowsOnItsKnob_data() {
  QTest::addColumn<QString>("knob");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("Chorus 104") << "ChorusRate" << 104 << "2.0";
  QTest::newRow("Chorus 101") << "ChorusRate" << 101 << "4.0";
  QTest::newRow("Chorus 114, no note") << "ChorusRate" << 114 << "114";
  QTest::newRow("Chorus 100, plain") << "ChorusRate" << 100 << "100";
  QTest::newRow("Chorus 30, where the knob stands") << "ChorusRate" << 30 << "30";
  QTest::newRow("WAH 113") << "WAHRate" << 113 << "1/4";
  QTest::newRow("Delay 101") << "DelayTime" << 101 << "1/3";
  QTest::newRow("Delay 112") << "DelayTime" << 112 << "4.0";
  QTest::newRow("Delay 113, no note") << "DelayTime" << 113 << "2260 ms";
  QTest::newRow("Delay 95, plain") << "DelayTime" << 95 << "1900 ms";
  QTest::newRow("Delay 30, where the knob stands") << "DelayTime" << 30 << "600 ms";
}

void BindingTest::refreshedNoteValueShowsOnItsKnob() {
  QFETCH(QString, knob);
  QFETCH(int, stored);
  QFETCH(QString, shown);
  WindowFixture w;
  const QByteArray knobName = knob.toLatin1();
  TAbPositionControl* dial = w.Position(knobName.constData());
  const int address = Tag(dial);
  // The knob at 30 and a note picked since: the window shows a note value for a plain one.
  dial->SetPosition(30);
  const char* list = FindSpec(device::Row(*FindSpec(knobName.constData())->param).shares)->Name();
  w.Pick(list, 5);
  QCOMPARE(KnobShows(w, knobName.constData()), w.List(list)->Text());
  w.Put(address, stored);
  w.ClearSent();
  w.Form().RefreshControls();
  QCOMPARE(KnobShows(w, knobName.constData()), shown);
  // What went out is what the image holds already.
  for (const Sent& s : w.Messages())
    if (s.address == address) QCOMPARE(s.value, stored);
  QCOMPARE(w.Stored(address), stored);
}

void BindingTest::upDownSendsItsPosition() {
  WindowFixture w;
  TUpDown* pos = w.UpDown("AmpPos");
  pos->ClickArrow(true);
  pos->ClickArrow(true);
  pos->ClickArrow(false);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{222, 1}, {222, 2}, {222, 1}}));
  QCOMPARE(w.Edit("tAmpPos")->Text(), QStringLiteral("1"));
  // No wrap at the ends.
  pos->SetPosition(8);
  w.ClearSent();
  pos->ClickArrow(true);
  QCOMPARE(pos->Position(), 8);
  QVERIFY(w.Messages().empty());
  // A refresh sets the position and its edit and sends nothing.
  w.Put(222, 5);
  w.Form().RefreshControls();
  QCOMPARE(pos->Position(), 5);
  QCOMPARE(w.Edit("tAmpPos")->Text(), QStringLiteral("5"));
  for (const Sent& s : w.Messages()) QVERIFY(s.address != 222);
}

void BindingTest::refreshMovesOnlyWhatDiffers() {
  WindowFixture w;
  FillMovingImage(w);
  const PatchImage before = w.session.Image();
  w.Form().RefreshControls();
  // Every knob and slider moved, so each sent its parameter once, with the stored value, in
  // creation order; nothing else was sent.
  std::vector<Sent> expected;
  for (const ControlSpec& row : Catalogue())
    if (row.IsKnobOrSlider()) {
      const int address = Tag(w.Widget(row.Name()));
      expected.push_back({address, before.GetParam(address)});
    }
  QCOMPARE(int(expected.size()), kKnobs + kSliders);
  QCOMPARE(w.Messages(), expected);
  QVERIFY(w.session.Image() == before);
}

void BindingTest::refreshOfTheSameImageTwiceSendsNothing() {
  WindowFixture w;
  FillMovingImage(w);
  w.Form().RefreshControls();
  w.ClearSent();
  w.Form().RefreshControls();
  QVERIFY(w.Messages().empty());
}

void BindingTest::refreshReadsWahKnobsFromTheTypeJustLoaded() {
  WindowFixture w;
  w.Put(180, 30);
  w.Put(182, 40);
  w.Put(184, 70);
  w.Put(186, 80);
  w.Put(178, 1);
  w.Form().RefreshControls();
  QCOMPARE(w.Position("WAH1")->Position(), 70);
  QCOMPARE(w.Position("WAH2")->Position(), 80);
  w.Put(178, 0);
  w.Form().RefreshControls();
  QCOMPARE(Tag(w.Widget("WAH1")), 180);
  QCOMPARE(w.Position("WAH1")->Position(), 30);
  QCOMPARE(w.Position("WAH2")->Position(), 40);
}

void BindingTest::noteValueOnARateKnob() {
  WindowFixture w;
  w.Put(304, 107);
  w.Put(320, 107);
  w.Form().RefreshControls();
  // The knobs take the note value beyond their limits and send it back unchanged.
  QCOMPARE(w.Position("DelayTime")->Position(), 107);
  QCOMPARE(w.Position("ChorusRate")->Position(), 107);
  QCOMPARE(w.Stored(304), 107);
  // Both lists show the stored note value, also the delay list, which comes before its knob,
  // whose move blanks it on the way.
  QCOMPARE(w.List("ChorusBPM")->Text(), QStringLiteral("1.0"));
  QCOMPARE(w.List("DelayBPM")->Text(), QStringLiteral("4/3"));
  QCOMPARE(w.Label("DelayTimeLabel")->Text(), QStringLiteral("4/3"));
  QCOMPARE(w.Position("ChorusRate")->BoxText(), QStringLiteral("1.0"));
  // Of the two rates and their lists, only the knobs that moved have sent.
  std::vector<Sent> rates;
  for (const Sent& s : w.Messages())
    if (s.address == 304 || s.address == 306 || s.address == 320) rates.push_back(s);
  QCOMPARE(rates, (std::vector<Sent>{{320, 107}, {304, 107}}));
  // Refreshed again, nothing moves, and the delay list shows its note value.
  w.ClearSent();
  w.Form().RefreshControls();
  QCOMPARE(w.List("DelayBPM")->Text(), QStringLiteral("4/3"));
  QVERIFY(w.Messages().empty());
  // A key from beyond the limits steps back into the range.
  QTest::keyClick(w.Position("DelayTime"), Qt::Key_Down);
  QCOMPARE(w.Position("DelayTime")->Position(), 90);
}

void BindingTest::malformedImage() {
  WindowFixture w;
  // Entries above 15 everywhere: every device value reads as 16 × 200 + 200 = 3400.
  for (int i = 1; i <= kPatchSize; ++i) w.session.Image()[i] = 200;
  w.Form().RefreshControls();
  QCOMPARE(w.Position("AmpVol")->Position(), 3400);
  QCOMPARE(w.Position("CompTone")->Position(), 3350);
  QCOMPARE(w.List("AmpType")->ItemIndex(), -1);
  QCOMPARE(w.List("ChorusBPM")->ItemIndex(), -1);
  QCOMPARE(w.Button("AmpOn")->Caption(), QStringLiteral("On"));
  QCOMPARE(w.Button("AmpGain")->Caption(), QStringLiteral("High"));
  QCOMPARE(w.Button("CompType")->Caption(), QStringLiteral("Comp"));
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Auto"));
  QCOMPARE(w.Label("lRevLoCut")->Text(), QString());
  QCOMPARE(w.Label("HiMidfLabel")->Text(), QString());
  QCOMPARE(w.UpDown("AmpPos")->Position(), 3400);
  // Each name character is taken to its low 8 bits: 3400 & 0xFF = 72, "H".
  QCOMPARE(w.Edit("Patchname")->Text(), QString(13, QLatin1Char('H')));
  QCOMPARE(int(w.Messages().size()), kKnobs + kSliders);
}

void BindingTest::typingTheNameSendsAllThirteen() {
  WindowFixture w;
  TEdit* name = w.Edit("Patchname");
  QTest::keyClicks(name, QStringLiteral("abc"));
  const std::vector<Sent> sent = w.Messages();
  QCOMPARE(int(sent.size()), 3 * 13);
  // The last key stroke sent the whole name, padded with spaces, in address order.
  for (int i = 0; i < 13; ++i) {
    const int code = i < 3 ? "abc"[i] : ' ';
    QCOMPARE(sent[std::size_t(26 + i)], (Sent{8 + 2 * i, code}));
    QCOMPARE(w.Stored(8 + 2 * i), code);
  }
  // A refresh reads back the 3 characters and 10 spaces.
  w.Form().RefreshControls();
  QCOMPARE(name->Text(), QStringLiteral("abc          "));
}

void BindingTest::nameRoundTrip_data() {
  QTest::addColumn<int>("code");
  QTest::newRow("a") << int('a');
  QTest::newRow("137") << 137;
  QTest::newRow("233") << 233;
  QTest::newRow("255") << 255;
}

void BindingTest::nameRoundTrip() {
  QFETCH(int, code);
  WindowFixture w;
  for (int i = 0; i < 13; ++i) w.Put(8 + 2 * i, 'A' + i);
  w.Put(8 + 2 * 4, code);
  w.Form().RefreshControls();
  TEdit* name = w.Edit("Patchname");
  QCOMPARE(name->Text().at(4).unicode(), char16_t(code));
  // Two nibbles in the image, e.g. 8 and 9 for 137.
  QCOMPARE(w.session.Image()[18 + 2 * 4], code / 16);
  QCOMPARE(w.session.Image()[19 + 2 * 4], code % 16);
  // Typing at the end sends the character back unchanged.
  name->setFocus();
  name->end(false);
  QTest::keyClick(name, Qt::Key_Backspace);
  QTest::keyClicks(name, QStringLiteral("M"));
  const std::vector<Sent> sent = w.Messages();
  QCOMPARE(sent[sent.size() - 13 + 4], (Sent{16, code}));
  QCOMPARE(w.Stored(16), code);
}

void BindingTest::nameCharacterOfCodeZeroIsABlankInItsPlace() {
  WindowFixture w;
  const char* stored = "ab\0cdefghijkl";
  for (int i = 0; i < 13; ++i) w.Put(8 + 2 * i, static_cast<unsigned char>(stored[i]));
  w.Form().RefreshControls();
  TEdit* name = w.Edit("Patchname");
  QCOMPARE(name->Text(), QStringLiteral("ab cdefghijkl"));
  // One keystroke sends the whole name: every character but the blank and the one erased
  // goes back to the address it came from.
  w.ClearSent();
  name->setFocus();
  name->end(false);
  QTest::keyClick(name, Qt::Key_Backspace);
  const char* sent = "ab cdefghijk ";
  std::vector<Sent> expected;
  for (int i = 0; i < 13; ++i) expected.push_back({8 + 2 * i, static_cast<unsigned char>(sent[i])});
  QCOMPARE(w.Messages(), expected);
}

void BindingTest::nameRefusesCharactersOutsideLatin1() {
  WindowFixture w;
  TEdit* name = w.Edit("Patchname");
  QTest::keyClicks(name, QStringLiteral("ok"));
  w.ClearSent();
  QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(QChar(0x20AC)), Qt::NoModifier);
  QCOMPARE(name->Text(), QStringLiteral("ok"));
  QVERIFY(w.Messages().empty());
  // More than 13 characters are refused too.
  QTest::keyClicks(name, QStringLiteral("0123456789abcdef"));
  QCOMPARE(name->Text().size(), 13);
}

void BindingTest::refreshWritesTheNameWithoutSending() {
  WindowFixture w;
  for (int i = 0; i < 13; ++i) w.Put(8 + 2 * i, 'a' + i);
  w.Form().RefreshControls();
  QCOMPARE(w.Edit("Patchname")->Text(), QStringLiteral("abcdefghijklm"));
  for (const Sent& s : w.Messages()) QVERIFY(s.address < 8 || s.address > 32);
  QVERIFY(!w.Form().Refreshing());
}

void BindingTest::enableControls() {
  WindowFixture w;
  w.Form().EnableControls(false);
  for (const ControlSpec& row : Catalogue()) QVERIFY2(!w.Widget(row.Name())->isEnabled(), row.Name());
  // Labels and panels are not touched.
  for (const char* name : {"lRevLoCut", "AmpVolCaption", "PreAmpTitle", "PreAmp", "EQ"})
    QVERIFY2(w.Widget(name)->isEnabled(), name);
  // A disabled control takes no user input.
  QTest::keyClick(w.Position("AmpVol"), Qt::Key_Up);
  QTest::mouseClick(w.Button("AmpOn"), Qt::LeftButton);
  QVERIFY(w.Messages().empty());
  w.Form().EnableControls(true);
  for (const ControlSpec& row : Catalogue()) QVERIFY2(w.Widget(row.Name())->isEnabled(), row.Name());
}

void BindingTest::disabledControlsAreStillRefreshed() {
  WindowFixture w;
  w.Form().EnableControls(false);
  w.Put(200, 42);
  w.Put(196, 1);
  w.Form().RefreshControls();
  QCOMPARE(w.Position("AmpVol")->Position(), 42);
  QCOMPARE(w.Button("AmpOn")->Caption(), QStringLiteral("On"));
  const std::vector<Sent> sent = w.Messages();
  QVERIFY(std::find(sent.begin(), sent.end(), Sent{200, 42}) != sent.end());
}

void BindingTest::failingSendStopsTheRefresh() {
  WindowFixture w;
  FillMovingImage(w);
  const PatchImage loaded = w.session.Image();
  // The refresh would send 50 messages; the 5th is refused.
  w.port.FailAt(5);
  ReportRecorder recorder;
  Guarded([&] { w.Form().RefreshControls(); });
  QCOMPARE(int(recorder.reports.size()), 1);
  QCOMPARE(int(w.Messages().size()), 4);
  // The 5th knob in creation order is AmpPres: it shows the new value, the image keeps the old
  // one... which is the one just loaded, so nothing of the image changed.
  QCOMPARE(w.Position("AmpPres")->Position(), loaded.GetParam(208));
  QVERIFY(w.session.Image() == loaded);
  // Later controls were not set.
  QCOMPARE(w.Position("AmpMaster")->Position(), 0);
  QCOMPARE(w.List("AmpType")->ItemIndex(), -1);
  QCOMPARE(w.Button("CompOn")->Caption(), QStringLiteral("Off"));
  // Raised straight through to a caller without a guard.
  w.port.FailNext();
  w.Put(210, 9);
  QVERIFY_THROWS_EXCEPTION(EmidioutputError, w.Form().RefreshControls());
}

void BindingTest::failingSendInAKeyIsReportedOnce() {
  WindowFixture w;
  ReportRecorder recorder;
  w.port.FailNext();
  QTest::keyClick(w.Position("AmpVol"), Qt::Key_PageUp);
  QCOMPARE(int(recorder.reports.size()), 1);
  QCOMPARE(recorder.reports.front(), std::string("MIDI output refused the message"));
  // The knob shows the new value; the image keeps the old one.
  QCOMPARE(w.Position("AmpVol")->Position(), 10);
  QCOMPARE(w.Stored(200), 0);
  QCOMPARE(w.session.LastMessage().size(), std::size_t(13));
  // A read-out keeps its text (here the note value the image keeps) and a list is not blanked
  // when the send fails.
  w.port.Heal();
  w.Pick("DelayBPM", 2);
  w.port.FailNext();
  QTest::keyClick(w.Position("DelayTime"), Qt::Key_Up);
  QCOMPARE(int(recorder.reports.size()), 2);
  QCOMPARE(w.Stored(304), 103);
  QCOMPARE(w.Label("DelayTimeLabel")->Text(), QStringLiteral("1/2"));
  QCOMPARE(w.List("DelayBPM")->Text(), QStringLiteral("1/2"));
}

void BindingTest::failingSendInAPickOrAName() {
  WindowFixture w;
  ReportRecorder recorder;
  w.port.FailNext();
  w.Pick("AmpType", 4);
  QCOMPARE(int(recorder.reports.size()), 1);
  QCOMPARE(w.Stored(198), 0);
  // The name's third message fails: the first two characters are stored, the rest not, and
  // one report is made for the key stroke.
  w.port.FailAt(3);
  QTest::keyClicks(w.Edit("Patchname"), QStringLiteral("x"));
  QCOMPARE(int(recorder.reports.size()), 2);
  QCOMPARE(w.Stored(8), int('x'));
  QCOMPARE(w.Stored(10), int(' '));
  QCOMPARE(w.Stored(12), 0);
}

QTEST_MAIN(BindingTest)
#include "BindingTest.moc"
