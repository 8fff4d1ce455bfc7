// Building the window from the layout table joined with the device table: the panels, each
// control with its settings and start state, its caption and read-out label, and the handler its
// change event runs.
#include <QFrame>
#include <QPalette>
#include <stdexcept>

#include "ButtonLooks.h"
#include "Catalogue.h"
#include "editor/widgets/Fonts.h"
#include "editor/widgets/TAbDial.h"
#include "editor/widgets/TAbVSlider.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TLabel.h"
#include "editor/widgets/TUpDown.h"
#include "TForm1.h"

namespace corvan {

namespace {

// Builds the widget tree in one pass over static tables and leaves behind the lookups that the
// window's other methods use. BuildWindow drives it: BuildPanel returns an inner widget for each
// panel, and BuildControl and BuildLabel place their widgets inside it at the row's coordinates.
// Each control is then filed by object name, by its row and, where it edits a parameter, by
// parameter id. Handlers are attached in a second pass by ConnectHandler, which relies on the same
// kind-to-class pairing as BuildControl. The rows are referred to and not copied, so the tables
// must outlive the window.
QColor Colour(QRgb rgb) { return QColor(rgb); }

// Both Arial styles leave the switch and share the return at the end; they differ only in
// wrapping, which BuildLabel handles.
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

// Files the widget under the object name it has at this moment, so the name must be set before the
// call.
void TForm1::Register(QWidget* widget) { named_.insert(widget->objectName(), widget); }

// Each step looks up what an earlier one stored: controls need their panel's inner widget, and
// binding the WAH knobs and connecting handlers need the finished controls.
void TForm1::BuildWindow() {
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("Client"));
  // Without auto-fill a plain QWidget would not paint the Window colour set on its palette below.
  client_->setAutoFillBackground(true);
  QPalette black = client_->palette();
  black.setColor(QPalette::Window, Colour(kWindowColour));
  client_->setPalette(black);
  setCentralWidget(client_);

  // Maps a panel's name to its inner widget, the parent for everything that stands on that panel.
  QHash<QString, QWidget*> panelClients;
  for (const PanelSpec& panel : Panels())
    panelClients.insert(QString::fromLatin1(panel.name), BuildPanel(client_, panel));
  for (const ControlSpec& row : Catalogue()) {
    QWidget* panelClient = panelClients.value(QString::fromLatin1(row.panel));
    QWidget* control = BuildControl(panelClient, row);
    // Stores the address of the table row itself, so the row must neither move nor be destroyed
    // while the window lives.
    specs_.insert(control, &row);
    Register(control);
    // Rows that edit no parameter get no entry here; they are reached by name or through their own
    // pointer.
    if (row.EditsParameter()) controls_[static_cast<std::size_t>(*row.param)] = control;
    const QString name = QString::fromLatin1(row.Name());
    if (row.caption.Present()) {
      // The suffixed name is only a fallback: a name given in the label's own row wins.
      TLabel* caption = BuildLabel(panelClient, row.caption, name + QStringLiteral("Caption"));
      if (row.EditsParameter()) captions_[static_cast<std::size_t>(*row.param)] = caption;
    }
    if (row.readOut.Present()) {
      BuildLabel(panelClient, row.readOut, name + QStringLiteral("ReadOut"));
      // The cast holds only for knobs and sliders, so no other kind of row may have a read-out.
      // The label must exist by now, and the control already stands on its start position.
      ShowReadOut(*static_cast<TAbPositionControl*>(control), row);
    }
  }
  // The empty fallback leaves a free label without a name of its own unregistered.
  for (const FreeLabelSpec& free : FreeLabels())
    BuildLabel(panelClients.value(QString::fromLatin1(free.panel)), free.label, QString());
  // The WAH knobs carry the addresses of the type the window starts with, as a refresh would
  // give them; their device rows' first addresses are those of Pedal.
  BindWahKnobs(FindSpec(device::ParamId::WAHType)->startState);
  // Handlers last, so that setting the start state runs none.
  for (const ControlSpec& row : Catalogue())
    if (row.EditsParameter()) ConnectHandler(Control(*row.param), row);
}

// Makes two nested widgets, the bordered frame and an inner one, and returns the inner one, so
// that row coordinates count from inside the border.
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
  // The WinPanel frame is drawn from these palette roles, so they are fixed here and do not follow
  // the desktop's theme.
  colours.setColor(QPalette::Shadow, QColor(0x40, 0x40, 0x40));
  colours.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
  colours.setColor(QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
  frame->setPalette(colours);
  Register(frame);
  Remember(frame);

  auto* inner = new QWidget(frame);
  inner->setObjectName(QString::fromLatin1(panel.name) + QStringLiteral("Client"));
  // The border is taken off on both sides: a panel 200 wide gets an inner widget 196 wide,
  // starting at 2.
  inner->setGeometry(kPanelBorder, kPanelBorder, panel.width - 2 * kPanelBorder, panel.height - 2 * kPanelBorder);
  Remember(inner);
  BuildLabel(inner, panel.title, QString::fromLatin1(panel.name) + QStringLiteral("Title"));
  return inner;
}

TLabel* TForm1::BuildLabel(QWidget* panelClient, const LabelSpec& label, const QString& fallbackName) {
  auto* widget = new TLabel(panelClient);
  widget->setObjectName(label.name ? QString::fromLatin1(label.name) : fallbackName);
  widget->setFont(LabelFont(label.style));
  widget->move(label.left, label.top);
  // Only this style has a fixed box, the row's width by 28; the same size is handed to Remember
  // below and must stay equal to it.
  if (label.style == LabelStyle::ArialTwoLines) widget->SetWrapped(label.width, 28);
  widget->SetText(label.text ? QString::fromLatin1(label.text) : QString());
  if (!widget->objectName().isEmpty()) Register(widget);
  // Other styles pass an invalid QSize, meaning that no fixed size was given.
  Remember(widget, label.style == LabelStyle::ArialTwoLines ? QSize(label.width, 28) : QSize());
  return widget;
}

// Creates the widget that fits the row's kind and gives it its start state; name, geometry, tag
// and event filter are set once after the switch for all kinds. It connects no handler.
QWidget* TForm1::BuildControl(QWidget* panelClient, const ControlSpec& row) {
  const QColor panelColour = Colour(FindPanel(row.panel)->colour);
  QWidget* control = nullptr;
  switch (row.Kind()) {
    case device::Control::Knob:
    case device::Control::Slider: {
      TAbPositionControl* position = nullptr;
      if (row.Kind() == device::Control::Knob) {
        auto* dial = new TAbDial(panelClient);
        dial->SetBevelSpacing(row.bevelSpacing);
        position = dial;
      } else {
        auto* slider = new TAbVSlider(panelClient);
        // Wrapped in a string_view so that the characters are compared, not the pointers.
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
      position->SetShowValue(row.ShowValue());
      position->SetValueFormat(QString::fromLatin1(row.ValueFormat()));
      position->SetUnit(QString::fromLatin1(row.Unit()));
      position->SetBackground(panelColour);
      control = position;
      break;
    }
    case device::Control::OnOffButton:
    case device::Control::ModeButton: {
      auto* button = new TColor95Button(panelClient);
      // The start state is an index into the row's items, so it must lie within them: 1 takes the
      // second item as caption, and the colour is chosen from the same number.
      button->SetCaption(QString::fromLatin1(row.Items()[static_cast<std::size_t>(row.startState)]));
      button->SetColor(row.Kind() == device::Control::OnOffButton ? OnOffColour(row.startState)
                                                                  : StateColour(row.startState));
      control = button;
      break;
    }
    case device::Control::List:
    case device::Control::NoteList: {
      auto* list = new TComboBox(panelClient);
      QStringList items;
      for (const char* item : row.Items()) items << QString::fromLatin1(item);
      list->SetItems(items);
      control = list;
      break;
    }
    case device::Control::UpDown: {
      auto* upDown = new TUpDown(panelClient);
      upDown->SetRange(row.lowestPosition, row.highestPosition);
      // The buddy is whatever positionEdit_ holds now, so the position edit's row has to come
      // before this one in the catalogue.
      upDown->SetBuddy(positionEdit_);
      upDown->SetPosition(row.startPosition);
      control = upDown;
      break;
    }
    case device::Control::PositionEdit: {
      auto* edit = new TEdit(panelClient);
      edit->SetReadOnly(true);
      edit->SetText(QStringLiteral("0"));
      // Kept for the up-down control, which is built later and takes this edit as its buddy.
      positionEdit_ = edit;
      control = edit;
      break;
    }
    case device::Control::NameEdit: {
      auto* edit = new TEdit(panelClient);
      edit->SetMaxLength(kPatchNameLength);
      edit->SetLatin1Only(true);
      control = edit;
      break;
    }
    // A catalogue row of either kind stops the building of the window here, before the null
    // control could be used below.
    case device::Control::NameCharacter:
    case device::Control::Field: throw std::logic_error("no control of the window edits a name character or the field");
  }
  // BuildWindow registers the control under this name after the return.
  control->setObjectName(QString::fromLatin1(row.Name()));
  control->setGeometry(row.left, row.top, row.width, row.height);
  // The tag is the device address that sends use. A negative one means the row has none, and the
  // control stays untagged.
  if (row.Tag() >= 0) SetTag(control, row.Tag());
  Remember(control);
  // Menu shortcuts come before what an edit would claim.
  control->installEventFilter(this);
  return control;
}

// The handler follows from the control's kind; the knobs' and buttons' handlers tell their rows
// apart themselves, by the row's read-out and handler.
void TForm1::ConnectHandler(QWidget* control, const ControlSpec& row) {
  switch (row.Kind()) {
    case device::Control::Knob:
    case device::Control::Slider: {
      auto* position = static_cast<TAbPositionControl*>(control);
      // The handler captures only the window and learns which control changed from the sender, so
      // one method serves every knob and slider.
      position->OnValueChange = [this](TAbPositionControl* sender) { PositionChange(*sender); };
      // A double-click goes to the default patch's value, whatever the WAH type makes the knob.
      const device::ParamRow& device = row.Device();
      // Captures the device row by reference and converts its default from device units to the
      // control's own on each call, so that row too must outlive the control.
      position->DefaultValue = [&device] { return device::FromDevice(device.conversion, device.defaultValue); };
      break;
    }
    case device::Control::OnOffButton:
    case device::Control::ModeButton:
      static_cast<TColor95Button*>(control)->OnClick = [this](TColor95Button* sender) { ButtonClick(*sender); };
      break;
    case device::Control::List:
    case device::Control::NoteList:
      // The index that comes with the change is dropped; the handler gets only the list itself.
      static_cast<TComboBox*>(control)->OnChange = [this](TComboBox* sender, int) { ListChange(*sender); };
      break;
    case device::Control::UpDown:
      static_cast<TUpDown*>(control)->OnClick = [this](TUpDown* sender) { UpDownClick(*sender); };
      break;
    case device::Control::NameEdit:
      static_cast<TEdit*>(control)->OnChange = [this](TEdit* sender) { NameChange(*sender); };
      break;
    // The position edit is read-only and needs no handler; the other two kinds never get this far,
    // since BuildControl throws on them.
    case device::Control::PositionEdit:
    case device::Control::NameCharacter:
    case device::Control::Field: break;
  }
}

}  // namespace corvan
