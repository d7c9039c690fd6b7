// A save reaches the disk in the order that survives a power cut: the new
// file's data flushed, then moved over the old one with write-through, which
// returns only once the move is on the disk. Checked at the system's door:
// the calls of the real file operations go through this program's import
// table, whose entries for them are pointed at recorders for the test.

#include "WinText.h"

#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::utf8FromWide;

// Points this module's import of `function` from `dll` at `replacement`;
// returns what it pointed at, or null when the module does not import it.
void* redirectImport(const char* dll, const char* function, void* replacement)
{
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
         ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) != 0)
                continue;
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
            void* previous = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}

using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using FlushFileBuffersFunction = BOOL(WINAPI*)(HANDLE);
using CloseHandleFunction = BOOL(WINAPI*)(HANDLE);
using MoveFileExWFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);

CreateFileWFunction g_createFile = nullptr;
FlushFileBuffersFunction g_flush = nullptr;
CloseHandleFunction g_close = nullptr;
MoveFileExWFunction g_move = nullptr;

std::vector<std::string> g_calls;
std::map<HANDLE, std::string> g_created;  // files made anew, by handle

HANDLE WINAPI recordCreate(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE model)
{
    const HANDLE file = g_createFile(path, access, share, security, disposition, flags, model);
    if (disposition == CREATE_ALWAYS && file != INVALID_HANDLE_VALUE) {
        g_created[file] = utf8FromWide(path);
        g_calls.push_back("create " + g_created[file]);
    }
    return file;
}

BOOL WINAPI recordFlush(HANDLE file)
{
    const auto created = g_created.find(file);
    g_calls.push_back("flush " + (created != g_created.end() ? created->second : std::string("another file")));
    return g_flush(file);
}

BOOL WINAPI recordClose(HANDLE handle)
{
    if (const auto created = g_created.find(handle); created != g_created.end()) {
        g_calls.push_back("close " + created->second);
        g_created.erase(created);
    }
    return g_close(handle);
}

BOOL WINAPI recordMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    g_calls.push_back("move " + utf8FromWide(from) + " " + utf8FromWide(to) +
                      ((flags & MOVEFILE_WRITE_THROUGH) ? " write-through" : "") +
                      ((flags & MOVEFILE_REPLACE_EXISTING) ? " replacing" : ""));
    return g_move(from, to, flags);
}

class DurableSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_created.clear();
        g_createFile = reinterpret_cast<CreateFileWFunction>(
            redirectImport("kernel32.dll", "CreateFileW", reinterpret_cast<void*>(recordCreate)));
        g_flush = reinterpret_cast<FlushFileBuffersFunction>(
            redirectImport("kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(recordFlush)));
        g_close = reinterpret_cast<CloseHandleFunction>(
            redirectImport("kernel32.dll", "CloseHandle", reinterpret_cast<void*>(recordClose)));
        g_move = reinterpret_cast<MoveFileExWFunction>(
            redirectImport("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(recordMove)));
        ASSERT_TRUE(g_createFile && g_flush && g_close && g_move) << "the calls do not go through the imports";
    }
    void TearDown() override
    {
        redirectImport("kernel32.dll", "CreateFileW", reinterpret_cast<void*>(g_createFile));
        redirectImport("kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(g_flush));
        redirectImport("kernel32.dll", "CloseHandle", reinterpret_cast<void*>(g_close));
        redirectImport("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(g_move));
    }

    static std::vector<std::string> durableSaveOf(const std::string& path)
    {
        const std::string temporary = platform::temporaryPathFor(path);
        return {"create " + temporary, "flush " + temporary, "close " + temporary,
                "move " + temporary + " " + path + " write-through replacing"};
    }

    testing::ScratchFolder folder;
};

TEST_F(DurableSaveTest, replacingAFileFlushesItsDataThenMovesItWithWriteThrough)
{
    const std::string path = folder.file("MultData.txt");
    platform::replaceTextFile(platform::systemFileOps(), path, {"2,0,0,0"});
    EXPECT_EQ(g_calls, durableSaveOf(path));

    g_calls.clear();
    const std::string copy = folder.file("Copy.txt");
    platform::replaceWithCopy(platform::systemFileOps(), path, copy);
    EXPECT_EQ(g_calls, durableSaveOf(copy));
    EXPECT_EQ(testing::readFileBytes(copy), "2,0,0,0\r\n");
}

}  // namespace
}  // namespace trevnik
