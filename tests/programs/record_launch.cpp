// A program for the launch tests: writes what it was started with to the file named by
// RECORD_LAUNCH_FILE (a name ending in "/" is a directory: the file there is named by the
// process id, so several copies can record), as NUL-terminated fields: the working directory, the
// value of WIN16_SHOW_STATE (empty when unset), then every argument from argv[0] on. The file is
// written beside its final name and renamed, so a reader never sees half of it.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("RECORD_LAUNCH_FILE");
    if (!target || !*target) return 2;
    std::string record;
    char cwd[PATH_MAX];
    record += ::getcwd(cwd, sizeof cwd) ? cwd : "";
    record += '\0';
    const char* show = std::getenv("WIN16_SHOW_STATE");
    record += show ? show : "";
    record += '\0';
    for (int i = 0; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }
    std::string file = target;
    if (file.back() == '/') file += std::to_string(::getpid());
    std::string temporary = file + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return 3;
    bool ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) return 4;
    return 0;
}
