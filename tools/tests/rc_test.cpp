/*
 * Runs the resource script compiler on small scripts written to a temporary folder, then checks
 * the resources, the error texts and the C++ table source it yields. The fixture lays down the
 * input files before each test, and its compile helper writes a script, builds a new compiler on
 * it and hands back an error string. Tests compare that string with the empty one first, and only
 * then look at the compiler's results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "rc_compiler.h"
#include "temp_dir.h"

namespace rc {
namespace {

class RcTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_.write("face.bmp", "BMdata");
        dir_.write("pictures/dock.ico", "ICON");
        // The unsupported directive sits on the third line, so an error from inside an included
        // header can be told from the line of the #include itself.
        dir_.write("bad.h", "#pragma once\n// fine so far\n#if 0\n");
    }

    // Compiles `script`; the error text, empty on success.
    std::string compile(const std::string& script) {
        // Replaces the previous compiler, so references taken from its resources or file list do
        // not outlive the next call.
        compiler_ = std::make_unique<Compiler>(dir_.write("test.rc", script),
                                               std::vector<fs::path>{dir_.path() / "pictures"});
        if (compiler_->compile()) return "";
        std::string error = compiler_->error();
        // Drops the temporary folder, which differs between runs. With no slash, rfind gives npos
        // and adding 1 wraps to 0, keeping the whole text. The cut is at the last slash, so an
        // expected message cannot contain one itself.
        return error.substr(error.rfind('/') + 1);
    }

    // Declared before the compiler so that it is destroyed after it.
    test_support::TempDir dir_{"rc-test"};
    std::unique_ptr<Compiler> compiler_;
};

TEST_F(RcTest, ReadsStatementsAndTheFilesTheyName) {
    // The block comment spans a line break ahead of a statement, and dock.ico exists only under
    // pictures, so finding it takes the include folder.
    ASSERT_EQ(compile("// the face\n"
                      "SlotButton BITMAP \"face.bmp\"\n"
                      "/* icons\n   follow */ 0_DOCKICON icon MOVEABLE DISCARDABLE \"dock.ico\"\n"
                      "32512 CURSOR \"face.bmp\"\n"),
              "");
    const std::vector<Resource>& r = compiler_->resources();
    // An assertion, since the indexing below needs three entries.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].type, "Bitmap");
    // Unquoted names come out in upper case.
    EXPECT_EQ(r[0].name, "SLOTBUTTON");
    EXPECT_EQ(std::string(r[0].bytes.begin(), r[0].bytes.end()), "BMdata");
    EXPECT_EQ(r[1].type, "Icon");
    EXPECT_EQ(r[1].name, "0_DOCKICON");
    EXPECT_EQ(std::string(r[1].bytes.begin(), r[1].bytes.end()), "ICON")
        << "found in the include folder";
    // A numeric identifier fills id and leaves name empty.
    EXPECT_EQ(r[2].name, "");
    EXPECT_EQ(r[2].id, 32512u);
    EXPECT_EQ(compiler_->filesRead().size(), 3u);
}

TEST_F(RcTest, ErrorsNameTheFileAndLine) {
    // Line numbers count from 1 and include blank lines. An error in a header carries both places,
    // the #include line first. Names clash regardless of case, as 'A' and 'a' show, and the last
    // case ends in a space because no type follows the name.
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"A BITMAP \"face.bmp\"\n\nMYDLG DIALOGX 0, 0, 10, 10\n",
         "test.rc:3: unknown statement 'MYDLG DIALOGX'"},
        {"\n#include \"x.h\"\n", "test.rc:2: cannot read \"x.h\""},
        {"#include x.h\n", "test.rc:1: expected a quoted file name after #include"},
        {"#define\n", "test.rc:1: expected a name after #define"},
        {"#define F(x) x\n", "test.rc:1: #define F takes arguments"},
        {"#ifdef X\n", "test.rc:1: unknown directive '#ifdef'"},
        {"#include \"bad.h\"\n", "test.rc:1: bad.h:3: unknown directive '#if'"},
        {"A BITMAP # \"face.bmp\"\n", "test.rc:1: expected a quoted file name"},
        {"A BITMAP \"missing.bmp\"\n", "test.rc:1: cannot read \"missing.bmp\""},
        {"A BITMAP face.bmp\n", "test.rc:1: expected a quoted file name"},
        {"A BITMAP \"face.bmp\n", "test.rc:1: unterminated string"},
        {"A ICON \"face.bmp\"\n a icon \"face.bmp\"\n", "test.rc:2: 'a' defined twice"},
        {"70000 ICON \"face.bmp\"\n", "test.rc:1: id above 65535"},
        {"A\n", "test.rc:1: unknown statement 'A '"},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.script), c.error) << c.script;
}

// A header shared with C++ gives its #defines and nothing else; the script's own #defines
// count from where they stand, and a name that stands for itself stays a name.
TEST_F(RcTest, DefinesComeFromTheScriptAndFromHeaders) {
    // The header includes itself, so compiling must still come to an end.
    dir_.write("pictures/ids.h",
               "// the program's identifiers\n"
               "#pragma once\n"
               "#define ID_FACE 7 // a trailing comment\n"
               "   #define FACE_FILE \"face.bmp\"\n"
               "constexpr int NotForTheScript = 3;\n"
               "/* #define HIDDEN 1 */\n"
               "#include \"ids.h\"\n");
    // SAME goes through ID_FACE to 7 and NOTHING vanishes, so the first statement reads as 7
    // BITMAP "face.bmp". Had the commented-out define counted, HIDDEN would have become id 1
    // instead of a name.
    ASSERT_EQ(compile("#include \"ids.h\"\n"
                      "#define SAME ID_FACE\n"
                      "#define SELF SELF\n"
                      "#define NOTHING\n"
                      "SAME BITMAP NOTHING FACE_FILE\n"
                      "SELF ICON \"face.bmp\"\n"
                      "#define LATE 9\n"
                      "LATE CURSOR \"face.bmp\"\n"
                      "NotForTheScript CURSOR \"face.bmp\"\n"
                      "HIDDEN CURSOR \"face.bmp\"\n"),
              "");
    const std::vector<Resource>& r = compiler_->resources();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].id, 7u) << "a define standing for a define";
    EXPECT_EQ(r[0].name, "");
    EXPECT_EQ(r[1].name, "SELF");
    EXPECT_EQ(r[2].id, 9u);
    EXPECT_EQ(r[3].name, "NOTFORTHESCRIPT") << "C++ in a header defines nothing";
    EXPECT_EQ(r[4].name, "HIDDEN") << "a commented-out define defines nothing";
    const std::vector<fs::path>& read = compiler_->filesRead();
    // Path equality compares the spelling, so the header must be recorded as the include folder
    // joined with its name.
    EXPECT_NE(std::find(read.begin(), read.end(), dir_.path() / "pictures" / "ids.h"), read.end())
        << "the header is a dependency of the output";
}

TEST_F(RcTest, TheSameNameMayServeTwoTypes) {
    // Duplicates are judged by type and name together.
    EXPECT_EQ(compile("A ICON \"face.bmp\"\nA CURSOR \"face.bmp\"\n"), "");
}

TEST_F(RcTest, WritesATableOfEveryResource) {
    ASSERT_EQ(compile("A ICON \"face.bmp\"\n7 BITMAP \"face.bmp\"\n"), "");
    std::ostringstream out;
    writeSource(out, compiler_->resources(), "programResourceTable", "test.rc");
    const std::string source = out.str();
    // The numbers are the character codes of "BMdata", and the 6 in each entry below is its
    // length.
    EXPECT_NE(source.find("const unsigned char kData0[] = {\n    66, 77, 100, 97, 116, 97,\n};"),
              std::string::npos)
        << source;
    EXPECT_NE(source.find("{win16::ResourceType::Icon, \"A\", 0, kData0, 6},"), std::string::npos);
    // A numbered resource has a null name, while a named one has id 0.
    EXPECT_NE(source.find("{win16::ResourceType::Bitmap, nullptr, 7, kData1, 6},"),
              std::string::npos);
    EXPECT_NE(source.find("const ResourceTable programResourceTable{kEntries, 2};"),
              std::string::npos);
}

}  // namespace
}  // namespace rc
