// The level page of the open/save dialog: the picture of the file shown, the
// options with which a new puzzle will be cut, the resulting piece count, a
// preview of one piece at its relative size and the hidden seed field. Every
// option change writes both the defaults (kept in the settings) and the
// pending options of the next new game.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

#include "builder/jig_options.h"
#include "builder/piece_images.h"
#include "builder/pieces.h"
#include "foundations/file_names.h"
#include "foundations/gui/form_kit.h"
#include "foundations/gui/gui_utils.h"
#include "foundations/gui/image_qt.h"
#include "foundations/gui/lang_gui.h"
#include "foundations/lang.h"
#include "foundations/utils.h"
#include "library/gui/open_form.h"

namespace {

// The most pieces a new puzzle may have (a frame adds one more).
constexpr int32_t kMaxNewPieces = 4000;

int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Keeps any stored level usable as an index into the level table and as a slider value, so -1
// becomes 0 and kLevelRows becomes kLevelRows - 1.
int32_t levelRow(int32_t level) { return clampInt(level, 0, kLevelRows - 1); }

QString text(const char *key) { return langText(key); }
QString textN(const char *keyFormat, int n) { return langText(langKey(keyFormat, n)); }

// The area inside a titled box, below its title.
QRect boxContent(const QGroupBox *box)
{
    // The title's height follows the box's font, so the controls placed inside move down with a
    // larger font. With a font height of 16 the content starts at y 20 and ends 3 pixels above the
    // box's lower edge.
    const int title = QFontMetrics(box->font()).height() + 4;
    return QRect(3, title, box->width() - 6, box->height() - title - 3);
}

} // namespace

// ---------------------------------------------------------------------------
// Widgets of the page

OFitImageView::OFitImageView(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

// A null image is allowed and clears the view, since painting then stops after the frame.
void OFitImageView::setImage(const QImage &image)
{
    p_Image = image;
    update();
}

void OFitImageView::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (p_Image.isNull())
        return;
    const QRect inside = contentsRect();
    int32_t w = p_Image.width(), h = p_Image.height();
    // w and h go in as the picture's size and come out as the size to draw. Half of the room left
    // over on each axis then centres the picture, so a 200 wide picture in a 236 wide area starts
    // 18 pixels in.
    fitSize(w, h, inside.width(), inside.height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(inside.x() + (inside.width() - w) / 2, inside.y() + (inside.height() - h) / 2, w, h), p_Image);
}

OOptionButton::OOptionButton(const std::string &imageName, QWidget *parent)
    : QAbstractButton(parent), p_Image(appImageNamed(imageName))
{
    // Without focus, a click on an option leaves the keyboard with the widget that had it, such as
    // a text field.
    setFocusPolicy(Qt::NoFocus);
}

void OOptionButton::setBordered(bool on)
{
    if (on == p_bBordered)
        return;
    p_bBordered = on;
    update();
}

void OOptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets keep the strokes inside the widget. The highlight ring below lies 2.5 pixels from
    // the edge, so its 3 pixel pen covers the pixels from 1 to 4 and is not clipped.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPalette &pal = palette();
    p.setPen(QPen(pal.color(QPalette::Mid), 1.0));
    p.setBrush(isDown() ? pal.color(QPalette::Midlight) : pal.color(QPalette::Button));
    p.drawRoundedRect(r, 4, 4);
    if (!isEnabled())
        p.setOpacity(0.4);
    if (!p_Image.isNull())
        p.drawPixmap((width() - p_Image.width()) / 2, (height() - p_Image.height()) / 2, p_Image);
    if (p_bBordered) {
        // The opacity set for a disabled picture would otherwise carry over to the ring. A
        // disabled button still shows its ring, fainter, so that the chosen option can be read.
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(pal.color(QPalette::Highlight), 3.0));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    }
}

OSeedButton::OSeedButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setText(QStringLiteral("Seed"));
    setFont(fontNamed("label", 10));
}

void OSeedButton::setTransparent(bool on)
{
    // The flag is more than a matter of looks: getSeed takes a transparent button to mean that no
    // seed is wanted.
    p_bTransparent = on;
    update();
}

void OSeedButton::paintEvent(QPaintEvent *)
{
    // Only the painting stops. The widget stays in place and still takes clicks, which is how
    // seedButtonPressed can bring it back.
    if (p_bTransparent)
        return;
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.text = text();
    if (isDown())
        opt.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
}

OSizeSliderCell::OSizeSliderCell(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

QColor OSizeSliderCell::knobColor() const
{
    return isEnabled() ? colorFromRGB(0xEA9200) : colorFromRGB(0xC0C0C0);
}

void OSizeSliderCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect knob = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const QColor grey = colorFromRGB(0xC0C0C0);
    const int barY = knob.center().y();
    // The bar, and a tick mark above it for every value.
    p.fillRect(QRect(groove.x(), barY, groove.width(), 2), grey);
    // The middle of the knob cannot reach the ends of the groove, so the ticks span the groove
    // less one knob width. With a groove of 160, a knob of 20 and values 0 to 7, the span is 140
    // and the ticks stand at 10, 30 and so on up to 150, each under the knob's middle at that
    // value.
    const int span = groove.width() - knob.width();
    for (int v = minimum(); v <= maximum(); ++v) {
        const int x = groove.x() + knob.width() / 2 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, opt.upsideDown);
        p.fillRect(QRect(x - 1, barY - 9, 2, 6), grey);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(knobColor());
    // A corner radius of half the side makes this a circle. It is drawn at a fixed size around the
    // style's handle, whatever size that handle has.
    const QRectF k(knob.center().x() - 7, barY - 6, 14, 14);
    p.drawRoundedRect(k, 7, 7);
}

// ---------------------------------------------------------------------------
// Build

void MCOpen::buildLevelPage()
{
    o_LevelsView = new QWidget(p_PageLevel);
    o_LevelsView->setGeometry(0, 0, 716, 442);

    o_PreviewThumb = new OFitImageView(o_LevelsView);
    o_PreviewThumb->setGeometry(17, 19, 240, 180);
    // The label lies across the middle of the preview and starts hidden, so it covers the picture
    // only while it is shown.
    o_Comment = makeLabel(o_LevelsView, "label", 15, 0x000000, myRect(17, 99, 240, 19), Qt::AlignCenter);
    o_Comment->hide();

    o_SeedButton = new OSeedButton(o_LevelsView);
    o_SeedButton->setGeometry(17, 259, 50, 50);
    connect(o_SeedButton, &QAbstractButton::clicked, this, [this] { seedButtonPressed(); });
    o_SeedText = makeEdit(o_LevelsView, "label", 13, 0x000000, myRect(83, 273, 120, 22), Qt::AlignLeft | Qt::AlignVCenter);
    o_SeedText->hide();

    o_SizeBox = makeGroupBox(o_LevelsView, "label", 14, myRect(311, 9, 202, 294));
    setCaption(o_SizeBox, QStringLiteral("Size"));
    const QRect sc = boxContent(o_SizeBox);
    o_SizeImageView = new QWidget(o_SizeBox);
    o_SizeImageView->setGeometry(sc.x() + 3, sc.y() + 3, sc.width() - 6, sc.height() - 32);
    o_SizeImage = new QLabel(o_SizeImageView);
    o_SizeImage->setAlignment(Qt::AlignCenter);
    o_SizeImage->setGeometry(0, 0, kPieceImageW, kPieceImageH);
    o_SizeSlider = new OSizeSliderCell;
    // The slider's values are row numbers of the level table, from 0 to kLevelRows - 1, and
    // sliderMoved stores them as the level without converting them.
    makeCellSlider(o_SizeBox, 0, kLevelRows - 1, kLevelRows, QSlider::TicksAbove,
                   myRect(sc.x() + 14, sc.y() + sc.height() - 26, sc.width() - 28, 21), true,
                   [this] { sliderMoved(); }, o_SizeSlider);

    o_ShapesBox = makeGroupBox(o_LevelsView, "label", 14, myRect(537, 9, 164, 294));
    setCaption(o_ShapesBox, QStringLiteral("Shape"));
    const QRect hc = boxContent(o_ShapesBox);
    // The block of buttons is centred in the box: two columns of 64 with a gap of 4 make 132, and
    // four rows of 64 with gaps of 2 make 262.
    const int left = hc.x() + (hc.width() - 132) / 2, top = hc.y() + (hc.height() - 262) / 2;
    for (int i = 0; i < 7; ++i) {
        auto *b = new OOptionButton("open_shape" + std::to_string(i), o_ShapesBox);
        // The first four shapes fill the left column and the other three the right one. Shape 5
        // gets column 1 and row 1, so it sits at left + 68, top + 66.
        const int col = i < 4 ? 0 : 1, row = i < 4 ? i : i - 4;
        b->setGeometry(left + 68 * col, top + 66 * row, 64, 64);
        connect(b, &QAbstractButton::clicked, this, [this, i] { shapePressed(i); });
        o_ShapeBut[size_t(i)] = b;
    }

    // The option captions reach as far as the room to the next caption
    // allows: the left-aligned ones to the right, the centred ones evenly
    // on both sides, so that they stay centred over their buttons.
    const Qt::Alignment leftAlign = Qt::AlignLeft | Qt::AlignVCenter;
    o_BorderCap = makeLabel(o_LevelsView, "label", 14, 0x000000, myRect(17, 339, 156, 17), leftAlign);
    o_MixCap = makeLabel(o_LevelsView, "label", 14, 0x000000, myRect(179, 339, 162, 17), leftAlign);
    for (int k = 0; k < 2; ++k) {
        auto *b = new OOptionButton("open_border" + std::to_string(k), o_LevelsView);
        b->setGeometry(18 + 68 * k, 362, 64, 64);
        connect(b, &QAbstractButton::clicked, this, [this, k] { borderPressed(k); });
        o_BorderBut[size_t(k)] = b;
        auto *m = new OOptionButton("open_mix" + std::to_string(k), o_LevelsView);
        m->setGeometry(180 + 68 * k, 362, 64, 64);
        connect(m, &QAbstractButton::clicked, this, [this, k] { mixPressed(k); });
        o_MixBut[size_t(k)] = m;
    }
    o_RotateCap = makeLabel(o_LevelsView, "label", 14, 0x000000, myRect(348, 339, 179, 17), Qt::AlignCenter);
    o_Rotate = new OOptionButton("open_rotate", o_LevelsView);
    o_Rotate->setGeometry(363, 362, 149, 64);
    connect(o_Rotate, &QAbstractButton::clicked, this, [this] { rotatePressed(); });
    o_FitCap = makeLabel(o_LevelsView, "label", 14, 0x000000, myRect(536, 339, 179, 17), Qt::AlignCenter);
    o_Fit = new OOptionButton("open_fit_scr", o_LevelsView);
    o_Fit->setGeometry(551, 362, 149, 64);
    connect(o_Fit, &QAbstractButton::clicked, this, [this] { fitPressed(); });

    p_nsiShapeBkg = QImage(QString::fromStdString(pFileNames->sResourcePath + "/open_shape_bkg.bmp"));
    p_nsiShapeMasks = QImage(QString::fromStdString(pFileNames->sResourcePath + "/open_shape_masks_w.gif"));
    p_miPieceSize = newImageAlpha(kPieceImageW, kPieceImageH, true);
}

// ---------------------------------------------------------------------------
// Controls and options

void MCOpen::setSizeBoxTitle(int32_t pieces)
{
    setCaption(o_SizeBox, QString::fromStdString(langFormat(getLangText("L_PieceNum"), pieces)));
}

// Shows a set of options on the controls without writing them to the defaults or the pending
// options itself. Style values are clamped for the level table only; a shape outside 0 to 6 leaves
// all seven shape buttons without a ring.
void MCOpen::fromOptToComps(const TJigOpt &o)
{
    buildLevelTable(o.ImageW, o.ImageH, clampInt(o.ShapeStyle, 0, 6), clampInt(o.BorderStyle, 0, 1));
    o_SizeSlider->setValue(levelRow(o.Level));
    setSizeBoxTitle(rCurJigOpt.TotalTileNum);
    o_Rotate->setBordered(o.Rotate != 0);
    setCaption(o_RotateCap, text(o.Rotate ? "RotateOn" : "RotateOff"));
    o_Fit->setBordered(o.FitToScreen != 0);
    setCaption(o_FitCap, text(o.FitToScreen ? "FitOn" : "FitOff"));
    o_BorderBut[0]->setBordered(o.BorderStyle == 0);
    o_BorderBut[1]->setBordered(o.BorderStyle == 1);
    setCaption(o_BorderCap, textN("Borders%d", o.BorderStyle));
    o_MixBut[0]->setBordered(o.SpreadOut == 0);
    o_MixBut[1]->setBordered(o.SpreadOut != 0);
    setCaption(o_MixCap, text(o.SpreadOut ? "Mix_Spreadout" : "Mix_Random"));
    for (int i = 0; i < 7; ++i)
        o_ShapeBut[size_t(i)]->setBordered(i == o.ShapeStyle);
    setCaption(o_ShapesBox, textN("Shapes%d", o.ShapeStyle));
}

// Recomputes the piece count, shows it with the piece preview, and returns whether the count
// allows a new puzzle: 0 gives false, 4000 true and 4001 false. The handlers pass the result to
// setOkEnabled. When p_bFilePreview is not 1, the count already in rOpenJigOpt is used as it
// stands.
bool MCOpen::ShowPieceNum()
{
    if (p_bFilePreview == 1) {
        // The level fields for the options as the buttons show them.
        TJigOpt o = rOpenJigOpt;
        // The fit and border choices are read from the buttons, not from rOpenJigOpt, so a handler
        // must update its buttons before it calls here.
        o.FitToScreen = o_Fit->bordered() ? 1 : 0;
        o.BorderStyle = GetSelBorder();
        o.ShapeStyle = uint8_t(clampInt(o.ShapeStyle, 0, 6));
        o.Level = levelRow(o.Level);
        calcLevelFields(o);
        // Only the computed fields go back. The clamped level and shape and the values read from
        // the buttons stay in the copy, so a recount never alters the options themselves.
        rOpenJigOpt.MaskS = o.MaskS;
        rOpenJigOpt.TileS = o.TileS;
        rOpenJigOpt.TileMargin = o.TileMargin;
        rOpenJigOpt.StuckS = o.StuckS;
        rOpenJigOpt.TilePX = o.TilePX;
        rOpenJigOpt.TilePY = o.TilePY;
        rOpenJigOpt.TileNum = o.TileNum;
        rOpenJigOpt.PicPX = o.PicPX;
        rOpenJigOpt.PicPY = o.PicPY;
        rOpenJigOpt.PicNum = o.PicNum;
        rOpenJigOpt.TotalTileNum = o.TotalTileNum;
    }
    setSizeBoxTitle(rOpenJigOpt.TotalTileNum);
    redrawPieceSize();
    // A picture too small for the level gives no pieces: nothing to open.
    return rOpenJigOpt.TotalTileNum >= 1 && rOpenJigOpt.TotalTileNum <= kMaxNewPieces;
}

// Draws the sample piece for the pending level and shape. It reads the tile size from
// arLevelTable, so the table has to be built for the current picture before this runs.
void MCOpen::redrawPieceSize()
{
    p_miPieceSize = newImageAlpha(kPieceImageW, kPieceImageH, true);
    const int32_t t = arLevelTable[size_t(levelRow(rOpenJigOpt.Level))].TileS;
    drawPieceSize(*p_miPieceSize, t, clampInt(rOpenJigOpt.ShapeStyle, 0, 6));
    o_SizeImage->setPixmap(QPixmap::fromImage(copyNSImage(*p_miPieceSize)));
    const TPiecePreview g = piecePreviewGeometry(t, o_SizeImageView->width(), o_SizeImageView->height());
    // Above 128 the pixmap keeps its size and the label grows instead, so the label has to stretch
    // it. Up to 128 the piece is already drawn smaller inside the pixmap, and stretching is off.
    o_SizeImage->setScaledContents(t > 128);
    o_SizeImage->setGeometry(g.view.L, g.view.T, g.view.W, g.view.H);
    o_SizeImage->update();
}

// Builds the piece in three passes: the shape's mask gives the alpha, the background picture fills
// what the mask left, and embossing finishes the edges. It needs a 4-byte image with memory and a
// positive tile size; otherwise the image is left untouched.
void MCOpen::drawPieceSize(OMyImage &img, int32_t t, int32_t s)
{
    if (t <= 0 || !img.pMem || img.iBPP != 4)
        return;
    // Only the piece's size is wanted here, so the area can be given as 0 by 0; that affects the
    // view rectangle alone.
    const TPiecePreview g = piecePreviewGeometry(t, 0, 0);
    const int sw = g.pieceW, sh = g.pieceH;
    const QRect D((img.W - sw) / 2, (img.H - sh) / 2, sw, sh);
    QImage view = imageBitmapView(img);
    {
        // Each painter lives in its own block so that it has finished before the pixels are read
        // or changed directly.
        QPainter p(&view);
        // Source mode replaces the pixels. Filling with a transparent colour in the usual
        // SourceOver mode would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(view.rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The masks lie side by side, 165 pixels apart after a first column of 1, so shape 2 is
        // cut from x 331. Drawing into D scales the mask to the piece's size.
        if (!p_nsiShapeMasks.isNull())
            p.drawImage(D, p_nsiShapeMasks, QRect(165 * s + 1, 0, kPieceImageW, kPieceImageH));
    }
    // A hard mask: every pixel is either inside the piece or not.
    updateImageMem(img);
    // Smooth scaling leaves half-transparent pixels along the outline. Byte 3 of each pixel is its
    // alpha: 127 becomes 0 and 128 becomes 255.
    for (int32_t y = 0; y < img.H; ++y) {
        uint8_t *px = getPixelPtr(img, 0, y);
        for (int32_t x = 0; x < img.W; ++x, px += 4)
            px[3] = px[3] >= 128 ? 255 : 0;
    }
    {
        QPainter p(&view);
        // SourceIn keeps the background only where the mask left alpha, so everything outside the
        // piece stays transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The source rectangle has the same size as D, so the background is cropped around its
        // middle and not scaled; a small piece shows less of the texture, at the same grain.
        if (!p_nsiShapeBkg.isNull())
            p.drawImage(D, p_nsiShapeBkg, QRect((kPieceImageW - sw) / 2, (kPieceImageH - sh) / 2, sw, sh));
    }
    updateImageMem(img);
    embossPieceImage(img, bEmbossStyle);
}

// Rings and captions stay as they are, so a disabled page still shows the options in force. The
// seed button is not included.
void MCOpen::setChoiseEnable(bool on)
{
    o_SizeSlider->setEnabled(on);
    for (OOptionButton *b : o_ShapeBut)
        b->setEnabled(on);
    for (OOptionButton *b : o_BorderBut)
        b->setEnabled(on);
    for (OOptionButton *b : o_MixBut)
        b->setEnabled(on);
    o_Rotate->setEnabled(on);
    o_Fit->setEnabled(on);
}

// The buttons' rings are the state here: anything but a ring on the first button counts as 1.
uint8_t MCOpen::GetSelBorder() const
{
    return o_BorderBut[0]->bordered() ? 0 : 1;
}

void MCOpen::sliderMoved()
{
    // While p_bFilePreview is 2 the option handlers return at once, so neither the defaults nor
    // the pending options change.
    if (p_bFilePreview == 2)
        return;
    rDefJigOpt.Level = rOpenJigOpt.Level = o_SizeSlider->value();
    setOkEnabled(ShowPieceNum());
}

void MCOpen::shapePressed(int32_t tag)
{
    if (p_bFilePreview == 2)
        return;
    rDefJigOpt.ShapeStyle = rOpenJigOpt.ShapeStyle = uint8_t(tag);
    for (int i = 0; i < 7; ++i)
        o_ShapeBut[size_t(i)]->setBordered(i == tag);
    setCaption(o_ShapesBox, textN("Shapes%d", tag));
    redrawPieceSize();
    setOkEnabled(ShowPieceNum());
}

void MCOpen::borderPressed(int32_t tag)
{
    if (p_bFilePreview == 2)
        return;
    rDefJigOpt.BorderStyle = rOpenJigOpt.BorderStyle = uint8_t(tag);
    // The rings must be set before ShowPieceNum, which takes the border style from them through
    // GetSelBorder.
    o_BorderBut[0]->setBordered(tag == 0);
    o_BorderBut[1]->setBordered(tag == 1);
    setCaption(o_BorderCap, textN("Borders%d", tag));
    setOkEnabled(ShowPieceNum());
}

void MCOpen::mixPressed(int32_t tag)
{
    if (p_bFilePreview == 2)
        return;
    // Mixing, like rotating, leaves the piece count and the OK button alone; the other options
    // recount.
    rDefJigOpt.SpreadOut = rOpenJigOpt.SpreadOut = uint8_t(tag);
    o_MixBut[0]->setBordered(tag == 0);
    o_MixBut[1]->setBordered(tag == 1);
    setCaption(o_MixCap, text(tag ? "Mix_Spreadout" : "Mix_Random"));
}

void MCOpen::rotatePressed()
{
    if (p_bFilePreview == 2)
        return;
    // The ring holds the on or off state, so it is flipped first and the stored option and the
    // caption are then read from it.
    o_Rotate->setBordered(!o_Rotate->bordered());
    rDefJigOpt.Rotate = rOpenJigOpt.Rotate = o_Rotate->bordered() ? 1 : 0;
    setCaption(o_RotateCap, text(o_Rotate->bordered() ? "RotateOn" : "RotateOff"));
}

void MCOpen::fitPressed()
{
    if (p_bFilePreview == 2)
        return;
    // ShowPieceNum reads this ring to compute the level fields, so flipping it after that call
    // would count the pieces for the old setting.
    o_Fit->setBordered(!o_Fit->bordered());
    rDefJigOpt.FitToScreen = rOpenJigOpt.FitToScreen = o_Fit->bordered() ? 1 : 0;
    setCaption(o_FitCap, text(o_Fit->bordered() ? "FitOn" : "FitOff"));
    setOkEnabled(ShowPieceNum());
}

void MCOpen::seedButtonPressed()
{
    o_SeedButton->setTransparent(!o_SeedButton->transparent());
    // The field is visible exactly when the button is painted. Hiding it keeps the typed text,
    // which comes back with the next press.
    o_SeedText->setVisible(!o_SeedButton->transparent());
}

// Returns false, with seed 0, when the field is hidden or holds only blanks. Otherwise the trimmed
// text is written back, so the field shows what was read: " 42 " becomes "42".
bool MCOpen::getSeed(int32_t &seed)
{
    seed = 0;
    if (o_SeedButton->transparent())
        return false;
    std::string trimmed;
    if (!seedFromText(o_SeedText->text().toStdString(), seed, &trimmed))
        return false;
    o_SeedText->setText(QString::fromStdString(trimmed));
    return true;
}
