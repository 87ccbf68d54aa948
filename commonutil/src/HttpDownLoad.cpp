#include "HttpDownLoad.h"

#include "DownLoadProgressInterface.h"
#include "DownloadFileName.h"
#include "HttpDownLoadMgr.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QThread>

#include <cstdio>

namespace {

// What the state file holds when the server sent no usable Last-Modified:
// the 32-bit conversion of an invalid time.
constexpr qint64 kNoStamp = 4294967295LL;

const QString kSizeKey = QStringLiteral("cfg/size");
const QString kStampKey = QStringLiteral("cfg/stamp");

qint64 stampOf(const QVariant& lastModified)
{
    const QDateTime time = lastModified.toDateTime();
    if (!time.isValid()) {
        return kNoStamp;
    }
    return static_cast<qint64>(static_cast<quint32>(time.toSecsSinceEpoch()));
}

// The first byte position of a "Content-Range: bytes START-END/TOTAL" value,
// or -1 when the value is not of that form.
qint64 contentRangeStart(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    if (!text.startsWith("bytes ")) {
        return -1;
    }
    const int dash = text.indexOf('-', 6);
    if (dash < 0) {
        return -1;
    }
    bool ok = false;
    const qint64 start = text.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok ? start : -1;
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

HttpDownLoad::HttpDownLoad(QObject* parent)
    : QObject(parent)
{
}

HttpDownLoad::~HttpDownLoad()
{
    for (QNetworkReply* reply : {m_reply.data(), m_headReply.data()}) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

void HttpDownLoad::setDir(const QString& dir)
{
    if (!QDir(dir).exists()) {
        QDir().mkdir(dir);
    }
    m_strDir = dir + QStringLiteral("//");
}

void HttpDownLoad::setProgress(DownLoadProgressInterface* progress)
{
    m_progress = progress;
    if (m_progress) {
        m_progress->showProgress();
        m_bFirstProgress = true;
    }
}

int HttpDownLoad::start()
{
    m_strFilePath = m_strDir + m_fileName;
    m_strTmpPath = m_strFilePath + QStringLiteral(".tmp");
    m_strCfgPath = m_strFilePath + QStringLiteral(".cfg");
    m_firstUrl = m_url;

    m_nResult = runDownload();
    m_file.reset();
    finishProgress();
    emit signal_downFinished(m_id);
    return m_nResult;
}

void HttpDownLoad::abort()
{
    m_aborted = true;
    if (m_headReply) {
        m_headReply->abort();
    }
    if (m_reply) {
        m_reply->abort();
    }
}

bool HttpDownLoad::stopped() const
{
    return m_aborted || QThread::currentThread()->isInterruptionRequested();
}

bool HttpDownLoad::mayRedirectTo(const QUrl& target) const
{
    if (!commonutil::isDownloadableUrl(target)) {
        return false;
    }
    if (!m_sameHostOnly) {
        return true;
    }
    if (target.host().compare(m_firstUrl.host(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    const QString https = QStringLiteral("https");
    if (m_firstUrl.scheme() == https) {
        return target.scheme() == https && target.port(443) == m_firstUrl.port(443);
    }
    // From plain http only the same address or its https form.
    return target.scheme() == https || target.port(80) == m_firstUrl.port(80);
}

int HttpDownLoad::runDownload()
{
    if (stopped() || !m_manager) {
        return 1;
    }
    const bool hasData = QFile::exists(m_strTmpPath);
    const bool hasState = QFile::exists(m_strCfgPath);
    if (hasData && hasState) {
        qint64 storedSize = 0;
        qint64 storedStamp = 0;
        {
            const QSettings state(m_strCfgPath, QSettings::IniFormat);
            storedSize = state.value(kSizeKey, 0).toLongLong();
            storedStamp = state.value(kStampKey, 0).toLongLong();
        }
        const qint64 dataSize = QFileInfo(m_strTmpPath).size();
        switch (probe(storedSize, storedStamp, dataSize)) {
        case Probe::Unreachable:
        case Probe::NoLength:
            // Keep both files: the server may answer later, or measure its
            // file again, and the part on disk can then be checked.
            return 1;
        case Probe::Same:
            return resume();
        case Probe::Complete:
            return moveIntoPlace() ? 0 : 1;
        case Probe::Differs:
            discardBoth();
            break;
        }
    } else if (hasData || hasState) {
        QFile::remove(m_strTmpPath);
        QFile::remove(m_strCfgPath);
    }
    return freshDownload();
}

HttpDownLoad::Probe HttpDownLoad::probe(qint64 storedSize, qint64 storedStamp, qint64 dataSize)
{
    const HeadAnswer answer = head();
    if (!answer.answered) {
        return Probe::Unreachable;
    }
    // Without a length the partial data cannot be checked against the
    // server's file: nothing is downloaded until it can be.
    if (answer.length <= 0) {
        return Probe::NoLength;
    }
    if (!answer.success || answer.length != storedSize || answer.stamp != storedStamp || dataSize > answer.length) {
        return Probe::Differs;
    }
    return dataSize == answer.length ? Probe::Complete : Probe::Same;
}

int HttpDownLoad::resume()
{
    m_file = std::make_unique<QFile>(m_strTmpPath);
    if (!m_file->open(QIODevice::ReadWrite)) {
        m_file.reset();
        return 1;
    }
    const qint64 offset = m_file->size();
    m_file->seek(offset);
    return get(offset);
}

int HttpDownLoad::freshDownload()
{
    m_file = std::make_unique<QFile>(m_strTmpPath);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file.reset();
        return 1;
    }
    const HeadAnswer answer = head();
    if (stopped()) {
        return 1;
    }
    writeStateFile(answer);
    return get(0);
}

QNetworkRequest HttpDownLoad::makeRequest() const
{
    QNetworkRequest request(m_url);
    // Redirects are followed here, one by one, so that each target is checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Byte offsets must count the file's own bytes, never a compressed form.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_transferTimeoutMs > 0) {
        request.setTransferTimeout(m_transferTimeoutMs);
    }
    return request;
}

void HttpDownLoad::waitFor(QNetworkReply* reply)
{
    if (reply->isFinished()) {
        return;
    }
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply destroyed unfinished (its network access went away) ends the
    // wait too. The reply must not be touched after the loop.
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

HttpDownLoad::HeadAnswer HttpDownLoad::head()
{
    HeadAnswer answer;
    answer.stamp = kNoStamp;
    if (stopped()) {
        return answer;
    }
    const QPointer<QNetworkReply> reply = m_manager->head(makeRequest());
    m_headReply = reply;
    waitFor(reply);
    m_headReply = nullptr;
    if (!reply) {
        return answer;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !m_aborted) {
        answer.answered = true;
        answer.success = isSuccess(status.toInt());
        answer.length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        answer.stamp = stampOf(reply->header(QNetworkRequest::LastModifiedHeader));
    }
    reply->deleteLater();
    return answer;
}

void HttpDownLoad::writeStateFile(const HeadAnswer& answer)
{
    QSettings state(m_strCfgPath, QSettings::IniFormat);
    state.setValue(kSizeKey, answer.answered ? answer.length : qint64(0));
    state.setValue(kStampKey, answer.stamp);
    state.sync();
}

int HttpDownLoad::get(qint64 offset)
{
    for (;;) {
        if (stopped()) {
            return 1;
        }
        m_offset = offset;
        m_bodyDecided = false;
        m_bodyAccepted = false;
        m_expectedBytes = -1;
        m_receivedBytes = 0;
        m_redirectPending = false;
        m_transferFailed = false;

        QNetworkRequest request = makeRequest();
        if (offset != 0) {
            request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toUtf8());
        }
        QNetworkReply* reply = m_manager->get(request);
        m_reply = reply;
        m_replyHandled = false;
        connect(reply, &QNetworkReply::finished, this, &HttpDownLoad::httpFinished);
        connect(reply, &QNetworkReply::readyRead, this, &HttpDownLoad::httpReadyRead);
        connect(reply, &QNetworkReply::downloadProgress, this,
                &HttpDownLoad::updateDataReadProgress);
        if (reply->isFinished()) {
            httpFinished();
        } else {
            waitFor(reply);
        }
        if (!m_replyHandled) {
            // The reply went away without finishing.
            m_reply = nullptr;
            m_nResult = 1;
            return m_nResult;
        }
        if (!m_redirectPending) {
            return m_nResult;
        }
        offset = 0;
    }
}

void HttpDownLoad::decideBody()
{
    if (m_bodyDecided || !m_reply) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return; // headers not read yet
    }
    m_bodyDecided = true;
    const int code = status.toInt();
    if (code == 206) {
        if (contentRangeStart(m_reply->rawHeader("Content-Range")) == m_offset) {
            m_bodyAccepted = true;
        } else {
            // Another part than the one asked for: what is on disk is useless.
            failTransfer(true);
        }
    } else if (isSuccess(code)) {
        // A whole body. When a range was asked for, the server ignored it:
        // start the file again rather than append the whole file to a part.
        if (m_offset != 0 && !truncateDataFile()) {
            failTransfer(true);
            return;
        }
        m_offset = 0;
        m_bodyAccepted = true;
    }
    // Redirects and error answers carry bodies that never reach the file.
    if (m_bodyAccepted) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_expectedBytes = length.isValid() ? length.toLongLong() : -1;
    }
}

void HttpDownLoad::failTransfer(bool discardData)
{
    m_transferFailed = true;
    m_bodyAccepted = false;
    m_discardOnFailure = m_discardOnFailure || discardData;
    // Not from inside the reply's own signal: stop it from the event loop.
    const QPointer<QNetworkReply> reply = m_reply;
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply && m_reply == reply) {
                reply->abort();
            }
        },
        Qt::QueuedConnection);
}

void HttpDownLoad::httpReadyRead()
{
    if (!m_reply || !m_reply->isOpen()) {
        return;
    }
    decideBody();
    const QByteArray data = m_reply->readAll();
    if (!m_bodyAccepted || !m_file || !m_file->isOpen() || data.isEmpty()) {
        return;
    }
    if (m_file->write(data) != data.size()) {
        failTransfer(false);
        return;
    }
    m_receivedBytes += data.size();
}

void HttpDownLoad::updateDataReadProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    decideBody();
    if (!m_progress || !m_bodyAccepted) {
        return;
    }
    if (m_bFirstProgress) {
        m_progress->setDownloadRange(totalBytes >= 0 ? static_cast<int>(totalBytes) : 0);
        m_bFirstProgress = false;
    }
    m_progress->setDownloadValue(static_cast<int>(bytesRead));
    if (totalBytes >= 0 && bytesRead >= totalBytes && !m_progressHidden) {
        m_progressHidden = true;
        m_progress->hideProgress();
    }
}

void HttpDownLoad::httpFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply) {
        return;
    }
    httpReadyRead(); // whatever arrived with the end of the reply
    m_reply = nullptr;
    m_replyHandled = true;
    reply->disconnect(this);
    reply->deleteLater();

    const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (reply->error() != QNetworkReply::NoError || m_transferFailed || m_aborted) {
        m_nResult = 1;
        if (m_discardOnFailure) {
            discardBoth();
        }
        // Otherwise both files stay for a later resume.
    } else if (redirect.isValid()) {
        const QUrl target = m_url.resolved(redirect.toUrl());
        if (m_redirects >= HttpDownLoadMgr::kMaxRedirects || !mayRedirectTo(target) ||
            !truncateDataFile()) {
            m_nResult = 1;
        } else {
            ++m_redirects;
            m_url = target;
            m_redirectPending = true;
            return; // the data file stays open for the redirected transfer
        }
    } else if (!m_bodyAccepted) {
        m_nResult = 1;
    } else if (m_expectedBytes >= 0 && m_receivedBytes != m_expectedBytes) {
        // The connection ended before the announced length, which the network
        // layer may report as a normal end: keep both files for a resume.
        m_nResult = 1;
    } else {
        m_nResult = moveIntoPlace() ? 0 : 1;
    }
    if (m_file) {
        m_file->flush();
        m_file->close();
        m_file.reset();
    }
}

bool HttpDownLoad::truncateDataFile()
{
    if (!m_file || !m_file->isOpen()) {
        return false;
    }
    return m_file->resize(0) && m_file->seek(0);
}

bool HttpDownLoad::moveIntoPlace()
{
    if (m_file) {
        m_file->flush();
        m_file->close();
        m_file.reset();
    }
    // rename() replaces an existing target in one step, so a reader sees
    // either the old file or the new one, never a missing or partial file.
    if (std::rename(QFile::encodeName(m_strTmpPath).constData(),
                    QFile::encodeName(m_strFilePath).constData()) != 0) {
        return false;
    }
    QFile::remove(m_strCfgPath);
    return true;
}

void HttpDownLoad::discardBoth()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    QFile::remove(m_strTmpPath);
    QFile::remove(m_strCfgPath);
}

void HttpDownLoad::finishProgress()
{
    if (m_progress && !m_progressHidden) {
        m_progressHidden = true;
        m_progress->hideProgress();
    }
}
