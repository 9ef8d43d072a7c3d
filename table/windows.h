// The play windows: self-drawn windows inside the one GL view (two table
// sides, four pockets, the thumbnail window and the glass's frame), with
// their layout, sizing, scrolling, hit tests and activation, and the set of
// the seven play windows kept by index and by Z order.
//
// Everything here is geometry and state; drawing goes through the window
// painter (table/win_skin.h). What the windows ask of the parts around them
// (menus, pockets, the scene, the carried pieces) goes through rWinHooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundations/image.h"
#include "foundations/types.h"
#include "table/buttons.h"

// Window indexes: the same numbers as the piece records' window byte and the
// saved games' pocket entries.
constexpr uint8_t MW_SIDE0 = 0;  // first table side
constexpr uint8_t MW_SIDE1 = 1;  // second table side
constexpr uint8_t MW_POCKET = 2; // pockets 2..5
constexpr uint8_t MW_THUMB = 6;  // thumbnail window
constexpr int32_t kPlayWinCount = 7;
constexpr int32_t kPocketCount = 4;

// Window types.
constexpr uint8_t WT_SIDE = 0;
constexpr uint8_t WT_POCKET = 1;
constexpr uint8_t WT_THUMB = 2;
constexpr uint8_t WT_GLASS = 3;

// Window action codes: what lies under the mouse, kept by the mouse state
// machine as the drag action.
constexpr uint8_t WA_NONE = 0;
constexpr uint8_t WA_MOVE = 1;        // frame or caption; the thumbnail also by its client
constexpr uint8_t WA_RESIZE = 17;     // resize corner (a side's scroll corner too)
constexpr uint8_t WA_HTHUMB = 20;     // horizontal thumb
constexpr uint8_t WA_LEFT = 21;       // left arrow, or the track left of the thumb
constexpr uint8_t WA_RIGHT = 22;      // right arrow, or the track right of the thumb
constexpr uint8_t WA_VTHUMB = 23;     // vertical thumb
constexpr uint8_t WA_UP = 24;         // up arrow, or the track above the thumb
constexpr uint8_t WA_DOWN = 25;       // down arrow, or the track below the thumb
constexpr uint8_t WA_CLOSE = 26;      // close button
constexpr uint8_t WA_ZOOM2 = 27;      // the glass's zoom-2 button
constexpr uint8_t WA_ZOOM3 = 28;      // the glass's zoom-3 button
constexpr uint8_t WA_DRAGSCROLL = 29; // scroll by dragging the table with the right button

// The grey of a new window's background.
constexpr int32_t kDefaultBkgColor = 0x989898;

// Smallest client of a scrolling window and of the others (until a caller
// sets other limits); the thinnest scroll thumb.
constexpr int32_t kMinScrollClientS = 78;
constexpr int32_t kMinClientS = 20;
constexpr int32_t kMinThumbS = 12;

class OMyWin;
using OMyWinPtr = std::shared_ptr<OMyWin>;

class OMyWin {
public:
    int32_t iHandS = 0;         // side of a glass corner hand (glass only)
    TMyRect mrHorScroll;        // horizontal track between the two arrows
    TMyRect mrVerScroll;        // vertical track between the two arrows
    TMyRect mrScrollsCorner;    // the square where the two bars meet
    TMyRect mrResizeSq;         // the resize corner
    TMyRect mrCaptionDest;      // where the caption text may lie
    TMyRect mrSrcHand[4];       // glass hands in the glass skin
    TMyRect mrDestHand[4];      // glass hands on the view
    uint8_t bIndex = 0;         // window index
    uint8_t bType = WT_SIDE;    // window type
    bool bEnableScrolling = false;
    bool bHorScrollVisible = false;
    bool bVerScrollVisible = false;
    bool bVisible = false;
    bool bActive = false;
    bool bEnableDragAndMoveClient = false; // a press in the client moves the window
    bool bEnableDragAndResize = false;     // the resize corner is live
    bool bDrawBkgColor = false;            // the client's background is drawn
    bool bPropResize = false;              // the client keeps the proportions of its maximum
    int32_t iCaptionS = 0, iBorderS = 0;
    int32_t iMinClientW = 0, iMinClientH = 0, iMaxClientW = 0, iMaxClientH = 0; // maximum 0 = none
    int32_t iMinWinW = 0, iMinWinH = 0, iMaxWinW = 0, iMaxWinH = 0;
    int32_t iWinClientDW = 0, iWinClientDH = 0; // outer size minus client size without bars
    int32_t iHandMinOfs = 0;                    // how much of the glass stays in view
    int32_t iScrollL = 0, iScrollT = 0;         // content point at the client's top-left
    int32_t iMaxScrollW = 0, iMaxScrollH = 0;   // content size; width 0 = no scrolling
    int32_t lBkgColor = 0;                      // colour 0x00BBGGRR, or a picture code 10..17
    int32_t iJigsNum = 0;                       // piece groups on the window (pockets)
    RGBColor rgbBkgColor{0, 0, 0};
    // close, zoom 2, zoom 3, left, right, horizontal thumb, up, down, vertical thumb
    std::array<OMyButton, 9> arButtons;
    OMyButton &mbClose = arButtons[0];
    OMyButton &mbZoom2 = arButtons[1];
    OMyButton &mbZoom3 = arButtons[2];
    OMyButton &mbHorLeft = arButtons[3];
    OMyButton &mbHorRight = arButtons[4];
    OMyButton &mbHorThumb = arButtons[5];
    OMyButton &mbVerUp = arButtons[6];
    OMyButton &mbVerDown = arButtons[7];
    OMyButton &mbVerThumb = arButtons[8];
    OMyButton *curButton = nullptr; // the button under the mouse
    std::string asCaption;          // the caption text
    OMyImagePtr miCaption;          // the caption drawn into an image (by the GUI's caption maker)
    int32_t MenuItem = -1;          // number of its main-menu item; -1 none
    int32_t ToolbarButton = -1;     // number of its toolbar item; -1 none
    TMyRect mrWin;                  // the outer rectangle
    TMyRect mrClient;               // the client rectangle

    // Builds the window of the type at the outer rectangle.
    OMyWin(const TMyRect &r, uint8_t type);
    ~OMyWin();
    OMyWin(const OMyWin &) = delete;
    OMyWin &operator=(const OMyWin &) = delete;

    // The size s (a client size with bClient, else an outer size) raised to
    // the minimum, lowered to a non-zero maximum and, for a proportional
    // window, made proportional on the axis that did not change.
    SIZE calcPropSizeByClientSize(bool bClient, SIZE s, bool bWidthChanged) const;
    // New size (client size with bClient, else the current outer size) with
    // the limits and proportion; left-top kept; bars, offsets and layout
    // derived again.
    void resizeWithClient(bool bClient, SIZE s);
    void resizeNoClient();
    // Keeps the outer size; derives bars, offsets and layout only.
    void resizeNoCheck();
    // Lays out client, caption area, bars, corners and buttons from mrWin.
    void move();
    // Frame, bars, background and buttons through the window painter.
    void draw();
    // The picture draw() lays over the client, or null when it fills the
    // client with rgbBkgColor (or draws no background at all).
    OMyImage *shownBkgPicture() const;
    bool hasMouseOnFrame(POINT p) const;
    // Scrolls by the drag action (p: the wanted thumb position).
    void scroll(POINT p, uint8_t action);
    void freeCaption();
    void setCaption(const std::string &s);
    // Top of the Z order and active; sides and windows outside the set stay.
    void moveToFront();
    void copyBoundsFrom(const OMyWin &src);
    void setVisible(bool v);
    void clearHightlightStatus();
    void setButtonsActiveStatus(bool v);
    // The hit test: the action code under p; highlights (and with bDown
    // presses) the button hit.
    uint8_t updateOverActionWithMousePos(POINT p, bool bDown);
    void updateMinMaxWinSize();
    bool isMouseOnScrollControls(POINT p) const;
    void updateScrollButtonsVisible();
    // mrWin moved to the left-top point, size kept (callers then move()).
    void changeLT(POINT p);
    // Number of piece groups lying on the window.
    int32_t countJigs(bool bUnused) const;

    void setMrWin(const TMyRect &r) { mrWin = r; }
    void setIMinClientW(int32_t v) { iMinClientW = v; }
    void setIMinClientH(int32_t v) { iMinClientH = v; }
    void setIMaxClientW(int32_t v) { iMaxClientW = v; }
    void setIMaxClientH(int32_t v) { iMaxClientH = v; }
    void setIMaxScrollW(int32_t v) { iMaxScrollW = v; }
    void setIMaxScrollH(int32_t v) { iMaxScrollH = v; }
    void setIScrollL(int32_t v) { iScrollL = v; }
    void setIScrollT(int32_t v) { iScrollT = v; }
    void setLBkgColor(int32_t v) { lBkgColor = v; }
    void setRgbBkgColor(RGBColor v) { rgbBkgColor = v; }
    void setIJigsNum(int32_t v) { iJigsNum = v; }
    void setBDrawBkgColor(bool v) { bDrawBkgColor = v; }

private:
    void placeHorBar();
    void placeVerBar();
    void clampScrollOffsets(bool hadHor, bool hadVer);
};

// ---------------------------------------------------------------------------
// The window set.

extern std::vector<OMyWinPtr> arWins;      // the seven windows by index
extern std::vector<OMyWinPtr> arWinZOrder; // the same seven, bottom first
extern OMyWin *pActiveWin;                 // the active window or none
extern OMyImagePtr miWinSkin;              // the frame skin
// The glass's window and skin, registered by the glass when it makes them
// (activation passes over the glass too; its frame is drawn from its skin).
extern OMyWinPtr pGlassWin;
extern OMyImagePtr miGlassSkin;
extern int32_t iTableW, iTableH; // the table: the sides' content size
extern int32_t iCurSide;         // the table side shown, 0 or 1

void createPlayWins();
void freePlayWins();
// Null for an index outside 0..6 or before createPlayWins.
OMyWin *getWinByIndex(int32_t index);
OMyWin *getWinAtZ(int32_t pos);
void setActiveWin(OMyWin *w);
// After the view changed size: both sides fill the view.
void resizePlayWins();
void switchSide(int32_t s);
void setupThumbWin(int32_t pw, int32_t ph);
void setTableSize(int32_t pw, int32_t ph);

// What the windows ask of the parts around them. A hook left empty does
// nothing (getCurWin and bkgPicture answer none, viewSize 0 x 0).
struct TWinSetHooks {
    std::function<OMyWin *()> getCurWin;              // the current table window
    std::function<void()> translateCurWinItems;       // titles that follow the active window
    std::function<void(OMyWin &)> updatePocketCaption; // a pocket's caption from its count
    std::function<void()> keepWinsInView;             // windows back into a resized view
    std::function<SIZE()> viewSize;                   // the main view's size
    std::function<void(uint8_t)> setRedrawLevel;      // asks the view to redraw
    std::function<void(uint8_t)> carryToSide;         // carried pieces follow a side switch
    std::function<void()> refreshPlayView;            // scene buffers after a side switch
    std::function<void(int32_t, bool)> setMenuItemState;
    std::function<void(int32_t, const std::string &)> setToolbarItemImage;
    std::function<bool(POINT)> isInGlassLens;         // the point lies in the shown lens
    std::function<OMyImage *()> bkgPicture;           // the loaded background picture
    std::function<OMyImagePtr(const std::string &)> makeCaptionImage; // caption text into an image
};
extern TWinSetHooks rWinHooks;
