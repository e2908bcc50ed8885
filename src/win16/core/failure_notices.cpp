/*
 * Puts profile file failures into words: failureMessage for one failure at a time, with what
 * follows for the user, and printFailuresAtExit for stderr, where the wording is final because no
 * later save will come.
 */
#include "core/failure_notices.h"

#include <cstdio>

namespace win16 {

std::string failureMessage(const ProfileFailure& failure) {
    // A kind other than Read is worded as a failed write.
    if (failure.kind == ProfileFailure::Kind::Read) {
        return failure.path + " cannot be read: " + failure.reason +
               ". Pellamor starts with default settings and will not write over the file.";
    }
    return failure.path + " cannot be written: " + failure.reason +
           ". The file stays as it was; Pellamor keeps the changes and tries again at the next "
           "save.";
}

void printFailuresAtExit(const std::vector<ProfileFailure>& untold,
                         const std::vector<ProfileFailure>& unsaved) {
    for (const ProfileFailure& f : untold) {
        if (f.kind != ProfileFailure::Kind::Read)
            continue;  // a write is told below if it still fails
        std::fprintf(stderr,
                     "pellamor: %s cannot be read: %s; Pellamor ran with default settings and "
                     "did not write over the file\n",
                     f.path.c_str(), f.reason.c_str());
    }
    // The kind is not looked at here, so the caller must pass only files whose changes are still
    // not on disk.
    for (const ProfileFailure& f : unsaved) {
        std::fprintf(stderr,
                     "pellamor: %s cannot be written: %s; the file stays as it was and the "
                     "changes of this session are lost\n",
                     f.path.c_str(), f.reason.c_str());
    }
}

}  // namespace win16
