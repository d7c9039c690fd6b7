// Trevnik.exe runs on any Windows from its own file alone: it imports only
// DLLs that the system itself ships, none of the compiler's run-time DLLs,
// and none that only a link or a shortcut needs; and it is a windowed
// program, so no console opens beside it. The PE file is read here directly.

#include "TrevnikProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik {
namespace {

constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kPe32Plus = 0x20B;
constexpr std::uint16_t kSubsystemWindowsGui = 2;
constexpr std::size_t kImportDirectory = 1;
constexpr std::size_t kDelayImportDirectory = 13;

struct PeFile {
    std::uint16_t machine = 0;
    std::uint16_t subsystem = 0;
    std::vector<std::string> imports;  // lower case, the delay-loaded ones too
};

class PeReader {
public:
    explicit PeReader(const std::string& bytes) : m_bytes(bytes) {}

    PeFile read()
    {
        PeFile pe;
        if (u16(0) != 0x5A4D)
            throw std::runtime_error("no MZ header");
        const std::size_t header = u32(0x3C);
        if (u32(header) != 0x00004550)
            throw std::runtime_error("no PE signature at " + std::to_string(header));
        pe.machine = u16(header + 4);
        const std::size_t sections = u16(header + 6);
        const std::size_t optional = header + 24;
        const std::size_t optionalSize = u16(header + 20);
        if (u16(optional) != kPe32Plus)
            throw std::runtime_error("not a PE32+ optional header");
        pe.subsystem = u16(optional + 68);
        m_imageBase = u64(optional + 24);
        const std::size_t directories = u32(optional + 108);
        for (std::size_t i = 0; i < sections; ++i) {
            const std::size_t at = optional + optionalSize + 40 * i;
            m_sections.push_back({u32(at + 12), std::max(u32(at + 8), u32(at + 16)), u32(at + 20)});
        }
        if (directories > kImportDirectory)
            readImports(u32(optional + 112 + 8 * kImportDirectory), 20, 12, pe.imports);
        if (directories > kDelayImportDirectory)
            readImports(u32(optional + 112 + 8 * kDelayImportDirectory), 32, 4, pe.imports);
        return pe;
    }

private:
    struct Section {
        std::uint32_t address;
        std::uint32_t size;
        std::uint32_t fileOffset;
    };

    std::uint8_t u8(std::size_t at) const
    {
        if (at >= m_bytes.size())
            throw std::runtime_error("read at " + std::to_string(at) + " past the end of the file");
        return std::uint8_t(m_bytes[at]);
    }
    std::uint16_t u16(std::size_t at) const { return std::uint16_t(u8(at) | u8(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | std::uint32_t(u16(at + 2)) << 16; }
    std::uint64_t u64(std::size_t at) const { return u32(at) | std::uint64_t(u32(at + 4)) << 32; }

    std::size_t offsetOf(std::uint64_t address) const
    {
        for (const Section& s : m_sections)
            if (address >= s.address && address < std::uint64_t(s.address) + s.size)
                return std::size_t(s.fileOffset + (address - s.address));
        throw std::runtime_error("address " + std::to_string(address) + " lies in no section");
    }

    std::string lowerName(std::size_t at) const
    {
        std::string name;
        while (const char c = char(u8(at++)))
            name += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return name;
    }

    // A table of descriptors, each `size` bytes with the DLL's name at
    // `nameAt`, ended by one whose name is zero.
    void readImports(std::uint32_t table, std::size_t size, std::size_t nameAt, std::vector<std::string>& names)
    {
        if (table == 0)
            return;
        for (std::size_t at = offsetOf(table);; at += size) {
            std::uint64_t name = u32(at + nameAt);
            if (name == 0)
                return;
            // A delay-load descriptor without its RVA flag holds addresses.
            if (size == 32 && !(u32(at) & 1))
                name -= m_imageBase;
            names.push_back(lowerName(offsetOf(name)));
        }
    }

    const std::string& m_bytes;
    std::vector<Section> m_sections;
    std::uint64_t m_imageBase = 0;
};

PeFile builtTrevnik()
{
    const std::string bytes = testing::readFileBytes(testing::builtTrevnik());
    return PeReader(bytes).read();
}

TEST(ImportTableTest, trevnikImportsOnlyDllsOfTheSystemItself)
{
    // What the program and its statically linked run-time use today, every
    // one part of Windows itself; msvcrt.dll, or the UCRT's api-ms-win-crt
    // sets should the tool chain change. A new DLL here is a decision:
    // advapi32.dll reads the folder the installer recorded (Wine's
    // user32.dll imports it itself).
    const std::set<std::string> system = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
    };
    const PeFile pe = builtTrevnik();
    for (const char* needed : {"kernel32.dll", "user32.dll"})
        EXPECT_NE(std::find(pe.imports.begin(), pe.imports.end(), needed), pe.imports.end())
            << needed << " is not imported: the import table was misread";
    for (const std::string& dll : pe.imports) {
        EXPECT_TRUE(system.count(dll) || dll.rfind("api-ms-win-crt-", 0) == 0) << dll << " is not a system DLL";
        for (const char* runtime : {"libstdc++", "libgcc", "libwinpthread"})
            EXPECT_EQ(dll.find(runtime), std::string::npos) << dll << ": the compiler's run-time is not linked in";
    }
}

TEST(ImportTableTest, trevnikLoadsTheShellAndComOnlyWhenALinkOrAShortcutNeedsThem)
{
    // Under Wine they cost every start memory and time, yet serve only a
    // clicked link and a made shortcut, which load them from the system
    // folder themselves. A delayed import would not do: it searches the
    // program's folder first.
    const PeFile pe = builtTrevnik();
    ASSERT_FALSE(pe.imports.empty()) << "no import was read";
    for (const char* late : {"shell32.dll", "ole32.dll", "oleaut32.dll"})
        EXPECT_EQ(std::find(pe.imports.begin(), pe.imports.end(), late), pe.imports.end())
            << late << " is imported; it is to be loaded only when a link or a shortcut needs it";
}

TEST(ImportTableTest, trevnikIsAWindowedProgramForX64)
{
    const PeFile pe = builtTrevnik();
    EXPECT_EQ(pe.subsystem, kSubsystemWindowsGui) << "not a GUI-subsystem program: a console would open";
    EXPECT_EQ(pe.machine, kMachineAmd64);
}

}  // namespace
}  // namespace trevnik
