// Profile files: the reader, the writer and the edits between them. The input is a file's
// text followed by edits (set a key, remove a key, remove a section). Whatever the text, what
// the writer makes of a document reads back to that same document, and writing that again
// gives the same text; each edit that is accepted reads back exactly as it was made, and
// each that is refused changes nothing. A broken promise aborts, which libFuzzer reports.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "profile_document.h"

namespace {

using win16::ProfileDocument;

void checkRoundTrip(const ProfileDocument& doc) {
    const std::string written = doc.serialise();
    const ProfileDocument again = ProfileDocument::parse(written);
    if (!(again == doc)) std::abort();
    if (again.serialise() != written) std::abort();
}

std::optional<std::string> valueOf(const ProfileDocument& doc, const std::string& section,
                                   const std::string& key) {
    auto value = doc.get(section, key);
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

void edit(ProfileDocument& doc, FuzzedDataProvider& input) {
    const int op = input.ConsumeIntegralInRange(0, 2);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const bool valid = ProfileDocument::validSectionName(section);
    switch (op) {
        case 0: {
            const std::string value = input.ConsumeRandomLengthString(96);
            const ProfileDocument before = doc;
            if (doc.set(section, key, value)) {
                if (!valid || !ProfileDocument::validKeyName(key) ||
                    !ProfileDocument::validValue(value))
                    std::abort();
                if (valueOf(doc, section, key) != value) std::abort();
            } else if (!(doc == before)) {
                std::abort();
            }
            break;
        }
        case 1:
            doc.removeKey(section, key);
            if (doc.get(section, key)) std::abort();
            break;
        default:
            doc.removeSection(section);
            if (doc.get(section, key)) std::abort();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ProfileDocument doc = ProfileDocument::parse(input.ConsumeRandomLengthString(size));
    checkRoundTrip(doc);
    for (int i = 0; i < 32 && input.remaining_bytes() > 0; ++i) edit(doc, input);
    checkRoundTrip(doc);
    return 0;
}
