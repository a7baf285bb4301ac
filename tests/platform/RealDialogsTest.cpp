// Drives the real Qt dialogs behind the platform interfaces, each under a watchdog.

#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "support/GuiTestMain.h"
#include "support/ModalWatchdog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::MessageBoxes;
using platform::QtFileDialogs;
using platform::QtMessageBoxes;
using testsupport::ModalWatchdog;

namespace {

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(QtMessageBoxes, AnswersAndTitles)
{
    struct Case {
        const char* name;
        MessageBoxes::Buttons buttons;
        QString title;
        QMessageBox::StandardButton press;  // NoButton: Escape
        MessageBoxes::Answer expected;
        QString expectedTitle;
    };
    const Case cases[] = {
        {"ok box without title", MessageBoxes::Buttons::Ok, QString(), QMessageBox::Ok, MessageBoxes::Answer::Ok,
         QStringLiteral("OSKEL")},
        {"yes", MessageBoxes::Buttons::YesNo, QStringLiteral("提示"), QMessageBox::Yes, MessageBoxes::Answer::Yes,
         QStringLiteral("提示")},
        {"no", MessageBoxes::Buttons::YesNo, QString(), QMessageBox::No, MessageBoxes::Answer::No,
         QStringLiteral("OSKEL")},
        {"escape means no", MessageBoxes::Buttons::YesNo, QString(), QMessageBox::NoButton,
         MessageBoxes::Answer::No, QStringLiteral("OSKEL")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString seenTitle;
        QString seenText;
        ModalWatchdog watchdog([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            seenTitle = box->windowTitle();
            seenText = box->text();
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        QtMessageBoxes boxes;
        const auto answer = boxes.show(nullptr, QStringLiteral("请先选择EXCEL文件"), c.title,
                                       MessageBoxes::Icon::Information, c.buttons);
        EXPECT_EQ(watchdog.fired(), 1);
        EXPECT_FALSE(watchdog.timedOut());
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seenTitle, c.expectedTitle);
        EXPECT_EQ(seenText, QStringLiteral("请先选择EXCEL文件"));
    }
}

TEST(QtFileDialogs, OpenDialogReturnsFolderAndPickedNames)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.xls")));
    touch(dir.filePath(QStringLiteral("b.xlsx")));

    QStringList filters;
    ModalWatchdog watchdog([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        filters = dialog->nameFilters();
        dialog->setDirectory(dir.path());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.xls\" \"b.xlsx\""));
        static_cast<QDialog*>(dialog)->accept();
    });
    QtFileDialogs dialogs;
    const QString result = dialogs.openFileNames(
        nullptr, QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS"), 32000);

    EXPECT_EQ(watchdog.fired(), 1);
    EXPECT_EQ(filters, QStringList(QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS) (*.xlsx *.xls *.XLSX *.XLS)")));
    const QStringList parts = result.split(QChar(u'\0'));
    ASSERT_EQ(parts.size(), 3) << result.toStdString();
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(parts[0])), QDir::cleanPath(dir.path()));
    EXPECT_EQ(QStringList(parts.mid(1)), QStringList({"a.xls", "b.xlsx"}));
}

TEST(QtFileDialogs, PicksLongerThanTheLimitAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("a.xls")));
    touch(dir.filePath(QStringLiteral("b.xls")));

    QStringList seen;
    ModalWatchdog watchdog([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen << QStringLiteral("file dialog");
            dialog->setDirectory(dir.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.xls\" \"b.xls\""));
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << QStringLiteral("message");
            box->accept();
        }
    });
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.openFileNames(nullptr, QStringLiteral("x|*.xls"), 10), QString());
    EXPECT_EQ(seen, QStringList({"file dialog", "message"}));
}

TEST(QtFileDialogs, FolderBrowserReturnsThePathOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString chosen = dir.filePath(QStringLiteral("out"));

    QtFileDialogs dialogs;
    {
        QString prompt;
        ModalWatchdog confirm([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            prompt = dialog->windowTitle();
            dialog->setDirectory(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_EQ(dialogs.browseForFolder(nullptr, QStringLiteral("请选择PDF文件保存目录")),
                  QDir::toNativeSeparators(chosen));
        EXPECT_EQ(prompt, QStringLiteral("请选择PDF文件保存目录"));
    }
    {
        ModalWatchdog cancel([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        EXPECT_EQ(dialogs.browseForFolder(nullptr, QStringLiteral("x")), QString());
        EXPECT_EQ(cancel.fired(), 1);
    }
}

int main(int argc, char** argv) { return testsupport::runGuiTests(argc, argv); }
