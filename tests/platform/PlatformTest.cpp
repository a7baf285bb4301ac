/*
 * Checks the platform layer's pure conversions without showing any window. Filter text in the
 * pipe-separated form becomes Qt name filters. Picked paths become one folder-then-names string,
 * desktop targets become URLs, and the web settings defaults are checked. Each case table is
 * walked by one loop that tags failures with the input.
 */
#include "platform/QtDesktop.h"
#include "platform/QtFileDialogs.h"
#include "platform/WebSettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::QtDesktop;
using platform::QtFileDialogs;
using platform::WebSettingsStore;

// Filter text alternates descriptions and patterns split by '|'. Each pair becomes 'description
// (patterns)' with ';' turned into spaces, and pairs are joined by ';;'. The empty pattern between
// ';;' is dropped, and a lone description or empty text passes through unchanged.
TEST(QtFileDialogs, FilterTextBecomesQtFilters)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS)|*.xlsx;*.xls;*.XLSX;*.XLS",
         "EXCEL文件（*.xlsx,;*.xls;*.XLSX;*.XLS) (*.xlsx *.xls *.XLSX *.XLS)"},
        {"Text|*.txt|All|*.*", "Text (*.txt);;All (*.*)"},
        {"One|*.a;;*.b", "One (*.a *.b)"},
        {"Lonely description", "Lonely description"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFileDialogs::toQtFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;
}

// One file gives its full native path. Several give the folder followed by bare names, all
// NUL-separated. No files give an empty string.
TEST(QtFileDialogs, PickedFilesTakeTheClassicForm)
{
    const QChar nul(u'\0');
    const QString sep = QDir::separator();
    // The expected folder is built in native form so the comparison holds whichever separator the
    // platform uses.
    const QString folder = QDir::toNativeSeparators(QStringLiteral("/data/in"));

    EXPECT_EQ(QtFileDialogs::joinPickedFiles({}), QString());
    EXPECT_EQ(QtFileDialogs::joinPickedFiles({QStringLiteral("/data/in/a.xls")}), folder + sep + "a.xls");
    EXPECT_EQ(QtFileDialogs::joinPickedFiles({QStringLiteral("/data/in/a.xls"), QStringLiteral("/data/in/b c.xlsx")}),
              folder + nul + "a.xls" + nul + "b c.xlsx");
    // Names keep the dialog's order.
    EXPECT_EQ(QtFileDialogs::joinPickedFiles({QStringLiteral("/data/in/z.xls"), QStringLiteral("/data/in/a.xls")})
                  .split(nul),
              QStringList({folder, "z.xls", "a.xls"}));
    // A root folder keeps its separator.
    EXPECT_EQ(QtFileDialogs::joinPickedFiles({QStringLiteral("/a.xls"), QStringLiteral("/b.xls")}).split(nul).first(),
              QDir::toNativeSeparators(QStringLiteral("/")));
}

// A target with a scheme keeps both its scheme and its full text. Absolute paths, relative paths
// and a drive-letter path all become file URLs, so one letter before ':' must not be read as a
// scheme.
TEST(QtDesktop, TargetsBecomeUrls)
{
    struct Case {
        const char* target;
        const char* scheme;
    };
    const Case cases[] = {
        {"https://tolvane.example.com/", "https"},
        {"tencent://message/?uin=10000&Site=x&Menu=yes", "tencent"},
        {"file:///tmp/x", "file"},
        {"/home/user/OSKEL/OUT/", "file"},
        {"C:\\OSKEL\\OUT\\", "file"},  // a drive letter is no scheme
        {"relative/folder", "file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtDesktop::toUrl(QString::fromUtf8(c.target)).scheme(), QString::fromLatin1(c.scheme)) << c.target;

    // The file URL must give back the exact local path, trailing slash included.
    EXPECT_EQ(QtDesktop::toUrl(QStringLiteral("/home/user/OSKEL/OUT/")).toLocalFile(),
              QStringLiteral("/home/user/OSKEL/OUT/"));
    EXPECT_EQ(QtDesktop::toUrl(QStringLiteral("tencent://message/?uin=10000&Site=x&Menu=yes")).toString(),
              QStringLiteral("tencent://message/?uin=10000&Site=x&Menu=yes"));
}

// Only the product page has a fixed expected address; the website need only be non-empty and the
// chat link must use its custom scheme.
TEST(WebSettingsStore, DefaultsShowTheBundledPage)
{
    const platform::WebSettings defaults = WebSettingsStore::defaults();
    EXPECT_EQ(defaults.productPageAddress, QStringLiteral("qrc:/product/index.html"));
    EXPECT_FALSE(defaults.webSiteAddress.isEmpty());
    EXPECT_TRUE(defaults.chatContactLink.startsWith(QStringLiteral("tencent:")));
}
