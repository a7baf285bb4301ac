#include "workbench/LeftoverProcedures.h"

#include "sheet/engine/Range.h"
#include "sheet/model/Worksheet.h"

#include <QListWidget>

#include <algorithm>

namespace workbench {

void UncheckList(QListWidget* list)
{
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->checkState() == Qt::Checked)
            item->setCheckState(Qt::Unchecked);
    }
}

QString ListHasText(const QListWidget* list, const QString& text)
{
    QString result;
    if (!list)
        return result;
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->text() == text)
            return QStringLiteral("be");
        result = QStringLiteral("notbe");
    }
    return result;
}

QString wjmFileName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString name = path.mid(cut + 1);
    const bool xlsx = name.contains(QLatin1String(".xlsx")) || name.contains(QLatin1String(".XLSX"));
    name.chop(std::min<qsizetype>(name.size(), xlsx ? 5 : 4));
    return name;
}

void wjm(QListWidget* List1, sheet::Worksheet* sheet)
{
    if (!List1 || !sheet)
        return;
    for (int row = 0; row < List1->count(); ++row)
        sheet->setString(sheet::RowIndex(row + 1), 0, wjmFileName(List1->item(row)->text()).toStdString());
    sheet->Columns("A").autofit();
    sheet->cells(2, 2).Select();
    if (List1->count() > 0)
        List1->item(0)->setCheckState(Qt::Checked);
}

} // namespace workbench
