// The read-out labels: each text at the ends of its control's range and at its special values,
// the text tables' edges, what a refresh beyond a table shows, and the reverb time's decimal
// separator under the locale this process starts with (CORVAN_TEST_LC_NUMERIC becomes LC_NUMERIC
// before the application object exists; CORVAN_TEST_DECIMAL_SEPARATOR is the expected one).
#include <cstdlib>
#include <QApplication>
#include <QTest>

#include "device/Parameters.h"
#include "device/Texts.h"
#include "WindowFixture.h"

using namespace corvan;
using namespace corvan::testing;

namespace {
// The separator expected in the reverb time. main() may replace it before the tests run; they only
// read it.
QString gSeparator = QStringLiteral(".");
// A text of the device table as the window shows it.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
}  // namespace

// Run by the main() below in place of QTEST_MAIN, because the locale environment has to be set
// before the application object is built.
class ReadOutTest : public QObject {
  Q_OBJECT
 private slots:
  void texts_data();
  void texts();
  void tablesEndInEmptyText();
  void reverbTimeUsesTheLocaleSeparator();
  void refreshBeyondATableLeavesTheLabelEmpty();
  void refreshThatDoesNotMoveLeavesTheLabel();
};

// Position and sent value differ by a fixed offset on some controls. AmpMicSet, the mid knobs and
// MainBMP add 20, so -9 on HiMidf sends 11 and 232 on MainBMP sends 252; the others send the
// position itself.
void ReadOutTest::texts_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("sent");
  QTest::newRow("mic centre") << "AmpMicSet" << -20 << "lAmpMicSet"
                              << "Mic Setting: CENT" << 0;
  QTest::newRow("mic 1 cm") << "AmpMicSet" << -19 << "lAmpMicSet"
                            << "Mic Setting: 1 cm" << 1;
  QTest::newRow("mic 10 cm") << "AmpMicSet" << -10 << "lAmpMicSet"
                             << "Mic Setting: 10 cm" << 10;
  QTest::newRow("tempo 40") << "MainBMP" << 20 << "MainBMPLabel"
                            << "BPM: 40" << 40;
  QTest::newRow("tempo 250") << "MainBMP" << 230 << "MainBMPLabel"
                             << "BPM: 250" << 250;
  // The two steps above 250 are words instead of tempos: 231 sends 251 for MIDI and 232 sends 252
  // for GLOBAL.
  QTest::newRow("tempo MIDI") << "MainBMP" << 231 << "MainBMPLabel"
                              << "BPM: MIDI" << 251;
  QTest::newRow("tempo GLOBAL") << "MainBMP" << 232 << "MainBMPLabel"
                                << "BPM: GLOBAL" << 252;
  QTest::newRow("HiMidf lowest") << "HiMidf" << -20 << "HiMidfLabel"
                                 << "100 Hz" << 0;
  QTest::newRow("HiMidf -9") << "HiMidf" << -9 << "HiMidfLabel"
                             << "1.25 kHz" << 11;
  QTest::newRow("HiMidf highest") << "HiMidf" << 0 << "HiMidfLabel"
                                  << "10.0 kHz" << 20;
  QTest::newRow("LoMidf -5") << "LoMidf" << -5 << "LoMidfLabel"
                             << "3.15 kHz" << 15;
  QTest::newRow("HiMidQ highest") << "HiMidQ" << -15 << "HiMidQLabel"
                                  << "16" << 5;
  QTest::newRow("LoMidQ -19") << "LoMidQ" << -19 << "LoMidQLabel"
                              << "1" << 1;
  QTest::newRow("chorus high cut FLAT") << "ChorusHighCut" << 9 << "lChorusHiCut"
                                        << "FLAT" << 9;
  QTest::newRow("chorus high cut 2") << "ChorusHighCut" << 2 << "lChorusHiCut"
                                     << "1.4 kHz" << 2;
  QTest::newRow("delay high cut FLAT") << "DelayHiCut" << 9 << "lDelayHiCut"
                                       << "FLAT" << 9;
  QTest::newRow("reverb high cut 8") << "RevHiCut" << 8 << "lRevHiCut"
                                     << "11 kHz" << 8;
  QTest::newRow("reverb low cut 9") << "RevLoCut" << 9 << "lRevLoCut"
                                    << "800 Hz" << 9;
  QTest::newRow("reverb low cut 4") << "RevLoCut" << 4 << "lRevLoCut"
                                    << "280 Hz" << 4;
  // One step of this knob is 20 ms, so 90 reads 1800 ms. FineTime and PreDelay below count single
  // milliseconds.
  QTest::newRow("delay time 90") << "DelayTime" << 90 << "DelayTimeLabel"
                                 << "1800 ms" << 90;
  QTest::newRow("delay time 1") << "DelayTime" << 1 << "DelayTimeLabel"
                                << "20 ms" << 1;
  QTest::newRow("fine time 20") << "FineTime" << 20 << "FineTimeLabel"
                                << "20 ms" << 20;
  QTest::newRow("pre-delay 100") << "PreDelay" << 100 << "PreDelayLabel"
                                 << "100 ms" << 100;
  QTest::newRow("pre-delay 63") << "PreDelay" << 63 << "PreDelayLabel"
                                << "63 ms" << 63;
  QTest::newRow("pre-delay 0") << "PreDelay" << 0 << "PreDelayLabel"
                               << "0 ms" << 0;
}

void ReadOutTest::texts() {
  QFETCH(QString, control);
  QFETCH(int, position);
  QFETCH(QString, label);
  QFETCH(QString, text);
  QFETCH(int, sent);
  WindowFixture w;
  auto* c = w.Form().Find<TAbPositionControl>(control);
  // Stand elsewhere first, so that the move to the position runs the handler.
  c->SetPosition(position == c->HighestPosition() ? c->LowestPosition() : c->HighestPosition());
  // The move to the far end sent a message of its own. Without clearing it, the comparison with a
  // single message below would fail.
  w.ClearSent();
  c->SetPosition(position);
  QCOMPARE(w.Form().Find<TLabel>(label)->Text(), text);
  QCOMPARE(w.Messages(), (std::vector<Sent>{{Tag(c), sent}}));
}

// Each table is probed at its first entry and one past its last: the last valid index is 20 for
// the mid frequencies, 5 for Q and 9 for both cuts. Indexes outside, negative ones too, must give
// an empty text.
void ReadOutTest::tablesEndInEmptyText() {
  QCOMPARE(Q(device::MidFrequencyText(0)), QStringLiteral("100 Hz"));
  QCOMPARE(Q(device::MidFrequencyText(20)), QStringLiteral("10.0 kHz"));
  QCOMPARE(Q(device::MidFrequencyText(21)), QString());
  QCOMPARE(Q(device::MidFrequencyText(-1)), QString());
  QCOMPARE(Q(device::MidQText(0)), QStringLiteral("0.5"));
  QCOMPARE(Q(device::MidQText(6)), QString());
  QCOMPARE(Q(device::LowCutText(0)), QStringLiteral("55 Hz"));
  QCOMPARE(Q(device::LowCutText(10)), QString());
  QCOMPARE(Q(device::HighCutText(0)), QStringLiteral("700 Hz"));
  QCOMPARE(Q(device::HighCutText(10)), QString());
  QCOMPARE(Q(device::HighCutText(-3)), QString());
}

// The position counts tenths of a second, so 57 reads as 5 whole and 7 tenths. Only the separator
// between them depends on the locale.
void ReadOutTest::reverbTimeUsesTheLocaleSeparator() {
  WindowFixture w;
  TAbPositionControl* time = w.Position("ReverbTime");
  TLabel* label = w.Label("ReverbTimeLabel");
  const auto seconds = [](const char* whole, const char* tenth) {
    return QString::fromLatin1(whole) + gSeparator + QString::fromLatin1(tenth) + QStringLiteral(" s");
  };
  QCOMPARE(label->Text(), seconds("0", "0"));  // the start, one below the range
  time->SetPosition(1);
  QCOMPARE(label->Text(), seconds("0", "1"));
  time->SetPosition(100);
  QCOMPARE(label->Text(), seconds("10", "0"));
  time->SetPosition(57);
  QCOMPARE(label->Text(), seconds("5", "7"));
  // Earlier moves are still in the list, so just the last message is compared. It carries the
  // plain position 57, free of any formatting.
  QCOMPARE(w.Messages().back(), (Sent{336, 57}));
  // The Q texts keep their point whatever the locale.
  QCOMPARE(Q(device::MidQText(0)), QStringLiteral("0.5"));
}

void ReadOutTest::refreshBeyondATableLeavesTheLabelEmpty() {
  WindowFixture w;
  w.Put(340, 12);
  w.Put(234, 25);
  // At 20 ms a step, 113 gives the 2260 ms expected below.
  w.Put(304, 113);
  w.Put(338, 150);
  w.Form().RefreshControls();
  // The refresh puts the knob on 12 as stored, although the low cut texts end at index 9. The
  // value is not pulled back into range, which is why the label has nothing to show.
  QCOMPARE(w.Position("RevLoCut")->Position(), 12);
  QCOMPARE(w.Label("lRevLoCut")->Text(), QString());
  QCOMPARE(w.Label("HiMidfLabel")->Text(), QString());
  // Beyond the knob and beyond the delay list's notes too: the time in milliseconds.
  QCOMPARE(w.Label("DelayTimeLabel")->Text(), QStringLiteral("2260 ms"));
  // A pre-delay beyond its range reads the device value it holds.
  QCOMPARE(w.Label("PreDelayLabel")->Text(), QStringLiteral("150 ms"));
  // Showing a value beyond the range must not write a corrected one back.
  QCOMPARE(w.Stored(338), 150);
}

void ReadOutTest::refreshThatDoesNotMoveLeavesTheLabel() {
  WindowFixture w;
  w.Position("RevHiCut")->SetPosition(3);
  w.Put(342, 3);
  // A marker text. The label is rewritten when the knob moves, so if the refresh ran the handler
  // for an unchanged 3, this text would be gone.
  w.Label("lRevHiCut")->SetText(QStringLiteral("stale"));
  w.ClearSent();
  w.Form().RefreshControls();
  QCOMPARE(w.Label("lRevHiCut")->Text(), QStringLiteral("stale"));
  // The refresh may send for other controls; what matters is that 342 is not among them.
  for (const Sent& s : w.Messages()) QVERIFY(s.address != 342);
}

// The order is fixed: environment first, then the application object, then the tests. Without the
// variables the process keeps its own locale and the tests expect a point.
int main(int argc, char* argv[]) {
  // The locale is read once, when first asked, from the environment.
  const char* numeric = std::getenv("CORVAN_TEST_LC_NUMERIC");
  if (numeric) {
    // LC_ALL takes precedence over LC_NUMERIC, so a value inherited from the shell would hide the
    // one set next.
    unsetenv("LC_ALL");
    setenv("LC_NUMERIC", numeric, 1);
  }
  if (const char* separator = std::getenv("CORVAN_TEST_DECIMAL_SEPARATOR")) gSeparator = QString::fromUtf8(separator);
  QApplication app(argc, argv);
  ReadOutTest test;
  // qExec returns the number of failed tests, so the exit code is 0 when the run succeeds.
  return QTest::qExec(&test, argc, argv);
}

#include "ReadOutTest.moc"
