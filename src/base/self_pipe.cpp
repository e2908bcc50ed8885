/*
 * Creates the pipe with both flags set at once, each end owned.
 */
#include "self_pipe.h"

#include <fcntl.h>

namespace win16 {

std::optional<SelfPipe> SelfPipe::open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return std::nullopt;
    return SelfPipe(UniqueFd(fds[0]), UniqueFd(fds[1]));
}

}  // namespace win16
