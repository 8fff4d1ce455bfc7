// The catalogue as data: the census of controls and addresses, the creation order the refresh
// walks, the conversions both ways, and the rules that pick behaviour by a control's name.
#include <QTest>
#include <set>

#include "editor/Catalogue.h"
#include "editor/TForm1.h"

using namespace corvan;

class CatalogueTest : public QObject {
  Q_OBJECT
 private slots:
  void census();
  void addresses();
  void creationOrder();
  void conversionsFollowTheNameRules();
  void conversionBothWays_data();
  void conversionBothWays();
  void everyHandlerExists();
  void largeSteps();
  void rangesDifferingFromPositions();
  void blankingTargetsAreNoteLists();
  void itemLists();
};

void CatalogueTest::census() {
  std::map<ControlKind, int> count;
  std::set<std::string> names;
  for (const ControlSpec& c : Catalogue()) {
    ++count[c.kind];
    QVERIFY2(names.insert(c.name).second, c.name);
    QVERIFY2(FindPanel(c.panel) != nullptr, c.name);
  }
  QCOMPARE(count[ControlKind::Knob], 39);
  QCOMPARE(count[ControlKind::Slider], 11);
  QCOMPARE(count[ControlKind::OnOffButton] + count[ControlKind::ModeButton], 16);
  QCOMPARE(count[ControlKind::OnOffButton], 9);
  QCOMPARE(count[ControlKind::List] + count[ControlKind::NoteList], 5);
  QCOMPARE(count[ControlKind::NoteList], 3);
  QCOMPARE(count[ControlKind::UpDown], 1);
  QCOMPARE(count[ControlKind::NameEdit], 1);
  QCOMPARE(count[ControlKind::PositionEdit], 1);
  QCOMPARE(int(Catalogue().size()) - count[ControlKind::PositionEdit], 73);
  QCOMPARE(int(Panels().size()), 9);
}

void CatalogueTest::addresses() {
  // The initial tags, and the two the WAH knobs move to in Auto mode.
  std::set<int> addresses{184, 186};
  for (const ControlSpec& c : Catalogue()) {
    if (c.kind == ControlKind::NameEdit || c.kind == ControlKind::PositionEdit) {
      QCOMPARE(c.tag, -1);
      continue;
    }
    QVERIFY2(c.tag % 2 == 0, c.name);
    QVERIFY2(c.tag >= 164 && c.tag <= 354, c.name);
    addresses.insert(c.tag);
  }
  QCOMPARE(int(addresses.size()), 69);
  QCOMPARE(FindSpec("WAH1")->tag, 180);
  QCOMPARE(FindSpec("WAH2")->tag, 182);
  // No control carries the addresses that pass through untouched.
  for (int a : {250, 298, 330, 348, 356}) QVERIFY(!addresses.count(a));
}

void CatalogueTest::creationOrder() {
  const QStringList expected = QStringLiteral(
                                   "AmpGain AmpBrightOn AmpOn AmpVol AmpBass AmpMiddle AmpTreble AmpPres AmpMaster "
                                   "AmpDirect AmpMicLevel AmpMicSet AmpType tAmpPos AmpPos "
                                   "CompType CompOn Comp1 Comp2 CompTone CompLevel "
                                   "ChorusMode ChorusOn ChorusPreDel ChorusLevel ChorusDepth ChorusHighCut ChorusRate "
                                   "ChorusBPM "
                                   "WAHType WAHMode WAHPolarity WAHOn WAH1 WAH2 WAHPeak WAHRate WahDepth WAHLevel WAHBPM "
                                   "NSOn NSTreshold NSRelease "
                                   "RevOn RevDens RevFXLev RevType ReverbTime PreDelay RevLoCut RevHiCut "
                                   "MainLevel MainFootVol MainBMP Patchname "
                                   "EQOn HiEQ HiMidEQ LoMidEQ LoEQ HiMidf LoMidf HiMidQ LoMidQ EQLevel "
                                   "DelayOn DelayType DelayFeedback AbDial3 TapTime DelayBPM DelayHiCut DelayTime "
                                   "FineTime")
                                   .split(QLatin1Char(' '));
  QStringList actual;
  for (const ControlSpec& c : Catalogue()) actual << QString::fromLatin1(c.name);
  QCOMPARE(actual, expected);
}

void CatalogueTest::conversionsFollowTheNameRules() {
  for (const ControlSpec& c : Catalogue()) {
    const std::string_view name = c.name;
    switch (c.kind) {
      case ControlKind::Knob: {
        const Conversion expected = name == "CompTone"       ? Conversion::Offset50
                                    : name == "ChorusPreDel" ? Conversion::Double
                                                             : Conversion::Direct;
        QVERIFY2(c.conversion == expected, c.name);
        break;
      }
      case ControlKind::Slider: QVERIFY2(c.conversion == Conversion::Offset20, c.name); break;
      case ControlKind::List:
      case ControlKind::NoteList: {
        const bool bpm = name.find("BPM") != std::string_view::npos;
        QVERIFY2((c.kind == ControlKind::NoteList) == bpm, c.name);
        QVERIFY2(c.conversion == (bpm ? Conversion::NoteIndex : Conversion::ListIndex), c.name);
        break;
      }
      case ControlKind::OnOffButton:
      case ControlKind::ModeButton:
        QVERIFY2((c.kind == ControlKind::OnOffButton) == (name.find("On") != std::string_view::npos), c.name);
        QVERIFY2(c.conversion == Conversion::StateNumber, c.name);
        break;
      case ControlKind::UpDown: QVERIFY(c.conversion == Conversion::UpDownPosition); break;
      case ControlKind::NameEdit: QVERIFY(c.conversion == Conversion::CharacterCode); break;
      case ControlKind::PositionEdit: break;
    }
  }
}

void CatalogueTest::conversionBothWays_data() {
  QTest::addColumn<int>("conversion");
  QTest::addColumn<double>("controlValue");
  QTest::addColumn<double>("deviceValue");
  QTest::newRow("direct") << int(Conversion::Direct) << 37.0 << 37.0;
  QTest::newRow("offset 20, lowest") << int(Conversion::Offset20) << -20.0 << 0.0;
  QTest::newRow("offset 20, highest") << int(Conversion::Offset20) << 232.0 << 252.0;
  QTest::newRow("offset 50, lowest") << int(Conversion::Offset50) << -50.0 << 0.0;
  QTest::newRow("offset 50, highest") << int(Conversion::Offset50) << 50.0 << 100.0;
  QTest::newRow("double, half step") << int(Conversion::Double) << 2.5 << 5.0;
  QTest::newRow("double, highest") << int(Conversion::Double) << 40.0 << 80.0;
  QTest::newRow("list index") << int(Conversion::ListIndex) << 17.0 << 17.0;
  QTest::newRow("note index, first") << int(Conversion::NoteIndex) << 0.0 << 101.0;
  QTest::newRow("note index, last") << int(Conversion::NoteIndex) << 12.0 << 113.0;
  QTest::newRow("up-down") << int(Conversion::UpDownPosition) << 8.0 << 8.0;
  QTest::newRow("state number") << int(Conversion::StateNumber) << 2.0 << 2.0;
}

void CatalogueTest::conversionBothWays() {
  QFETCH(int, conversion);
  QFETCH(double, controlValue);
  QFETCH(double, deviceValue);
  const auto c = static_cast<Conversion>(conversion);
  QCOMPARE(ToDevice(c, controlValue), deviceValue);
  QCOMPARE(FromDevice(c, static_cast<std::int32_t>(deviceValue)), controlValue);
}

void CatalogueTest::everyHandlerExists() {
  for (const ControlSpec& c : Catalogue()) {
    if (c.kind == ControlKind::PositionEdit) continue;
    QVERIFY2(c.handler && TForm1::HasHandler(c.handler), c.name);
  }
  QVERIFY(!TForm1::HasHandler("NoSuchHandler"));
}

void CatalogueTest::largeSteps() {
  std::set<std::string> five;
  for (const ControlSpec& c : Catalogue())
    if (c.IsKnobOrSlider() && c.changeLarge == 5) five.insert(c.name);
    else if (c.IsKnobOrSlider()) QCOMPARE(c.changeLarge, 10);
  const std::set<std::string> expected{"ChorusHighCut", "RevDens", "RevLoCut", "RevHiCut",
                                       "DelayHiCut",    "FineTime", "AmpMicSet"};
  QCOMPARE(five, expected);
}

void CatalogueTest::rangesDifferingFromPositions() {
  std::set<std::string> differing;
  for (const ControlSpec& c : Catalogue())
    if (c.IsKnobOrSlider() && (c.lowestValue != c.lowestPosition || c.highestValue != c.highestPosition))
      differing.insert(c.name);
  QCOMPARE(differing, (std::set<std::string>{"ChorusPreDel", "PreDelay", "HiMidf", "LoMidf"}));
  QCOMPARE(FindSpec("ChorusPreDel")->highestValue, 40.0);
  QCOMPARE(FindSpec("PreDelay")->lowestValue, 0.0001);
  QCOMPARE(FindSpec("HiMidf")->highestValue, 0.0001);
}

void CatalogueTest::blankingTargetsAreNoteLists() {
  std::map<std::string, std::string> blanks;
  for (const ControlSpec& c : Catalogue())
    if (c.blanks) {
      QVERIFY(FindSpec(c.blanks) && FindSpec(c.blanks)->kind == ControlKind::NoteList);
      blanks[c.name] = c.blanks;
    }
  const std::map<std::string, std::string> expected{
      {"ChorusRate", "ChorusBPM"}, {"WAHRate", "WAHBPM"}, {"DelayTime", "DelayBPM"}, {"FineTime", "DelayBPM"}};
  QCOMPARE(blanks, expected);
}

void CatalogueTest::itemLists() {
  QCOMPARE(int(AmpTypes().size()), 18);
  QCOMPARE(QString::fromLatin1(AmpTypes()[9]), QStringLiteral("MS1959 (I+II)"));
  QCOMPARE(int(ReverbTypes().size()), 5);
  QCOMPARE(int(ChorusNoteValues().size()), 13);
  QCOMPARE(int(DelayNoteValues().size()), 12);
  // 107 is "1.0" for the chorus and WAH lists and "4/3" for the delay list.
  QCOMPARE(QString::fromLatin1(ChorusNoteValues()[107 - 101]), QStringLiteral("1.0"));
  QCOMPARE(QString::fromLatin1(DelayNoteValues()[107 - 101]), QStringLiteral("4/3"));
  // The delay list is the chorus list reversed, without "1/4".
  for (std::size_t i = 0; i < 12; ++i)
    QCOMPARE(QString::fromLatin1(DelayNoteValues()[i]), QString::fromLatin1(ChorusNoteValues()[11 - i]));
}

QTEST_APPLESS_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
