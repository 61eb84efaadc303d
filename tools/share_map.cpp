#include "tools/share_map.h"

#include <sstream>

namespace {

// The group of an object file named in the map: the group that lists its
// source file; the last group takes every object that no group lists.
Group* GroupOf(std::vector<Group>& groups, const std::string& object) {
    std::string base = object.substr(object.find_last_of('/') + 1);
    if (base.size() > 2 && base.compare(base.size() - 2, 2, ".o") == 0) base.resize(base.size() - 2);
    std::string parent = object.substr(0, object.find_last_of('/'));
    parent = parent.substr(parent.find_last_of('/') + 1);
    for (Group& g : groups)
        for (const std::string& f : g.files) {
            std::string dir = f.substr(0, f.find_last_of('/'));
            std::string name = f.substr(f.find_last_of('/') + 1);
            // An entry without a slash matches by name alone; otherwise the last directory must
            // agree too: viewer/aarch64/start.cpp takes out/aarch64/start.cpp.o, but not
            // out/other/start.cpp.o.
            if (name == base && (f.find('/') == std::string::npos || dir.substr(dir.find_last_of('/') + 1) == parent))
                return &g;
        }
    return groups.empty() ? nullptr : &groups.back();
}

}  // namespace

Group ParseGroup(const std::string& argument) {
    Group g;
    g.name = argument.substr(0, argument.find('='));
    // Without a '=', npos + 1 wraps to 0, so the whole argument serves as both name and file list.
    std::istringstream files(argument.substr(argument.find('=') + 1));
    for (std::string f; std::getline(files, f, ',');)
        if (!f.empty()) g.files.push_back(f);
    return g;
}

unsigned long ShareOut(const std::string& mapText, std::vector<Group>& groups) {
    std::istringstream in(mapText);
    std::string line, pending;
    bool inMap = false, inFileBytes = false;
    unsigned long fill = 0;
    while (std::getline(in, line)) {
        if (!inMap) {
            inMap = line.rfind("Linker script and memory map", 0) == 0;
            continue;
        }
        if (line.empty()) continue;
        if (line[0] == '.') {  // an output section
            std::string name = line.substr(0, line.find_first_of(" \t"));
            // A Windows image's .idata holds the import table and the
            // unpacker, which stay outside the packed program.
            inFileBytes = name.rfind(".bss", 0) != 0 && name != ".tbss" && name != ".idata" && name.rfind(".comment", 0) != 0 &&
                          name.rfind(".debug", 0) != 0 && name != ".symtab" && name != ".strtab" &&
                          name != ".shstrtab" && name.rfind(".note.GNU-stack", 0) != 0;
            continue;
        }
        if (!inFileBytes || line[0] != ' ') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "*fill*") {
            std::string address, size;
            words >> address >> size;
            fill += std::stoul(size, nullptr, 16);
            continue;
        }
        if (first[0] == '.' || first == "COMMON") {
            std::string address, size, object;
            if (!(words >> address)) {  // the name stood alone; the rest follows on the next line
                pending = first;
                continue;
            }
            if (!(words >> size >> object)) continue;
            if (address.rfind("0x", 0) != 0 || size.rfind("0x", 0) != 0) continue;
            if (Group* g = GroupOf(groups, object)) g->bytes += std::stoul(size, nullptr, 16);
            pending.clear();
            continue;
        }
        if (!pending.empty() && first.rfind("0x", 0) == 0) {
            std::string size, object;
            if (words >> size >> object && size.rfind("0x", 0) == 0)
                if (Group* g = GroupOf(groups, object)) g->bytes += std::stoul(size, nullptr, 16);
            pending.clear();
        }
    }
    return fill;
}
