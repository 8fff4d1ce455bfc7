// What each control says of itself: its tooltip (label, shown value, range, address), the name and
// value a screen reader announces, and the Tab order, which follows the panels.
#include <algorithm>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>

#include "Catalogue.h"
#include "device/Texts.h"
#include "editor/widgets/TAbDial.h"
#include "editor/widgets/TAbVSlider.h"
#include "editor/widgets/Tag.h"
#include "editor/widgets/TColor95Button.h"
#include "editor/widgets/TComboBox.h"
#include "editor/widgets/TEdit.h"
#include "editor/widgets/TUpDown.h"
#include "TForm1.h"

namespace corvan {

namespace {

// The own widgets' interface: name and value come from the window, which knows the parameter.
class ControlAccessible : public QAccessibleWidget {
 public:
  ControlAccessible(QWidget* widget, QAccessible::Role role, const TForm1& form)
      : QAccessibleWidget(widget, role), form_(form) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return form_.AccessibleLabel(widget());
    if (t == QAccessible::Value) return form_.ShownText(widget());
    if (t == QAccessible::Description) return form_.ToolTipText(widget());
    return QAccessibleWidget::text(t);
  }

 private:
  const TForm1& form_;
};

QAccessibleInterface* ControlAccessibleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  const TForm1* form = widget ? qobject_cast<const TForm1*>(widget->window()) : nullptr;
  if (!form || !form->IsControl(widget)) return nullptr;
  if (qobject_cast<TAbDial*>(widget)) return new ControlAccessible(widget, QAccessible::Dial, *form);
  if (qobject_cast<TAbVSlider*>(widget)) return new ControlAccessible(widget, QAccessible::Slider, *form);
  if (qobject_cast<TColor95Button*>(widget)) return new ControlAccessible(widget, QAccessible::Button, *form);
  if (qobject_cast<TUpDown*>(widget)) return new ControlAccessible(widget, QAccessible::SpinBox, *form);
  return nullptr;  // lists and edits: Qt's own interfaces, with the name set on the widget
}

std::string Separator() { return QLocale::system().decimalPoint().toStdString(); }

}  // namespace

bool TForm1::IsControl(const QWidget* widget) const { return specs_.contains(widget); }

// The row that says what the control edits: the position edit speaks for its up-down.
const ControlSpec& TForm1::ParameterSpecOf(const QWidget* control) const {
  const ControlSpec& row = SpecOf(control);
  return row.EditsParameter() ? row : *FindSpec(device::ParamId::AmpPos);
}

QString TForm1::AccessibleLabel(const QWidget* control) const {
  const ControlSpec& row = ParameterSpecOf(control);
  // Comp1, Comp2, WAH1 and WAH2 are named by the mode their type button shows.
  std::int32_t mode = 0;
  if (row.Device().mode == device::ModeRule::CompressorLabels || row.Device().mode == device::ModeRule::WahAddress) {
    const device::ParamId type =
        row.Device().mode == device::ModeRule::CompressorLabels ? device::ParamId::CompType : device::ParamId::WAHType;
    mode = ShownDeviceValue(Control(type));
  }
  return QString::fromLatin1(device::Label(*row.param, mode));
}

std::int32_t TForm1::ShownDeviceValue(const QWidget* control) const {
  const ControlSpec& row = ParameterSpecOf(control);
  const device::Conversion conversion = row.Device().conversion;
  const QWidget* shown = Control(*row.param);
  switch (row.Kind()) {
    case device::Control::Knob:
    case device::Control::Slider:
      // A knob showing a stored note value says that value, as its box or label does.
      if (!StoredNoteText(row).isEmpty()) return session_.Image().GetParam(Tag(shown));
      return PatchSession::DeviceValue(
          static_cast<float>(device::ToDevice(conversion, static_cast<const TAbPositionControl*>(shown)->Value())));
    case device::Control::List:
    case device::Control::NoteList: {
      const int index = static_cast<const TComboBox*>(shown)->ItemIndex();
      // An empty list shows no value of its own: what the device holds.
      return index < 0 ? session_.Image().GetParam(Tag(shown))
                       : PatchSession::DeviceValue(static_cast<float>(device::ToDevice(conversion, index)));
    }
    case device::Control::UpDown: return static_cast<const TUpDown*>(shown)->Position();
    case device::Control::OnOffButton:
    case device::Control::ModeButton: {
      // The state is what the button shows.
      const QString caption = static_cast<const TColor95Button*>(shown)->Caption();
      const auto items = row.Items();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (caption == QString::fromLatin1(items[i])) return static_cast<std::int32_t>(i);
      return session_.Image().GetParam(Tag(shown));
    }
    case device::Control::NameEdit:
    case device::Control::PositionEdit:
    case device::Control::NameCharacter:
    case device::Control::Field: break;
  }
  return session_.Image().GetParam(Tag(shown));
}

QString TForm1::ShownText(const QWidget* control) const {
  const ControlSpec& row = ParameterSpecOf(control);
  if (row.Kind() == device::Control::NameEdit) return static_cast<const TEdit*>(control)->Text();
  return QString::fromStdString(device::Text(*row.param, ShownDeviceValue(control), Separator()));
}

QString TForm1::ToolTipText(const QWidget* control) const {
  const ControlSpec& row = ParameterSpecOf(control);
  const QString range = QString::fromStdString(device::ShownRange(*row.param, Separator()));
  // What the guitarist reads first; the address is for those who look at the messages.
  QString text = row.Kind() == device::Control::NameEdit ? QStringLiteral("%1: \"%2\" (%3), addresses %4 to %5")
                                                               .arg(AccessibleLabel(control), ShownText(control), range)
                                                               .arg(kPatchNameAddress)
                                                               .arg(kPatchNameAddress + 2 * (kPatchNameLength - 1))
                                                         : QStringLiteral("%1: %2 (%3), address %4")
                                                               .arg(AccessibleLabel(control), ShownText(control), range)
                                                               .arg(Tag(Control(*row.param)));
  if (showDifferences_)
    if (const std::optional<QString> reference = ReferenceText(control))
      text += QStringLiteral("\nReference: %1").arg(*reference);
  return text;
}

void TForm1::InstallAccessibleFactory() {
  // Before any control is made: Qt keeps the first interface it made for an object.
  static const bool installed = [] {
    QAccessible::installFactory(ControlAccessibleFactory);
    return true;
  }();
  (void)installed;
}

void TForm1::SetUpAccessibility() {
  for (const ControlSpec& row : Catalogue()) {
    QWidget* control = FindControl(QString::fromLatin1(row.Name()));
    // Qt's lists and edits take a fixed name; the other controls ask the window each time.
    if (row.IsList() || row.Kind() == device::Control::NameEdit || row.Kind() == device::Control::PositionEdit)
      control->setAccessibleName(AccessibleLabel(control));
  }
}

// Panel by panel as they tile the window, top-left first; within a panel by rows, where a
// control starts a lower row when it stands below another one it overlaps sideways (the
// buttons stacked under the first-row button, the position edit under the type list), each
// row from left to right.
void TForm1::SetTabOrder() {
  std::vector<const PanelSpec*> panels;
  for (const PanelSpec& panel : Panels()) panels.push_back(&panel);
  std::stable_sort(panels.begin(), panels.end(), [](const PanelSpec* a, const PanelSpec* b) {
    return a->top != b->top ? a->top < b->top : a->left < b->left;
  });
  std::vector<QWidget*> order;
  for (const PanelSpec* panel : panels) {
    std::vector<const ControlSpec*> rows;
    for (const ControlSpec& row : Catalogue())
      if (std::string_view(row.panel) == panel->name) rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->top < b->top; });
    std::vector<int> depth(rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < i; ++j) {
        const ControlSpec& above = *rows[j];
        const ControlSpec& here = *rows[i];
        const bool sideways = above.left < here.left + here.width && here.left < above.left + above.width;
        if (sideways && above.top + above.height <= here.top) depth[i] = std::max(depth[i], depth[j] + 1);
      }
    std::vector<std::size_t> index(rows.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
      return depth[a] != depth[b] ? depth[a] < depth[b] : rows[a]->left < rows[b]->left;
    });
    for (const std::size_t i : index) order.push_back(FindControl(QString::fromLatin1(rows[i]->Name())));
  }
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

}  // namespace corvan
