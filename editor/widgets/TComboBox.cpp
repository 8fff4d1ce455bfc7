// The pick-only drop-down list.
//
// Its look is a style sheet. A style sheet of its own costs each list a style of its own, a parse
// and the drop-down part built at once, which is a good part of what the window costs at
// start-up; so until a list is first dropped, it is painted through one hidden list that holds
// the style sheet for all of them, in its own state and text. The first drop gives the list the
// style sheet, the font and the item height itself, in the order a list built with them has
// them, and from then on it paints itself.
#include "TComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionComboBox>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  explicit FixedHeightDelegate(TComboBox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), list_->ItemHeight()};
  }

 private:
  const TComboBox* list_;
};

QPointer<QComboBox>& LookHolder() {
  static QPointer<QComboBox> look;
  return look;
}

// The hidden list whose style sheet every list not yet dropped is painted with; it goes with the
// application object.
QComboBox& Look() {
  QPointer<QComboBox>& look = LookHolder();
  if (!look) {
    look = new QComboBox();
    look->setFont(SansSerifFont(11));
    look->setStyleSheet(TComboBox::StyleSheet());
    qAddPostRoutine([] { delete LookHolder().data(); });
  }
  return *look;
}

}  // namespace

const QString& TComboBox::StyleSheet() {
  // combobox-popup: 0 makes the style drop a scrolling list of kVisibleItems instead of popping
  // the whole list up over the control.
  static const QString sheet = QStringLiteral(
      "QComboBox { background-color: #FFFFD7; color: black; border: 1px solid #808080; padding: 0 2px;"
      " combobox-popup: 0; }"
      "QComboBox:disabled { color: #808080; }"
      "QComboBox QAbstractItemView { background-color: #FFFFD7; color: black; border: 1px solid #808080; }");
  return sheet;
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFont(SansSerifFont(11));
  setMaxVisibleItems(kVisibleItems);
  resize(width(), kHeight);
  connect(this, &QComboBox::activated, this, [this](int index) {
    Guarded([&] {
      if (OnChange) OnChange(this, index);
    });
  });
}

void TComboBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
  setCurrentIndex(-1);  // adding to an empty list selects its first item
}

void TComboBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

void TComboBox::SetText(const QString& text) { SetItemIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly)); }

QSize TComboBox::sizeHint() const { return {QComboBox::sizeHint().width(), kHeight}; }
QSize TComboBox::minimumSizeHint() const { return {QComboBox::minimumSizeHint().width(), kHeight}; }

void TComboBox::showPopup() {
  if (!ownLook_) {
    ownLook_ = true;
    // As a list built with them: the font (which builds the drop-down part and gives it the
    // font), the style sheet, then the item height.
    QEvent fontChange(QEvent::FontChange);
    QComboBox::changeEvent(&fontChange);
    setStyleSheet(StyleSheet());
    setItemDelegate(new FixedHeightDelegate(this));
  }
  QComboBox::showPopup();
}

void TComboBox::changeEvent(QEvent* event) {
  // Before the first drop a new font only needs a new size; the drop-down part, which the list
  // would build for it, gets the font when it is built.
  if (!ownLook_ && event->type() == QEvent::FontChange) {
    // The list's own handling is what is skipped here, on purpose.
    QWidget::changeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
    updateGeometry();
    return;
  }
  QComboBox::changeEvent(event);
}

void TComboBox::paintEvent(QPaintEvent* event) {
  if (ownLook_) {
    QComboBox::paintEvent(event);
    return;
  }
  // What the list's own paint does, with the shared list's style and rules.
  QComboBox& look = Look();
  QStyle* style = look.style();
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  style->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, &look);
  style->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, &look);
}

}  // namespace corvan
