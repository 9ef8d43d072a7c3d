// The download protocol over HTTP: the server's information file first, then
// one archive per queued jigsaw, each unpacked into the data folder.
//
// Requests go through one QNetworkAccessManager on the main thread. Each
// body streams into a temporary file in the data folder, capped in size (the
// client holds back no more than a small buffer of it, so a body without a
// length is stopped at the cap too), and is handled once the reply has
// finished; the file is removed when its handler returns, and one left by a
// program that was stopped meanwhile goes at the next start-up. Redirects are
// followed only within the download source (its host and port). Only the
// reply of the current request is ever handled: a reply that Stop cancels, or
// that a later request replaced, is disconnected before it is aborted, so it
// can never act on a later download.
#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/dn_info.h"
#include "library/dn_list.h"
#include "library/dn_protocol.h"

class QNetworkAccessManager;
class ODnBodyFile;

// What a running download shows through its dialog.
class ODnView {
public:
    virtual ~ODnView() = default;
    // The preview follows the download.
    virtual void selectThumb(const ODnListThumbPtr &entry) = 0;
    // The bar back to 0, and set to a percentage (below 0: the size is unknown).
    virtual void progressReset() = 0;
    virtual void progressSet(double percent) = 0;
    // Download, Close and the mode choice enabled when not connected; Stop when connected.
    virtual void updateConnectComps(bool bConnected) = 0;
    // An entry's jigsaw arrived: its checkmark is drawn.
    virtual void thumbsChanged() = 0;
    // The player switched the download source (the settings are written on closing).
    virtual void sourceSwitched() = 0;
};

class ODnProc : public QObject {
    Q_OBJECT
public:
    explicit ODnProc(ODnView *view, QObject *parent = nullptr);
    ~ODnProc() override;

    bool isDownloading = false;          // from the start of a download until it stops
    bool bStopDn = false;                // the player pressed Stop
    int32_t iMode = -1;                  // the running download's mode; -1 after reset
    std::vector<ODnListThumbPtr> arDnList; // the queue, in grid order
    std::string sDestFile;               // where the current body is written
    QNetworkAccessManager *urlSession;   // every request's client

    // The two download sources between which a failed information file lets
    // the player switch (arDnSources; tests point both at their own servers).
    std::array<std::string, 2> arSources;
    // Limits: the largest information file and archive, and how long a
    // server may send nothing before the request fails (milliseconds).
    uint64_t iMaxInfoBytes = kDnInfoMaxBytes;
    uint64_t iMaxArchiveBytes = kDnArchiveMaxBytes;
    int iTransferTimeoutMs = 30000;

    // bStopDn NO, an empty queue, iMode -1.
    void reset();
    // Cancels the current request, if any; then isDownloading NO.
    void stop(bool bCancel);

    // The Download button: queues the jigsaws of the mode (0 the selection,
    // 1 the new ones, 2 all) from the grid's list, asks before replacing a
    // selected jigsaw that is already there, and starts.
    void startDownload(int32_t mode, const std::vector<OThumbEntryPtr> &list, const OThumbEntryPtr &selection);
    // stop, then the controls back to idle.
    void stopDownloading(bool bCancel);
    // The requests.
    void askDnInfo();
    void askJigsaw(size_t index);

    // Whether a request is on its way (tests).
    bool hasRequest() const { return p_Reply != nullptr; }

private:
    // Starts the GET of a file of the server folder; listInd -1 is the
    // information file. False (after "MS_InvalidUrl" and a stop) when the
    // source does not make a valid address.
    bool startRequest(const std::string &fileName, int64_t listInd);
    // Drops the current reply without letting it act.
    void detachReply();
    void onReadyRead();
    void onFinished();
    // Ends the current request as failed with this text, at once.
    void failRequest(const std::string &text);
    // The current request was sent on to url: allowed within the source's
    // host and port, else the request fails.
    void onRedirected(const QUrl &url);
    void dispatch(int64_t listInd, const std::string &file, int code, const std::string &text);

    void responseDnInfo(const std::string &file, int code, const std::string &text);
    void responseJigsaw(size_t index, const std::string &file, int code, const std::string &text);
    void failDnInfo(const std::string &text);

    ODnView *p_View;
    QPointer<QNetworkReply> p_Reply;
    std::unique_ptr<ODnBodyFile> p_Body;
    int64_t p_ReplyInd = -1;
    QUrl p_SourceUrl; // the address asked for, whose host and port a redirect must keep
    uint64_t p_Received = 0;
    uint64_t p_Max = 0;
};

extern ODnProc *pDnProc;
