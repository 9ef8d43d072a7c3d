// Draws the help viewer's button images into the resource folder:
// hb_<name>.png, 20 x 20 RGBA, in the toolbar's style (flat, softly shaded
// shapes outlined in a darker shade of their own colour): the contents page,
// back, forward, smaller and larger text.
//
//   help-art <resource folder> [--sheet sheet.png]
//
// Every picture is drawn in a 20-unit square, so it can be drawn at any size.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <iterator>
#include "tools/art_kit.h"
#include "tools/tool_kit.h"

namespace {

constexpr int kSize = 20;

const QColor kInk(52, 61, 82);
const QColor kBlue(70, 140, 230);
const QColor kGreen(76, 178, 92);
const QColor kRed(232, 92, 80);
const QColor kPaper(252, 252, 250);
const QColor kPurple(146, 104, 222);

QColor outlineOf(const QColor &fill) { return fill.darker(170); }

void shape(QPainter &p, const QPainterPath &path, const QColor &fill, qreal width = 1.2)
{
    const QRectF b = path.boundingRect();
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, fill.lighter(118));
    g.setColorAt(1, fill);
    p.setBrush(g);
    QPen pen(outlineOf(fill), width);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(path);
}

void line(QPainter &p, QPointF a, QPointF b, const QColor &c, qreal width)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
}

// A page with lines of text and a purple bookmark: the contents page.
void drawContents(QPainter &p)
{
    QPainterPath page;
    page.addRoundedRect(QRectF(3.5, 1.5, 13, 17), 1.5, 1.5);
    shape(p, page, kPaper);
    for (int k = 0; k < 4; ++k) {
        const qreal y = 5.5 + 3 * k;
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(6.5, y), 0.9, 0.9);
        line(p, QPointF(8.5, y), QPointF(k % 2 ? 12.5 : 14, y), kInk.lighter(150), 1.2);
    }
}

// A round arrow button pointing left (dir -1) or right (dir 1).
void drawArrow(QPainter &p, int dir)
{
    QPainterPath disc;
    disc.addEllipse(QRectF(1.5, 1.5, 17, 17));
    shape(p, disc, kGreen);
    QPainterPath arrow;
    const qreal c = 10;
    arrow.moveTo(c + dir * 5.5, 10);
    arrow.lineTo(c, 4.5);
    arrow.lineTo(c, 7.8);
    arrow.lineTo(c - dir * 5, 7.8);
    arrow.lineTo(c - dir * 5, 12.2);
    arrow.lineTo(c, 12.2);
    arrow.lineTo(c, 15.5);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void drawBack(QPainter &p) { drawArrow(p, -1); }
void drawForward(QPainter &p) { drawArrow(p, 1); }

// A letter A of the given height with a small minus or plus sign.
void drawFontSize(QPainter &p, qreal letterHeight, bool plus)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(qRound(letterHeight * 1.35));
    QPainterPath letter;
    letter.addText(0, 0, f, QStringLiteral("A"));
    const QRectF b = letter.boundingRect();
    letter.translate(8.5 - b.center().x(), 18.5 - b.bottom());
    shape(p, letter, kInk.lighter(130), 0.8);
    QPainterPath sign;
    sign.addEllipse(QRectF(12.5, 0.5, 7, 7));
    shape(p, sign, plus ? kBlue : kRed, 1.0);
    line(p, QPointF(14.2, 4), QPointF(17.8, 4), Qt::white, 1.4);
    if (plus)
        line(p, QPointF(16, 2.2), QPointF(16, 5.8), Qt::white, 1.4);
}

void drawFontDec(QPainter &p) { drawFontSize(p, 9, false); }
void drawFontInc(QPainter &p) { drawFontSize(p, 14, true); }

struct Picture {
    const char *name;
    void (*draw)(QPainter &);
};

const Picture kPictures[] = {
    {"hb_cont", drawContents},   {"hb_back", drawBack},         {"hb_forward", drawForward},
    {"hb_font_dec", drawFontDec}, {"hb_font_inc", drawFontInc},
};

QImage render(const Picture &pic, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(size) / kSize, qreal(size) / kSize);
    pic.draw(p);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Each picture at its own size, magnified pixel for pixel, and drawn large.
QImage contactSheet()
{
    const int n = int(std::size(kPictures));
    const int cell = 140;
    QImage sheet(cell * n, 24 + 128 + 128 + 24, QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    for (int k = 0; k < n; ++k) {
        const int x = k * cell;
        const QImage small = render(kPictures[k], kSize);
        p.drawImage(x + 60, 2, small);
        p.drawImage(QRect(x + 6, 24, 128, 128), small.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.fillRect(QRect(x, 152, cell, 128), Qt::white);
        p.drawImage(x + 6, 152, render(kPictures[k], 128));
        p.setPen(Qt::black);
        p.drawText(QRect(x, 280, cell, 24), Qt::AlignCenter, QString::fromLatin1(kPictures[k].name));
    }
    p.end();
    return sheet;
}

} // namespace

static const char *const kToolName = "help-art";
static const char *const kToolUsage =
    "usage: help-art <resource folder> [--sheet sheet.png]\n  Draws the button images of the help viewer; --sheet also a contact sheet.\n";

static int toolMain(int argc, char **argv)
{
    return artkit::drawButtons(kToolName, "help button images", argc, argv, kPictures,
                               [](const Picture &pic) { return render(pic, kSize); }, contactSheet);
}

int main(int argc, char **argv) {
    return toolkit::runTool(kToolName, kToolUsage, argc, argv, [&] {
        // The output folder first, before anything is drawn.
        if (argc >= 2 && argv[1][0] != '-' && !toolkit::outputFolder(kToolName, argv[1])) return 1;
        return toolMain(argc, argv);
    });
}
