/*
 * Runs a download as a chain of single requests: startDownload fills the queue, startRequest sends
 * one GET, and the reply's signals write the body to a file until onFinished or failRequest ends
 * it. Both hand the outcome to dispatch, which picks the handler by list index, and that handler
 * asks for the next file or stops. p_Reply, p_Body and p_ReplyInd describe the one current request
 * and are cleared before a handler runs, because the handler may start another. Code 0 means
 * success; with another code the text tells the player why.
 */
#include "library/gui/dn_proc.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "app/settings.h"
#include "foundations/file_names.h"
#include "foundations/interaction.h"
#include "foundations/lang.h"
#include "foundations/log.h"
#include "foundations/utils.h"

ODnProc *pDnProc = nullptr;

// The file a body streams into: a hidden file of the data folder named as
// the start-up clean-up knows temporary files, removed when this goes.
class ODnBodyFile {
public:
    // False when the file cannot be made.
    bool create(const std::string &folder)
    {
        const int fd = createFileBeside(folder + "/download", path);
        if (fd < 0) {
            path.clear();
            return false;
        }
        // With AutoCloseHandle the QFile closes fd itself once open succeeds. When open fails, fd
        // is still ours to close, and path stays set so that the destructor removes the file
        // already made.
        if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            return true;
        ::close(fd);
        return false;
    }
    ~ODnBodyFile()
    {
        // Closed before the delete, so that nothing buffered is written afterwards. An empty path
        // means that no file was made.
        file.close();
        if (!path.empty())
            deleteFile(path);
    }
    QFile file;
    std::string path;
};

namespace {

// How much of a body the client holds before it is written to the file: the
// client reads no further from the network while this much waits.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// The text of a failed transfer. Errors the server gives as an HTTP status
// are told by their status.
std::string networkErrorText(QNetworkReply::NetworkError err, int status, int timeoutMs)
{
    const std::string code = std::to_string(static_cast<int>(err));
    switch (err) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Nothing here aborts a reply it still listens to: the transfer timed out.
        return langFormat(getLangText("MS_NetTimeout"), {std::to_string(timeoutMs / 1000), code});
    case QNetworkReply::ConnectionRefusedError:
        return langFormat(getLangText("MS_NetRefused"), {code});
    case QNetworkReply::RemoteHostClosedError:
        return langFormat(getLangText("MS_NetClosed"), {code});
    case QNetworkReply::HostNotFoundError:
        return langFormat(getLangText("MS_NetHostNotFound"), {code});
    case QNetworkReply::TooManyRedirectsError:
        return langFormat(getLangText("MS_NetTooManyRedirects"), {code});
    default:
        break;
    }
    if (status > 0)
        return langFormat(getLangText("MS_NetStatus"), {std::to_string(status)});
    // Qt numbers the proxy errors in one block, so a range test covers them.
    if (err >= QNetworkReply::ProxyConnectionRefusedError && err <= QNetworkReply::UnknownProxyError)
        return langFormat(getLangText("MS_NetProxy"), {code});
    return langFormat(getLangText("MS_NetFailed"), {code});
}

std::string cannotWriteText()
{
    return langFormat(getLangText("MS_DnCantWrite"), {pFileNames->sJigsPath});
}

std::string tooLargeText(uint64_t max)
{
    return langFormat(getLangText("MS_DnTooLarge"), {byteSizeText(max)});
}

} // namespace

ODnProc::ODnProc(ODnView *view, QObject *parent)
    : QObject(parent), urlSession(new QNetworkAccessManager(this)), arSources(arDnSources), p_View(view)
{
}

// Drops the reply while the members its handlers use still exist; the client goes later, as a
// child of this object.
ODnProc::~ODnProc()
{
    detachReply();
}

// Leaves the current request and isDownloading alone, so it is called only when no download runs.
void ODnProc::reset()
{
    bStopDn = false;
    arDnList.clear();
    iMode = -1;
}

void ODnProc::stop(bool /*bCancel*/)
{
    // The reply is dropped in both cases: nothing is on its way when a
    // response stops the download, and a cancelled one must not come back.
    detachReply();
    isDownloading = false;
}

void ODnProc::stopDownloading(bool bCancel)
{
    stop(bCancel);
    p_View->updateConnectComps(false);
}

void ODnProc::detachReply()
{
    // The order matters. abort() can emit finished at once, so p_Reply is cleared and the signals
    // are cut first, or onFinished would handle a cancelled reply. deleteLater is used because
    // this may run inside a signal of the same reply.
    if (QNetworkReply *r = p_Reply) {
        p_Reply = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    // Destroying the body also removes its file, so a cancelled transfer leaves nothing in the
    // data folder.
    p_Body.reset();
    p_ReplyInd = -1;
    sDestFile.clear();
}

// Nothing is marked as running until the queue is built and the player has agreed, so each early
// return leaves the controls idle. The entries of list must be ODnListThumb objects, since they
// are cast without a check.
void ODnProc::startDownload(int32_t mode, const std::vector<OThumbEntryPtr> &list, const OThumbEntryPtr &selection)
{
    if (isDownloading)
        return;
    reset();
    std::vector<bool> newFlags;
    // Stays -1 when the selection is null or not in the list, which buildDnQueue reports as
    // SelJigsaw.
    int selIndex = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        newFlags.push_back(static_cast<const ODnListThumb &>(*list[i]).bNewJig);
        if (list[i] == selection)
            selIndex = static_cast<int>(i);
    }
    std::vector<size_t> queue;
    switch (buildDnQueue(mode, newFlags, selIndex, queue)) {
    case TDnQueueCheck::ListEmpty:
        showMessage(getLangTextML("MS_ListEmpty"));
        return;
    case TDnQueueCheck::NoNewJigs:
        showMessage(getLangTextML("MS_NoNewJigs"));
        return;
    case TDnQueueCheck::SelJigsaw:
        showMessage(getLangTextML("MS_SelJigsaw"));
        return;
    case TDnQueueCheck::Ok:
        break;
    }
    // Only this mode asks: the queue then holds one entry, and any answer but 1 gives up the
    // download. DN_MODE_ALL replaces the jigsaws already present without a question.
    if (mode == DN_MODE_SELECTED) {
        const auto &sel = static_cast<const ODnListThumb &>(*list[queue.front()]);
        if (fileExists(sel.sJigAbsPath) &&
            askOkCancel(langFormat(getLangTextML("Q_OverwriteFile"), {sel.sDisplayName})) != 1)
            return;
    }
    // The queue shares ownership of the entries, so they outlive a change of the grid's list.
    for (size_t i : queue)
        arDnList.push_back(std::static_pointer_cast<ODnListThumb>(list[i]));
    iMode = mode;
    isDownloading = true;
    p_View->updateConnectComps(true);
    // Once the information file has been read, later downloads go straight to the first jigsaw;
    // its archive extension is kept in sDnArchiveExt.
    if (bDnInfoFetched)
        askJigsaw(0);
    else
        askDnInfo();
}

void ODnProc::askDnInfo()
{
    p_View->progressReset();
    startRequest(kDnInfoFileName, -1);
}

void ODnProc::askJigsaw(size_t index)
{
    // An index past the end finishes the download normally, without a message.
    if (index >= arDnList.size()) {
        stopDownloading(false);
        return;
    }
    const ODnListThumbPtr entry = arDnList[index];
    p_View->selectThumb(entry);
    p_View->progressReset();
    // The server's file is named by the entry's display name, here still unencoded: dnUrlText
    // encodes name and extension together.
    startRequest(entry->sDisplayName + "." + sDnArchiveExt, static_cast<int64_t>(index));
}

bool ODnProc::startRequest(const std::string &fileName, int64_t listInd)
{
    // Whatever request was current is dropped first, so there is never more than one reply or body
    // file.
    detachReply();
    const std::string text = dnUrlText(getHttpPrefix(), sDnSrc, fileName);
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // Checked before any request state is set. Stopping here is enough, as no handler will be
    // called for this request.
    if (!isDnSrcValid(sDnSrc) || !url.isValid() || url.host().isEmpty()) {
        showMessage(langFormat(getLangTextML("MS_InvalidUrl"), {text}));
        stopDownloading(false);
        return false;
    }
    p_ReplyInd = listInd;
    p_Received = 0;
    // The cap depends on what is asked for: a negative index is the information file, any other an
    // archive.
    p_Max = listInd < 0 ? iMaxInfoBytes : iMaxArchiveBytes;
    p_Body = std::make_unique<ODnBodyFile>();
    if (!p_Body->create(pFileNames->sJigsPath)) {
        // Reported from the event loop, as a reply would be.
        const std::string why = cannotWriteText();
        p_Body.reset();
        p_ReplyInd = -1;
        // By the time this runs the player may have stopped, or another request may have begun;
        // then the failure no longer matters and is dropped. Passing this as the context cancels
        // the call if the object is destroyed first.
        QTimer::singleShot(0, this, [this, listInd, why] {
            if (isDownloading && !p_Reply)
                dispatch(listInd, {}, -1, why);
        });
        return true;
    }
    sDestFile = p_Body->path;
    // Kept for the whole request, so that each redirect of a chain is compared with the first
    // address and not with the one before it.
    p_SourceUrl = url;

    QNetworkRequest req(url);
    req.setTransferTimeout(iTransferTimeoutMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Each redirect is looked at before it is followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = urlSession->get(req);
    p_Reply = reply;
    // The body waits in the client only up to this, however fast it comes,
    // so the cap below holds for memory too.
    reply->setReadBufferSize(kReadBufferBytes);
    // An announced length above the cap fails the request before its body is read. A body without
    // a length, or with a false one, is caught in onReadyRead.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply == p_Reply && len.isValid() && len.toULongLong() > p_Max)
            failRequest(tooLargeText(p_Max));
    });
    connect(reply, &QNetworkReply::redirected, this, &ODnProc::onRedirected);
    connect(reply, &QNetworkReply::readyRead, this, &ODnProc::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &ODnProc::onFinished);
    return true;
}

// Also called by onFinished to take the last bytes. It may end the request through failRequest, so
// a caller must look at p_Reply again afterwards.
void ODnProc::onReadyRead()
{
    if (!p_Reply || !p_Body)
        return;
    if (!p_Reply->isOpen())
        return;
    const QByteArray data = p_Reply->readAll();
    // Tested before the write, so the file never grows past p_Max: with a cap of 1000 and 900
    // received, a block of 150 is refused whole.
    if (p_Received + static_cast<uint64_t>(data.size()) > p_Max) {
        failRequest(tooLargeText(p_Max));
        return;
    }
    if (p_Body->file.write(data) != data.size()) {
        failRequest(cannotWriteText());
        return;
    }
    p_Received += static_cast<uint64_t>(data.size());
    // The bar follows the body as it arrives (the client's own progress
    // signal is held back between bursts of data).
    if (!data.isEmpty()) {
        const QVariant len = p_Reply->header(QNetworkRequest::ContentLengthHeader);
        const double total = len.isValid() ? len.toDouble() : 0.0;
        // 262144 bytes of 1048576 give 25. Without a length, or with a length of 0, the value is
        // -1, which also avoids dividing by zero.
        p_View->progressSet(total > 0 ? 100.0 * static_cast<double>(p_Received) / total : -1.0);
    }
}

void ODnProc::failRequest(const std::string &text)
{
    // Saved first because detachReply sets p_ReplyInd to -1: a failed jigsaw would otherwise be
    // handled as a failed information file. The handler called below may already start the next
    // request, so callers return right after this.
    const int64_t ind = p_ReplyInd;
    detachReply();
    p_View->progressReset();
    dispatch(ind, {}, -1, text);
}

void ODnProc::onRedirected(const QUrl &url)
{
    QNetworkReply *reply = p_Reply;
    if (!reply || sender() != reply)
        return;
    // A redirect may be given relative to the current address, so it is made absolute before the
    // comparison.
    const QUrl to = reply->url().resolved(url);
    const bool sameSource = to.scheme() == p_SourceUrl.scheme() &&
                            compareNoCase(to.host().toStdString(), p_SourceUrl.host().toStdString()) == 0 &&
                            to.port(80) == p_SourceUrl.port(80);
    if (sameSource) {
        // Under UserVerifiedRedirectPolicy the client waits for this signal before it follows the
        // redirect.
        emit reply->redirectAllowed();
        return;
    }
    failRequest(langFormat(getLangText("MS_DnRedirect"),
                           {to.toDisplayString().toStdString(), sDnSrc}));
}

void ODnProc::onFinished()
{
    QNetworkReply *reply = p_Reply;
    if (!reply || sender() != reply)
        return;
    // Bytes may still wait in the reply. They must be in the file and in p_Received before the
    // length is compared below.
    onReadyRead();
    if (p_Reply != reply)
        return; // the rest of the body broke the cap
    const QNetworkReply::NetworkError err = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
    // The tests go from the most to the least specific cause: a transfer error, then a status
    // outside 200 to 299, then a short body. With 5000 bytes announced and 4200 received the code
    // becomes -1.
    int code = 0;
    std::string text;
    if (err != QNetworkReply::NoError) {
        code = static_cast<int>(err);
        logLine("Download of " + reply->url().toString().toStdString() + ": " + reply->errorString().toStdString());
        text = networkErrorText(err, status, iTransferTimeoutMs);
    } else if (status < 200 || status > 299) {
        code = status > 0 ? status : -1;
        text = langFormat(getLangText("MS_NetStatus"), {std::to_string(status)});
    } else if (len.isValid() && len.toULongLong() != p_Received) {
        code = -1;
        text = langFormat(getLangText("MS_NetCutShort"),
                          {std::to_string(p_Received), std::to_string(len.toULongLong())});
    }
    const int64_t ind = p_ReplyInd;
    // The body moves to a local so that its file lasts until dispatch returns. Left in p_Body, it
    // would be deleted as soon as the handler started the next request.
    std::unique_ptr<ODnBodyFile> body = std::move(p_Body);
    p_Reply = nullptr;
    p_ReplyInd = -1;
    reply->disconnect(this);
    reply->deleteLater();
    // The file's own buffer may still hold the body's last bytes: a body that
    // does not reach the disk whole is a failed download, never a short file.
    if (code == 0 && !body->file.flush()) {
        code = -1;
        text = cannotWriteText();
    }
    // Closed before the handler opens the file by its path.
    body->file.close();
    p_View->progressReset();
    // The body's file goes when its handler is done with it.
    dispatch(ind, code == 0 ? body->path : std::string(), code, text);
}

void ODnProc::dispatch(int64_t listInd, const std::string &file, int code, const std::string &text)
{
    if (listInd < 0)
        responseDnInfo(file, code, text);
    else
        responseJigsaw(static_cast<size_t>(listInd), file, code, text);
}

void ODnProc::responseDnInfo(const std::string &file, int code, const std::string &text)
{
    if (bStopDn) {
        stopDownloading(false);
        return;
    }
    if (code != 0) {
        failDnInfo(text);
        return;
    }
    if (!fileExists(file)) {
        showMessage(getLangTextML("MS_DnNoInfoFile"));
        stopDownloading(false);
        return;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    // The information file lists a few hundred jigsaws; far below 16 MiB.
    if (!readRegularFile(file, bytes, uint64_t(16) << 20, &why))
        logLine("DnInfo file " + file + ": " + why);
    const std::string body(bytes.begin(), bytes.end());
    TDnInfo info;
    bDnInfoFetched = parseDnInfo(body, info);
    // Both values are taken over even when parsing failed, but askJigsaw is reached only after a
    // success.
    sDnArchiveExt = info.sExt;
    sDnOther = info.sOther;
    if (bDnInfoFetched)
        askJigsaw(0);
    else
        failDnInfo(getLangText("MS_DnBadInfo"));
}

void ODnProc::failDnInfo(const std::string &text)
{
    showMessage(langFormat(getLangTextML("MS_DownloadFail"), {text}));
    // Finds which of the two sources is in use. An sDnSrc that matches neither counts as the
    // first, so the second is offered.
    const size_t at = compareNoCase(sDnSrc, arSources[0]) != 0 && compareNoCase(sDnSrc, arSources[1]) == 0 ? 1 : 0;
    const std::string other = arSources[at == 0 ? 1 : 0];
    if (askYesNo(langFormat(getLangText("Q_TryAnotherDnSrc"), {sDnSrc, other})) == 1) {
        // sDnSrc is changed before askDnInfo, which builds its address from it. If the new source
        // fails too, the player is offered the first one again, until the answer is no.
        sDnSrc = other;
        p_View->sourceSwitched();
        askDnInfo();
    } else {
        stopDownloading(false);
    }
}

void ODnProc::responseJigsaw(size_t index, const std::string &file, int code, const std::string &text)
{
    if (bStopDn || index >= arDnList.size()) {
        stopDownloading(false);
        return;
    }
    const ODnListThumbPtr entry = arDnList[index];
    // Written as index + 1 so that no unsigned subtraction can wrap.
    const bool hasNext = index + 1 < arDnList.size();
    std::string failure = text;
    // A successful jigsaw returns inside this block. A failed extraction falls through with its
    // own failure text and shares the ending with failed transfers.
    if (code == 0) {
        if (!fileExists(file)) {
            showMessage(getLangTextML("MS_DnNoFile"));
            stopDownloading(false);
            return;
        }
        // The name and the place of the jigsaw come from the local thumbnail.
        if (extractDnJigsaw(lastPathPart(entry->sJigAbsPath), file, entry->sJigAbsPath)) {
            // Set before thumbsChanged, so that the redraw already finds the jigsaw present.
            entry->bNewJig = false;
            // Only the first jigsaw to arrive is remembered; the dialog offers to open it on
            // closing.
            if (isBlankString(pFileNames->sFirstDownloadJig))
                pFileNames->setSFirstDownloadJig(entry->sJigAbsPath);
            p_View->thumbsChanged();
            if (hasNext) {
                askJigsaw(index + 1);
            } else {
                stopDownloading(false);
                // iMode survives the stop, as only reset clears it. A single selected jigsaw ends
                // without this message.
                if (iMode == DN_MODE_NEW || iMode == DN_MODE_ALL)
                    showMessage(getLangTextML("MS_Done"));
            }
            return;
        }
        failure = langFormat(getLangTextML("MS_CantCopyJig"), {entry->sDisplayName});
    }
    // The failed entry keeps its bNewJig, so an entry that was new is queued again by the next
    // DN_MODE_NEW download. The player is asked about going on only when another jigsaw follows.
    showMessage(langFormat(getLangTextML("MS_DownloadFail"), {failure}));
    if (!hasNext)
        stopDownloading(false);
    else if (askYesNo(getLangText("Q_TryNextJigsaw")) == 1)
        askJigsaw(index + 1);
    else
        stopDownloading(false);
}
