// pellamor_rc: the resource compiler's command.
//   pellamor_rc [-I dir]... [--table symbol] [--depfile file] script.rc output.cpp
#include <cstdio>
#include <fstream>
#include <sstream>

#include "rc_compiler.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "pellamor_rc: %s\n", message.c_str());
    return 1;
}

}  // namespace

// The output is opened only once the script has compiled, so a mistake in the script leaves an
// existing output file as it was.
int main(int argc, char** argv) {
    std::vector<rc::fs::path> includes;
    std::vector<std::string> positional;
    std::string table = "programResourceTable", depfile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option given last, without its value, counts as a positional argument: in.rc out.cpp
        // -I makes three of them and ends in the usage message.
        bool hasValue = i + 1 < argc;
        if (arg == "-I" && hasValue)
            includes.emplace_back(argv[++i]);
        else if (arg == "--table" && hasValue)
            table = argv[++i];
        else if (arg == "--depfile" && hasValue)
            depfile = argv[++i];
        else
            positional.push_back(arg);
    }
    if (positional.size() != 2) {
        return fail(
            "usage: pellamor_rc [-I dir]... [--table symbol] [--depfile file] script.rc out.cpp");
    }
    rc::Compiler compiler(positional[0], includes);
    if (!compiler.compile()) return fail(compiler.error());
    std::ostringstream source;
    rc::writeSource(source, compiler.resources(), table,
                    rc::fs::path(positional[0]).filename().string());
    std::ofstream out(positional[1], std::ios::trunc);
    out << source.str();
    // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
    // stream's state only after this; the test below relies on that order.
    out.close();
    if (!out) return fail("cannot write " + positional[1]);
    if (!depfile.empty() &&
        !rc::writeDepfile(depfile, positional[1], positional[0], compiler.filesRead())) {
        return fail("cannot write " + depfile);
    }
    return 0;
}
