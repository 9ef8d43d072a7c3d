// The main view: the one OpenGL view in which everything on the play table
// is drawn. Its 60 Hz frame timer shows the scene whenever the redraw level
// (table/view_state.h) asks for it and costs nothing while it does not; its
// mouse, wheel and key events go to the play table through table/view_input.h;
// an information overlay ("i") shows the view size, the mouse position, the
// frame rate and, for ten seconds, the last OpenGL error.
//
// Drawing is in points with a top-left origin; the scene buffers are in
// points too and are scaled up to the screen's pixels when shown. The view
// registers itself as the GL layer's main view; every GL object it needs is
// made again when Qt gives it a new context (after a reparent).
#pragma once

#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "foundations/gui/gl_string.h"

class GLCurrent;

// Font and colour of the overlay texts: "Helvetica" 12, white. The main form
// sets them; the view makes them itself when they are not set.
extern TTextAttrs mdInfoText;
TTextAttrs infoTextAttrs();

// The frame rate shown by the overlay: the time of its last update, the
// frames of the last full second and the frames counted since fFpsTime.
extern double fFpsTime;
extern int32_t iFps;
extern int32_t iFrameCount;

class MCMainView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit MCMainView(QWidget *parent = nullptr);
    ~MCMainView() override;

    // The view registered last (the game's one view), or null.
    static MCMainView *current();
    // The context format: OpenGL 2.1 compatibility, double-buffered, a
    // 16-bit depth buffer, presentation tied to the display refresh.
    static QSurfaceFormat mainViewPixelFormat();

    // Draws at once, outside the frame timer (the main form's immediate
    // redraw before a modal dialog or message).
    void drawRect();
    // Makes the view's context current (before frame buffers are made).
    void makeCurrentContext();
    // Fixes the largest view (iMaxMainViewW x iMaxMainViewH, the scene
    // buffers' size) and the view's maximum size: the view's own size while
    // its window is maximised, else the screen's available area less what the
    // window puts around the view. The first context fixes it from the window
    // as it then stands, which a window manager may not have placed yet: the
    // main form fixes it again once the maximised window is placed.
    void fixMaxViewSize();

    // The 1/60-second frame timer, started with the view.
    void startFrameTimer();
    void stopFrameTimer();
    bool isFrameTimerActive() const { return animationTimer.isActive(); }

    // The information overlay is shown ("i" toggles it).
    bool isInfoShown() const { return fDrawInfo; }
    // The overlay's two lines as they stand.
    QString infoLine() const;
    QString fpsLine() const;

    // Frames drawn since the view was made (every paint after start-up).
    uint64_t framesDrawn() const { return p_FramesDrawn; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void onAnimationTimer();
    void prepareOpenGL(GLCurrent &gl);
    void resizeView();
    void contextChanged();
    void updateInfoString();
    void updateFPSString();
    void drawInfo(GLCurrent &gl);

    std::unique_ptr<GLString> infoStringTex;
    std::unique_ptr<GLString> fpsStringTex;
    QTimer animationTimer;
    bool fDrawInfo = false;
    int32_t viewWidth = -1;
    int32_t viewHeight = -1;
    bool p_bPrepared = false; // the first context was prepared
    bool p_bShown = false;
    uint64_t p_FramesDrawn = 0;
};
