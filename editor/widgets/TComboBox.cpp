// The pick-only drop-down list.
#include "TComboBox.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include "Fonts.h"
#include "protocol/ErrorGuard.h"

namespace corvan {

namespace {
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), TComboBox::kItemHeight};
  }
};
}  // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setFont(SansSerifFont(11));
  // combobox-popup: 0 makes the style drop a scrolling list of kVisibleItems instead of popping
  // the whole list up over the control.
  setStyleSheet(QStringLiteral(
      "QComboBox { background-color: #FFFFD7; color: black; border: 1px solid #808080; padding: 0 2px;"
      " combobox-popup: 0; }"
      "QComboBox:disabled { color: #808080; }"
      "QComboBox QAbstractItemView { background-color: #FFFFD7; color: black; border: 1px solid #808080; }"));
  setMaxVisibleItems(kVisibleItems);
  setItemDelegate(new FixedHeightDelegate(this));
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

}  // namespace corvan
