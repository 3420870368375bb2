// The libraries that modules loaded on first use hold must stay out of the program's own
// link: one stray NEEDED entry maps them (and all they bring) into every launch.
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The DT_NEEDED names of a 64-bit ELF file, read through its section headers.
std::vector<std::string> neededOf(const std::string& path, std::string& error)
{
    // Read in one go: a build with debug information is hundreds of megabytes.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(file ? std::size_t(file.tellg()) : 0);
    file.seekg(0);
    file.read(bytes.data(), std::streamsize(bytes.size()));
    if (!file)
        bytes.clear();
    if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0
        || bytes[EI_CLASS] != ELFCLASS64) {
        error = "not a 64-bit ELF file";
        return {};
    }
    const auto at = [&](auto& value, std::size_t offset) {
        if (offset + sizeof(value) > bytes.size())
            return false;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return true;
    };
    Elf64_Ehdr header;
    at(header, 0);
    const auto section = [&](std::size_t index, Elf64_Shdr& out) {
        return at(out, header.e_shoff + index * header.e_shentsize);
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr dynamic;
        Elf64_Shdr strings;
        if (!section(i, dynamic) || dynamic.sh_type != SHT_DYNAMIC)
            continue;
        if (!section(dynamic.sh_link, strings)) {
            error = "the dynamic section's strings are missing";
            return {};
        }
        std::vector<std::string> needed;
        for (std::size_t offset = dynamic.sh_offset; offset + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
             offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!at(entry, offset) || entry.d_tag == DT_NULL)
                break;
            const std::size_t name = strings.sh_offset + entry.d_un.d_val;
            if (entry.d_tag == DT_NEEDED && name < bytes.size())
                needed.emplace_back(bytes.data() + name, strnlen(bytes.data() + name, bytes.size() - name));
        }
        return needed;
    }
    error = "no dynamic section";
    return {};
}

struct ModuleLibraries {
    const char* module;
    std::vector<const char*> prefixes;
};

} // namespace

TEST(LinkedLibraries, TheProgramLinksNoLibraryOfAModuleLoadedOnFirstUse)
{
    std::string error;
    const std::vector<std::string> needed = neededOf(QUILLMERE_BINARY, error);
    ASSERT_TRUE(error.empty()) << QUILLMERE_BINARY << ": " << error;
    // A library's name up to its version: "libecal-2.0.so.2" starts with "libecal".
    const std::vector<ModuleLibraries> modules = {
        {"quillmere-video", {"libavcodec", "libavformat", "libavutil", "libswscale"}},
        {"quillmere-recognizer",
         {"libpocketsphinx", "libsphinxbase", "libblas", "liblapack", "libgfortran", "libquadmath"}},
        {"quillmere-speech", {"libspeechd"}},
        {"quillmere-keyring", {"libqt6keychain", "libsecret"}},
        {"quillmere-media", {"libQt6Multimedia", "libgstreamer", "libgstapp", "libgstvideo", "libgstaudio"}},
        {"quillmere-calendar",
         {"libecal", "libedataserver", "libical-glib", "libcamel", "libsoup", "libxml2", "libjson-glib"}},
        {"quillmere-ical", {"libical.so"}},
    };
    for (const ModuleLibraries& row : modules) {
        for (const char* prefix : row.prefixes) {
            for (const std::string& name : needed)
                EXPECT_NE(name.rfind(prefix, 0), 0u) << name << " belongs to the module " << row.module;
        }
    }
    // Qt Widgets is not used at all: the status item and its menu are our own.
    for (const std::string& name : needed)
        EXPECT_NE(name.rfind("libQt6Widgets", 0), 0u) << name << " is linked";
    // The reading itself works: Qt is always there.
    EXPECT_TRUE(
        std::any_of(needed.begin(), needed.end(), [](const std::string& n) { return n.rfind("libQt6Core", 0) == 0; }));
}
