/*
 * Test helpers that call external tools to check what the writers produced: they look for a Python
 * module or ssconvert by exit status, and run shell commands or a Python script saved into a
 * folder, returning standard output and error merged into one string.
 */
#include "PythonOracle.h"

#include "TempDir.h"

#include <cstdio>
#include <cstdlib>

namespace sheet::testing {

bool pythonHas(const char* module)
{
    // Success means python3 exited with status 0 after importing the module; all of its output is
    // thrown away.
    return std::system(("/usr/bin/python3 -c 'import " + std::string(module) + "' >/dev/null 2>&1").c_str()) == 0;
}

bool ssconvertAvailable()
{
    return std::system("command -v ssconvert >/dev/null 2>&1") == 0;
}

std::string runCommand(const std::string& command)
{
    std::string out;
    // Appending 2>&1 sends error output into the same pipe, so the returned text interleaves both
    // streams.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run: " + command;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    pclose(pipe);
    return out;
}

std::string runPython(const std::filesystem::path& folder, const std::string& script, const std::vector<std::string>& args)
{
    const auto path = folder / "oracle.py";
    writeBytes(path, script);
    // The script is always saved as oracle.py, so a second call with the same folder overwrites
    // the first; each argument is wrapped in single quotes for the shell.
    std::string command = "/usr/bin/python3 '" + path.string() + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    return runCommand(command);
}

} // namespace sheet::testing
