/*
 * Builds one result workbook by copying whole worksheets of every ticked source behind the
 * result's last sheet. run() first makes the result from a template in the output folder through
 * makeResultFile, which checks the template and the folder before copying. It then passes that
 * file to a RunFrame and starts the engine. Each ticked row is opened, its chosen sheets (takes)
 * are checked against the result's grid and format, reported, copied one by one and closed. One
 * Yes/No question can stop the loop early, and the frame then shows the closing message and hands
 * the file over.
 */
#include "merge/SheetInsertMerge.h"

#include "merge/RunFrame.h"
#include "sheet/engine/Application.h"
#include "sheet/model/Workbook.h"
#include "sheet/model/Worksheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace merge {

SheetInsertMerge::SheetInsertMerge(MergeHost& host, RunEnvironment env, Question ask)
    : m_host(host), m_env(std::move(env)), m_ask(std::move(ask))
{
}

QString SheetInsertMerge::warningText()
{
    // Lines of the warning are separated by carriage returns, two per gap.
    const QString cr(QChar(u'\r'));
    return QStringLiteral("1)哥们你太猛了，汇总文件已经超过255个工作表了，机器扛不住可不怪我啊；") + cr + cr
           + QStringLiteral("2)工作表太多汇总结果可能不稳定！") + cr + cr + QStringLiteral("点《是》继续，点《否》退出");
}

QString SheetInsertMerge::extensionFor(const std::vector<SourceRow>& rows)
{
    // The test is case-sensitive and looks at unticked rows too; the first match decides, so one
    // "xlsx" path among ".xls" paths gives ".xlsx".
    for (const SourceRow& row : rows)
        if (row.path.contains(QLatin1String("xlsx")))
            return QStringLiteral(".xlsx");
    return QStringLiteral(".xls");
}

QString SheetInsertMerge::templateName(const QString& extension)
{
    return extension == QLatin1String(".xlsx") ? QStringLiteral("test00.xlsx") : QStringLiteral("test00.xls");
}

bool SheetInsertMerge::takes(const SheetInsertOptions& page, long j)
{
    // allSheets overrides the positions; otherwise j reads positions[j - 1], so j = 1 reads
    // positions[0] and any j outside 1 .. 31 is never taken.
    return page.allSheets || (j >= 1 && j <= SheetInsertOptions::kPositions && page.positions[std::size_t(j - 1)]);
}

std::optional<QString> SheetInsertMerge::folderProblem(const QString& folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QFileInfo info(folder);
    // An empty folder string counts as a missing folder.
    if (folder.isEmpty() || !info.isDir())
        return QStringLiteral("输出目录不存在：") + shown
               + QStringLiteral("\n请在“选择文件”页的“输出设置”中重新选择输出目录，或先创建这个目录。");
    if (!info.isWritable())
        return QStringLiteral("输出目录不能写入：") + shown
               + QStringLiteral("\n请在“选择文件”页的“输出设置”中选择一个可以写入的目录。");
    return std::nullopt;
}

ResultFile::Made SheetInsertMerge::makeResultFile(const std::vector<SourceRow>& rows,
                                                  const SheetInsertOptions& page) const
{
    ResultFile::Made made;
    const QString extension = extensionFor(rows);
    const QString templatePath = m_env.paths.programDir + QDir::separator() + templateName(extension);
    // The template is checked before the folder, so a missing template is the error reported even
    // when the folder is also unusable.
    if (!QFileInfo(templatePath).isFile()) {
        made.error = QStringLiteral("找不到模板文件：") + QDir::toNativeSeparators(templatePath);
        return made;
    }
    if (const auto problem = folderProblem(page.outputFolder)) {
        made.error = *problem;
        return made;
    }
    // The clock from the environment, when set, gives the time passed to copyTemplate; otherwise
    // the current local time is used.
    const QDateTime now = m_env.clock ? m_env.clock->now() : QDateTime::currentDateTime();
    made = ResultFile::copyTemplate(templatePath, page.outputFolder, extension, now);
    // Only a failed copy gets the hint about choosing a writable folder; template and folder
    // errors already carry their own wording.
    if (!made.ok())
        made.error += QStringLiteral("\n请在“选择文件”页的“输出设置”中选择一个可以写入的目录。");
    return made;
}

SheetInsertMerge::Outcome SheetInsertMerge::run(const std::vector<SourceRow>& rows, const SheetInsertOptions& page)
{
    Outcome outcome;
    RunFrame frame(m_host, m_env, rows);
    // This merge's own start order: the windows first, then the list is cleared.
    m_host.showReportWindow();
    m_host.clearReport();

    // A result file that cannot be made stops the run here: without it nothing could be handed
    // over, and a closing message would announce a result that does not exist.
    const ResultFile::Made made = makeResultFile(rows, page);
    // takeResultFile tells the user the error; the main window has to be brought back here because
    // the engine was never started.
    if (!frame.takeResultFile(made.mergeBookPath, made.error)) {
        m_host.returnToMainWindow();
        return outcome;
    }
    outcome.resultPath = made.mergeBookPath;
    // startEngine shows its own message and returns to the main window, so only the template copy
    // is left to remove.
    if (!frame.startEngine()) {
        QFile::remove(made.mergeBookPath);  // only the template copy this run made
        return outcome;
    }
    outcome.started = true;

    sheet::Workbook& result = frame.resultBook();
    // The count starts from the template's own sheets, so the warning threshold includes them.
    RunFrame::skipOnError([&] { result.worksheets(1).setName("后面是合并的表"); });
    int resultSheetCount = 0;
    RunFrame::skipOnError([&] { resultSheetCount = int(result.worksheets().count()); });

    const int n = frame.rowCount();
    for (int i = 0; i < n; ++i) {
        // The page's bar counts every row; the report window's only the ticked ones.
        m_host.setPageProgress(n, i + 1);
        m_host.setProgressMaximum(n);
        if (!frame.row(i).ticked) {
            m_host.keepResponsive();
            continue;
        }
        m_host.setProgressValue(i + 1);
        m_host.setProgressCaption(RunFrame::progressText(i, n));
        m_host.keepResponsive();

        sheet::Workbook* source = frame.openSource(i);
        bool ok = RunFrame::outcomeTest(source);
        std::vector<sheet::Worksheet*> taken;
        if (ok) {
            // taken holds pointers into the open source; they are used only before closeSource
            // below.
            for (long j = 1; j <= long(source->sheetCount()); ++j)
                if (takes(page, j))
                    taken.push_back(&source->sheet(std::size_t(j - 1)));
            // A sheet the result cannot hold (past its grid, or a cell its format cannot store) is
            // not cut: its source goes in whole or not at all.
            for (const sheet::Worksheet* ws : taken)
                if (!ws->fitsGrid(result.grid())
                    || !frame.resultCanHold(*ws, 1, RunFrame::FindLastRow(*ws), RunFrame::usedWidth(*ws), false)) {
                    // One sheet that fails drops every sheet taken from this source and turns its
                    // report line into a failure.
                    ok = false;
                    taken.clear();
                    break;
                }
        }
        frame.reportRow(i, ok);

        bool stop = false;
        for (sheet::Worksheet* ws : taken) {
            frame.app().setVisible(false);
            RunFrame::skipOnError([&] { ws->Activate(); });
            RunFrame::skipOnError([&] { ws->Copy(result.worksheets(result.worksheets().count())); });
            // A refused copy counts as well.
            ++resultSheetCount;
            // The equality test means the question comes at most once per run, when the count
            // reaches 254; without a question the run goes on.
            if (resultSheetCount == kWarnAtSheetCount && m_ask && !m_ask(warningText())) {
                stop = true;
                break;
            }
        }
        // The source is closed before the loop breaks, so a stopped run leaves no source open.
        frame.closeSource();
        if (stop) {
            outcome.stoppedEarly = true;
            break;
        }
    }
    outcome.resultSheetCount = resultSheetCount;

    RunFrame::skipOnError([&] { result.worksheets(1).Activate(); });
    frame.showClosingMessage();
    frame.app().setAskToUpdateLinks(false);
    // handOver writes the result if showClosingMessage did not, releases the engine and returns
    // whether the file was written.
    outcome.written = frame.handOver();
    outcome.stats = frame.stats();
    return outcome;
}

} // namespace merge
