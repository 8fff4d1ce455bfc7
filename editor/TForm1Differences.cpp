// Show Differences: each control whose value differs from the reference gets a frame drawn
// around it, and its tooltip and accessible description say what the reference holds.
#include <QAction>
#include <QPainter>

#include "Catalogue.h"
#include "device/Decode.h"
#include "device/PatchDiff.h"
#include "TForm1.h"

namespace corvan {

namespace {

// A dashed frame of black over white around a control: one of the two reads on every panel
// colour, light or dark, and it stays two pixels wide at any scale.
class DifferenceMark : public QWidget {
 public:
  explicit DifferenceMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("DifferenceMark"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect frame = rect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
    painter.drawRect(frame);
  }
};

constexpr int kMarkMargin = 3;

}  // namespace

std::vector<std::string> TForm1::DifferenceLines() const {
  if (!reference_) return {};
  // While the reference is shown, the edit is the one kept aside.
  const PatchImage& edit = comparing_ ? edit_ : session_.Image();
  return device::DiffLines(*reference_, edit, device::Differences(*reference_, edit));
}

std::optional<QString> TForm1::ReferenceText(const QWidget* control) const {
  if (!reference_ || !IsControl(control)) return std::nullopt;
  const ControlSpec& row = ParameterSpecOf(control);
  const device::DeviceMemory now = device::MemoryFromImage(session_.Image());
  const device::DeviceMemory then = device::MemoryFromImage(*reference_);
  if (row.Kind() == device::Control::NameEdit) {
    const std::string name = device::NameText(then);
    if (name == device::NameText(now)) return std::nullopt;
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(name));
  }
  const std::optional<device::ParamValue> a = device::Decode(*row.param, now);
  const std::optional<device::ParamValue> b = device::Decode(*row.param, then);
  if (a.has_value() == b.has_value() && (!a || (a->address == b->address && a->value == b->value))) return std::nullopt;
  // A WAH knob or switch the reference's type gives no address: it has no value there.
  return b ? QString::fromStdString(b->text) : QStringLiteral("(none)");
}

void TForm1::SetShowDifferences(bool shown) {
  showDifferences_ = shown;
  if (ShowDifferences1->isChecked() != shown) ShowDifferences1->setChecked(shown);
  MarkDifferences();
}

void TForm1::MarkDifferences() {
  for (QWidget* control : controls_) {
    if (!control) continue;
    const bool differs = showDifferences_ && control->isVisibleTo(this) && ReferenceText(control).has_value();
    QWidget* mark = marks_.value(control);
    if (!differs) {
      if (mark) mark->hide();
      continue;
    }
    if (!mark) {
      mark = new DifferenceMark(control->parentWidget());
      marks_.insert(control, mark);
    }
    mark->setGeometry(control->geometry().adjusted(-kMarkMargin, -kMarkMargin, kMarkMargin, kMarkMargin));
    mark->show();
    mark->raise();
  }
}

}  // namespace corvan
