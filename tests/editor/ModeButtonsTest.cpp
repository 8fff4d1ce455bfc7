// The on/off and mode buttons: click sequences, the refresh rules, the compressor and WAH types
// with their labels, start values, rebinding and visibility, and clicks whose send fails.
#include <QTest>

#include "editor/ButtonLooks.h"
#include "editor/Catalogue.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {

// These are the names of the controls shown for the Auto type and hidden for Pedal. They are
// lookup keys for FindControl, so uneven spellings such as WahDepth and WAHmodeLabel have to stay
// in step with the names on the form.
const QStringList kWahAutoOnly{"WAHPeak",       "WAHPeakLabel", "WAHRate",       "WAHRateLabel",    "WahDepth",
                               "WAHDepthLabel", "WAHLevel",     "WAHLevelLabel", "WAHBPM",          "WAHBPMLabel",
                               "WAHMode",       "WAHmodeLabel", "WAHPolarity",   "WAHPolarityLabel"};

// The answer covers the whole list, so AllHidden(w, false) is not the opposite of AllHidden(w,
// true): with some controls hidden and some not, both return false. isHidden() looks at explicit
// hiding, which is why this works on a window that has not been shown.
bool AllHidden(WindowFixture& w, bool hidden) {
  for (const QString& name : kWahAutoOnly)
    if (w.Form().FindControl(name)->isHidden() != hidden) return false;
  return true;
}

void Click(TColor95Button* button) { QTest::mouseClick(button, Qt::LeftButton); }

}  // namespace

// Slots ending in _data fill the rows for the slot of the same name, and Qt Test runs that slot
// once per row. The tests that touch the window build their own WindowFixture, so no clicked state
// passes from one test or row to the next.
class ModeButtonsTest : public QObject {
  Q_OBJECT
 private slots:
  void looks();
  void onOffClicks_data();
  void onOffClicks();
  void onOffWithAnyOtherCaptionGoesOff();
  void gainCyclesByColour();
  void gainWithAForeignColourGoesLow();
  void twoStateClicks_data();
  void twoStateClicks();
  void spaceClicksTheFocusedButton();
  void compressorTypeClick();
  void compressorToLimiterWithComp1AlreadyAt20();
  void wahTypeClicks();
  void wahFromPedalToAutoWithKnobsAtZeroSendsOnlyTheType();
  void wahToAutoShowsWhatTheKnobsWroteOnModeAndPolarity_data();
  void wahToAutoShowsWhatTheKnobsWroteOnModeAndPolarity();
  void wahTypeClickLeavesKnobsShowingWhatTheDeviceHolds_data();
  void wahTypeClickLeavesKnobsShowingWhatTheDeviceHolds();
  void delayTypeClicks();
  void refreshRules_data();
  void refreshRules();
  void refreshOfTypesSetsWhatHangsOnThem();
  void refreshNeverGivesKnobsStartValues();
  void hiddenControlsLeaveThePanelColour();
  void failedClickKeepsTheStepsBeforeTheSend();
};

// Pins the value-to-look mapping that both clicks and refreshes are expected to follow. For on/off
// looks any value but 0 counts as on, hence the samples 7 and 255.
void ModeButtonsTest::looks() {
  QCOMPARE(OnOffColour(0), QColor(0xC0, 0xC0, 0xC0));
  QCOMPARE(OnOffColour(1), QColor(0, 0xFF, 0));
  QCOMPARE(OnOffColour(7), QColor(0, 0xFF, 0));
  QCOMPARE(OnOffCaption(0), QStringLiteral("Off"));
  QCOMPARE(OnOffCaption(255), QStringLiteral("On"));
  QCOMPARE(StateColour(0), QColor(0xFF, 0xFF, 0x80));
  QCOMPARE(StateColour(1), QColor(0xFF, 0x80, 0x40));
  QCOMPARE(StateColour(2), QColor(0xA6, 0x20, 0x85));
  // A value outside the three states takes the colour of state 1, not of state 2. The refresh row
  // "AmpGain 5" below relies on this.
  QCOMPARE(StateColour(50), QColor(0xFF, 0x80, 0x40));
}

void ModeButtonsTest::onOffClicks_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("address");
  QTest::newRow("CompOn") << "CompOn" << 164;
  QTest::newRow("WAHOn") << "WAHOn" << 176;
  QTest::newRow("AmpOn") << "AmpOn" << 196;
  QTest::newRow("AmpBrightOn") << "AmpBrightOn" << 212;
  QTest::newRow("EQOn") << "EQOn" << 224;
  QTest::newRow("NSOn") << "NSOn" << 244;
  QTest::newRow("DelayOn") << "DelayOn" << 300;
  QTest::newRow("ChorusOn") << "ChorusOn" << 316;
  QTest::newRow("RevOn") << "RevOn" << 332;
}

// Two clicks from the start state make a full round trip: Off to On sends 1, On to Off sends 0.
// Each row runs this for one button and its address.
void ModeButtonsTest::onOffClicks() {
  QFETCH(QString, button);
  QFETCH(int, address);
  WindowFixture w;
  auto* b = w.Form().Find<TColor95Button>(button);
  Click(b);
  QCOMPARE(b->Caption(), QStringLiteral("On"));
  QCOMPARE(b->Color(), QColor(ColourOn));
  // Checks the image as well as the traffic: a successful click must leave the new value stored,
  // not just sent.
  QCOMPARE(w.Stored(address), 1);
  Click(b);
  QCOMPARE(b->Caption(), QStringLiteral("Off"));
  QCOMPARE(b->Color(), QColor(ColourOff));
  // The list was not cleared between the clicks, so this comparison also proves that neither click
  // sent anything extra and that the order was 1, then 0.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, 1}, {address, 0}}));
}

// The next state comes from comparing the caption with one exact text. "on" in lower case is not
// "Off", so the click takes the other branch, shows Off and sends 0.
void ModeButtonsTest::onOffWithAnyOtherCaptionGoesOff() {
  WindowFixture w;
  TColor95Button* b = w.Button("RevOn");
  b->SetCaption(QStringLiteral("on"));
  Click(b);
  QCOMPARE(b->Caption(), QStringLiteral("Off"));
  QCOMPARE(w.Messages(), (std::vector<Sent>{{332, 0}}));
}

// The gain button has three states and takes its current one from its colour: state 0 leads to Mid
// (1), state 1 to High (2), state 2 back to Low (0).
void ModeButtonsTest::gainCyclesByColour() {
  WindowFixture w;
  TColor95Button* gain = w.Button("AmpGain");
  Click(gain);
  QCOMPARE(gain->Caption(), QStringLiteral("Mid"));
  QCOMPARE(gain->Color(), QColor(ColourState1));
  Click(gain);
  QCOMPARE(gain->Caption(), QStringLiteral("High"));
  QCOMPARE(gain->Color(), QColor(ColourState2));
  Click(gain);
  QCOMPARE(gain->Caption(), QStringLiteral("Low"));
  QCOMPARE(gain->Color(), QColor(ColourState0));
  QCOMPARE(w.Messages(), (std::vector<Sent>{{214, 1}, {214, 2}, {214, 0}}));
  // The caption does not decide: a yellow face reading "High" goes to Mid.
  gain->SetCaption(QStringLiteral("High"));
  // The third click left the colour of state 0, and setting the caption does not touch it. If the
  // caption decided, "High" would lead to Low here instead of Mid.
  Click(gain);
  QCOMPARE(gain->Caption(), QStringLiteral("Mid"));
}

void ModeButtonsTest::gainWithAForeignColourGoesLow() {
  WindowFixture w;
  TColor95Button* gain = w.Button("AmpGain");
  // The on colour of the on/off buttons is none of the three state colours, so the cycle has no
  // current state to go on from and falls back to Low, sending 0.
  gain->SetColor(QColor(ColourOn));
  Click(gain);
  QCOMPARE(gain->Caption(), QStringLiteral("Low"));
  QCOMPARE(gain->Color(), QColor(ColourState0));
  QCOMPARE(w.Messages(), (std::vector<Sent>{{214, 0}}));
}

// Each row gives the caption before the click and the caption, colour, address and value expected
// after it. The "other" rows show which caption a button compares with, since an unknown text
// lands in the remaining branch.
void ModeButtonsTest::twoStateClicks_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("sent");
  const QColor s0(ColourState0), s1(ColourState1);
  QTest::newRow("ChorusMode Mono") << "ChorusMode"
                                   << "Mono"
                                   << "Stereo" << s1 << 318 << 1;
  QTest::newRow("ChorusMode Stereo") << "ChorusMode"
                                     << "Stereo"
                                     << "Mono" << s0 << 318 << 0;
  // Only "Mono" leads to Stereo; an unknown caption goes to Mono and sends 0.
  QTest::newRow("ChorusMode other") << "ChorusMode"
                                    << "?"
                                    << "Mono" << s0 << 318 << 0;
  QTest::newRow("WAHMode LPF") << "WAHMode"
                               << "LPF"
                               << "BPF" << s1 << 180 << 1;
  QTest::newRow("WAHMode BPF") << "WAHMode"
                               << "BPF"
                               << "LPF" << s0 << 180 << 0;
  QTest::newRow("WAHPolarity Down") << "WAHPolarity"
                                    << "Down"
                                    << "Up" << s1 << 182 << 1;
  QTest::newRow("WAHPolarity Up") << "WAHPolarity"
                                  << "Up"
                                  << "Down" << s0 << 182 << 0;
  // This button compares with "Tap", its state 1, so its fallback runs the other way from
  // ChorusMode: the unknown caption in the last row goes to Tap and sends 1.
  QTest::newRow("DelayType Tap") << "DelayType"
                                 << "Tap"
                                 << "Single" << s0 << 302 << 0;
  QTest::newRow("DelayType Single") << "DelayType"
                                    << "Single"
                                    << "Tap" << s1 << 302 << 1;
  QTest::newRow("DelayType other") << "DelayType"
                                   << "?"
                                   << "Tap" << s1 << 302 << 1;
}

void ModeButtonsTest::twoStateClicks() {
  QFETCH(QString, button);
  QFETCH(QString, before);
  QFETCH(QString, after);
  QFETCH(QColor, colour);
  QFETCH(int, address);
  QFETCH(int, sent);
  WindowFixture w;
  auto* b = w.Form().Find<TColor95Button>(button);
  // Only the caption is changed and the colour is left as it was. The expected result therefore
  // depends on the caption, in contrast to the gain button, which goes by colour.
  b->SetCaption(before);
  Click(b);
  QCOMPARE(b->Caption(), after);
  QCOMPARE(b->Color(), colour);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{address, sent}}));
}

void ModeButtonsTest::spaceClicksTheFocusedButton() {
  WindowFixture w;
  // The key goes through the button's own keyboard handling and must end in the same step as a
  // mouse click: from Mono to Stereo, sending 1 to 318.
  QTest::keyClick(w.Button("ChorusMode"), Qt::Key_Space);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{318, 1}}));
}

// A type click changes the looks and labels, sends the type, and then moves both knobs to start
// values that differ by type: 20 and 60 for Limiter, 50 and 50 for Comp.
void ModeButtonsTest::compressorTypeClick() {
  WindowFixture w;
  TColor95Button* type = w.Button("CompType");
  Click(type);
  QCOMPARE(type->Caption(), QStringLiteral("Limiter"));
  QCOMPARE(type->Color(), QColor(ColourState1));
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Threshold"));
  QCOMPARE(w.Label("Comp2Label")->Text(), QStringLiteral("Release"));
  // The type has to come before the two start values. The knob values arrive as ordinary knob
  // messages on 168 and 170, caused by the knobs moving.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{166, 1}, {168, 20}, {170, 60}}));
  w.ClearSent();
  Click(type);
  QCOMPARE(type->Caption(), QStringLiteral("Comp"));
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Sustain"));
  QCOMPARE(w.Label("Comp2Label")->Text(), QStringLiteral("Attack"));
  QCOMPARE(w.Messages(), (std::vector<Sent>{{166, 0}, {168, 50}, {170, 50}}));
  QCOMPARE(w.Position("Comp1")->Position(), 50);
}

void ModeButtonsTest::compressorToLimiterWithComp1AlreadyAt20() {
  WindowFixture w;
  w.Position("Comp1")->SetPosition(20);
  // Drops the message from placing the knob, so that the list below holds just what the click
  // sends.
  w.ClearSent();
  Click(w.Button("CompType"));
  // Comp1 already stands on its start value 20, so moving it there changes nothing and 168 is left
  // out. Address 168 holds 20 from the earlier move, so knob and device still agree.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{166, 1}, {170, 60}}));
}

// Follows one round trip from Auto to Pedal and back. The two knobs are shared between the types
// and change the address they write to, kept in their Tag: 184 and 186 for Auto, 180 and 182 for
// Pedal.
void ModeButtonsTest::wahTypeClicks() {
  WindowFixture w;
  TColor95Button* type = w.Button("WAHType");
  // Still in Auto, so this 10 is written to 184. It is the value that has to reappear on the knob
  // after the round trip.
  w.Position("WAH1")->SetPosition(10);
  w.ClearSent();
  // From the start state (Auto) to Pedal.
  Click(type);
  QCOMPARE(type->Caption(), QStringLiteral("Pedal"));
  QCOMPARE(type->Color(), QColor(ColourState0));
  QCOMPARE(w.Label("WAH1Label")->Text(), QStringLiteral("Pedal"));
  QCOMPARE(w.Label("WAH2Label")->Text(), QStringLiteral("Level"));
  QCOMPARE(Tag(w.Widget("WAH1")), 180);
  QCOMPARE(Tag(w.Widget("WAH2")), 182);
  // The knobs are rebound before they get their start value 50, so both values land on the pedal
  // addresses and the 10 on 184 survives.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 0}, {180, 50}, {182, 50}}));
  QVERIFY(AllHidden(w, true));
  // Moving a knob in Pedal mode writes the pedal address.
  w.ClearSent();
  QTest::keyClick(w.Position("WAH1"), Qt::Key_Up);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{180, 51}}));
  // Back to Auto: the knobs go to 0 while still on 180 and 182, and only then move to 184, 186.
  w.ClearSent();
  Click(type);
  QCOMPARE(type->Caption(), QStringLiteral("Auto"));
  QCOMPARE(type->Color(), QColor(ColourState1));
  QCOMPARE(w.Label("WAH1Label")->Text(), QStringLiteral("Sens"));
  QCOMPARE(w.Label("WAH2Label")->Text(), QStringLiteral("Freq"));
  // The order protects the Auto settings. Were the knobs rebound before going to 0, the zeros
  // would go to 184 and 186 and wipe the stored 10.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 1}, {180, 0}, {182, 0}}));
  QCOMPARE(Tag(w.Widget("WAH1")), 184);
  QCOMPARE(Tag(w.Widget("WAH2")), 186);
  QVERIFY(AllHidden(w, false));
  // There they show what 184 and 186 hold (the 10 the knob sent there at the start), and go on
  // from it.
  QCOMPARE(w.Position("WAH1")->Value(), 10.0);
  w.ClearSent();
  QTest::keyClick(w.Position("WAH1"), Qt::Key_Up);
  // One key step up from the restored 10 gives 11. A knob left at the 0 from the type change would
  // have sent 1.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{184, 11}}));
  // The mode button writes 180 in Auto mode.
  w.ClearSent();
  Click(w.Button("WAHMode"));
  // The type change wrote 0 to 180, so the button stands at LPF and its click moves on to BPF,
  // which is 1.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{180, 1}}));
}

void ModeButtonsTest::wahFromPedalToAutoWithKnobsAtZeroSendsOnlyTheType() {
  WindowFixture w;
  // Reaching Pedal by a refresh instead of a click gives no start values, so the knobs read 0 from
  // 180 and 182.
  w.Put(178, 0);
  w.Form().RefreshControls();
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Pedal"));
  w.ClearSent();
  Click(w.Button("WAHType"));
  // Going to Auto sets the knobs to 0, where they already are. They do not move, so no zeros
  // follow the type.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 1}}));
  QVERIFY(AllHidden(w, false));
}

// Two ways to arrive at Pedal with the hidden buttons reading BPF and Up: by clicks, or by loading
// values. Both must end the same after the click to Auto.
void ModeButtonsTest::wahToAutoShowsWhatTheKnobsWroteOnModeAndPolarity_data() {
  QTest::addColumn<bool>("loaded");
  QTest::newRow("after BPF and Up clicked") << false;
  QTest::newRow("after a Pedal patch") << true;
}

// The knobs send 0 to 180 and 182 on their way to Auto; the mode and polarity buttons then
// show state 0 as a refresh of those values would, not the captions they had.
void ModeButtonsTest::wahToAutoShowsWhatTheKnobsWroteOnModeAndPolarity() {
  QFETCH(bool, loaded);
  WindowFixture w;
  TColor95Button* mode = w.Button("WAHMode");
  TColor95Button* polarity = w.Button("WAHPolarity");
  if (loaded) {
    // A pedal position and a level, which the hidden buttons read as "BPF" and "Up".
    w.Put(178, 0);
    // Any value but 0 counts as state 1 for the mode button, so the pedal position 64 reads as
    // BPF. The 30 on 182 makes polarity read Up in the same way.
    w.Put(180, 64);
    w.Put(182, 30);
    w.Form().RefreshControls();
  } else {
    Click(mode);
    Click(polarity);
    Click(w.Button("WAHType"));  // to Pedal: 50 to 180 and 182
  }
  QCOMPARE(mode->Caption(), QStringLiteral("BPF"));
  QCOMPARE(polarity->Caption(), QStringLiteral("Up"));
  w.ClearSent();
  Click(w.Button("WAHType"));
  // In both rows the knobs stand away from 0, at 50 and 50 or at 64 and 30, so each of them moves
  // and sends its zero.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{178, 1}, {180, 0}, {182, 0}}));
  QCOMPARE(mode->Caption(), QStringLiteral("LPF"));
  QCOMPARE(mode->Color(), QColor(ColourState0));
  QCOMPARE(polarity->Caption(), QStringLiteral("Down"));
  QCOMPARE(polarity->Color(), QColor(ColourState0));
  // And a click goes on from what they show.
  w.ClearSent();
  Click(mode);
  // Going on from LPF sends 1. Had the button kept its old BPF caption, this click would have sent
  // 0 to an address that already holds 0.
  QCOMPARE(w.Messages(), (std::vector<Sent>{{180, 1}}));
}

// A knob that does not move sends nothing by itself. Going to Pedal, its start value must be sent
// all the same, because the new address may hold something else: in the first row both knobs stand
// at 50 while 180 and 182 hold 1.
void ModeButtonsTest::wahTypeClickLeavesKnobsShowingWhatTheDeviceHolds_data() {
  QTest::addColumn<int>("type");                 // the WAH type before the click
  QTest::addColumn<std::vector<int>>("memory");  // 180, 182, 184, 186
  // The order counts here. In the row with one knob at 50, WAH2 moves from 7 to 50 and sends 182
  // at once, while WAH1 stays put and its 50 for 180 follows afterwards.
  QTest::addColumn<std::vector<Sent>>("sent");
  QTest::addColumn<int>("wah1");
  QTest::addColumn<int>("wah2");
  // The Auto knobs already stand on the Pedal start value 50, over a filter mode and polarity.
  QTest::newRow("to Pedal, knobs already at 50")
      << 1 << std::vector<int>{1, 1, 50, 50} << std::vector<Sent>{{178, 0}, {180, 50}, {182, 50}} << 50 << 50;
  // The knob that moves sends first, from its own handler.
  QTest::newRow("to Pedal, one knob at 50")
      << 1 << std::vector<int>{0, 1, 50, 7} << std::vector<Sent>{{178, 0}, {182, 50}, {180, 50}} << 50 << 50;
  // The Auto addresses hold values of their own, which the knobs then show; nothing goes there.
  QTest::newRow("to Auto, sensitivity and frequency kept")
      << 0 << std::vector<int>{64, 30, 70, 20} << std::vector<Sent>{{178, 1}, {180, 0}, {182, 0}} << 70 << 20;
  // Both knobs stand at 0, so only the type is sent. WAH2 must then jump to the 99 held at 186,
  // without sending it back.
  QTest::newRow("to Auto, knobs at 0 over zeros")
      << 0 << std::vector<int>{0, 0, 0, 99} << std::vector<Sent>{{178, 1}} << 0 << 99;
}

// After a WAH type click the two knobs show what the device holds at their new addresses.
void ModeButtonsTest::wahTypeClickLeavesKnobsShowingWhatTheDeviceHolds() {
  QFETCH(int, type);
  QFETCH(std::vector<int>, memory);
  QFETCH(std::vector<Sent>, sent);
  QFETCH(int, wah1);
  QFETCH(int, wah2);
  WindowFixture w;
  w.Put(178, type);
  // Spreads the four values over the even addresses: index 0 goes to 180, 1 to 182, 2 to 184 and 3
  // to 186.
  for (std::size_t i = 0; i < memory.size(); ++i) w.Put(180 + 2 * static_cast<int>(i), memory[i]);
  // The type must be in place before this refresh, as it decides which pair the knobs read: 184
  // and 186 for type 1, 180 and 182 for type 0.
  w.Form().RefreshControls();
  w.ClearSent();
  Click(w.Button("WAHType"));
  QCOMPARE(w.Messages(), sent);
  QCOMPARE(w.Position("WAH1")->Value(), static_cast<double>(wah1));
  QCOMPARE(w.Position("WAH2")->Value(), static_cast<double>(wah2));
  // Tag is read after the click, so this looks at the knob's new address and checks that the image
  // holds what the knob shows.
  QCOMPARE(w.Stored(Tag(w.Widget("WAH1"))), wah1);
  QCOMPARE(w.Stored(Tag(w.Widget("WAH2"))), wah2);
}

// The start state is Tap, so the first click goes to Single and hides the tap time with its label;
// the second brings both back.
void ModeButtonsTest::delayTypeClicks() {
  WindowFixture w;
  TColor95Button* type = w.Button("DelayType");
  Click(type);
  QVERIFY(w.Widget("TapTime")->isHidden());
  QVERIFY(w.Widget("lTapTime")->isHidden());
  Click(type);
  QVERIFY(!w.Widget("TapTime")->isHidden());
  QVERIFY(!w.Widget("lTapTime")->isHidden());
  QCOMPARE(w.Messages(), (std::vector<Sent>{{302, 0}, {302, 1}}));
}

// Caption and colour follow separate rules, so a value outside a button's states can give a mixed
// look. The rows with such values pin both halves.
void ModeButtonsTest::refreshRules_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QColor>("colour");
  const QColor s0(ColourState0), s1(ColourState1), s2(ColourState2);
  QTest::newRow("AmpOn 0") << "AmpOn" << 0 << "Off" << QColor(ColourOff);
  QTest::newRow("AmpOn 1") << "AmpOn" << 1 << "On" << QColor(ColourOn);
  QTest::newRow("EQOn 9") << "EQOn" << 9 << "On" << QColor(ColourOn);
  QTest::newRow("AmpGain 0") << "AmpGain" << 0 << "Low" << s0;
  QTest::newRow("AmpGain 1") << "AmpGain" << 1 << "Mid" << s1;
  QTest::newRow("AmpGain 2") << "AmpGain" << 2 << "High" << s2;
  // The caption falls through to High for anything but 0 and 1, while the colour rule gives state
  // 1 for a value outside 0 to 2.
  QTest::newRow("AmpGain 5") << "AmpGain" << 5 << "High" << s1;
  QTest::newRow("CompType 0") << "CompType" << 0 << "Comp" << s0;
  QTest::newRow("CompType 1") << "CompType" << 1 << "Limiter" << s1;
  // Only 1 reads as Limiter, so 2 shows Comp, yet its colour is that of state 2.
  QTest::newRow("CompType 2") << "CompType" << 2 << "Comp" << s2;
  QTest::newRow("ChorusMode 0") << "ChorusMode" << 0 << "Mono" << s0;
  // Here any value but 0 reads as Stereo, the reverse of the CompType rule, where 2 falls back to
  // the caption of 0.
  QTest::newRow("ChorusMode 2") << "ChorusMode" << 2 << "Stereo" << s2;
  QTest::newRow("WAHMode 1") << "WAHMode" << 1 << "BPF" << s1;
  QTest::newRow("WAHMode pedal position") << "WAHMode" << 64 << "BPF" << s1;
  QTest::newRow("WAHPolarity 0") << "WAHPolarity" << 0 << "Down" << s0;
  QTest::newRow("WAHPolarity 3") << "WAHPolarity" << 3 << "Up" << s1;
  QTest::newRow("WAHType 0") << "WAHType" << 0 << "Pedal" << s0;
  QTest::newRow("WAHType 4") << "WAHType" << 4 << "Auto" << s1;
  QTest::newRow("DelayType 0") << "DelayType" << 0 << "Single" << s0;
  QTest::newRow("DelayType 1") << "DelayType" << 1 << "Tap" << s1;
}

void ModeButtonsTest::refreshRules() {
  QFETCH(QString, button);
  QFETCH(int, stored);
  QFETCH(QString, caption);
  QFETCH(QColor, colour);
  WindowFixture w;
  auto* b = w.Form().Find<TColor95Button>(button);
  // WAHMode and WAHPolarity are read from 180 and 182 whatever the type.
  w.Put(Tag(b), stored);
  w.Form().RefreshControls();
  QCOMPARE(b->Caption(), caption);
  QCOMPARE(b->Color(), colour);
}

// A refresh must bring along what depends on the three types, namely labels, knob addresses and
// visibility, just as the clicks do.
void ModeButtonsTest::refreshOfTypesSetsWhatHangsOnThem() {
  WindowFixture w;
  w.Put(166, 1);
  w.Put(178, 0);
  w.Put(302, 0);
  w.Form().RefreshControls();
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Threshold"));
  QCOMPARE(w.Label("Comp2Label")->Text(), QStringLiteral("Release"));
  QCOMPARE(w.Label("WAH1Label")->Text(), QStringLiteral("Pedal"));
  QCOMPARE(Tag(w.Widget("WAH1")), 180);
  QCOMPARE(Tag(w.Widget("WAH2")), 182);
  QVERIFY(AllHidden(w, true));
  QVERIFY(w.Widget("TapTime")->isHidden());
  QVERIFY(w.Widget("lTapTime")->isHidden());
  // Refreshed twice, visibility is set outright, not flipped.
  w.Form().RefreshControls();
  QVERIFY(AllHidden(w, true));
  QVERIFY(w.Widget("TapTime")->isHidden());
  // The value 2 is neither type; the labels checked below must fall back to those of Comp,
  // matching the caption rule.
  w.Put(166, 2);
  w.Put(178, 1);
  w.Put(302, 1);
  w.Form().RefreshControls();
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Sustain"));
  QCOMPARE(w.Label("WAH2Label")->Text(), QStringLiteral("Freq"));
  QCOMPARE(Tag(w.Widget("WAH1")), 184);
  QCOMPARE(Tag(w.Widget("WAH2")), 186);
  QVERIFY(AllHidden(w, false));
  QVERIFY(!w.Widget("TapTime")->isHidden());
}

// Start values belong to a click. Given during a refresh, they would overwrite the stored values
// that the refresh is meant to show.
void ModeButtonsTest::refreshNeverGivesKnobsStartValues() {
  WindowFixture w;
  w.Put(166, 1);
  w.Put(178, 0);
  w.Form().RefreshControls();
  // The knobs stand where their own addresses put them: 0, not the clicks' start values.
  QCOMPARE(w.Position("Comp1")->Position(), 0);
  QCOMPARE(w.Position("Comp2")->Position(), 0);
  QCOMPARE(w.Position("WAH1")->Position(), 0);
  // Nothing is cleared in this test, so the loop looks at the full list. Messages for other
  // addresses are let through; the four knob addresses must not appear.
  for (const Sent& s : w.Messages())
    QVERIFY(s.address != 168 && s.address != 170 && s.address != 180 && s.address != 182);
}

// Checks drawn pixels instead of flags: where a hidden control was, the picture must show the bare
// panel.
void ModeButtonsTest::hiddenControlsLeaveThePanelColour() {
  WindowFixture w;
  w.Form().FormCreate();
  Click(w.Button("WAHType"));
  Click(w.Button("DelayType"));
  w.Form().show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.Form()));
  QWidget* client = w.Form().centralWidget();
  // The grab renders the client area with its visible children, so a hidden control leaves no
  // trace in the image.
  const QImage image = client->grab().toImage();
  for (const char* name :
       {"WAHPeak", "WAHRate", "WahDepth", "WAHLevel", "WAHBPM", "WAHMode", "WAHPolarity", "TapTime"}) {
    QWidget* control = w.Widget(name);
    // A hidden widget keeps its geometry, so its centre can still be mapped into the coordinates
    // of the grabbed client area.
    const QPoint centre = control->mapTo(client, control->rect().center());
    // TapTime is the one name in this list that sits on the Delay panel. The string_view makes
    // this a comparison of text, not of pointers.
    const char* panel = std::string_view(name) == "TapTime" ? "Delay" : "WAH";
    QVERIFY2(image.pixelColor(centre) == QColor(FindPanel(panel)->colour), name);
  }
  // What stays is drawn: the knobs and the type button.
  for (const char* name : {"WAH1", "WAHType"}) {
    QWidget* control = w.Widget(name);
    QVERIFY(control->isVisible());
  }
}

// A click works through its steps in order, and a failed send stops it there without undoing the
// earlier ones. The sections build on one window, so each starts from what the failures before it
// left behind.
void ModeButtonsTest::failedClickKeepsTheStepsBeforeTheSend() {
  WindowFixture w;
  ReportRecorder recorder;
  // Compressor: caption, colour and labels changed; no start values given.
  w.port.FailAt(1, false);
  Click(w.Button("CompType"));
  // The recorder counts over the whole test: 1 here, 2 after WAH, and 4 at the end, which includes
  // the Delay failure.
  QCOMPARE(int(recorder.reports.size()), 1);
  QCOMPARE(w.Button("CompType")->Caption(), QStringLiteral("Limiter"));
  QCOMPARE(w.Label("Comp1Label")->Text(), QStringLiteral("Threshold"));
  QCOMPARE(w.Position("Comp1")->Position(), 0);
  QCOMPARE(w.Stored(166), 0);
  QVERIFY(w.Messages().empty());
  // WAH: labels changed, but no rebinding, no start values and no visibility flips.
  w.port.FailAt(1, false);
  Click(w.Button("WAHType"));
  QCOMPARE(int(recorder.reports.size()), 2);
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Pedal"));
  QCOMPARE(w.Label("WAH1Label")->Text(), QStringLiteral("Pedal"));
  // The button already reads Pedal while the Auto controls are still on show, since hiding them
  // comes after the send.
  QVERIFY(AllHidden(w, false));
  QCOMPARE(w.Position("WAH1")->Position(), 0);
  // Delay: the tap time is hidden before the send, and stays hidden.
  w.port.FailAt(1, false);
  Click(w.Button("DelayType"));
  QVERIFY(w.Widget("TapTime")->isHidden());
  QCOMPARE(w.Stored(302), 0);
  // The second start value fails: the first knob moved and was stored, the second not.
  w.port.FailAt(3, false);
  // The first failed click left the caption at Limiter, so this one goes to Comp. FailAt counts
  // from its own call: 166 and 168 get through and the third send, 170, fails.
  Click(w.Button("CompType"));  // Limiter -> Comp: sends 166, 168, 170
  QCOMPARE(int(recorder.reports.size()), 4);
  QCOMPARE(w.Stored(168), 50);
  QCOMPARE(w.Stored(170), 0);
  // The knob moved before its send failed, so it shows 50 while the image holds 0. They stay apart
  // until a refresh.
  QCOMPARE(w.Position("Comp2")->Position(), 50);
  // A refresh brings everything back in line with the image.
  w.Form().RefreshControls();
  // The failed click never reached the image, where 178 is still 0, and 0 reads as Pedal. The
  // refresh therefore keeps this caption and now hides the Auto controls to match it.
  QCOMPARE(w.Button("WAHType")->Caption(), QStringLiteral("Pedal"));
  QVERIFY(AllHidden(w, true));
  QCOMPARE(w.Button("DelayType")->Caption(), QStringLiteral("Single"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ModeButtonsTest)
#include "ModeButtonsTest.moc"
