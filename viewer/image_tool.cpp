// Build-time tool: turns the linked Viewer into the image that the Converter
// embeds, and holds the image to its size limit.
//
//   viewer_image_tool PROGRAM MAP UNPACKER LIMIT IMAGE SOURCE [GROUP=file,file...]...
//
// The image is a self-expanding ELF: its headers, the unpacker, and the
// program's loadable bytes packed (image_packing.h). Its one segment maps the
// image's bytes and, as zeroed memory behind them, the program's place, where
// the unpacker expands the program before it jumps to the program's entry.
// Symbols, section headers and their names are left behind, so the image is
// stripped by construction. The tool refuses an ELF that would not run on its
// own (an interpreter, dynamic linking, thread-local storage) or whose static
// constructors would never run (the Viewer's own start code calls none), and
// proves that the packed bytes unpack. It prints the image's size and the
// share of every group of sources, taken from the map of a link of the same
// objects without link-time optimisation (in the column "plain"), and in
// proportion of the packed program; it fails when the image exceeds LIMIT
// bytes. SOURCE receives the image as a C++ constant.
#include <elf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/image_packing.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "viewer image: %s\n", message.c_str());
    std::exit(1);
}

struct Group {
    std::string name;
    std::vector<std::string> files;  // source file names, e.g. heap.cpp
    unsigned long bytes = 0;
};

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
            if (name == base && (f.find('/') == std::string::npos || dir.substr(dir.find_last_of('/') + 1) == parent))
                return &g;
        }
    return groups.empty() ? nullptr : &groups.back();
}

// Adds the size of every input section that lands in the image's file bytes
// (everything but .bss) to its group; gives the bytes that no object claims
// (alignment fill).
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
            inFileBytes = name != ".bss" && name != ".tbss" && name.rfind(".comment", 0) != 0 &&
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

// The packer: the encoder of the decoder in image_packing.h.
class Encoder {
  public:
    Encoder() {
        for (uint16_t& p : model_) p = packing::ProbabilityOne / 2;
    }

    void Bit(unsigned index, unsigned bit) {
        ++counts_[index][bit];
        uint16_t& p = model_[index];
        uint32_t bound = (range_ >> packing::ProbabilityBits) * p;
        if (!bit) {
            range_ = bound;
            p = (uint16_t)(p + ((packing::ProbabilityOne - p) >> packing::AdaptShift));
        } else {
            low_ += bound;
            range_ -= bound;
            p = (uint16_t)(p - (p >> packing::AdaptShift));
        }
        while (range_ < packing::TopValue) {
            range_ <<= 8;
            ShiftLow();
        }
    }

    void Number(unsigned index, unsigned n) {
        int top = 31 - __builtin_clz(n);
        if (top >= (int)packing::NumberPositions) Fail("number too large to pack");
        for (int i = top - 1; i >= 0; --i) {
            Bit(index, 1);
            Bit(index + 1, (n >> i) & 1);
            index += 2;
        }
        Bit(index, 0);
    }

    std::vector<unsigned char> Finish() {
        for (int i = 0; i < 5; ++i) ShiftLow();
        // The first byte is always 0; the decoder starts behind it.
        return std::vector<unsigned char>(out_.begin() + 1, out_.end());
    }

    // What the coding of this pass has seen, as the prices of the next.
    const unsigned (*Counts() const)[2] { return counts_; }

  private:
    void ShiftLow() {
        if ((uint32_t)low_ < 0xFF000000u || (low_ >> 32) != 0) {
            unsigned char carry = (unsigned char)(low_ >> 32);
            unsigned char pending = cache_;
            do {
                out_.push_back((unsigned char)(pending + carry));
                pending = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = (unsigned char)(low_ >> 24);
        }
        ++cacheSize_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    uint16_t model_[packing::ModelSize];
    unsigned counts_[packing::ModelSize][2] = {};
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    unsigned char cache_ = 0;
    uint64_t cacheSize_ = 1;
    std::vector<unsigned char> out_;
};

// Prices in bits of every decision, from the counts of an earlier pass (or
// even odds before the first).
struct Prices {
    std::vector<double> bit[2];

    explicit Prices(const unsigned (*counts)[2]) {
        bit[0].resize(packing::ModelSize);
        bit[1].resize(packing::ModelSize);
        for (unsigned i = 0; i < packing::ModelSize; ++i) {
            double zeros = counts ? counts[i][0] + 0.4 : 1, ones = counts ? counts[i][1] + 0.4 : 1;
            bit[0][i] = -std::log2(zeros / (zeros + ones));
            bit[1][i] = -std::log2(ones / (zeros + ones));
        }
    }
    double Number(unsigned index, unsigned n) const {
        int top = 31 - __builtin_clz(n);
        double sum = 0;
        for (int i = top - 1; i >= 0; --i, index += 2) sum += bit[1][index] + bit[(n >> i) & 1][index + 1];
        return sum + bit[0][index];
    }
    double Literal(unsigned char previous, unsigned char value) const {
        unsigned context = packing::LiteralContext(previous), symbol = 1;
        double sum = 0;
        for (int i = 7; i >= 0; --i) {
            unsigned b = (value >> i) & 1;
            sum += bit[b][context + symbol];
            symbol = symbol * 2 + b;
        }
        return sum;
    }
};

struct Item {
    unsigned length;  // 1 for a literal
    unsigned offset;  // 0 for a literal
};

// The cheapest sequence of literals and matches by the given prices.
std::vector<Item> Parse(const std::vector<unsigned char>& data, const Prices& prices) {
    constexpr unsigned MaxCandidates = 4096, MaxLength = 1u << 16;
    size_t n = data.size();
    struct Node {
        double cost = 1e300;
        size_t from = 0;
        Item item{1, 0};
        unsigned lastOffset = 0;
        bool afterMatch = false;
    };
    std::vector<Node> node(n + 1);
    node[0].cost = 0;
    std::vector<std::vector<unsigned>> seen(65536);
    auto matchLength = [&](size_t at, size_t offset) {
        size_t l = 0;
        while (at + l < n && l < MaxLength && data[at + l] == data[at + l - offset]) ++l;
        return l;
    };
    auto relax = [&](size_t at, size_t to, double cost, Item item) {
        if (cost >= node[to].cost) return;
        node[to].cost = cost;
        node[to].from = at;
        node[to].item = item;
        node[to].lastOffset = item.offset ? item.offset : node[at].lastOffset;
        node[to].afterMatch = item.offset != 0;
    };
    for (size_t i = 0; i < n; ++i) {
        const Node& here = node[i];
        unsigned am = here.afterMatch;
        unsigned char previous = i ? data[i - 1] : 0;
        relax(i, i + 1, here.cost + prices.bit[0][packing::IsMatch + am] + prices.Literal(previous, data[i]), {1, 0});
        double matchFlag = here.cost + prices.bit[1][packing::IsMatch + am];
        if (!am && here.lastOffset && here.lastOffset <= i) {
            size_t l = matchLength(i, here.lastOffset);
            for (size_t len = 2; len <= l; ++len)
                relax(i, i + len, matchFlag + prices.bit[1][packing::IsRepeat] + prices.Number(packing::Lengths, (unsigned)len - 1),
                      {(unsigned)len, here.lastOffset});
        }
        if (i + 1 < n) {
            std::vector<unsigned>& list = seen[data[i] | data[i + 1] << 8];
            size_t best = 1;
            unsigned tried = 0;
            double explicitFlag = matchFlag + (am ? 0 : prices.bit[0][packing::IsRepeat]);
            for (auto j = list.rbegin(); j != list.rend() && tried < MaxCandidates; ++j, ++tried) {
                size_t offset = i - *j;
                size_t l = matchLength(i, offset);
                if (l <= best) continue;
                double offsetPrice = explicitFlag + prices.Number(packing::Offsets, (unsigned)offset);
                for (size_t len = best + 1; len <= l; ++len)
                    relax(i, i + len, offsetPrice + prices.Number(packing::Lengths, (unsigned)len - 1),
                          {(unsigned)len, (unsigned)offset});
                best = l;
            }
            list.push_back((unsigned)i);
        }
    }
    std::vector<Item> items;
    for (size_t at = n; at > 0; at = node[at].from) items.push_back(node[at].item);
    return std::vector<Item>(items.rbegin(), items.rend());
}

std::vector<unsigned char> Encode(const std::vector<unsigned char>& data, const std::vector<Item>& items,
                                  Encoder& encoder) {
    size_t at = 0;
    unsigned afterMatch = 0, lastOffset = 0;
    for (const Item& item : items) {
        if (!item.offset) {
            encoder.Bit(packing::IsMatch + afterMatch, 0);
            unsigned context = packing::LiteralContext(at ? data[at - 1] : 0), symbol = 1;
            for (int i = 7; i >= 0; --i) {
                unsigned b = (data[at] >> i) & 1;
                encoder.Bit(context + symbol, b);
                symbol = symbol * 2 + b;
            }
            afterMatch = 0;
        } else {
            encoder.Bit(packing::IsMatch + afterMatch, 1);
            bool repeat = !afterMatch && item.offset == lastOffset;
            if (!afterMatch) encoder.Bit(packing::IsRepeat, repeat);
            if (!repeat) encoder.Number(packing::Offsets, item.offset);
            encoder.Number(packing::Lengths, item.length - 1);
            lastOffset = item.offset;
            afterMatch = 1;
        }
        at += item.length;
    }
    return encoder.Finish();
}

// Calls with absolute targets, as the decoder expects them before it turns
// them back.
std::vector<unsigned char> AbsoluteCalls(std::vector<unsigned char> data) {
    for (size_t i = 0; i + 5 <= data.size();) {
        if (data[i++] == 0xE8) {
            uint32_t target;
            std::memcpy(&target, &data[i], 4);
            target += (uint32_t)(i + 4);
            std::memcpy(&data[i], &target, 4);
            i += 4;
        }
    }
    return data;
}

// Packs the program's bytes, a few passes each priced by the one before;
// the smallest result counts, once the decoder has given the bytes back.
std::vector<unsigned char> Pack(const std::vector<unsigned char>& program) {
    std::vector<unsigned char> data = AbsoluteCalls(program), best;
    std::vector<unsigned> counts;
    auto encoder = std::make_unique<Encoder>();
    for (int pass = 0; pass < 4; ++pass) {
        Prices prices(pass ? encoder->Counts() : nullptr);
        std::vector<Item> items = Parse(data, prices);
        encoder = std::make_unique<Encoder>();
        std::vector<unsigned char> packed = Encode(data, items, *encoder);
        if (best.empty() || packed.size() < best.size()) best = packed;
    }
    std::vector<unsigned char> check(program.size() + 1, 0);
    // The decoder reads no further than the coder wrote, whatever follows the
    // stream (in the image: the model, all ProbabilityOne / 2).
    for (int i = 0; i < 8; ++i) best.push_back(i & 1 ? packing::ProbabilityOne / 2 >> 8 : 0);
    auto decoder = std::make_unique<packing::Decoder>();
    decoder->Expand(best.data(), check.data() + 1, (uint32_t)program.size());
    best.resize(best.size() - 8);
    if (!std::equal(program.begin(), program.end(), check.begin() + 1)) Fail("the packed image does not unpack");
    return best;
}

// The value of a symbol of the executable's symbol table (0 when missing).
uint64_t SymbolValue(const std::vector<unsigned char>& elf, const std::string& wanted) {
    Elf64_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), elf.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_SYMTAB) continue;
        const char* names = (const char*)elf.data() + sections[table.sh_link].sh_offset;
        for (uint64_t at = table.sh_offset; at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, elf.data() + at, sizeof symbol);
            if (wanted == names + symbol.st_name) return symbol.st_value;
        }
    }
    return 0;
}

struct Segment {
    Elf64_Phdr header;
    std::vector<unsigned char> bytes;
};

// The executable's loadable segments, after the checks that it can run on its own.
std::vector<Segment> LoadSegments(const std::vector<unsigned char>& elf, const std::string& what, Elf64_Ehdr& header) {
    if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) Fail(what + ": not an ELF file");
    std::memcpy(&header, elf.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_machine != EM_X86_64 || header.e_type != ET_EXEC)
        Fail(what + ": not a static x86-64 executable");
    // Sections that would need start code that neither program has.
    if (header.e_shoff && header.e_shstrndx != SHN_UNDEF) {
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        std::memcpy(sections.data(), elf.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
        const char* names = (const char*)elf.data() + sections[header.e_shstrndx].sh_offset;
        for (const Elf64_Shdr& s : sections) {
            std::string name = names + s.sh_name;
            if (name == ".init_array" || name == ".fini_array" || name == ".preinit_array" || name == ".ctors" ||
                name == ".dtors" || name == ".init" || name == ".fini")
                Fail(what + ", section " + name + ": static constructors or destructors would never run");
            if (s.sh_type == SHT_DYNAMIC || name == ".interp") Fail(what + ", section " + name + ": must be static");
        }
    }
    std::vector<Segment> segments;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Segment s;
        std::memcpy(&s.header, elf.data() + header.e_phoff + i * sizeof s.header, sizeof s.header);
        const Elf64_Phdr& p = s.header;
        if (p.p_type == PT_INTERP || p.p_type == PT_DYNAMIC || p.p_type == PT_TLS)
            Fail(what + ": program header type " + std::to_string(p.p_type) + ": must be static, without TLS");
        if (p.p_type != PT_LOAD) continue;
        s.bytes.assign(elf.begin() + (long)p.p_offset, elf.begin() + (long)(p.p_offset + p.p_filesz));
        segments.push_back(s);
    }
    if (segments.empty()) Fail(what + ": nothing to load");
    return segments;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) Fail("usage: viewer_image_tool PROGRAM MAP UNPACKER LIMIT IMAGE SOURCE [GROUP=file,...]...");
    unsigned long limit = std::stoul(argv[4]);

    // The program's memory from its first loadable byte on: the segments'
    // bytes, zeros between them.
    Elf64_Ehdr programHeader;
    std::vector<Segment> program = LoadSegments(ReadAll(argv[1]), "Viewer program", programHeader);
    uint64_t low = UINT64_MAX, high = 0, top = 0;
    for (const Segment& s : program) {
        low = std::min<uint64_t>(low, s.header.p_vaddr);
        high = std::max<uint64_t>(high, s.header.p_vaddr + s.header.p_filesz);
        top = std::max<uint64_t>(top, s.header.p_vaddr + s.header.p_memsz);
    }
    std::vector<unsigned char> memory(high - low, 0);
    for (const Segment& s : program) std::copy(s.bytes.begin(), s.bytes.end(), memory.begin() + (long)(s.header.p_vaddr - low));

    // The unpacker: one segment of code and constants only, linked to follow
    // the image's headers.
    // The stream header follows at the unpacker's end (_end).
    Elf64_Ehdr unpackerHeader;
    std::vector<unsigned char> unpackerElf = ReadAll(argv[3]);
    std::vector<Segment> unpacker = LoadSegments(unpackerElf, "unpacker", unpackerHeader);
    // The ELF header, the loadable segment's header, and of the stack's
    // header only its type and flags: the kernel reads nothing else of it,
    // so its other fields are the unpacker's first bytes.
    constexpr uint64_t StackHeaderUsed = offsetof(Elf64_Phdr, p_offset);
    constexpr uint64_t HeadersSize = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + StackHeaderUsed;
    const Elf64_Phdr& code = unpacker[0].header;
    uint64_t base = code.p_vaddr - HeadersSize, end = SymbolValue(unpackerElf, "_end");
    if (unpacker.size() != 1 || code.p_memsz != code.p_filesz || (base & 0xFFF) != 0 ||
        unpackerHeader.e_entry < code.p_vaddr || unpackerHeader.e_entry >= code.p_vaddr + code.p_filesz ||
        end < code.p_vaddr + code.p_filesz || end > code.p_vaddr + code.p_filesz + 64)
        Fail("the unpacker must be one segment without writable data, linked to follow the image's headers");
    unpacker[0].bytes.resize(end - code.p_vaddr, 0);
    if (top > UINT32_MAX || programHeader.e_entry < low || programHeader.e_entry >= high)
        Fail("the program must lie below 4 GiB with its entry among its bytes");

    std::vector<unsigned char> packed = Pack(memory);

    // ELF header, the one loadable segment (image bytes, then zeroed memory
    // through the program's end), the stack's header; the unpacker, the
    // stream header and the stream.
    std::vector<unsigned char> image(HeadersSize);
    Elf64_Ehdr header = unpackerHeader;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_phnum = 2;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shentsize = 0;
    header.e_shstrndx = SHN_UNDEF;
    header.e_flags = 0;
    image.insert(image.end(), unpacker[0].bytes.begin(), unpacker[0].bytes.end());
    // The image ends in whole words, at most three bytes after the stream.
    // The unpacker's probabilities go right behind it; the decoder looks at
    // most a few bytes past the stream, which is then the model's first half,
    // all ProbabilityOne / 2.
    uint64_t imageSize = (image.size() + sizeof(packing::StreamHeader) + packed.size() + 3) / 4 * 4;
    uint64_t model = base + imageSize;
    if (model + 2 * packing::ModelSize > low) Fail("the packed image would overlap the program's place");
    packing::StreamHeader stream{(uint32_t)programHeader.e_entry, (uint32_t)low, (uint32_t)memory.size(),
                                 (uint32_t)model};
    const unsigned char* streamBytes = (const unsigned char*)&stream;
    image.insert(image.end(), streamBytes, streamBytes + sizeof stream);
    image.insert(image.end(), packed.begin(), packed.end());
    image.resize(imageSize, 0);

    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_flags = PF_R | PF_W | PF_X;
    load.p_offset = 0;
    load.p_vaddr = load.p_paddr = base;
    // The file's bytes are mapped to the next page boundary: the kernel
    // clears the rest of the last file page when the segment's memory goes
    // on past its file bytes, and for a file cut short that page is not
    // there, so the program would be killed in exec before its first
    // instruction. Past the image the mapping shows the self-listing file's
    // filler and document, which nothing reads; a file cut short leaves the
    // pages behind its end unreadable, which the unpacker looks for first.
    load.p_filesz = (imageSize + 0xFFF) & ~(uint64_t)0xFFF;
    load.p_memsz = std::max<uint64_t>(top - base, load.p_filesz);
    load.p_align = 0x1000;
    Elf64_Phdr stack{};
    stack.p_type = PT_GNU_STACK;
    stack.p_flags = PF_R | PF_W;  // a stack that is not executable
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, &load, sizeof load);
    std::memcpy(image.data() + sizeof header + sizeof load, &stack, StackHeaderUsed);
    packing::BalanceImage(image.data(), image.size());
    if (packing::ImageSum(image.data(), image.size()) != 0) Fail("the image's sum does not come out 0");
    if (std::string(unpacker[0].bytes.begin(), unpacker[0].bytes.end()).find(packing::CorruptMessage) == std::string::npos)
        Fail("the unpacker lacks the message for a damaged file");

    // The share of every group, as linked and as packed (in proportion).
    std::vector<Group> groups;
    for (int i = 7; i < argc; ++i) {
        std::string argument = argv[i];
        Group g;
        g.name = argument.substr(0, argument.find('='));
        std::istringstream files(argument.substr(argument.find('=') + 1));
        for (std::string f; std::getline(files, f, ',');)
            if (!f.empty()) g.files.push_back(f);
        groups.push_back(g);
    }
    std::vector<unsigned char> mapBytes = ReadAll(argv[2]);
    unsigned long fill = ShareOut(std::string(mapBytes.begin(), mapBytes.end()), groups);
    // The map is of a link without link-time optimisation: its shares, in
    // proportion, make up the packed program.
    unsigned long mapped = fill;
    for (const Group& g : groups) mapped += g.bytes;
    double ratio = (double)packed.size() / (double)(mapped ? mapped : 1);
    std::printf("Viewer image: %zu bytes of %lu (%ld to spare); program %zu bytes, packed %zu (%.1f %%)\n",
                image.size(), limit, (long)limit - (long)image.size(), memory.size(), packed.size(),
                100.0 * (double)packed.size() / (double)memory.size());
    std::printf("  %-18s %6s %7s\n", "share", "plain", "packed");
    for (const Group& g : groups)
        std::printf("  %-18s %6lu %7.0f\n", g.name.c_str(), g.bytes, (double)g.bytes * ratio);
    std::printf("  %-18s %6lu %7.0f\n", "alignment fill", fill, (double)fill * ratio);
    std::printf("  %-18s %6s %7zu\n", "unpacker, headers", "", image.size() - packed.size());
    std::fflush(stdout);
    if (image.size() > limit)
        Fail("the image has " + std::to_string(image.size()) + " bytes, more than the " + std::to_string(limit) +
             " that fit before the colour bytes");

    std::ofstream(argv[5], std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());

    std::ostringstream source;
    source << "// Generated by the build from the linked Viewer; do not edit.\n"
              "#include \"viewer/viewer_image.h\"\n\n"
              "const unsigned char ViewerImage[] = {";
    for (size_t i = 0; i < image.size(); ++i) source << (i % 16 ? " " : "\n    ") << (unsigned)image[i] << ",";
    source << "\n};\nconst unsigned ViewerImageSize = sizeof ViewerImage;\n";
    std::string text = source.str();
    // Rewritten only when it changes, so that the Converter is not relinked for nothing.
    std::vector<unsigned char> old = ReadAll(argv[6]);
    if (std::string(old.begin(), old.end()) != text) std::ofstream(argv[6], std::ios::binary) << text;
    return 0;
}
