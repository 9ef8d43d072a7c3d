// tolva-rar: lists and extracts RAR 2.x archives through the game's reader, and
// writes RAR 2.0 archives (for the download server and for tests).
//
//   tolva-rar list ARCHIVE
//   tolva-rar extract ARCHIVE NAME OUT
//   tolva-rar pack [--store] [--solid] ARCHIVE FILE...
//
// Entry names are data: extract writes only to OUT, whatever the entry is called.

#include "foundations/utils.h"
#include "library/rar.h"
#include "tools/rar/rar_writer.h"
#include "tools/tool_kit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char *const kTool = "tolva-rar";
const char *const kUsage = "usage: tolva-rar list ARCHIVE\n"
                           "       tolva-rar extract ARCHIVE NAME OUT\n"
                           "       tolva-rar pack [--store] [--solid] ARCHIVE FILE...\n"
                           "  list prints the entries of a RAR 2.x archive, extract writes one entry to OUT,\n"
                           "  pack writes a RAR 2.0 archive of the files (compressed unless --store).\n";

// Passes usageError's result straight back, so a caller reports the problem and leaves with a
// single return.
int usage(const std::string &why)
{
    return toolkit::usageError(kTool, kUsage, why);
}

// A name as printable text: control bytes and backslashes escaped.
std::string printable(const std::string &s)
{
    std::string out;
    // The bytes are taken as unsigned so that those of a multi-byte UTF-8 character, 0x80 and up,
    // compare above 0x20 and pass through unescaped; as negative values they would count as
    // control bytes.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // Room for four characters and the terminating null: a newline byte 0x0A becomes \x0a.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int listCommand(const std::string &archive)
{
    auto items = listRarEntries(archive);
    if (!items) {
        std::fprintf(stderr, "tolva-rar: %s: no RAR 2.x archive that can be listed\n", archive.c_str());
        return 1;
    }
    std::printf("%10s %10s %-8s %3s %-6s %s\n", "Size", "Packed", "CRC32", "Ver", "Method", "Name");
    // An archive with an empty list still succeeds, printing just the heading line.
    for (const ORarArchiveItem &it : *items)
        std::printf("%10u %10u %08x %3u 0x%02x   %s\n", it.unpSize, it.packSize, it.fileCRC, it.unpVer, it.method,
                    it.name ? printable(*it.name).c_str() : "(name is not UTF-8)");
    return 0;
}

int extractCommand(const std::string &archive, const std::string &name, const std::string &out)
{
    // The entry is unpacked fully into memory before OUT is touched, so a failed extraction leaves
    // an existing OUT as it was.
    auto data = extractRarFile(archive, name);
    if (!data) {
        std::fprintf(stderr, "tolva-rar: %s: no entry %s could be extracted\n", archive.c_str(), name.c_str());
        return 1;
    }
    return toolkit::writeOutput(kTool, out, *data) ? 0 : 1;
}

// Expects argc and argv to start just after the word pack, so argv[0] is the first option or the
// archive.
int packCommand(int argc, char **argv)
{
    RarWriterOptions opt;
    int i = 0;
    // Options end at the first argument without a leading dash, which is the archive; anything
    // after it is a file, even if it begins with a dash.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (std::strcmp(argv[i], "--store") == 0)
            opt.store = true;
        else if (std::strcmp(argv[i], "--solid") == 0)
            opt.solid = true;
        else
            return usage(std::string("unknown option ") + argv[i]);
    }
    // Counts what the options left over: for "--solid a.rar x.bin" argc is 3 and i is 1, leaving
    // exactly the two required.
    if (argc - i < 2)
        return usage("pack needs an archive and at least one file");
    const std::string archive = argv[i++];
    std::vector<RarWriterEntry> entries;
    for (; i < argc; ++i) {
        const std::string path = argv[i];
        RarWriterEntry e;
        struct stat st {};
        // One unreadable input ends the command before the archive is written.
        if (!toolkit::readInput(kTool, path, e.data) || ::stat(path.c_str(), &st) != 0)
            return 1;
        // Keeps just the last path component: "dir/a.bin" is stored as "a.bin".
        const size_t slash = path.find_last_of('/');
        e.name = slash == std::string::npos ? path : path.substr(slash + 1);
        e.fileTime = rarDosTime(st.st_mtime);
        e.fileAttr = static_cast<uint32_t>(st.st_mode);
        entries.push_back(std::move(e));
    }
    // writeRar20Archive throws for a name or entry that is too large. It runs before writeOutput
    // is entered, so nothing is written then.
    try {
        return toolkit::writeOutput(kTool, archive, writeRar20Archive(entries, opt)) ? 0 : 1;
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "tolva-rar: %s\n", ex.what());
        return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    return toolkit::runTool(kTool, kUsage, argc, argv, [&] {
        if (argc < 2)
            return usage("no command given");
        const std::string cmd = argv[1];
        // argc includes the program name and the command, hence 3 for one operand.
        if (cmd == "list" && argc == 3)
            return listCommand(argv[2]);
        if (cmd == "extract" && argc == 5)
            return extractCommand(argv[2], argv[3], argv[4]);
        if (cmd == "pack")
            return packCommand(argc - 2, argv + 2);
        // Reached by these two commands when their argument count did not match above; pack checks
        // its own.
        if (cmd == "list" || cmd == "extract")
            return usage("wrong number of arguments for " + cmd);
        return usage("unknown command " + cmd);
    });
}
