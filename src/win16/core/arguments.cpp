#include "core/arguments.h"

#include <string_view>

#include "core/settings.h"

namespace win16 {

namespace {

constexpr std::size_t kWidth = 79;

// Appends `text` wrapped at kWidth, every line indented by `indent` spaces.
void appendWrapped(std::string& out, std::string_view text, std::size_t indent) {
    // Characters on the current line, indent included; 0 means that the line is not begun yet.
    std::size_t column = 0;
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The extra 1 is the blank before the word: at column 70 a word of 8 still fits (79), one
        // of 9 wraps. A line that holds only its indent takes the word whatever its length, so an
        // overlong word stands on a line of its own instead of leaving a blank one.
        if (column > indent && column + 1 + word.size() > kWidth) {
            out += '\n';
            column = 0;
        }
        if (column == 0) {
            out.append(indent, ' ');
            column = indent;
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    out += '\n';
}

// One argument as a DOS command line shows it: quoted when it holds blanks or is empty.
void appendArgument(std::string& commandLine, std::string_view argument) {
    // Even an empty argument adds its two quotes, so an empty commandLine means that no argument
    // came before.
    if (!commandLine.empty()) commandLine += ' ';
    bool quote = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    if (quote) commandLine += '"';
    commandLine += argument;
    if (quote) commandLine += '"';
}

}  // namespace

const char kUsageText[] =
    "Usage: pellamor [ARGUMENT]...\n"
    "       pellamor --slot N\n"
    "       pellamor --help | --version\n";

StartRequest readArguments(int argc, const char* const* argv) {
    StartRequest request;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && arg.starts_with('-')) {
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            StartRequest answer;
            if (arg == "--help") {
                answer.action = StartRequest::Action::Help;
            } else if (arg == "--version") {
                answer.action = StartRequest::Action::Version;
            } else if (arg == "--slot" && i + 1 < argc &&
                       std::string_view(argv[i + 1]).size() == 1 && argv[i + 1][0] >= '1' &&
                       argv[i + 1][0] <= '9') {
                answer.action = StartRequest::Action::Slot;
                answer.slot = argv[i + 1][0] - '0';
            } else if (arg == "--slot") {
                answer.action = StartRequest::Action::Usage;
                answer.badOption = i + 1 < argc ? "--slot " + std::string(argv[i + 1]) : "--slot";
            } else {
                answer.action = StartRequest::Action::Usage;
                answer.badOption = arg;
            }
            return answer;
        }
        appendArgument(request.commandLine, arg);
    }
    return request;
}

std::string helpText() {
    std::string out = kUsageText;
    out +=
        "\n"
        "Pellamor is a desktop dock: a strip of square slots along one edge of the\n"
        "screen of the Wayland compositor that WAYLAND_DISPLAY names, or of the X\n"
        "display that DISPLAY names. Arguments not starting with '-', and all after\n"
        "\"--\", are passed to the dock as its command line.\n"
        "\n"
        "  --slot N   ask the dock that runs on this display to start its slot N (1 to\n"
        "             9), as Super+N does; for desktops without global hot keys\n"
        "             (Wayland), whose own key bindings run it\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n"
        "\n"
        "Settings (environment variables):\n";
    for (const SettingDescription& s : settingDescriptions()) {
        out += "  ";
        out += s.name;
        out += '\n';
        appendWrapped(out, s.meaning, 6);
        appendWrapped(out, std::string("Default: ") + s.defaultValue, 6);
    }
    out +=
        "\n"
        "Files, in the Windows directory (WIN16_WINDIR):\n"
        "  pellamor.ini  the dock's slots and options\n"
        "  win.ini       [Extensions]: the programs that open documents, by extension\n"
        "  PROGMAN.EXE   the fallback icons, written there when missing\n"
        "and $XDG_CACHE_HOME/pellamor/icons.cache (else ~/.cache/pellamor): the icons\n"
        "drawn before, made again when missing\n"
        "\n"
        "Exit status: 0 after a normal end (SIGTERM, SIGHUP and SIGINT save and end the\n"
        "dock), 1 after an end whose changes could not be saved, 2 for a usage error or\n"
        "when no display can be opened, 255 when another copy is running, 253 when there\n"
        "is no memory for the dock's slots.\n"
        "\n"
        "See pellamor(1).\n";
    return out;
}

}  // namespace win16
