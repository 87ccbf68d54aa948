// Qt's own texts after a program's translator set-up: the buttons Qt names
// itself and the folder chooser read in Chinese.

#include "QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

// Installs the translator before each test and takes it out afterwards, so no test inherits
// another's texts. The constructor dereferences qApp, so the application object must exist before
// a fixture is made.
class QtTranslationsTest : public ::testing::Test
{
protected:
    QtTranslationsTest() : m_translator(QtTranslations::install(*qApp)) {}
    ~QtTranslationsTest() override
    {
        // Null when the catalogue could not be loaded; the test then reports that itself.
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator);
            // Deleting the translator also detaches it from the application, its parent, which
            // therefore does not delete it a second time.
            delete m_translator;
        }
    }

    QTranslator* m_translator;
};

namespace {

// `which` must be one of the three buttons the box is built with, since button() returns null for
// any other.
QString messageBoxButton(QMessageBox::StandardButton which)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    return box.button(which)->text();
}

QString buttonBoxButton(QDialogButtonBox::StandardButton which)
{
    QDialogButtonBox box(QDialogButtonBox::Close | QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(which)->text();
}

// The folder chooser as the installer opens it, drawn by Qt itself.
QFileDialog* folderChooser(QWidget* owner)
{
    auto* chooser = new QFileDialog(owner);
    // Qt's own dialog is made of child widgets that findChild() can reach; a native one would
    // offer none to read.
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    return chooser;
}

QString chooserAcceptButton()
{
    // The owner deletes the chooser on return; the text has been copied into the result by then.
    QWidget owner;
    const auto* box = folderChooser(&owner)->findChild<QDialogButtonBox*>();
    // A button box that is not found gives an empty text, which fails the comparison instead of
    // crashing.
    return box ? box->button(QDialogButtonBox::Open)->text() : QString();
}

QString chooserLookInLabel()
{
    QWidget owner;
    const auto* label = folderChooser(&owner)->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QString();
}

} // namespace

TEST_F(QtTranslationsTest, QtsOwnTextsReadInChinese)
{
    ASSERT_NE(m_translator, nullptr) << QtTranslations::chineseCatalogue().toStdString();
    EXPECT_EQ(m_translator->parent(), qApp);

    struct Case
    {
        const char* what;
        // Kept as a function so that each widget is built inside the loop, with the translator
        // installed and the case's name in the trace.
        std::function<QString()> text;
        QString chinese;
    };
    const Case cases[] = {
        {"message box Yes", [] { return messageBoxButton(QMessageBox::Yes); },
         QStringLiteral("是(&Y)")},
        {"message box No", [] { return messageBoxButton(QMessageBox::No); },
         QStringLiteral("否(&N)")},
        {"message box OK", [] { return messageBoxButton(QMessageBox::Ok); },
         QStringLiteral("确定")},
        {"button box Close", [] { return buttonBoxButton(QDialogButtonBox::Close); },
         QStringLiteral("关闭")},
        {"button box OK", [] { return buttonBoxButton(QDialogButtonBox::Ok); },
         QStringLiteral("确定")},
        {"button box Cancel", [] { return buttonBoxButton(QDialogButtonBox::Cancel); },
         QStringLiteral("取消")},
        {"folder chooser button", chooserAcceptButton, QStringLiteral("选择(&C)")},
        {"folder chooser label", chooserLookInLabel, QStringLiteral("查找范围：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as UTF-8 strings so that a failure prints both texts; EXPECT lets the remaining
        // cases run after a mismatch.
        EXPECT_EQ(c.text().toStdString(), c.chinese.toStdString());
    }
}
