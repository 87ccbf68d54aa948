/*
 * Fills the anchor card from a copy of the current anchor record and fits the name to the card's
 * width. Signals of the data and global hubs drive the slots: UpdateAnchorInfo sets name, level,
 * growth bar and number at once and leaves the picture to a background download, whose callback
 * checks m_wantedHeadPicture before it shows anything. m_fullName holds the unshortened name, from
 * which each paint shortens the label's text anew. The page buttons read the same room data, have
 * an address built from it and open that in the noble window or the system browser.
 */
#include "AnchorInfoWidget.h"

#include "BackgroundDownload.h"

#include "AnchorCardPages.h"
#include "AnchorFullNameWidget.h"
#include "CardText.h"
#include "DataIntActGlobalSignal.h"
#include "DialogPlacement.h"
#include "DownloadFileName.h"
#include "GlobalSignal.h"
#include "HttpDownLoadMgr.h"
#include "LumoLabelTip.h"
#include "LumoProgressBar.h"
#include "LumoPushButtonEx.h"
#include "LumoWebView.h"
#include "NobleAndWardWidget.h"
#include "QUserManger.h"
#include "ShowDataManager.h"
#include "StyleSheetFile.h"
#include "TipBox.h"
#include "WebApiSettings.h"
#include "ui_AnchorInfo.h"

#include <QBitmap>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const char* const kStyleSheet = ":/qss/anchroinfoqss";
const char* const kDefaultHeadPicture = ":/AnchorInfo/pic_userhead__01";
const char* const kLevelPicture = ":/AnchorInfo/image/AnchorLevel/%1.png";
const char* const kNoblePicture = ":/AnchorInfo/pic_kvip";
const char* const kContractPicture = ":/AnchorInfo/pic_signing";
const char* const kKingPicture = ":/AnchorInfo/pic_king";
const char* const kHeadPictureFolder = "./skin/image/";
constexpr int kHeadPictureSide = 40;
constexpr int kFirstLevelPicture = 16;
// Head picture ids shorter than this are system picture numbers.
constexpr int kSystemPictureIdLength = 10;
// Where the full-name pop-up sits relative to the name label's top-left corner.
const QPoint kFullNameOffset(-4, -2);

// Fits a picture into a square of 40 pixels with its proportions kept: 80x40 becomes 40x20, and a
// smaller 20x20 grows to 40x40. A null picture is returned as null before any scaling.
QPixmap headPicture(const QPixmap& picture)
{
    if (picture.isNull()) {
        return QPixmap();
    }
    return picture.scaled(kHeadPictureSide, kHeadPictureSide, Qt::KeepAspectRatio,
                          Qt::FastTransformation);
}

// The head picture id of an anchor record (the field may lack its terminator).
QString headPictureId(const ANCHOR_INFO& anchor)
{
    const char* data = anchor.m_szAnchorData;
    // strnlen stops at the end of the array, so an id that fills the whole field is read
    // completely and no further.
    const std::size_t length = strnlen(data, sizeof(anchor.m_szAnchorData));
    return QString::fromUtf8(data, int(length));
}

// Narrows a 64-bit growth value for the progress bar: 3000000000 becomes 2147483647, where a plain
// cast would wrap to a negative number.
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

AnchorInfoWidget::AnchorInfoWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(std::make_unique<Ui::AnchorInfoClass>())
{
    ui->setupUi(this);
    // No window type: a card with a parent stays a child widget.
    setWindowFlags(Qt::FramelessWindowHint);
    // With this attribute Qt no longer fills the background, so the card's colour comes from the
    // rectangle that paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);

    SetStyleSheet(QString::fromLatin1(kStyleSheet));
    m_bgColor = QColor(250, 250, 250, 255);

    SetAnchorPic(QString::fromLatin1(kDefaultHeadPicture));
    SetAncLevPic(QString::fromLatin1(kLevelPicture).arg(kFirstLevelPicture));

    // One tip box serves both the level picture and the growth bar. It has no parent, so m_tipBox
    // alone owns it, and the two widgets receive a plain pointer.
    m_tipBox = std::make_unique<TipBox>(nullptr, Qt::WindowFlags());
    m_tipBox->setLabsCount(3);
    resetTipBoxRows();
    ui->m_levPicBtn->SetTipWidget(true, m_tipBox.get(), EDIRECTION_TOP, QPoint(0, 0));
    ui->m_levProgressBar->SetTipWidget(true, m_tipBox.get(), EDIRECTION_RIGHT, QPoint(0, 0));

    SetNobleSysPic(QString::fromLatin1(kNoblePicture));
    SetContractPic(QString::fromLatin1(kContractPicture));

    // These connections name signals and slots as text, so a slot that is renamed or gets other
    // parameters still compiles and fails to connect at run time. Change both places together.
    connect(ui->m_nobleSysBtn, SIGNAL(clicked()), this, SLOT(NobleBtnClick()));
    connect(ui->m_contractBtn, SIGNAL(clicked()), this, SLOT(ContractBtnClick()));
    // The announcement can come from a worker thread. The default connection type then queues the
    // slot to the card's own thread, where widgets may be touched.
    connect(DataIntActGlobalSignal::instance(), SIGNAL(UpDataUI_GetAnchorInfo_signle()), this,
            SLOT(UpdateAnchorInfo()));
    connect(DataIntActGlobalSignal::instance(),
            SIGNAL(UpdateUi_GetUserSystemHeadPic_Signal(QPixmap)), this,
            SLOT(UpdateAnchorHeadPic(QPixmap)));
    connect(GlobalSignal::instance(), SIGNAL(Signal_UpdateHeadPixmapForShow()), this,
            SLOT(SetActUserPic()));

    // Both widths start equal, so the first paint passes on just the change in width since
    // construction.
    m_lastWidth = m_curWidth = width();
    for (LumoLabelTip* label : {ui->m_identyLabel1, ui->m_identyLabel2, ui->m_identyLabel3,
                                ui->m_identyLabel4, ui->m_identyLabel5}) {
        label->hide();
    }

    // The noble window is made once without a parent and used again for each click; it is opened
    // from NobleBtnClick.
    m_nobleWidget = std::make_unique<NobleAndWardWidget>(nullptr);
    SetAnchorFullName(QString());
}

// Defined here because the unique_ptr members point to types that the header merely declares;
// deleting them needs the complete types.
AnchorInfoWidget::~AnchorInfoWidget() = default;

void AnchorInfoWidget::resetTipBoxRows()
{
    // Rows are numbered from 1, and the three rows match the count given to setLabsCount.
    m_tipBox->setLabPropertyAndValue(QStringLiteral("主播成长等级:"), QStringLiteral("LV0"), 1);
    m_tipBox->setLabPropertyAndValue(QStringLiteral("累计成长值:"), QStringLiteral("0"), 2);
    m_tipBox->setLabPropertyAndValue(QStringLiteral("升级还需成长值:"), QStringLiteral("0"), 3);
}

// A reset stops no download. The address stays in m_headDownloads until the callback removes it,
// and a refresh that wants the same picture in the meantime sets the wanted path again and so
// takes over the running download.
void AnchorInfoWidget::ResetAnchorInfo()
{
    // A download still under way must not place its picture.
    m_wantedHeadPicture.clear();

    m_lastWidth = m_curWidth = width();
    SetAnchorFullName(QString());
    resetTipBoxRows();
    for (LumoLabelTip* label : {ui->m_identyLabel1, ui->m_identyLabel2, ui->m_identyLabel3,
                                ui->m_identyLabel4, ui->m_identyLabel5}) {
        label->hide();
    }
    ui->m_numLabel->setText(QStringLiteral("0"));
}

void AnchorInfoWidget::SetAncLevPic(QString path)
{
    // The button takes the picture's size and outline, so its transparent parts do not react to
    // the pointer. A picture that cannot be loaded has size 0x0, which leaves nothing of the
    // button visible.
    const QPixmap picture(path);
    ui->m_levPicBtn->setFixedSize(picture.size());
    ui->m_levPicBtn->setMask(picture.mask());
    ui->m_levPicBtn->setPixmap(picture);
    update();
}

void AnchorInfoWidget::UpdateAncLevPic(int level)
{
    // The level is not checked here: 16 gives ":/AnchorInfo/image/AnchorLevel/16.png", and a level
    // without such a resource ends as an empty picture in SetAncLevPic.
    SetAncLevPic(QString::fromLatin1(kLevelPicture).arg(level));
    update();
}

void AnchorInfoWidget::attachFullNamePopup()
{
    // The tip is placed to the left of the label (top edges aligned) and
    // then moved by the offset: this offset brings its top-left corner to
    // the label's, moved by kFullNameOffset.
    const QPoint offset(m_fullNameWidget->width() + kFullNameOffset.x(), kFullNameOffset.y());
    // For a pop-up 120 pixels wide the offset is (116, -2): it starts 120 to the left of the label
    // and, moved by 116, ends 4 pixels left of the label's corner and 2 above it. The offset
    // depends on the pop-up's width, so it has to be worked out again whenever the name changes.
    ui->m_ancNameLabel->SetTipWidget(true, m_fullNameWidget.get(), EDIRECTION_LEFT, offset);
}

void AnchorInfoWidget::SetAnchorFullName(QString name)
{
    m_fullName = name;
    ui->m_ancNameLabel->setText(name);
    const QString shortened =
        cards::detail::elidedForLabel(ui->m_ancNameLabel, m_fullName, ui->m_ancNameLabel->width());
    if (shortened != name) {
        ui->m_ancNameLabel->setText(shortened);
    }
    if (shortened != m_fullName) {
        // The pop-up is created for the first name that does not fit and is kept for later ones.
        // SetFullName must come before the attaching, because it gives the pop-up the width that
        // the offset is computed from.
        if (!m_fullNameWidget) {
            m_fullNameWidget = std::make_unique<AnchorFullNameWidget>(nullptr);
        }
        m_fullNameWidget->SetFullName(m_fullName);
        attachFullNamePopup();
    }
    // Switched at once, not only at the next paint, so that a pointer already
    // over the label sees the state of the name it shows.
    ui->m_ancNameLabel->SetShowTipWidget(shortened != m_fullName);
    update();
}

void AnchorInfoWidget::SetAnchorPic(QString path)
{
    QPixmap picture(path);
    if (picture.isNull()) {
        picture = QPixmap(QString::fromLatin1(kDefaultHeadPicture));
    }
    showHeadPicture(headPicture(picture));
}

void AnchorInfoWidget::showHeadPicture(const QPixmap& picture)
{
    ui->m_anchorPicLabel->setPixmap(picture);
    ui->m_anchorPicLabel->update();
}

void AnchorInfoWidget::SetBgColor(QColor color)
{
    if (color.isValid()) {
        m_bgColor = color;
    }
}

void AnchorInfoWidget::SetNobleSysPic(QString path)
{
    // The same path goes to all three setters, so the button looks alike whichever of the pictures
    // it draws.
    ui->m_nobleSysBtn->setNorPic(path);
    ui->m_nobleSysBtn->setEntPic(path);
    ui->m_nobleSysBtn->setPrePic(path);
}

void AnchorInfoWidget::SetContractPic(QString path)
{
    ui->m_contractBtn->setNorPic(path);
    ui->m_contractBtn->setEntPic(path);
    ui->m_contractBtn->setPrePic(path);
}

void AnchorInfoWidget::SetIdentyInfo(LumoLabelTip* label, QString picturePath, bool useToolTip,
                                     QString tip, QWidget* tipWidget)
{
    if (!label) {
        return;
    }
    const QPixmap picture(picturePath);
    // Size and mask come from the picture, so a path that cannot be loaded leaves a label of size
    // 0x0 even though it is shown.
    label->setFixedSize(picture.size());
    label->setMask(picture.mask());
    label->setPixmap(picture);
    if (useToolTip) {
        label->setToolTip(tip);
    } else {
        label->SetTipWidget(true, tipWidget, EDIRECTION_TOP, QPoint(0, 0));
    }
    // Needed after a reset and after construction, both of which hide the identity labels.
    label->show();
}

void AnchorInfoWidget::SetNumLabel(int n)
{
    ui->m_numLabel->setText(QString::number(n));
}

void AnchorInfoWidget::SetStyleSheet(QString path)
{
    StyleSheetFile::apply(this, path);
}

void AnchorInfoWidget::UpdateAnchorInfo()
{
    // One copy serves the whole refresh, so the picture, name and growth shown belong together
    // even if the stored record changes meanwhile.
    const ANCHOR_INFO anchor = ShowDataManager::instance()->currentAnchorInfo();

    const QString pictureId = headPictureId(anchor);
    // Only the last part of the path counts, without query and with percent signs decoded:
    // "a/b/0123456789.jpg?x=1" gives "0123456789.jpg", 14 characters, and so is a path on the
    // image host.
    const QString pictureName =
        QFileInfo(QUrl(pictureId, QUrl::TolerantMode).path(QUrl::FullyDecoded)).fileName();
    // The length is taken from the file name, not from the whole id: "12" asks for system picture
    // 12. An empty id is short as well and asks for number 0. Clearing the wanted path keeps a
    // download begun for an earlier anchor from covering the answer.
    if (pictureName.size() < kSystemPictureIdLength) {
        // A system picture number: the host side answers with the picture.
        m_wantedHeadPicture.clear();
        g_pDataGloSignal->GetUserSystemHeadPic(pictureName.toInt());
    } else {
        const QString address = WebApiSettings::imageUrl(pictureId);
        const QString fileName = commonutil::downloadFileName(address);
        if (!fileName.isEmpty()) {
            const QString localPath = QString::fromLatin1(kHeadPictureFolder) + fileName;
            // Set before the check for a running download, because the callback compares with this
            // member. When picture A is requested, then B, then A again while the first download
            // still runs, that first download shows A, and B's callback finds another path wanted
            // and shows nothing.
            m_wantedHeadPicture = localPath;
            // A download of the same address that an earlier refresh still
            // waits for places the picture when it ends.
            if (!m_headDownloads.contains(address)) {
                m_headDownloads.insert(address);
                // The download manager makes one missing folder level only.
                QDir().mkpath(QString::fromLatin1(kHeadPictureFolder));
                // In the background: a later refresh or a reset may run
                // before it ends, so the picture is placed only when it is
                // still the one the card wants.
                commonutil::downloadInBackground(
                    address, QString::fromLatin1(kHeadPictureFolder), this,
                    [this, address, localPath](int) {
                        // Removed first and whatever the outcome, so that a later refresh can try
                        // a failed address again.
                        m_headDownloads.remove(address);
                        // The callback's result number is not used; what counts is whether a file
                        // with content lies at the path. If there is none, the card keeps the
                        // picture it shows.
                        const QFileInfo file(localPath);
                        if (m_wantedHeadPicture == localPath && file.exists() &&
                            file.size() > 0) {
                            SetAnchorPic(localPath);
                        }
                    });
            }
        }
    }

    // From here on nothing depends on the download, so the rest of the card changes at once.
    SetAnchorFullName(anchor.m_strAnchorText);
    UpdateAncLevPic(anchor.m_nAnchorLevel);
    // The bar shows the growth towards the next level: what has been gathered
    // out of what the level takes in all.
    const qint64 gathered = std::max<qint64>(0, anchor.m_nAnchorValue3);
    const qint64 needed = std::max<qint64>(0, anchor.m_nAnchorValue4);
    // With 300 gathered and 700 still needed the range is 0 to 1000 and the value 300. With both
    // at 0 the maximum is raised to 1, so the range is not empty. The sum is formed in 64 bits and
    // narrowed afterwards, and the range is set first so that the value falls inside it.
    ui->m_levProgressBar->setRange(0, std::max(1, clampToInt(gathered + needed)));
    ui->m_levProgressBar->setValue(clampToInt(gathered));
    SetNumLabel(anchor.m_nAnchorValue1);
    SetIdentyInfo(ui->m_identyLabel1, QString::fromLatin1(kKingPicture), true,
                  QStringLiteral("金牌艺人"), nullptr);
}

void AnchorInfoWidget::UpdateAnchorHeadPic(QPixmap pixmap)
{
    // Unlike SetAnchorPic, this path puts no default picture in place of a null one.
    showHeadPicture(headPicture(pixmap));
}

void AnchorInfoWidget::SetActUserPic()
{
    ShowDataManager* data = ShowDataManager::instance();
    // The user's own new head picture concerns the card only while the user is the anchor of the
    // room; otherwise the card keeps the anchor's picture.
    if (data->currentUserInfo().m_nUserID != data->currentAnchorInfo().m_Anchor_id) {
        return;
    }
    showHeadPicture(headPicture(QUserManger::instance()->signedInProfile().m_headPixmap));
}

void AnchorInfoWidget::NobleBtnClick()
{
    ShowDataManager* data = ShowDataManager::instance();
    const SHOW_USER_INFO user = data->currentUserInfo();
    const ANCHOR_INFO anchor = data->currentAnchorInfo();
    hostcard::NoblePageData page;
    page.userId = user.m_nUserID;
    page.userPublicNumber = quint64(user.m_nLumonum);
    page.userNick = user.m_strNickName;
    page.anchorId = quint64(anchor.m_Anchor_id);
    page.anchorPublicNumber = quint64(anchor.m_nLumonum);
    page.anchorNick = anchor.m_strAnchorText;
    page.channelId = qint64(data->currentChannelId());

    // A user whose noble level is 0 gets the opening page, and a user with another level gets the
    // renewal page.
    const QString address =
        hostcard::withSignInItems(hostcard::noblePageAddress(user.m_nNobleLevel != 0, page));
    const QUrl url(address, QUrl::TolerantMode);
    // The session token never travels in an address: the service's page
    // receives it as the body of the request that loads it.
    const QByteArray body = data->TokenPageBody(address);
    // An empty body means there is no token to hand over for this address, and the page is loaded
    // plainly. Otherwise the load is a POST, marked as form data so that the server reads the body
    // as fields.
    if (body.isEmpty()) {
        m_nobleWidget->m_webView->load(url);
    } else {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        m_nobleWidget->m_webView->load(request, QNetworkAccessManager::PostOperation, body);
    }
    DialogPlacement::openOver(m_nobleWidget.get(), this);
}

void AnchorInfoWidget::ContractBtnClick()
{
    const QString address = hostcard::withSignInItems(hostcard::contractPageAddress());
    // The system browser can be given nothing but an address, so this page gets the sign-in items
    // without a token body like the noble page's.
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void AnchorInfoWidget::AnchorPicBtnClick()
{
    DialogPlacement::openNotice(this, QStringLiteral("提示"), QStringLiteral("主播信息页面"));
}

void AnchorInfoWidget::mousePressEvent(QMouseEvent* event)
{
    // A click on the card takes the keyboard focus from the widget that had it.
    setFocus();
    QWidget::mousePressEvent(event);
}

void AnchorInfoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void AnchorInfoWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void AnchorInfoWidget::enterEvent(QEvent* event)
{
    // The layout may have changed since the pop-up was last attached. The card is entered before
    // its child label, so the place is right by the time the pointer reaches the name. Until a
    // name has been too long there is no pop-up to attach.
    if (m_fullNameWidget) {
        attachFullNamePopup();
    }
    QWidget::enterEvent(event);
}

void AnchorInfoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void AnchorInfoWidget::paintEvent(QPaintEvent* event)
{
    m_curWidth = width();
    // The label has to follow the card's change in width first, because the shortening below
    // measures the name against the label's new width. It starts from m_fullName, so a card that
    // grows wider gets back the letters it had dropped.
    cards::detail::followCardWidth(ui->m_ancNameLabel, m_lastWidth, m_curWidth);
    const QString shortened =
        cards::detail::elidedForLabel(ui->m_ancNameLabel, m_fullName, ui->m_ancNameLabel->width());
    ui->m_ancNameLabel->setText(shortened);
    ui->m_ancNameLabel->SetShowTipWidget(shortened != m_fullName);
    // Stored after use, so that the next paint does not apply the same change in width again.
    m_lastWidth = m_curWidth;

    QPainter painter(this);
    painter.setBrush(QBrush(m_bgColor, Qt::SolidPattern));
    // The rectangle starts one pixel outside the card so that its outline stays invisible. On a
    // 300x84 card it is 301x85, which puts the outline at x -1 and 300 and at y -1 and 84, while
    // the fill covers the whole card.
    painter.drawRect(QRect(QPoint(-1, -1), rect().bottomRight()));
    painter.end();
    QWidget::paintEvent(event);
}
