// Drives the real Qt dialogs behind the platform interfaces, each under a watchdog.

#include "platform/QtClipboard.h"
#include "platform/QtDesktop.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBoxes.h"
#include "support/GuiTestMain.h"
#include "support/ModalWatchdog.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::MessageBoxes;
using platform::QtFileDialogs;
using platform::QtMessageBoxes;
using testsupport::ModalWatchdog;

namespace {

// Creates an empty file at path, truncating any file already there.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// In each case a watchdog answers the modal box, either clicking the standard button or rejecting
// the box as Escape would, and records the title and text it showed.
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
    // An empty title is expected to fall back to the application's default title, and a rejected
    // Yes/No box is expected to read as No.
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
        // show below blocks until this handler, run on the modal box, presses a button or rejects
        // the box.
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
        // Exactly one modal must have appeared, and it must have been answered before the
        // watchdog's limit.
        EXPECT_EQ(watchdog.fired(), 1);
        EXPECT_FALSE(watchdog.timedOut());
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seenTitle, c.expectedTitle);
        EXPECT_EQ(seenText, QStringLiteral("请先选择EXCEL文件"));
    }
}

// The open dialog is driven by typing two quoted names into its file name field; the result must
// be the NUL-separated string of folder then names.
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
        // The directory is set first so the typed names resolve inside the temporary folder.
        dialog->setDirectory(dir.path());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"a.xls\" \"b.xlsx\""));
        static_cast<QDialog*>(dialog)->accept();
    });
    QtFileDialogs dialogs;
    const QString result = dialogs.openFileNames(
        nullptr, QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS"), 32000);

    EXPECT_EQ(watchdog.fired(), 1);
    // The filter reaches the dialog already in Qt form, as a single entry.
    EXPECT_EQ(filters, QStringList(QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS) (*.xlsx *.xls *.XLSX *.XLS)")));
    const QStringList parts = result.split(QChar(u'\0'));
    ASSERT_EQ(parts.size(), 3) << result.toStdString();
    // Both sides go through cleanPath because the returned folder is native and may differ in
    // trailing separators.
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(parts[0])), QDir::cleanPath(dir.path()));
    EXPECT_EQ(QStringList(parts.mid(1)), QStringList({"a.xls", "b.xlsx"}));
}

TEST(QtFileDialogs, EveryPickComesBackHoweverLongTheNamesAre)
{
    // 2,000 names of 26 characters: far beyond the classic dialog's 32,000-character buffer.
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 2000; ++i) {
        // Zero-padded numbers keep the names equal in length and make a plain string sort match
        // creation order.
        names << QStringLiteral("workbook-number-%1.xls").arg(i, 4, 10, QLatin1Char('0'));
        touch(dir.filePath(names.last()));
    }

    QStringList seen;
    ModalWatchdog watchdog([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            seen << QStringLiteral("file dialog");
            dialog->setDirectory(dir.path());
            // Every file of the folder picked in the list, as a user does with Ctrl+A.
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            // The list model fills asynchronously, so this waits up to 30 seconds for all rows
            // before selecting; selecting earlier could miss files.
            QDeadlineTimer loaded(30000);
            while (view->model()->rowCount(view->rootIndex()) < names.size() && !loaded.hasExpired())
                QTest::qWait(20);
            view->selectAll();
            static_cast<QDialog*>(dialog)->accept();
        } else {
            seen << QStringLiteral("something else");
            // Any other modal is accepted and recorded, so the expectation below fails instead of
            // the test waiting on it.
            qobject_cast<QDialog*>(modal)->accept();
        }
    });
    QtFileDialogs dialogs;
    const QString result = dialogs.openFileNames(nullptr, QStringLiteral("x|*.xls"), 32000);
    EXPECT_EQ(seen, QStringList({"file dialog"}));
    // The 32000 passed in does not cut the result: 2001 parts means the folder plus all 2000
    // names.
    EXPECT_GT(result.size(), 32000);
    const QStringList parts = result.split(QChar(u'\0'));
    ASSERT_EQ(parts.size(), 2001);
    QStringList picked = parts.mid(1);
    // Only the set of names is checked, so the parts are sorted before comparing.
    picked.sort();
    EXPECT_EQ(picked, names);
}

// With HideNameFilterDetails set, the type box shows only the description, so the patterns already
// written inside it are not shown twice.
TEST(QtFileDialogs, FilterPatternsShowOnce)
{
    QString shown;
    bool hidesDetails = false;
    ModalWatchdog watchdog([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        hidesDetails = dialog->testOption(QFileDialog::HideNameFilterDetails);
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            shown = types->currentText();
        // A rejected dialog must give an empty result.
        static_cast<QDialog*>(dialog)->reject();
    });
    QtFileDialogs dialogs;
    EXPECT_EQ(dialogs.openFileNames(
                  nullptr, QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS"), 32000),
              QString());
    EXPECT_TRUE(hidesDetails);
    EXPECT_EQ(shown, QStringLiteral("EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)"));
}

// The chosen folder comes back with native separators; cancelling gives an empty string.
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
        // The cancel case rejects whatever dialog appears.
        ModalWatchdog cancel([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        EXPECT_EQ(dialogs.browseForFolder(nullptr, QStringLiteral("x")), QString());
        EXPECT_EQ(cancel.fired(), 1);
    }
}

// The hand-over of a file through an opener command, with openers scripted as shell scripts.
TEST(QtDesktop, AFileCountsAsOpenedOnlyWhenTheOpenerSaysSo)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("handed"));
    // Each opener is a shell script that first appends its argument to the log and then runs its
    // body. Every existing opener thus proves it was handed the file's native path.
    const auto script = [&](const char* name, const QString& body) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\necho \"$1\" >> '" + log + "'\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    struct Case {
        const char* name;
        QString opener;
        bool taken;
    };
    // Only exit status 0 counts as taken; a nonzero exit, a crash or a missing opener do not. An
    // opener still running when the 1000 ms limit passes also counts as taken.
    const Case cases[] = {
        {"a program took it", script("takes", QStringLiteral("exit 0")), true},
        {"no program for the type", script("none", QStringLiteral("exit 3")), false},
        {"the program failed", script("fails", QStringLiteral("exit 4")), false},
        {"the opener crashed", script("crashes", QStringLiteral("kill -9 $$")), false},
        {"still running at the limit: it waits for the program it started",
         script("waits", QStringLiteral("sleep 3")), true},
        {"no such opener", dir.filePath(QStringLiteral("missing")), false},
    };
    const QString result = dir.filePath(QStringLiteral("VQOSKEL03051409.xlsx"));
    touch(result);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        platform::QtDesktop desktop;
        desktop.setOpener({c.opener});
        desktop.setOpenerTimeLimit(1000);
        // A fresh desktop is used for each case, and the wait for the opener is limited to 1000
        // ms.
        EXPECT_EQ(desktop.openFile(result), c.taken);
        // The missing opener never ran, so it left no log to check.
        if (QFileInfo(c.opener).exists()) {
            QFile handed(log);
            ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(handed.readAll()).trimmed(), QDir::toNativeSeparators(result));
        }
    }
}

// A second clear with nothing copied since must keep the clipboard empty. A copy made between
// clears must still be wiped by the next one.
TEST(QtClipboard, EveryWipeLeavesItEmptyAlsoAfterAnotherCopy)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    platform::QtClipboard wiper;
    clipboard->setText(QStringLiteral("from another program"));
    wiper.clear();
    EXPECT_TRUE(clipboard->text().isEmpty());
    wiper.clear();  // known empty: nothing to do, still empty
    EXPECT_TRUE(clipboard->text().isEmpty());
    // Filled again since the last wipe: the next wipe empties it again.
    clipboard->setText(QStringLiteral("copied in between"));
    wiper.clear();
    EXPECT_TRUE(clipboard->text().isEmpty());
    clipboard->setText(QStringLiteral("once more"));
    wiper.clear();
    wiper.clear();
    EXPECT_TRUE(clipboard->text().isEmpty());
}

// Runs the tests through the test support's GUI entry point, which the dialogs and clipboard here
// rely on.
int main(int argc, char** argv) { return testsupport::runGuiTests(argc, argv); }
