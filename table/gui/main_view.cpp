#include "table/gui/main_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFunctions_2_1>
#include <QScreen>
#include <QWindow>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "builder/jig_options.h"
#include "foundations/gui/gl_context.h"
#include "foundations/gui/gl_error.h"
#include "foundations/utils.h"
#include "table/gui/gui_play_host.h"
#include "table/gui/scene.h"
#include "table/view_input.h"
#include "table/view_state.h"
#include "table/windows.h"

TTextAttrs mdInfoText;
double fFpsTime = 0.0;
int32_t iFps = 0;
int32_t iFrameCount = 0;

namespace {

MCMainView *gCurrent = nullptr;

// The grey of the main window, shown until start-up is done.
constexpr float kWindowGrey = 200.0f / 255.0f;

uint32_t heldKeys(Qt::KeyboardModifiers m)
{
    uint32_t held = 0;
    if (m & Qt::ShiftModifier)
        held |= kModShift;
    if (m & Qt::AltModifier)
        held |= kModOption;
    if (m & Qt::MetaModifier)
        held |= kModControl;
    if (m & Qt::ControlModifier)
        held |= kModCommand;
    return held;
}

// A view point as the play table takes it: truncated toward zero.
int32_t viewCoord(qreal v)
{
    return static_cast<int32_t>(v);
}

int32_t pressButton(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? kMouseLeft : kMouseRight;
}

int32_t heldButton(Qt::MouseButtons b)
{
    if (b & Qt::LeftButton)
        return kMouseLeft;
    return b == Qt::NoButton ? kMouseNone : kMouseRight;
}

} // namespace

TTextAttrs infoTextAttrs()
{
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    return TTextAttrs{f, QColor(255, 255, 255)};
}

MCMainView::MCMainView(QWidget *parent) : QOpenGLWidget(parent)
{
    setFormat(mainViewPixelFormat());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    gCurrent = this;
    setMainGLView(this);
    installGuiPlayHost();
    installJigTextureUploader();
    rWinHooks.viewSize = [] { return SIZE{iViewW, iViewH}; };
    rWinHooks.setRedrawLevel = [](uint8_t level) { bRedrawLevel = level; };
    if (!mdInfoText.color.isValid())
        mdInfoText = infoTextAttrs();
    fStartTime = fFpsTime = nowTime();
    fDrawInfo = false;
    animationTimer.setTimerType(Qt::PreciseTimer);
    animationTimer.setInterval(1000 / 60);
    connect(&animationTimer, &QTimer::timeout, this, &MCMainView::onAnimationTimer);
    animationTimer.start();
}

MCMainView::~MCMainView()
{
    animationTimer.stop();
    // The GL objects go while the context can still be made current.
    if (mainGLView() == this)
        setMainGLView(nullptr);
    if (gCurrent == this)
        gCurrent = nullptr;
}

MCMainView *MCMainView::current()
{
    return gCurrent;
}

QSurfaceFormat MCMainView::mainViewPixelFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    f.setDepthBufferSize(16);
    f.setSwapInterval(1);
    return f;
}

void MCMainView::drawRect()
{
    repaint();
}

void MCMainView::makeCurrentContext()
{
    makeCurrent();
}

void MCMainView::startFrameTimer()
{
    animationTimer.start();
}

void MCMainView::stopFrameTimer()
{
    animationTimer.stop();
}

void MCMainView::onAnimationTimer()
{
    if (rSceneTools.updateStar)
        rSceneTools.updateStar();
    if (bAppStarted && bRedrawLevel != kRedrawNone)
        update();
}

// ---------------------------------------------------------------------------
// Context and size

void MCMainView::initializeGL()
{
    // Qt calls this for every context the view gets: the first one, and a
    // new one whenever a reparent made it drop the old.
    GLCurrent gl;
    if (!gl)
        return;
    prepareOpenGL(gl);
}

void MCMainView::prepareOpenGL(GLCurrent &gl)
{
    gl->glEnable(GL_TEXTURE_RECTANGLE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glClearColor(kSceneClearR, kSceneClearG, kSceneClearB, kSceneClearA);
    checkGLError();
    viewWidth = viewHeight = -1;
    if (!p_bPrepared) {
        p_bPrepared = true;
        fixMaxViewSize();
        return;
    }
    // Everything made in the old context went with it; the scene buffers are
    // needed before anything can be drawn (images make their textures again
    // when next drawn).
    iViewW = width();
    iViewH = height();
    createSceneBuffers();
    bRedrawLevel = kRedrawScene;
}

void MCMainView::fixMaxViewSize()
{
    // A maximised window is as large as the window manager lets it be, so its
    // view is the largest. Otherwise the largest is estimated: the screen's
    // available area less what the window puts around the view (frame, menu
    // bar, toolbar), never less than the view's present size.
    const QWidget *top = window();
    QSize largest = size();
    if (!(top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (QScreen *s = screen()) {
            const QSize around = top->frameGeometry().size() - size();
            largest = largest.expandedTo(s->availableGeometry().size() - around);
        }
    }
    iMaxMainViewW = largest.width();
    iMaxMainViewH = largest.height();
    setMaximumSize(iMaxMainViewW, iMaxMainViewH);
}

void MCMainView::resizeGL(int, int)
{
    // Before start-up the play windows may not exist yet: the first frame
    // after it fits them to the view.
    if (bAppStarted)
        resizeView();
}

void MCMainView::resizeView()
{
    const int32_t w = width(), h = height();
    if (w == viewWidth && h == viewHeight)
        return;
    viewWidth = w;
    viewHeight = h;
    iViewW = w;
    iViewH = h;
    fitSceneBuffers(w, h);
    resizePlayWins();
    updateInfoString();
}

void MCMainView::contextChanged()
{
    updateInfoString();
    bRedrawLevel = kRedrawScene;
}

void MCMainView::resizeEvent(QResizeEvent *e)
{
    QOpenGLWidget::resizeEvent(e);
    contextChanged();
}

void MCMainView::showEvent(QShowEvent *e)
{
    QOpenGLWidget::showEvent(e);
    if (!p_bShown) {
        p_bShown = true;
        setFocus(Qt::OtherFocusReason);
        // Another screen may have another pixel ratio: the scene is shown anew.
        if (QWindow *w = window()->windowHandle())
            connect(w, &QWindow::screenChanged, this, [this] { contextChanged(); });
    }
    contextChanged();
}

// ---------------------------------------------------------------------------
// Drawing

void MCMainView::paintGL()
{
    GLCurrent gl;
    if (!gl)
        return;
    const qreal dpr = devicePixelRatioF();
    const int32_t pixelW = static_cast<int32_t>(std::lround(width() * dpr));
    const int32_t pixelH = static_cast<int32_t>(std::lround(height() * dpr));
    if (!bAppStarted) {
        gl->glViewport(0, 0, pixelW, pixelH);
        gl->glClearColor(kWindowGrey, kWindowGrey, kWindowGrey, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        viewWidth = viewHeight = -1;
        return;
    }
    ++p_FramesDrawn;
    resizeView();
    if (rMoveFB.fbo == 0)
        createSceneBuffers();

    const double now = nowTime();
    if (now - fFpsTime >= 1.0) {
        fFpsTime = now;
        iFps = iFrameCount;
        iFrameCount = 0;
        updateFPSString();
    } else {
        ++iFrameCount;
    }

    // The view's buffer does not keep the last frame (Qt hands it on to the
    // window after every paint), so every level shows the moving-scene
    // buffer over the clear colour; Qt's own repaints (expose, resize: level
    // 0) too.
    if (bRedrawLevel == kRedrawScene)
        renderScene(rMoveFB, SCENE_ALL);
    gl.bindWindowFramebuffer();
    setPointProjection(gl, viewWidth, viewHeight, pixelW, pixelH);
    beginSceneState(gl);
    showSceneBuf(gl, rMoveFB, pixelW, pixelH);
    bRedrawLevel = kRedrawNone;
    if (rSceneTools.drawStar)
        rSceneTools.drawStar();
    if (rSceneTools.drawGlass)
        rSceneTools.drawGlass();
    endSceneState(gl);
    if (fDrawInfo)
        drawInfo(gl);
    checkGLError();
}

// ---------------------------------------------------------------------------
// Information overlay

QString MCMainView::infoLine() const
{
    return QString::asprintf("(%0.0f x %0.0f, %d, %d)", static_cast<double>(width()),
                             static_cast<double>(height()), iMouseX, iMouseY);
}

QString MCMainView::fpsLine() const
{
    return QString::asprintf("FPS = %d", iFps);
}

namespace {

void setOverlayString(std::unique_ptr<GLString> &s, const QString &text)
{
    if (!mdInfoText.color.isValid())
        mdInfoText = infoTextAttrs();
    if (!s)
        s = std::make_unique<GLString>(text, mdInfoText, QColor::fromRgbF(1, 1, 1, 1),
                                       QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f),
                                       QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0.8f));
    else
        s->setString(text, mdInfoText);
}

} // namespace

void MCMainView::updateInfoString()
{
    setOverlayString(infoStringTex, infoLine());
}

void MCMainView::updateFPSString()
{
    setOverlayString(fpsStringTex, fpsLine());
}

void MCMainView::drawInfo(GLCurrent &gl)
{
    if (!infoStringTex)
        updateInfoString();
    if (!fpsStringTex)
        updateFPSString();
    const float w = static_cast<float>(viewWidth), h = static_cast<float>(viewHeight);
    GLint mode = GL_MODELVIEW;
    gl->glGetIntegerv(GL_MATRIX_MODE, &mode);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glScalef(2.0f / w, -2.0f / h, 1.0f);
    gl->glTranslatef(-w / 2.0f, -h / 2.0f, 0.0f);
    gl->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    const qreal infoY = viewHeight - infoStringTex->frameSize().height() - 10;
    infoStringTex->drawAtPoint(QPointF(10, infoY));
    fpsStringTex->drawAtPoint(QPointF(10, infoY - (fpsStringTex->frameSize().height() + 3)));
    if (isGLErrorShown(nowTime()))
        pErrorText->drawAtPoint(QPointF(10, 10));

    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(static_cast<GLenum>(mode));
    checkGLError();
}

// ---------------------------------------------------------------------------
// Input

void MCMainView::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    const QString text = e->text();
    if (text.isEmpty())
        return;
    if (viewKeyDown(text.at(0).unicode())) {
        fDrawInfo = !fDrawInfo;
        bRedrawLevel = kRedrawScene;
        update();
    }
}

void MCMainView::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const QPointF p = e->position();
    viewMouseDown(pressButton(e->button()), heldKeys(e->modifiers()), viewCoord(p.x()), viewCoord(p.y()));
}

void MCMainView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const QPointF p = e->position();
    viewMouseUp(pressButton(e->button()), heldKeys(e->modifiers()), viewCoord(p.x()), viewCoord(p.y()));
}

void MCMainView::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const QPointF p = e->position();
    const int32_t button = heldButton(e->buttons());
    iMouseX = viewCoord(p.x());
    iMouseY = viewCoord(p.y());
    if (button != kMouseNone)
        updateInfoString();
    viewMouseMove(button, heldKeys(e->modifiers()), iMouseX, iMouseY);
}

void MCMainView::wheelEvent(QWheelEvent *e)
{
    e->accept();
    const QPoint d = e->angleDelta();
    const QPointF p = e->position();
    viewScrollWheel(static_cast<float>(d.x()), static_cast<float>(d.y()), 0.0f, p.x(), p.y());
}
