// Pick-only drop-down list: light-yellow, flat, 13-pixel items, 8 of them visible when dropped.
// Filling it and setting its index from code run nothing; OnChange runs, under the error guard,
// only when the user picks an item.
#pragma once

#include <functional>
#include <QComboBox>
#include <QStringList>

namespace corvan {

class TComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TComboBox(QWidget* parent = nullptr);

  static constexpr int kItemHeight = 13;
  // The drop-down's item height at the window's zoom; kItemHeight unzoomed.
  void SetItemHeight(int height) { itemHeight_ = height; }
  int ItemHeight() const { return itemHeight_; }
  static constexpr int kHeight = 21;
  static constexpr int kVisibleItems = 8;

  // Replaces the items; no item is selected afterwards (index -1, empty text).
  void SetItems(const QStringList& items);

  // The selected item counted from 0, -1 when none. An index naming no item leaves the list
  // empty. Runs no handler.
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);

  // The shown text. An empty text, or one naming no item, leaves no item selected; runs no
  // handler.
  QString Text() const { return currentText(); }
  void SetText(const QString& text);

  // Runs for a user pick (also one made with the keys or the wheel on the closed list), with the
  // picked index; re-picking the selected item runs it too.
  std::function<void(TComboBox* sender, int index)> OnChange;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void showPopup() override;

  // The look of every list.
  static const QString& StyleSheet();

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the list has been dropped and so has its look, font and item height of its own.
  bool ownLook_ = false;
  int itemHeight_ = kItemHeight;
};

}  // namespace corvan
