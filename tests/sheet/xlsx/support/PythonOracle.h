#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sheet::testing {

// Independent readers for what our writers produce: python modules and gnumeric's ssconvert.
bool pythonHas(const char* module);
bool ssconvertAvailable();

// Runs `script` (python source) with the arguments; standard output and error together.
std::string runPython(const std::filesystem::path& folder, const std::string& script, const std::vector<std::string>& args);
// Runs a shell command; standard output and error together.
std::string runCommand(const std::string& command);

} // namespace sheet::testing
