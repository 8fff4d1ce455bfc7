// The menu bar: every menu, item and shortcut of the window in one table, in the order shown.
// The window runs its own commands (undo, compare); the application connects the rest.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "protocol/ErrorGuard.h"
#include "TForm1.h"

namespace corvan {

namespace {

// One row of the menu bar: a menu (its items follow it), an item, a submenu that its owner
// fills, or a separator.
struct MenuRow {
  enum class Kind : std::uint8_t { Menu, Item, Submenu, Separator };
  Kind kind = Kind::Item;
  QMenu* TForm1::*menu = nullptr;
  QAction* TForm1::*action = nullptr;
  const char* name = "";
  const char* text = "";
  QList<QKeySequence> keys;
  void (TForm1::*runs)() = nullptr;  // the window's own command, under the guard
  bool checkable = false;
  bool enabled = true;

  MenuRow&& Runs(void (TForm1::*command)()) && {
    runs = command;
    return std::move(*this);
  }
  MenuRow&& Checkable() && {
    checkable = true;
    return std::move(*this);
  }
  MenuRow&& Disabled() && {
    enabled = false;
    return std::move(*this);
  }
};

MenuRow Menu(QMenu* TForm1::*menu, const char* name, const char* text) {
  MenuRow row;
  row.kind = MenuRow::Kind::Menu;
  row.menu = menu;
  row.name = name;
  row.text = text;
  return row;
}
MenuRow Submenu(QMenu* TForm1::*menu, const char* name, const char* text) {
  MenuRow row = Menu(menu, name, text);
  row.kind = MenuRow::Kind::Submenu;
  return row;
}
MenuRow Item(QAction* TForm1::*action, const char* name, const char* text, QList<QKeySequence> keys = {}) {
  MenuRow row;
  row.action = action;
  row.name = name;
  row.text = text;
  row.keys = std::move(keys);
  return row;
}
MenuRow Separator() {
  MenuRow row;
  row.kind = MenuRow::Kind::Separator;
  return row;
}

// The first key of an item is the one its menu shows.
std::vector<MenuRow> MenuBarRows() {
  const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
  std::vector<MenuRow> rows;
  rows.push_back(Menu(&TForm1::File1, "File1", "File"));
  rows.push_back(Item(&TForm1::New, "New", "New", {ctrl(Qt::Key_N)}));
  rows.push_back(Item(&TForm1::Open1, "Open1", "Open", {ctrl(Qt::Key_O)}));
  rows.push_back(Submenu(&TForm1::OpenRecent, "OpenRecent", "Open Recent"));
  // L for the library.
  rows.push_back(Item(&TForm1::PatchLibrary1, "PatchLibrary1", "Patch Library", {ctrl(Qt::Key_L)}));
  rows.push_back(Item(&TForm1::Save1, "Save1", "Save", {ctrl(Qt::Key_S)}));
  rows.push_back(Item(&TForm1::Saveas1, "Saveas1", "Save as ..."));
  rows.push_back(Item(&TForm1::SendPatch1, "SendPatch1", "Send Patch"));
  // Ctrl+Q is the desktop's key for ending a program, and the one that ends it from the name
  // edit, where Ctrl+X cuts.
  rows.push_back(Item(&TForm1::Exit1, "Exit1", "Exit", {ctrl(Qt::Key_X), ctrl(Qt::Key_Q)}));

  rows.push_back(Menu(&TForm1::Edit1, "Edit1", "Edit"));
  rows.push_back(Item(&TForm1::Undo1, "Undo1", "Undo", {ctrl(Qt::Key_Z)}).Runs(&TForm1::Undo));
  rows.push_back(
      Item(&TForm1::Redo1, "Redo1", "Redo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ctrl(Qt::Key_Y)})
          .Runs(&TForm1::Redo));
  rows.push_back(Separator());
  rows.push_back(
      Item(&TForm1::SetReference1, "SetReference1", "Set as Reference").Runs(&TForm1::SetReference).Disabled());
  // B for the A/B of a hardware unit's Compare button.
  rows.push_back(Item(&TForm1::Compare1, "Compare1", "Compare", {ctrl(Qt::Key_B)}).Runs(&TForm1::Compare).Disabled());
  rows.push_back(Item(&TForm1::ShowDifferences1, "ShowDifferences1", "Show Differences").Checkable());
  rows.push_back(Separator());
  // Each holds the device table's blocks (TForm1Blocks.cpp).
  rows.push_back(Submenu(&TForm1::CopyBlock1, "CopyBlock1", "Copy Block"));
  rows.push_back(Submenu(&TForm1::PasteBlock1, "PasteBlock1", "Paste Block"));

  rows.push_back(Menu(&TForm1::Options, "Options", "Options"));
  rows.push_back(Item(&TForm1::MidiDevices, "MidiDevices", "Midi Devices"));
  rows.push_back(Item(&TForm1::DeviceMonitor, "DeviceMonitor", "Device Monitor"));
  rows.push_back(Submenu(&TForm1::ZoomMenu, "ZoomMenu", "Zoom"));

  rows.push_back(Menu(&TForm1::Help1, "Help1", "Help"));
  rows.push_back(Item(&TForm1::About1, "About1", "About ..."));
  return rows;
}

}  // namespace

void TForm1::BuildMenu() {
  // The window's own menu bar, so that the client area is the same on every desktop.
  menuBar()->setNativeMenuBar(false);
  QMenu* current = nullptr;
  for (const MenuRow& row : MenuBarRows()) {
    switch (row.kind) {
      case MenuRow::Kind::Menu:
        current = this->*row.menu = menuBar()->addMenu(QString::fromLatin1(row.text));
        current->setObjectName(QString::fromLatin1(row.name));
        break;
      case MenuRow::Kind::Submenu:
        this->*row.menu = current->addMenu(QString::fromLatin1(row.text));
        (this->*row.menu)->setObjectName(QString::fromLatin1(row.name));
        break;
      case MenuRow::Kind::Separator: current->addSeparator(); break;
      case MenuRow::Kind::Item: {
        QAction* action = this->*row.action = current->addAction(QString::fromLatin1(row.text));
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcuts(row.keys);
        action->setCheckable(row.checkable);
        action->setEnabled(row.enabled);
        if (!row.keys.isEmpty()) shortcutActions_.push_back(action);
        if (const auto command = row.runs)
          connect(action, &QAction::triggered, this,
                  [this, command] { Guarded([this, command] { (this->*command)(); }); });
        break;
      }
    }
  }
  connect(ShowDifferences1, &QAction::triggered, this, [this](bool shown) {
    Guarded([this, shown] {
      SetShowDifferences(shown);
      if (showDifferencesListener_) showDifferencesListener_(shown);
    });
  });
  BuildZoomMenu();
  BuildBlockMenus();
}

}  // namespace corvan
