// The window managers that the e2e suites with a table of them start: the command, and the
// files of its own that it reads from the session's home (SessionOptions::windowManagerFiles).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Manager {
    const char* name;
    std::vector<std::string> command;
    std::vector<std::pair<std::string, std::string>> files;
};

inline const Manager kOpenbox{"openbox", {"/usr/bin/openbox", "--sm-disable"}, {}};
// fluxbox without its own bar, and without its keys: it binds Super and a digit.
inline const Manager kFluxbox{
    "fluxbox",
    {"/usr/bin/fluxbox"},
    {{".fluxbox/init",
      "session.screen0.toolbar.visible: false\nsession.keyFile: ~/.fluxbox/keys\n"},
     {".fluxbox/keys", "OnDesktop Mouse1 :HideMenus\n"}}};

}  // namespace e2e
