#pragma once

#include "merge/MergeInputs.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace merge {

// The result file of the chain, fuzzy-chain and sum merges: a fresh copy of the template in the
// work folder, named "VQOSKEL" + "ddmmhhss" + extension.
class ResultFile {
public:
    // ".xlsx" when any row's path holds ".xlsx" or ".XLSX" (case-sensitive, ticked or not), else ".xls".
    static QString extensionFor(const std::vector<SourceRow>& rows);
    // Day, month, hour (24 h) and second, two digits each: no year and no minutes.
    static QString timeStamp(const QDateTime& time);
    static QString fileName(const QDateTime& time, const QString& extension);
    // "test.xlsx" for .xlsx results, "test00.xls" for .xls ones.
    static QString templateName(const QString& extension);

    struct Made {
        QString mergeBookPath;  // set when the copy was made
        QString error;          // a message for the user when it was not
        bool ok() const { return error.isEmpty(); }
    };

    // file1000: copies the template to a result name that is free. A taken name moves on to the
    // stamp of the next second that gives a free one, so an earlier result is never replaced.
    static Made file1000(const std::vector<SourceRow>& rows, const RunEnvironment& env);

    // Copies `templatePath` into `folder` (ending with a separator) under the first free name from
    // the stamp of `start` on. Never replaces a file; `made.error` says why when nothing was copied.
    static Made copyTemplate(const QString& templatePath, const QString& folder, const QString& extension,
                             const QDateTime& start);
};

} // namespace merge
