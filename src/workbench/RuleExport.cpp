/*
 * Writes the rule file: asks for a target path, refuses an empty source list or a target equal to
 * a source, reads the first source workbook, turns its first sheet's columns A to F into text, and
 * writes that text as code page 936 bytes. Every refusal or failure shows a message and returns
 * false.
 */
#include "workbench/RuleExport.h"

#include "platform/Services.h"
#include "sheet/io/WorkbookIO.h"
#include "sheet/model/Cell.h"
#include "sheet/model/SheetError.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"
#include "workbench/Module1.h"
#include "workbench/SourceFiles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace workbench {

namespace {

QString numberText(double value)
{
    // Up to 15 significant digits, as the application's own value-to-text conversion gives.
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

// Whether `exportPath` names the same file as one of the sources (existing or not yet).
bool isSourceFile(const QString& exportPath, const QStringList& sources)
{
    // absoluteFilePath compares the spelled paths and also works for a file that does not exist
    // yet. canonicalFilePath resolves links and "..", but is empty for a missing file, hence the
    // emptiness check.
    const QFileInfo target(exportPath);
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (target.absoluteFilePath() == info.absoluteFilePath())
            return true;
        const QString a = target.canonicalFilePath();
        if (!a.isEmpty() && a == info.canonicalFilePath())
            return true;
    }
    return false;
}

} // namespace

RuleExport::RuleExport(platform::Services& services, QWidget* parent, RuleExportSettings settings)
    : m_services(services)
    , m_parent(parent)
    , m_settings(settings)
    , m_saveDialog([](QWidget* owner, const QString& filter) {
        // Default dialog with no caption and no start folder; setSaveDialog can replace it.
        return QFileDialog::getSaveFileName(owner, QString(), QString(), filter);
    })
{
}

QString RuleExport::filter() { return QStringLiteral("规则文件 (*.txt);;所有文件 (*)"); }

QString RuleExport::cellText(const sheet::Worksheet& sheet, long row, long column)
{
    // Row and column are 1-based here; row 2, column 1 reads index (1, 0), which is cell A2. A
    // missing cell gives empty text.
    const sheet::Cell* cell = sheet.cell(sheet::RowIndex(row - 1), sheet::ColIndex(column - 1));
    if (!cell)
        return {};
    sheet::CellType type = cell->type;
    // A formula is shown by its cached result; a cached type of Blank or Formula falls through to
    // empty text.
    if (type == sheet::CellType::Formula)
        type = cell->cachedType;
    switch (type) {
    case sheet::CellType::Number: return numberText(cell->v.number);
    case sheet::CellType::String: return QString::fromStdString(sheet.stringOf(*cell));
    case sheet::CellType::Boolean: return cell->v.boolean ? QStringLiteral("True") : QStringLiteral("False");
    case sheet::CellType::Error: return QString::fromLatin1(sheet::errorText(cell->error));
    case sheet::CellType::Blank:
    case sheet::CellType::Formula: break;
    }
    return {};
}

QString RuleExport::exportText(const sheet::Worksheet& sheet, bool encoded, std::int32_t seed, Module1& module1)
{
    sheet::CellRect used;
    // Without a used area rows stays 1, so the loop from row 2 never runs and the text is empty.
    // Otherwise the bound is the used area's row count.
    const long rows = sheet.usedRect(used) ? long(used.rowCount()) : 1;
    QString text;
    for (long row = 2; row <= rows; ++row) {
        // Six lines for every row, blank cells included: a row count of 3 gives rows 2 and 3,
        // which is 12 lines.
        for (long column = 1; column <= 6; ++column) {
            const QString value = cellText(sheet, row, column);
            // The seed is passed by reference down to ScrambleText, so a negative seed is made
            // positive once and stays positive for the later cells.
            text += encoded ? module1.ScrambleText(module1.TextToCodes(value), seed) : value;
            text += QStringLiteral("\r\n");
        }
    }
    return text;
}

bool RuleExport::run(const QStringList& sourcePaths)
{
    // The path is asked for first; cancelling returns false without any message.
    const QString path = m_saveDialog(m_parent, filter());
    if (path.isEmpty())
        return false;
    if (sourcePaths.isEmpty()) {
        m_services.messages.show(m_parent, QStringLiteral("请先选择EXCEL文件"));
        return false;
    }
    if (isSourceFile(path, sourcePaths)) {
        m_services.messages.show(m_parent, QStringLiteral("不能把规则保存到源文件上，请换一个文件名：\r\n%1").arg(path),
                                 QString(), platform::MessageBoxes::Icon::Warning);
        return false;
    }

    QString text;
    try {
        sheet::SharedTables tables;
        // Only the first source path is read; read errors come back as exceptions and are reported
        // below.
        const auto book = sheet::io::readWorkbook(SourceFiles::toFsPath(sourcePaths.front()), tables);
        // A workbook with no sheets leaves the text empty, and an empty file is still written.
        if (book->sheetCount() > 0) {
            Module1 module1(m_services.messages, m_parent);
            text = exportText(book->sheet(0), m_settings.encoded, m_settings.seed, module1);
        }
    } catch (const std::exception& error) {
        m_services.messages.show(m_parent,
                                 QStringLiteral("无法读取工作簿，规则没有保存：\r\n%1\r\n%2")
                                     .arg(sourcePaths.front(), QString::fromUtf8(error.what())),
                                 QString(), platform::MessageBoxes::Icon::Warning);
        return false;
    }

    // Written beside the target and renamed over it, so a failure never leaves half a file.
    QSaveFile file(path);
    // Characters missing from code page 936 become "?" here, after the whole text is built.
    const QByteArray bytes = Module1::toAnsi(text);
    // A short write counts as failure; on failure the uncommitted QSaveFile is discarded, so the
    // old target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_services.messages.show(m_parent,
                                 QStringLiteral("规则文件保存失败：\r\n%1\r\n%2").arg(path, file.errorString()),
                                 QString(), platform::MessageBoxes::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace workbench
