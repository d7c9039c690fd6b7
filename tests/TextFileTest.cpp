/*
 * Tests reading and replacing text files, on real files in a scratch folder and on fake file
 * operations. The fakes hand out a file in small pieces, record the order of calls or make a
 * chosen step fail. Text is UTF-8 in memory and one byte per character on disk. A replace writes a
 * temporary file beside the target and renames it, so many tests also list the folder to see that
 * no temporary file stays behind. The last test checks the running program's folder and name.
 */
#include "platform/Error.h"
#include "platform/FileOps.h"
#include "platform/ProgramLocation.h"
#include "platform/TextFile.h"
#include "tests/Fakes.h"
#include "tests/FaultyFileOps.h"
#include "tests/reliability/fuzz/MemoryFileOps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trevnik::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
protected:
    std::string pathOf(const std::string& name) const { return (m_folder / name).string(); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned.
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
        return pathOf(name);
    }

    // Reads in binary mode, so that CR LF reaches the comparison as two bytes on Windows too.
    std::string contentsOf(const std::string& name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Names of files and folders alike, which is how a leftover temporary file is found.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    trevnik::testing::ScratchFolder m_scratch;
    // Refers into m_scratch, so it has to be declared after it.
    const fs::path& m_folder = m_scratch.path();
};

// Bounds far above what any case here holds.
Lines linesOf(const std::string& path) { return readTextLines(systemFileOps(), path, 64, 64).lines; }

// Runs the call and returns the text of its error, which must be of kind FileIo. When nothing is
// thrown, the test fails here and the empty text lets the caller's own check fail too.
template <typename Call>
std::string fileIoMessage(Call call) {
    try {
        call();
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::FileIo);
        return error.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

// CR LF is one line end, but LF CR is two with an empty line between them. A line end closes a
// line and does not open another, so a lone CR LF gives one empty line and an empty file gives
// none.
TEST_F(TextFileTest, SplitsLinesAtEveryKindOfLineEnd) {
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"lone CR", "one\rtwo\r", {"one", "two"}},
        {"lone LF", "one\ntwo\n", {"one", "two"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"empty lines", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
        {"LF then CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"CR before CR LF", "a\r\r\n", {"a", ""}},
        {"only a line end", "\r\n", {""}},
        {"empty file", "", {}},
        {"NUL inside a line", "a\0b\r\nc"s, {"a\0b"s, "c"}},
        {"8-bit text", "caf\xE9 5\x80\r\n", {"caf\u00E9 5\u20AC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(linesOf(writeFile("lines.txt", c.bytes)), c.lines);
    }
}

// A line of exactly four bytes is whole, whatever ends it; a fifth byte cuts it, sets lastCut and
// ends the reading. The bound counts bytes on disk: "caf\xE9" fits with four, though its UTF-8
// text takes five.
TEST_F(TextFileTest, ReadsNoMoreLinesAndNoLongerLinesThanAsked) {
    // Three lines of four bytes.
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
        bool cut;
    } cases[] = {
        {"lines after the last asked for", "ab\r\ncd\r\nef\r\ngh\r\n", {"ab", "cd", "ef"}, false},
        {"every line as long as the bound", "abcd\r\nefgh\r\nijkl\r\nmnop", {"abcd", "efgh", "ijkl"}, false},
        {"lone line ends at the bound", "abcd\refgh\nijkl\r", {"abcd", "efgh", "ijkl"}, false},
        {"no final line end at the bound", "ab\r\nabcd", {"ab", "abcd"}, false},
        {"a line one byte too long", "ab\r\nabcde\r\nef\r\n", {"ab", "abcd"}, true},
        {"no final line end, one byte too long", "abcde", {"abcd"}, true},
        {"the bound counts the file's bytes", "caf\xE9\xE9\r\n", {"caf\u00E9"}, true},
        {"empty lines", "\r\n\n\r\r\n", {"", "", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextLines text = readTextLines(systemFileOps(), writeFile("lines.txt", c.bytes), 3, 4);
        EXPECT_EQ(text.lines, c.lines);
        EXPECT_EQ(text.lastCut, c.cut);
    }
}

TEST(TextLinesInPieces, LineEndsAcrossPiecesSplitAsInOnePiece) {
    // The fifth character of "fghij" goes over the bound of 4, so reading stops there and the "k"
    // after it must not appear.
    const std::string bytes = "a\r\nbc\r\r\nd\n\re\r\nfghij\r\nk";
    testing::MemoryFileOps whole;
    whole.files["f"] = bytes;
    // The whole file in one piece gives the result that the smaller pieces must match.
    whole.pieceSize = bytes.size();
    const TextLines expected = readTextLines(whole, "f", 10, 4);
    ASSERT_EQ(expected.lines, (Lines{"a", "bc", "", "d", "", "e", "fghi"}));
    ASSERT_TRUE(expected.lastCut);
    // Each size puts the breaks elsewhere. With 2 the first piece ends between CR and LF, where a
    // reader that forgot the CR would add an empty line.
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        testing::MemoryFileOps pieces;
        pieces.files["f"] = bytes;
        pieces.pieceSize = size;
        const TextLines text = readTextLines(pieces, "f", 10, 4);
        EXPECT_EQ(text.lines, expected.lines);
        EXPECT_EQ(text.lastCut, expected.lastCut);
    }
}

TEST_F(TextFileTest, ReadsTheStartOfAHugeFile) {
    // Larger than 32 bits can count; sparse, so that it takes no disk.
    const std::string path = writeFile("huge.txt", "first\r\nsecond ");
    // In 32 bits this size would come out as 7, less than the first line.
    fs::resize_file(path, (std::uintmax_t(1) << 32) + 7);
    const TextLines text = readTextLines(systemFileOps(), path, 11, 4096);
    // "second " takes 7 of the 4096 bytes and NUL bytes from the enlarged part fill the other
    // 4089. NUL is ordinary text here and does not end the line.
    EXPECT_EQ(text.lines, (Lines{"first", "second " + std::string(4096 - 7, '\0')}));
    EXPECT_TRUE(text.lastCut);
}

TEST_F(TextFileTest, ReadingWhatIsNotAFileNamesThePath) {
    const std::string missing = pathOf("missing.txt");
    EXPECT_NE(fileIoMessage([&] { linesOf(missing); }).find(missing),
              std::string::npos);

    const std::string folder = pathOf("folder");
    fs::create_directory(folder);
    EXPECT_NE(fileIoMessage([&] { linesOf(folder); }).find(folder),
              std::string::npos);
}

TEST_F(TextFileTest, IsRegularFileOnlyForOrdinaryFiles) {
    FileOps& files = systemFileOps();
    EXPECT_TRUE(files.isRegularFile(writeFile("plain.txt", "x")));
    EXPECT_TRUE(files.isRegularFile(writeFile("empty.txt", "")));
    fs::create_directory(pathOf("folder"));
    EXPECT_FALSE(files.isRegularFile(pathOf("folder")));
    EXPECT_FALSE(files.isRegularFile(pathOf("missing.txt")));
#ifdef _WIN32
    // A device can be opened like a file but is not an ordinary one.
    EXPECT_FALSE(files.isRegularFile("NUL"));
#else
    EXPECT_FALSE(files.isRegularFile("/dev/null"));
#endif
}

TEST_F(TextFileTest, WritesEncodedLinesEachWithCrLf) {
    // The euro sign becomes the single byte 80, the Cyrillic letter has no place in the 8-bit
    // encoding and becomes "?", and the empty string still gets its line end.
    replaceTextFile(systemFileOps(), pathOf("out.txt"), {"first", "caf\u00E9 \u20AC \u0436", ""});
    EXPECT_EQ(contentsOf("out.txt"), "first\r\ncaf\xE9 \x80 ?\r\n\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"out.txt"});

    // No lines make an empty file, not one with a single empty line.
    replaceTextFile(systemFileOps(), pathOf("none.txt"), {});
    EXPECT_EQ(contentsOf("none.txt"), "");
}

TEST_F(TextFileTest, ReplacesAnExistingFileWhole) {
    // The old text is longer than the new, so writing over it in place without cutting the file
    // would leave its tail.
    const std::string path = writeFile("out.txt", "a much longer old text\r\nand more\r\n");
    replaceTextFile(systemFileOps(), path, {"new"});
    EXPECT_EQ(contentsOf("out.txt"), "new\r\n");
    EXPECT_EQ(linesOf(path), Lines{"new"});
    EXPECT_EQ(entries(), std::set<std::string>{"out.txt"});
}

TEST_F(TextFileTest, FailedReplaceLeavesTheOldStateAndNoTemporaryFile) {
    // A file cannot be renamed over a folder.
    const std::string path = pathOf("taken");
    fs::create_directory(path);
    // The file inside shows that the folder was not emptied or made anew on the way.
    writeFile("taken/inside.txt", "kept");

    const std::string message =
        fileIoMessage([&] { replaceTextFile(systemFileOps(), path, {"new"}); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(contentsOf("taken/inside.txt"), "kept");
    EXPECT_EQ(entries(), std::set<std::string>{"taken"});
}

TEST(TemporaryPath, SitsBesideTheFileAndNamesThisProcess) {
    const std::string temporary = temporaryPathFor("/some/folder/file.txt");
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const long process = ::getpid();
#endif
    // In the same folder, the rename stays within one file system. The process number keeps two
    // running programs from writing to the same temporary file.
    EXPECT_EQ(temporary, "/some/folder/file.txt." + std::to_string(process) + ".tmp");
}

using testing::FaultyFileOps;

TEST_F(TextFileTest, ReplaceSyncsTheTemporaryBeforeTheRenameAndTheFolderAfter) {
    const std::string path = pathOf("out.txt");
    const std::string temporary = temporaryPathFor(path);
    FaultyFileOps files;
    replaceTextFile(files, path, {"ab", "c"});
    // The seven bytes are "ab" and "c", each with CR LF, sent in one write. The sync has to come
    // before the rename, or a power cut could leave the final name on a file whose data never
    // reached the disk; syncing the folder makes the rename itself last.
    EXPECT_EQ(files.calls, (Lines{"create " + temporary, "write 7", "flush", "sync", "close",
                                  "rename " + temporary + " " + path,
                                  "syncFolder " + m_folder.string()}));
    EXPECT_EQ(contentsOf("out.txt"), "ab\r\nc\r\n");
}

TEST_F(TextFileTest, EveryFailedStepKeepsTheOldFileAndCleansUp) {
    const struct {
        std::set<std::string> failing;
        const char* error;
    } cases[] = {
        {{"create"}, "injected create"},  {{"write"}, "injected write"},
        {{"flush"}, "injected flush"},    {{"sync"}, "injected sync"},
        {{"close"}, "injected close"},    {{"rename"}, "injected rename"},
        {{"write", "close"}, "injected write"},  // the first error wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Put back for each case, so every failure starts from the same old file.
        const std::string path = writeFile("out.txt", "old\r\n");
        FaultyFileOps files(c.failing);
        try {
            replaceTextFile(files, path, {"new"});
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // When the close fails after a failed write, the write's error must still be the one
            // reported, as it names the cause.
            EXPECT_STREQ(error.what(), c.error);
        }
        // The file must not stay open, even when the close itself is the step that failed.
        EXPECT_TRUE(files.open.empty());
        EXPECT_EQ(contentsOf("out.txt"), "old\r\n");
        EXPECT_EQ(entries(), std::set<std::string>{"out.txt"});
    }
}

// The rename is already done when this step fails, so the error does not mean that the old file is
// still there; it means that the new one may not outlast a power cut.
TEST_F(TextFileTest, FailedFolderSyncIsReportedAfterTheReplace) {
    const std::string path = writeFile("out.txt", "old\r\n");
    FaultyFileOps files({"syncFolder"});
    EXPECT_THROW(replaceTextFile(files, path, {"new"}), Error);
    EXPECT_EQ(contentsOf("out.txt"), "new\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"out.txt"});
}

TEST_F(TextFileTest, ReplacesAFileNamedWithoutAFolder) {
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is set back before the checks and
    // later tests are not affected.
    fs::current_path(m_folder);
    FaultyFileOps files;
    EXPECT_NO_THROW(replaceTextFile(files, "plain.txt", {"x"}));
    fs::current_path(before);
    // A bare name has no folder part to sync, so the current folder is named as ".".
    EXPECT_EQ(files.calls.back(), "syncFolder .");
    EXPECT_EQ(contentsOf("plain.txt"), "x\r\n");
}

TEST(ProgramLocation, NamesTheRunningExecutable) {
    const std::string folder = programFolder();
    const std::string name = programFileName();
#ifdef _WIN32
    const char separator = '\\';
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const fs::path running = self;
#else
    const char separator = '/';
    // On Linux this link leads to the executable of the process that reads it.
    const fs::path running = "/proc/self/exe";
#endif
    EXPECT_EQ(std::string(pathSeparator()), std::string(1, separator));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find(separator), std::string::npos);
    // The folder comes without a final separator, so whoever builds a path from it has to add
    // pathSeparator(), as the last check does.
    EXPECT_NE(folder.back(), separator);
    EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
    // Asks whether both paths lead to the same file instead of comparing their text, since a link
    // or another spelling can name the same program.
    EXPECT_TRUE(fs::equivalent(folder + pathSeparator() + name, running))
        << folder << " " << name;
}

}  // namespace
}  // namespace trevnik::platform
