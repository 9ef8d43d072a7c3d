// Retitling of menus and toolbar items by number, flag pictures, and the
// screen-scale query.
#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <array>
#include <string_view>

struct OLangDesc;

inline constexpr int kMainMenuItemNum = 47;  // menu items 0 to 46
inline constexpr int kToolbarItemNum = 19;   // toolbar buttons 0 to 18
inline constexpr int kMainMenuNum = 5;       // application, File, Game, Pockets, Help

// Filled by the main form: menu items and toolbar items by number, and the
// five menus of the menu bar by position. Empty slots are skipped.
extern std::array<QPointer<QAction>, kMainMenuItemNum> arMainMenuItems;
extern std::array<QPointer<QAction>, kToolbarItemNum> arToolbarItems;
extern std::array<QPointer<QMenu>, kMainMenuNum> arMainMenus;

// The text of a key as a QString.
QString langText(std::string_view key);
QString langTextML(std::string_view key);

// Sets the title of menu item `item` to the text of `key` ("&" shown as written).
void setMenuItemTitle(int item, std::string_view key);
// Sets the title of the menu at bar position `pos` to the text of `key`.
void setMainMenuTitle(int pos, std::string_view key);
// Sets the tool tip of toolbar item `button` to the text of `key`.
void setToolbarItemTip(int button, std::string_view key);

// The language's flag, else the custom flag of pLang, else a null image.
QImage langFlagImage(const OLangDesc &lang);

// Sets fScrScaleFactor from the primary screen (1.0 without one).
void readScreenScale();
