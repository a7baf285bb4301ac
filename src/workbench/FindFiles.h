#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace workbench {

// Receives each path the walk finds; returning false stops the whole walk.
using FoundPathSink = std::function<bool(const std::filesystem::path&)>;

// Walks the tree below `folder` and hands `folder` + name to `found` for every entry whose name
// matches `pattern`, in depth-first pre-order: a folder's own matches (sub-folders included, no
// attribute test) first, then the whole tree of each sub-folder. Each folder's entries come in
// name order, case ignored, as a Windows folder listing gives them (raw directory order on Linux
// file systems looks random, and the merges follow the list's order). Folders that cannot be read, paths the system refuses as too
// long, an empty folder text and folders already walked in this call (links looping back)
// contribute nothing.
// Returns false when `found` stopped the walk.
bool FindFilesAPI(const std::filesystem::path& folder, std::string_view pattern,
                  const FoundPathSink& found);

// Whether a file name matches a search pattern with '*' and '?', ignoring ASCII case. "*.xls" also
// matches every extension that starts with "xls" (".xlsx", ".xlsm"), as the Windows search does
// through the names' short 8.3 forms.
bool matchesSearchPattern(std::string_view name, std::string_view pattern);

// The text up to, not including, its first NUL character; the whole text when it holds none.
std::string StripNulls(std::string_view text);
QString StripNulls(const QString& text);

} // namespace workbench
