/*
 * Shows the state of an update in a dialog that other threads may drive. The setters and show
 * methods wrap their widget work in a closure and give it to onGui, which runs it at once on the
 * dialog's own thread or queues it there. Two scales share the one bar: setUpdateStep writes a
 * percentage, while setDownloadRange and setDownloadValue work on a total chosen by the caller. A
 * failure or a package that could not be opened replaces the running text and brings the dialog
 * back to the front.
 */
#include "LumoUpdateProgress.h"

#include "BaseWidget.h"
#include "PlainText.h"
#include "UpdateSettings.h"
#include "ui_LumoUpdateProgress.h"

#include <QDesktopServices>
#include <QDir>
#include <QThread>
#include <QUrl>

LumoUpdateProgress::LumoUpdateProgress(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::LumoUpdateProgress>())
{
    ui->setupUi(this);
    ui->label_2->setBLinked(true);
    ui->label_2->setStyleSheet(QStringLiteral("font: 12px;color:#37a0e8;"));
    ui->label_6->setWordWrap(true);
    // The version note comes from the update list: shown as written, and
    // empty (not the form's placeholder) until it is set.
    PlainText::setPlain(ui->label_6);
    ui->label_6->clear();
    connect(ui->label_2, SIGNAL(sigClickLabel()), this, SLOT(openLiveUrl()));
}

LumoUpdateProgress::~LumoUpdateProgress() = default;

void LumoUpdateProgress::showEvent(QShowEvent* event)
{
    // Centring belongs to the first show only; without the flag a hide and show would throw away
    // the position the user gave the dialog.
    if (!m_placed) {
        m_placed = true;
        BaseWidget::centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void LumoUpdateProgress::onGui(std::function<void()> work)
{
    // On the dialog's own thread the work is done before the call returns, so it can overtake work
    // that another thread queued earlier.
    if (QThread::currentThread() == thread()) {
        work();
    } else {
        // Queued to this object: work still pending when the dialog goes is
        // dropped with it.
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }
}

void LumoUpdateProgress::setDownloadRange(int total)
{
    onGui([this, total] { ui->progressBar->setRange(0, total); });
}

void LumoUpdateProgress::setDownloadValue(int received)
{
    // The bar is set first because the text is taken from it: 74 of 200 reads "37%". With a range
    // of 0 to 0 each count would reach the maximum, hence the test for a maximum above 0.
    onGui([this, received] {
        ui->progressBar->setValue(received);
        ui->label->setText(received >= ui->progressBar->maximum() && ui->progressBar->maximum() > 0
                               ? DownloadedText()
                               : QStringLiteral("正在下载，已完成%1").arg(ui->progressBar->text()));
    });
}

void LumoUpdateProgress::showProgress()
{
    onGui([this] { show(); });
}

void LumoUpdateProgress::hideProgress()
{
    onGui([this] { hide(); });
}

void LumoUpdateProgress::setUpdateStep(int percent)
{
    // The percentage goes in as the raw bar value, so this needs a range of 0 to 100.
    onGui([this, percent] {
        ui->progressBar->setValue(percent);
        // Nothing is downloading any more at the end.
        ui->label->setText(percent >= 100 ? HandedOverText()
                                          : QStringLiteral("正在下载，已完成") +
                                                QStringLiteral("%1%").arg(percent));
    });
}

void LumoUpdateProgress::setUpdateNote(const QString& note)
{
    // The note is captured by value, since queued work can run after the caller's string is gone.
    onGui([this, note] { ui->label_6->setText(note); });
}

void LumoUpdateProgress::showFailure(const QString& reason)
{
    onGui([this, reason] {
        ui->label->setText(reason);
        ui->progressBar->setValue(ui->progressBar->minimum()); // nothing was done
        show();
        raise();
    });
}

QString LumoUpdateProgress::PackageNotOpenedText()
{
    return QStringLiteral("无法自动打开安装包，请手动打开");
}

QString LumoUpdateProgress::HandedOverText()
{
    return QStringLiteral("下载完成，关闭Lumo后将完成升级");
}

QString LumoUpdateProgress::DownloadedText()
{
    return QStringLiteral("下载完成");
}

QString LumoUpdateProgress::PackageLocationText(const QString& package)
{
    return QStringLiteral("安装包已下载到：\n%1\n请在文件管理器中找到并打开它，完成升级。")
        .arg(QDir::toNativeSeparators(package));
}

void LumoUpdateProgress::showPackageLocation(const QString& package)
{
    // label_6 is taken over from the version note here, and made selectable so that the path can
    // be copied.
    onGui([this, package] {
        ui->label->setText(PackageNotOpenedText());
        ui->label_7->setText(QStringLiteral("安装包位置"));
        ui->label_6->setText(PackageLocationText(package));
        ui->label_6->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ui->progressBar->setValue(ui->progressBar->maximum()); // the download is complete
        show();
        raise();
    });
}

void LumoUpdateProgress::openLiveUrl()
{
    // The address is read at the click, so settings applied after the dialog was built still
    // count.
    QDesktopServices::openUrl(QUrl(UpdateSettings::current().officialSite));
}
