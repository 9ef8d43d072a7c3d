// The download dialog: the grid of the downloadable jigsaws with a
// checkmark on those already in the data folder, a preview of the chosen one,
// the download mode (the selected jigsaw, the new ones, all), Download, Stop
// and Close, and a progress bar. It runs as a modal session: showForm brings
// it up and returns, the game's event loop serves it, and every way of
// closing it goes through hideForm, which may then offer the first jigsaw
// that arrived.
#pragma once

#include <QImage>
#include <QObject>

#include "library/gui/dn_grid.h"
#include "library/gui/dn_proc.h"

class OFitImageView;
class OFormWindow;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class MCDownload : public QObject, public ODnView, public ODnGridListener {
    Q_OBJECT
public:
    MCDownload();
    ~MCDownload() override;

    OFormWindow *o_Window = nullptr;
    QPushButton *o_ButExit = nullptr;
    QPushButton *o_ButDownload = nullptr;
    QPushButton *o_ButStop = nullptr;
    MCDnScrollView *o_ScrollView = nullptr;
    MCDnView *o_View = nullptr;
    QLabel *o_ThumbCap = nullptr;
    OFitImageView *o_Thumb = nullptr;
    QProgressBar *o_Progress = nullptr;
    QLabel *o_ModeCap = nullptr;
    QComboBox *o_Mode = nullptr;
    QImage p_nsiCheckmark;          // drawn on the jigsaws already present
    bool p_Session = false;         // the modal session is running
    bool p_SettingsChanged = false; // the download source was switched while shown

    void initForm();
    // Brings the dialog up as a modal session and returns at once.
    void showForm(bool bDummy);
    // Ends the session (stopping a download still running), then offers to
    // open the first jigsaw that arrived and writes a switched source.
    void hideForm();
    void translateForm();
    void loadThumbs();

    void butDownloadPressed();
    void butStopPressed();
    void butExitPressed();

    // ODnView and ODnGridListener.
    void selectThumb(const ODnListThumbPtr &entry) override;
    void updateConnectComps(bool bConnected) override;
    void progressReset() override;
    void progressSet(double percent) override;
    void thumbsChanged() override;
    void sourceSwitched() override;
    const QImage &checkmark() const override { return p_nsiCheckmark; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Places the controls for the window's client size: the grid grows with
    // the window, the rest keeps its distance to the top and right edges.
    void layoutControls();
};

extern MCDownload *pDownloadForm;

// Made at start-up (with pDnProc), freed at termination.
void createDownloadForm();
void freeDownloadForm();
