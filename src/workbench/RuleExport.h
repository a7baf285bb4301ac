#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

namespace platform {
struct Services;
}
namespace sheet {
class Worksheet;
}

namespace workbench {

class Module1;

// The rule export's settings. Every run starts from these defaults.
struct RuleExportSettings {
    // The one seed of every encoded line of every file.
    std::int32_t seed = 20080815;
    // Encoded lines (ScrambleText of TextToCodes) rather than the cells' plain text.
    bool encoded = true;
};

// "保存规则" (Command9): writes the cells A to F of rows 2 to n of the first worksheet of the first
// source workbook, six lines per row, as a text file in the ANSI code page. It never writes over a
// source workbook, and a file it cannot write is reported.
class RuleExport {
public:
    // Asks for the export path (empty when cancelled).
    using SaveDialog = std::function<QString(QWidget* parent, const QString& filter)>;

    RuleExport(platform::Services& services, QWidget* parent, RuleExportSettings settings = {});

    void setSaveDialog(SaveDialog dialog) { m_saveDialog = std::move(dialog); }
    const RuleExportSettings& settings() const { return m_settings; }

    // Runs the export for the source files in list order; returns whether a file was written.
    bool run(const QStringList& sourcePaths);

    // The file's text for a worksheet, with CR LF after every line.
    static QString exportText(const sheet::Worksheet& sheet, bool encoded, std::int32_t seed, Module1& module1);
    // A cell's value as text, as the spreadsheet application converts values to text.
    static QString cellText(const sheet::Worksheet& sheet, long row, long column);

    static QString filter();

private:
    platform::Services& m_services;
    QWidget* m_parent;
    RuleExportSettings m_settings;
    SaveDialog m_saveDialog;
};

} // namespace workbench
