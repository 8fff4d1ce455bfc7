// The layout table as data and its join with the device table: the census of controls and
// addresses, the creation order the refresh walks, the conversions both ways, the handler and
// rule each row names, and that no row writes an address of its own.
#include <QTest>
#include <set>

#include "editor/Catalogue.h"
#include "editor/TForm1.h"
#include "tests/support/CatalogueFacts.h"

using namespace corvan;
using namespace corvan::testing;

class CatalogueTest : public QObject {
  Q_OBJECT
 private slots:
  void census();
  void addresses();
  void creationOrder();
  void conversionsFollowTheNameRules();
  void conversionBothWays_data();
  void conversionBothWays();
  void handlersFollowTheKind();
  void handlerNames_data();
  void handlerNames();
  void readOutHandlersAreTheRowsWithAReadOut();
  void joinedWithTheDeviceTable();
  void scaleEndsAreTheDeviceRange();
  void modeRulesHaveTheirCaptionsAndLabels();
  void layoutRowsCarryNoAddress();
  void largeSteps();
  void rangesDifferingFromPositions();
  void blankingTargetsAreNoteLists();
  void itemLists();
};

void CatalogueTest::census() {
  std::map<device::Control, int> count;
  std::set<std::string> names;
  for (const ControlSpec& c : Catalogue()) {
    ++count[c.Kind()];
    QVERIFY2(names.insert(c.Name()).second, c.Name());
    QVERIFY2(FindPanel(c.panel) != nullptr, c.Name());
  }
  QCOMPARE(count[device::Control::Knob], kKnobs);
  QCOMPARE(count[device::Control::Slider], kSliders);
  QCOMPARE(count[device::Control::OnOffButton], kOnOffButtons);
  QCOMPARE(count[device::Control::ModeButton], kModeButtons);
  QCOMPARE(count[device::Control::List], kLists);
  QCOMPARE(count[device::Control::NoteList], kNoteLists);
  QCOMPARE(count[device::Control::UpDown], kUpDowns);
  QCOMPARE(count[device::Control::NameEdit], kNameEdits);
  QCOMPARE(count[device::Control::PositionEdit], 1);
  QCOMPARE(int(Catalogue().size()) - count[device::Control::PositionEdit], kControls);
  QCOMPARE(int(Panels().size()), 9);
}

void CatalogueTest::addresses() {
  // The initial tags, and the two the WAH knobs move to in Auto mode.
  std::set<int> addresses{184, 186};
  for (const ControlSpec& c : Catalogue()) {
    if (c.Kind() == device::Control::NameEdit || c.Kind() == device::Control::PositionEdit) {
      QCOMPARE(c.Tag(), -1);
      continue;
    }
    QVERIFY2(c.Tag() % 2 == 0, c.Name());
    QVERIFY2(c.Tag() >= kFirstControlAddress && c.Tag() <= kLastControlAddress, c.Name());
    addresses.insert(c.Tag());
  }
  QCOMPARE(int(addresses.size()), kControlAddresses);
  QCOMPARE(FindSpec("WAH1")->Tag(), 180);
  QCOMPARE(FindSpec("WAH2")->Tag(), 182);
  // No control carries the addresses that pass through untouched.
  for (int a : kUncarriedAddresses) QVERIFY(!addresses.count(a));
}

void CatalogueTest::creationOrder() {
  const QStringList expected = QString::fromLatin1(kCreationOrder).split(QLatin1Char(' '));
  QStringList actual;
  for (const ControlSpec& c : Catalogue()) actual << QString::fromLatin1(c.Name());
  QCOMPARE(actual, expected);
}

void CatalogueTest::conversionsFollowTheNameRules() {
  for (const ControlSpec& c : Catalogue()) {
    const std::string_view name = c.Name();
    switch (c.Kind()) {
      case device::Control::Knob: {
        const device::Conversion expected = name == "CompTone"       ? device::Conversion::Offset50
                                            : name == "ChorusPreDel" ? device::Conversion::Double
                                                                     : device::Conversion::Direct;
        QVERIFY2(c.Device().conversion == expected, c.Name());
        break;
      }
      case device::Control::Slider: QVERIFY2(c.Device().conversion == device::Conversion::Offset20, c.Name()); break;
      case device::Control::List:
      case device::Control::NoteList: {
        const bool bpm = name.find("BPM") != std::string_view::npos;
        QVERIFY2((c.Kind() == device::Control::NoteList) == bpm, c.Name());
        QVERIFY2(c.Device().conversion == (bpm ? device::Conversion::NoteIndex : device::Conversion::ListIndex),
                 c.Name());
        break;
      }
      case device::Control::OnOffButton:
      case device::Control::ModeButton:
        QVERIFY2((c.Kind() == device::Control::OnOffButton) == (name.find("On") != std::string_view::npos), c.Name());
        QVERIFY2(c.Device().conversion == device::Conversion::StateNumber, c.Name());
        break;
      case device::Control::UpDown: QVERIFY(c.Device().conversion == device::Conversion::UpDownPosition); break;
      case device::Control::NameEdit: QVERIFY(c.Device().conversion == device::Conversion::CharacterCode); break;
      case device::Control::PositionEdit: break;
      case device::Control::NameCharacter:
      case device::Control::Field: QFAIL(c.Name());
    }
  }
}

void CatalogueTest::conversionBothWays_data() {
  QTest::addColumn<int>("conversion");
  QTest::addColumn<double>("controlValue");
  QTest::addColumn<double>("deviceValue");
  QTest::newRow("direct") << int(device::Conversion::Direct) << 37.0 << 37.0;
  QTest::newRow("offset 20, lowest") << int(device::Conversion::Offset20) << -20.0 << 0.0;
  QTest::newRow("offset 20, highest") << int(device::Conversion::Offset20) << 232.0 << 252.0;
  QTest::newRow("offset 50, lowest") << int(device::Conversion::Offset50) << -50.0 << 0.0;
  QTest::newRow("offset 50, highest") << int(device::Conversion::Offset50) << 50.0 << 100.0;
  QTest::newRow("double, half step") << int(device::Conversion::Double) << 2.5 << 5.0;
  QTest::newRow("double, highest") << int(device::Conversion::Double) << 40.0 << 80.0;
  QTest::newRow("list index") << int(device::Conversion::ListIndex) << 17.0 << 17.0;
  QTest::newRow("note index, first") << int(device::Conversion::NoteIndex) << 0.0 << 101.0;
  QTest::newRow("note index, last") << int(device::Conversion::NoteIndex) << 12.0 << 113.0;
  QTest::newRow("up-down") << int(device::Conversion::UpDownPosition) << 8.0 << 8.0;
  QTest::newRow("state number") << int(device::Conversion::StateNumber) << 2.0 << 2.0;
}

void CatalogueTest::conversionBothWays() {
  QFETCH(int, conversion);
  QFETCH(double, controlValue);
  QFETCH(double, deviceValue);
  const auto c = static_cast<device::Conversion>(conversion);
  QCOMPARE(device::ToDevice(c, controlValue), deviceValue);
  QCOMPARE(device::FromDevice(c, static_cast<std::int32_t>(deviceValue)), controlValue);
}

void CatalogueTest::handlersFollowTheKind() {
  // The handler a row names must be one its kind of control runs.
  const auto within = [](Handler h, Handler first, Handler last) { return h >= first && h <= last; };
  for (const ControlSpec& c : Catalogue()) {
    const Handler h = c.handler;
    switch (c.Kind()) {
      case device::Control::Knob:
      case device::Control::Slider:
        QVERIFY2(within(h, Handler::DialChange, Handler::ReverbTimeValueChange), c.Name());
        break;
      case device::Control::OnOffButton: QVERIFY2(h == Handler::ColButtonOnClick, c.Name()); break;
      case device::Control::ModeButton:
        QVERIFY2(within(h, Handler::ChorusModeClick, Handler::DelayTypeClick), c.Name());
        // Each mode button has a click of its own, named after it.
        QCOMPARE(QString::fromLatin1(HandlerName(h).data(), qsizetype(HandlerName(h).size())),
                 QString::fromLatin1(c.Name()) + QStringLiteral("Click"));
        break;
      case device::Control::List: QVERIFY2(h == Handler::AmpTypeChange || h == Handler::RevTypeChange, c.Name()); break;
      case device::Control::NoteList: QVERIFY2(h == Handler::BPMChange, c.Name()); break;
      case device::Control::UpDown: QVERIFY2(h == Handler::AmpPosClick, c.Name()); break;
      case device::Control::NameEdit: QVERIFY2(h == Handler::PatchnameChange, c.Name()); break;
      case device::Control::PositionEdit: QVERIFY2(h == Handler::None, c.Name()); break;
      case device::Control::NameCharacter:
      case device::Control::Field: QFAIL(c.Name());
    }
  }
  // Every handler but None serves at least one row.
  std::set<Handler> used;
  for (const ControlSpec& c : Catalogue()) used.insert(c.handler);
  QCOMPARE(used.size(), kHandlerCount);
}

void CatalogueTest::handlerNames_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("handler");
  // The handlers the design names, for the rows that do not run their kind's usual one.
  const char* const rows[][2] = {
      {"AmpVol", "DialChange"},
      {"CompTone", "CompToneValueChange"},
      {"ChorusPreDel", "ChorusPreDelValueChange"},
      {"HiEQ", "EQValueChange"},
      {"AmpMicSet", "AmpMicSetValueChange"},
      {"MainBMP", "MainBMPValueChange"},
      {"HiMidf", "HiMidfValueChange"},
      {"LoMidf", "LoMidfValueChange"},
      {"HiMidQ", "HiMidQValueChange"},
      {"LoMidQ", "LoMidQValueChange"},
      {"ChorusHighCut", "ChangeChorusHCut"},
      {"DelayHiCut", "DelayHiCutValueChange"},
      {"RevHiCut", "RevHiCutValueChange"},
      {"RevLoCut", "RevLoCutValueChange"},
      {"DelayTime", "DelayTimeValueChange"},
      {"FineTime", "FineTimeValueChange"},
      {"PreDelay", "PreDelayValueChange"},
      {"ReverbTime", "ReverbTimeValueChange"},
      {"AmpType", "AmpTypeChange"},
      {"RevType", "RevTypeChange"},
      {"WAHBPM", "BPMChange"},
      {"AmpPos", "AmpPosClick"},
      {"Patchname", "PatchnameChange"},
      {"RevOn", "ColButtonOnClick"},
      {"AmpGain", "AmpGainClick"},
      {"CompType", "CompTypeClick"},
      {"WAHType", "WAHTypeClick"},
      {"DelayType", "DelayTypeClick"},
      {"ChorusMode", "ChorusModeClick"},
      {"WAHMode", "WAHModeClick"},
      {"WAHPolarity", "WAHPolarityClick"},
      {"ChorusRate", "DialChange"},
  };
  for (const auto& row : rows) QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void CatalogueTest::handlerNames() {
  QFETCH(QString, control);
  QFETCH(QString, handler);
  const ControlSpec* row = FindSpec(control.toStdString());
  QVERIFY(row);
  const std::string_view name = HandlerName(row->handler);
  QCOMPARE(QString::fromLatin1(name.data(), qsizetype(name.size())), handler);
}

void CatalogueTest::readOutHandlersAreTheRowsWithAReadOut() {
  // The fourteen read-out handlers are one function, told apart by the device row's rule; a row
  // with a read-out handler and no rule, or a rule and no label, would show nothing.
  int readOuts = 0;
  std::set<std::string> labels;
  for (const ControlSpec& c : Catalogue()) {
    const bool rule = c.EditsParameter() && c.Device().readOut != device::ReadOutRule::None;
    QCOMPARE(IsReadOutHandler(c.handler), rule);
    QCOMPARE(c.readOut.Present(), rule);
    if (!rule) continue;
    ++readOuts;
    QVERIFY2(c.readOut.name && labels.insert(c.readOut.name).second, c.Name());
    QVERIFY2(!c.ShowValue(), c.Name());
  }
  QCOMPARE(readOuts, 14);
}

void CatalogueTest::joinedWithTheDeviceTable() {
  // Every editing control of the device table has exactly one row, and the row's name, kind
  // and items are the device row's.
  std::map<device::ParamId, int> rows;
  for (const ControlSpec& c : Catalogue())
    if (c.EditsParameter()) ++rows[*c.param];
  QCOMPARE(rows.size(), device::kControlCount);
  for (const auto& [id, n] : rows) {
    QVERIFY2(static_cast<std::size_t>(id) < device::kControlCount, device::Row(id).name);
    QCOMPARE(n, 1);
    QCOMPARE(FindSpec(id)->Name(), device::Row(id).name);
  }
  QCOMPARE(FindSpec(device::ParamId::Patchname0), nullptr);
  QVERIFY(FindSpec("tAmpPos") && !FindSpec("tAmpPos")->EditsParameter());
  QVERIFY(FindSpec("AmpType")->Items().data() == device::AmpTypes().data());
  QVERIFY(FindSpec("DelayBPM")->Items().data() == device::DelayNoteValues().data());
  // The value box: the unit is the device row's, except where it stands in a label of its own.
  QCOMPARE(QString::fromLatin1(FindSpec("LoEQ")->Unit()), QStringLiteral("dB"));
  QCOMPARE(QString::fromLatin1(FindSpec("TapTime")->Unit()), QStringLiteral("%"));
  QCOMPARE(QString::fromLatin1(FindSpec("ChorusPreDel")->Unit()), QString());
  QCOMPARE(QString::fromLatin1(FindSpec("ChorusPreDel")->ValueFormat()), QStringLiteral("#0.0"));
  QCOMPARE(QString::fromLatin1(FindSpec("AmpVol")->ValueFormat()), QStringLiteral("##0"));
  // A knob that empties a note-value list shares its address with it, but for the fine time.
  for (const ControlSpec& c : Catalogue())
    if (c.blanks && c.param != device::ParamId::FineTime) QVERIFY2(c.Device().shares == *c.blanks, c.Name());
}

void CatalogueTest::scaleEndsAreTheDeviceRange() {
  // A knob or slider at either end of its scale sends the end of the device row's range.
  for (const ControlSpec& c : Catalogue()) {
    if (!c.IsKnobOrSlider()) continue;
    const device::ParamRow& d = c.Device();
    QVERIFY2(int(device::ToDevice(d.conversion, c.lowestValue)) == d.deviceMin, c.Name());
    QVERIFY2(int(device::ToDevice(d.conversion, c.highestValue)) == d.deviceMax, c.Name());
  }
  const ControlSpec& upDown = *FindSpec("AmpPos");
  QCOMPARE(upDown.lowestPosition, upDown.Device().deviceMin);
  QCOMPARE(upDown.highestPosition, upDown.Device().deviceMax);
}

void CatalogueTest::modeRulesHaveTheirCaptionsAndLabels() {
  // The knobs whose caption follows a mode name their captions, start with the caption of the
  // mode the window starts in, and have a label to write them into.
  const auto startState = [](device::ModeRule mode) {
    return FindSpec(mode == device::ModeRule::WahAddress ? "WAHType" : "CompType")->startState;
  };
  int byMode = 0;
  for (const ControlSpec& c : Catalogue()) {
    if (!c.EditsParameter()) continue;
    const device::ModeRule mode = c.Device().mode;
    if (mode != device::ModeRule::CompressorLabels && mode != device::ModeRule::WahAddress) {
      QVERIFY2(!c.modeCaption[0] && !c.modeCaption[1], c.Name());
      continue;
    }
    ++byMode;
    QVERIFY2(c.modeCaption[0] && c.modeCaption[1] && c.caption.name, c.Name());
    QCOMPARE(QString::fromLatin1(c.caption.text),
             QString::fromLatin1(c.modeCaption[static_cast<std::size_t>(startState(mode))]));
  }
  QCOMPARE(byMode, 4);
  // The controls the WAH and delay types show and hide each have a caption label beside them.
  for (const device::ParamId id : kWahAutoOnly)
    QVERIFY2(FindSpec(id) && FindSpec(id)->caption.name, device::Row(id).name);
  QVERIFY(FindSpec(kTapOnly) && FindSpec(kTapOnly)->caption.name);
}

namespace {
// A layout row that could carry an address of its own would let the window and the device
// table disagree about it.
template <class Row>
concept CarriesAnAddress = requires(Row r) {
  r.tag;
}
|| requires(Row r) { r.address; }
|| requires(Row r) { r.otherAddress; }
|| requires(Row r) { r.conversion; };
}  // namespace

void CatalogueTest::layoutRowsCarryNoAddress() {
  static_assert(!CarriesAnAddress<ControlSpec>);
  static_assert(CarriesAnAddress<device::ParamRow>);
  QVERIFY(!CarriesAnAddress<ControlSpec>);
}

void CatalogueTest::largeSteps() {
  std::set<std::string> five;
  for (const ControlSpec& c : Catalogue())
    if (c.IsKnobOrSlider() && c.changeLarge == 5)
      five.insert(c.Name());
    else if (c.IsKnobOrSlider())
      QCOMPARE(c.changeLarge, 10);
  const std::set<std::string> expected{"ChorusHighCut", "RevDens",  "RevLoCut", "RevHiCut",
                                       "DelayHiCut",    "FineTime", "AmpMicSet"};
  QCOMPARE(five, expected);
}

void CatalogueTest::rangesDifferingFromPositions() {
  std::set<std::string> differing;
  for (const ControlSpec& c : Catalogue())
    if (c.IsKnobOrSlider() && (c.lowestValue != c.lowestPosition || c.highestValue != c.highestPosition))
      differing.insert(c.Name());
  QCOMPARE(differing, (std::set<std::string>{"ChorusPreDel", "PreDelay", "HiMidf", "LoMidf"}));
  QCOMPARE(FindSpec("ChorusPreDel")->highestValue, 40.0);
  QCOMPARE(FindSpec("PreDelay")->lowestValue, 0.0001);
  QCOMPARE(FindSpec("HiMidf")->highestValue, 0.0001);
}

void CatalogueTest::blankingTargetsAreNoteLists() {
  std::map<std::string, std::string> blanks;
  for (const ControlSpec& c : Catalogue())
    if (c.blanks) {
      QVERIFY(FindSpec(*c.blanks) && FindSpec(*c.blanks)->Kind() == device::Control::NoteList);
      blanks[c.Name()] = FindSpec(*c.blanks)->Name();
    }
  const std::map<std::string, std::string> expected{
      {"ChorusRate", "ChorusBPM"}, {"WAHRate", "WAHBPM"}, {"DelayTime", "DelayBPM"}, {"FineTime", "DelayBPM"}};
  QCOMPARE(blanks, expected);
}

void CatalogueTest::itemLists() {
  QCOMPARE(int(device::AmpTypes().size()), 18);
  QCOMPARE(QString::fromLatin1(device::AmpTypes()[9]), QStringLiteral("MS1959 (I+II)"));
  QCOMPARE(int(device::ReverbTypes().size()), 5);
  QCOMPARE(int(device::ChorusNoteValues().size()), 13);
  QCOMPARE(int(device::DelayNoteValues().size()), 12);
  // 107 is "1.0" for the chorus and WAH lists and "4/3" for the delay list.
  QCOMPARE(QString::fromLatin1(device::ChorusNoteValues()[107 - 101]), QStringLiteral("1.0"));
  QCOMPARE(QString::fromLatin1(device::DelayNoteValues()[107 - 101]), QStringLiteral("4/3"));
  // The delay list is the chorus list reversed, without "1/4".
  for (std::size_t i = 0; i < 12; ++i)
    QCOMPARE(QString::fromLatin1(device::DelayNoteValues()[i]),
             QString::fromLatin1(device::ChorusNoteValues()[11 - i]));
}

QTEST_APPLESS_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
