// The failures that the platform tells the user itself, since no return value of the calls
// the program makes can carry them: a profile file that cannot be read (the program then runs
// on the defaults) or cannot be written. While the program runs, each cause is one message
// box, shown when the loop goes idle (Platform::onIdle); while the session ends and after the
// program has returned, where no one could answer a box, they are lines on stderr.
#pragma once

#include <string>
#include <vector>

#include "profile/profile_service.h"

namespace win16 {

// The box's text: the file, what the system said, and what follows for the user.
std::string failureMessage(const ProfileFailure& failure);

// After the final commit: the read failures never told (`untold`) and every file that could
// not be saved (`unsaved`), one line each.
void printFailuresAtExit(const std::vector<ProfileFailure>& untold,
                         const std::vector<ProfileFailure>& unsaved);

}  // namespace win16
