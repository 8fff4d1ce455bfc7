// Building the window from the catalogue: the panels, each control with its settings and start
// state, its caption and read-out label, and the handler its change event runs.
#include <QFrame>
#include <QPalette>
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "ButtonLooks.h"
#include "Catalogue.h"
#include "TForm1.h"
#include "editor/widgets/Fonts.h"
#include "editor/widgets/TAbDial.h"
#include "editor/widgets/TAbVSlider.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/TUpDown.h"
#include "editor/widgets/Tag.h"

namespace corvan {

namespace {

// The handlers by the names the catalogue gives, one table per kind of sender.
template <class Sender>
struct NamedHandler {
  const char* name;
  void (TForm1::*handler)(Sender*);
};

constexpr NamedHandler<TAbPositionControl> kPositionHandlers[] = {
    {"DialChange", &TForm1::DialChange},
    {"CompToneValueChange", &TForm1::CompToneValueChange},
    {"ChorusPreDelValueChange", &TForm1::ChorusPreDelValueChange},
    {"EQValueChange", &TForm1::EQValueChange},
    {"AmpMicSetValueChange", &TForm1::AmpMicSetValueChange},
    {"MainBMPValueChange", &TForm1::MainBMPValueChange},
    {"HiMidfValueChange", &TForm1::HiMidfValueChange},
    {"LoMidfValueChange", &TForm1::LoMidfValueChange},
    {"HiMidQValueChange", &TForm1::HiMidQValueChange},
    {"LoMidQValueChange", &TForm1::LoMidQValueChange},
    {"ChangeChorusHCut", &TForm1::ChangeChorusHCut},
    {"DelayHiCutValueChange", &TForm1::DelayHiCutValueChange},
    {"RevHiCutValueChange", &TForm1::RevHiCutValueChange},
    {"RevLoCutValueChange", &TForm1::RevLoCutValueChange},
    {"DelayTimeValueChange", &TForm1::DelayTimeValueChange},
    {"FineTimeValueChange", &TForm1::FineTimeValueChange},
    {"PreDelayValueChange", &TForm1::PreDelayValueChange},
    {"ReverbTimeValueChange", &TForm1::ReverbTimeValueChange},
};
constexpr NamedHandler<TColor95Button> kButtonHandlers[] = {
    {"ColButtonOnClick", &TForm1::ColButtonOnClick}, {"AmpGainClick", &TForm1::AmpGainClick},
    {"CompTypeClick", &TForm1::CompTypeClick},       {"ChorusModeClick", &TForm1::ChorusModeClick},
    {"WAHTypeClick", &TForm1::WAHTypeClick},         {"WAHModeClick", &TForm1::WAHModeClick},
    {"WAHPolarityClick", &TForm1::WAHPolarityClick}, {"DelayTypeClick", &TForm1::DelayTypeClick},
};
constexpr NamedHandler<TComboBox> kListHandlers[] = {
    {"AmpTypeChange", &TForm1::AmpTypeChange},
    {"RevTypeChange", &TForm1::RevTypeChange},
    {"BPMChange", &TForm1::BPMChange},
};
constexpr NamedHandler<TUpDown> kUpDownHandlers[] = {{"AmpPosClick", &TForm1::AmpPosClick}};
constexpr NamedHandler<TEdit> kEditHandlers[] = {{"PatchnameChange", &TForm1::PatchnameChange}};

template <class Sender, std::size_t N>
auto Lookup(const NamedHandler<Sender> (&table)[N], const char* name) -> void (TForm1::*)(Sender*) {
  if (name == nullptr) return nullptr;
  const auto it = std::find_if(std::begin(table), std::end(table),
                               [&](const NamedHandler<Sender>& h) { return std::string_view(h.name) == name; });
  return it == std::end(table) ? nullptr : it->handler;
}

template <class Sender, std::size_t N>
auto Require(const NamedHandler<Sender> (&table)[N], const ControlSpec& row) {
  const auto handler = Lookup(table, row.handler);
  if (!handler)
    throw std::logic_error(std::string("no handler \"") + (row.handler ? row.handler : "") + "\" for " + row.name);
  return handler;
}

QColor Colour(QRgb rgb) { return QColor(rgb); }

QFont LabelFont(LabelStyle style) {
  switch (style) {
    case LabelStyle::Title: return ImpactFont(23);
    case LabelStyle::SansSerif: return SansSerifFont(11);
    case LabelStyle::Arial:
    case LabelStyle::ArialTwoLines: break;
  }
  return ArialFont(11);
}

constexpr int kPanelBorder = 2;  // the sunken single border; controls stand in the client area

}  // namespace

bool TForm1::HasHandler(const char* name) {
  return Lookup(kPositionHandlers, name) || Lookup(kButtonHandlers, name) || Lookup(kListHandlers, name) ||
         Lookup(kUpDownHandlers, name) || Lookup(kEditHandlers, name);
}

void TForm1::Register(QWidget* widget) { named_.insert(widget->objectName(), widget); }

void TForm1::BuildWindow() {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Client"));
  client_->setAutoFillBackground(true);
  QPalette black = client_->palette();
  black.setColor(QPalette::Window, Colour(kWindowColour));
  client_->setPalette(black);
  setCentralWidget(client_);

  QHash<QString, QWidget*> panelClients;
  for (const PanelSpec& panel : Panels()) panelClients.insert(QString::fromLatin1(panel.name), BuildPanel(client_, panel));
  for (const ControlSpec& row : Catalogue()) {
    QWidget* panelClient = panelClients.value(QString::fromLatin1(row.panel));
    QWidget* control = BuildControl(panelClient, row);
    specs_.insert(control, &row);
    Register(control);
    const QString name = QString::fromLatin1(row.name);
    if (row.caption.Present()) BuildLabel(panelClient, row.caption, name + QStringLiteral("Caption"));
    if (row.readOut.Present()) {
      BuildLabel(panelClient, row.readOut, name + QStringLiteral("ReadOut"));
      ShowReadOut(*static_cast<TAbPositionControl*>(control), row);
    }
  }
  for (const FreeLabelSpec& free : FreeLabels())
    BuildLabel(panelClients.value(QString::fromLatin1(free.panel)), free.label, QString());
  // The WAH knobs carry the addresses of the type the window starts with, as a refresh would
  // give them; the catalogue's tags are those of Pedal.
  BindWahKnobs(SpecOf(FindControl(QStringLiteral("WAHType"))).startState);
  // Handlers last, so that setting the start state runs none.
  for (const ControlSpec& row : Catalogue()) ConnectHandler(FindControl(QString::fromLatin1(row.name)), row);
}

QWidget* TForm1::BuildPanel(QWidget* client, const PanelSpec& panel) {
  auto* frame = new QFrame(client);
  frame->setObjectName(QString::fromLatin1(panel.name));
  frame->setGeometry(panel.left, panel.top, panel.width, panel.height);
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  frame->setAutoFillBackground(true);
  QPalette colours = frame->palette();
  colours.setColor(QPalette::Window, Colour(panel.colour));
  // A classic sunken edge: shadow above and left, light below and right.
  colours.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
  colours.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
  colours.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
  colours.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
  frame->setPalette(colours);
  Register(frame);

  auto* inner = new QWidget(frame);
  inner->setObjectName(QString::fromLatin1(panel.name) + QStringLiteral("Client"));
  inner->setGeometry(kPanelBorder, kPanelBorder, panel.width - 2 * kPanelBorder, panel.height - 2 * kPanelBorder);
  BuildLabel(inner, panel.title, QString::fromLatin1(panel.name) + QStringLiteral("Title"));
  return inner;
}

TLabel* TForm1::BuildLabel(QWidget* panelClient, const LabelSpec& label, const QString& fallbackName) {
  auto* widget = new TLabel(panelClient);
  widget->setObjectName(label.name ? QString::fromLatin1(label.name) : fallbackName);
  widget->setFont(LabelFont(label.style));
  widget->move(label.left, label.top);
  if (label.style == LabelStyle::ArialTwoLines) widget->SetWrapped(label.width, 28);
  widget->SetText(label.text ? QString::fromLatin1(label.text) : QString());
  if (!widget->objectName().isEmpty()) Register(widget);
  return widget;
}

QWidget* TForm1::BuildControl(QWidget* panelClient, const ControlSpec& row) {
  const QColor panelColour = Colour(FindPanel(row.panel)->colour);
  QWidget* control = nullptr;
  switch (row.kind) {
    case ControlKind::Knob:
    case ControlKind::Slider: {
      TAbPositionControl* position = nullptr;
      if (row.kind == ControlKind::Knob) {
        auto* dial = new TAbDial(panelClient);
        dial->SetBevelSpacing(row.bevelSpacing);
        position = dial;
      } else {
        auto* slider = new TAbVSlider(panelClient);
        const bool eq = std::string_view(row.panel) == "EQ";
        if (eq)
          slider->SetScale(10, 2, QColor(0x80, 0x80, 0x80), QColor(0x80, 0, 0));
        else
          slider->SetScale(5, 1, QColor(0xC0, 0xC0, 0xC0), QColor(0, 0xFF, 0));
        if (row.sliderName) slider->SetSliderName(QString::fromLatin1(row.sliderName));
        slider->SetValueBoxPen(eq ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0));
        position = slider;
      }
      position->SetRange(row.lowestPosition, row.highestPosition, row.lowestValue, row.highestValue);
      position->SetPosition(row.startPosition);
      position->SetChangeLarge(row.changeLarge);
      position->SetShowValue(row.showValue);
      position->SetValueFormat(QString::fromLatin1(row.valueFormat));
      position->SetUnit(QString::fromLatin1(row.unit));
      position->SetBackground(panelColour);
      control = position;
      break;
    }
    case ControlKind::OnOffButton:
    case ControlKind::ModeButton: {
      auto* button = new TColor95Button(panelClient);
      button->SetCaption(QString::fromLatin1(row.items[static_cast<std::size_t>(row.startState)]));
      button->SetColor(row.kind == ControlKind::OnOffButton ? OnOffColour(row.startState) : StateColour(row.startState));
      control = button;
      break;
    }
    case ControlKind::List:
    case ControlKind::NoteList: {
      auto* list = new TComboBox(panelClient);
      QStringList items;
      for (const char* item : row.items) items << QString::fromLatin1(item);
      list->SetItems(items);
      control = list;
      break;
    }
    case ControlKind::UpDown: {
      auto* upDown = new TUpDown(panelClient);
      upDown->SetRange(row.lowestPosition, row.highestPosition);
      upDown->SetBuddy(Find<TEdit>(QStringLiteral("tAmpPos")));
      upDown->SetPosition(row.startPosition);
      control = upDown;
      break;
    }
    case ControlKind::PositionEdit: {
      auto* edit = new TEdit(panelClient);
      edit->SetReadOnly(true);
      edit->SetText(QStringLiteral("0"));
      control = edit;
      break;
    }
    case ControlKind::NameEdit: {
      auto* edit = new TEdit(panelClient);
      edit->SetMaxLength(kPatchNameLength);
      edit->SetLatin1Only(true);
      control = edit;
      break;
    }
  }
  control->setObjectName(QString::fromLatin1(row.name));
  control->setGeometry(row.left, row.top, row.width, row.height);
  if (row.tag >= 0) SetTag(control, row.tag);
  // Menu shortcuts come before what an edit would claim.
  control->installEventFilter(this);
  return control;
}

void TForm1::ConnectHandler(QWidget* control, const ControlSpec& row) {
  switch (row.kind) {
    case ControlKind::Knob:
    case ControlKind::Slider: {
      const auto handler = Require(kPositionHandlers, row);
      static_cast<TAbPositionControl*>(control)->OnValueChange = [this, handler](TAbPositionControl* sender) {
        (this->*handler)(sender);
      };
      break;
    }
    case ControlKind::OnOffButton:
    case ControlKind::ModeButton: {
      const auto handler = Require(kButtonHandlers, row);
      static_cast<TColor95Button*>(control)->OnClick = [this, handler](TColor95Button* sender) { (this->*handler)(sender); };
      break;
    }
    case ControlKind::List:
    case ControlKind::NoteList: {
      const auto handler = Require(kListHandlers, row);
      static_cast<TComboBox*>(control)->OnChange = [this, handler](TComboBox* sender, int) { (this->*handler)(sender); };
      break;
    }
    case ControlKind::UpDown: {
      const auto handler = Require(kUpDownHandlers, row);
      static_cast<TUpDown*>(control)->OnClick = [this, handler](TUpDown* sender) { (this->*handler)(sender); };
      break;
    }
    case ControlKind::NameEdit: {
      const auto handler = Require(kEditHandlers, row);
      static_cast<TEdit*>(control)->OnChange = [this, handler](TEdit* sender) { (this->*handler)(sender); };
      break;
    }
    case ControlKind::PositionEdit: break;
  }
}

}  // namespace corvan
