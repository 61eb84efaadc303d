#include "tools/packer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tools/tool_failure.h"
#include "viewer/image_packing.h"

namespace {

// What the coder's adaptive probabilities were at each byte of the
// program in a pass, for the prices of the next: the flags' and numbers'
// probabilities (all below the literal trees) and the price of the byte as
// a literal, at the moment the item that holds the byte was coded.
struct LocalModel {
    std::vector<uint16_t> probabilities;  // Literals per byte
    std::vector<double> literalBits;      // one per byte
};

// The packer: the encoder of the decoder in image_packing.h.
class Encoder {
  public:
    Encoder() {
        // Even odds for every decision, the state the decoder's model starts from too; from there
        // both adapt bit by bit.
        for (uint16_t& p : model_) p = packing::ProbabilityOne / 2;
    }

    // Codes one decision. model_[index] is the probability of a 0, which gets the lower part of
    // the range up to bound; a 1 gets the rest. The probability then moves towards the bit just
    // coded by a fraction of the remaining distance, so frequent outcomes become cheap.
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
        // Keeps the range wide enough for the next split to be precise, handing a byte of low_ to
        // ShiftLow for every 8 bits of scaling.
        while (range_ < packing::TopValue) {
            range_ <<= 8;
            ShiftLow();
        }
    }

    void Offset(packing::Machine machine, unsigned offset) {
        Number(packing::Offsets, packing::OffsetNumber(machine, offset));
        if (machine == packing::Machine::Aarch64) {
            // The two low bits are coded apart from the number, the second one in a context chosen
            // by the first. Offset 6 codes 1 at OffsetLowBits, then 0 at OffsetLowBits + 2.
            unsigned high = (offset >> 1) & 1;
            Bit(packing::OffsetLowBits, high);
            Bit(packing::OffsetLowBits + 1 + high, offset & 1);
        }
    }

    // Codes n, at least 1, as its bits below the leading one, each after a flag 1, with a flag 0
    // at the end. 5 (binary 101) becomes 1 0, 1 1, 0, and 1 is a single 0. Every bit position has
    // its own pair of contexts.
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
        // Five shifts push out the held byte and the four bytes still in low_.
        for (int i = 0; i < 5; ++i) ShiftLow();
        // The first byte is always 0; the decoder starts behind it.
        return std::vector<unsigned char>(out_.begin() + 1, out_.end());
    }

    // What the coding of this pass has seen, as the prices of the next.
    const unsigned (*Counts() const)[2] { return counts_; }

    // The model as it stands, for the byte at `at` (LocalModel): the
    // probabilities below the literal trees, and the bits that the byte
    // would take as a literal in its context.
    void Record(LocalModel& local, size_t at, unsigned context, unsigned char value) const {
        std::copy(model_, model_ + packing::Literals, local.probabilities.begin() + (long)(at * packing::Literals));
        unsigned symbol = 1;
        double bits = 0;
        for (int i = 7; i >= 0; --i) {
            unsigned b = (value >> i) & 1;
            double p = model_[context + symbol] / (double)packing::ProbabilityOne;
            bits -= std::log2(b ? 1 - p : p);
            symbol = symbol * 2 + b;
        }
        local.literalBits[at] = bits;
    }

  private:
    // Moves the top byte of low_ towards the output. A later addition may still carry into bytes
    // already shifted out, so a byte is held in cache_ and the 0xFF bytes behind it are only
    // counted. With 0x12 held and two 0xFF behind it, a carry writes 0x13 0x00 0x00, no carry 0x12
    // 0xFF 0xFF.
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
    // Wider than 32 bits because bit 32 holds the carry.
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    unsigned char cache_ = 0;
    // Counts the byte in cache_ and the 0xFF bytes waiting behind it.
    uint64_t cacheSize_ = 1;
    std::vector<unsigned char> out_;
};

// Prices in bits of every decision at a byte of the program: from the
// counts of an earlier pass (or even odds before the first), blended with
// what the adaptive model gave at that byte in the pass before. The model
// adapts fast (a sixteenth per decision), so the odds of a stretch of the
// program differ from those of the whole; the counts alone misprice them.
// Measured blends of the local price: 0.4 of it packed best on all four
// images (x86-64 26 bytes smaller, Windows 31, aarch64 52, DOS 41); the
// local price alone made x86-64 200 bytes larger.
constexpr double LocalShare = 0.4;
struct Prices {
    std::vector<double> bit[2];
    const LocalModel* local;

    Prices(const unsigned (*counts)[2], const LocalModel* localModel) : local(localModel) {
        bit[0].resize(packing::ModelSize);
        bit[1].resize(packing::ModelSize);
        for (unsigned i = 0; i < packing::ModelSize; ++i) {
            double zeros = counts ? counts[i][0] + 2 : 1, ones = counts ? counts[i][1] + 2 : 1;
            bit[0][i] = -std::log2(zeros / (zeros + ones));
            bit[1][i] = -std::log2(ones / (zeros + ones));
        }
    }
    double Bit(size_t at, unsigned index, unsigned b) const {
        if (!local || index >= packing::Literals) return bit[b][index];
        double p = local->probabilities[at * packing::Literals + index] / (double)packing::ProbabilityOne;
        return (1 - LocalShare) * bit[b][index] + LocalShare * -std::log2(b ? 1 - p : p);
    }
    double Offset(packing::Machine machine, size_t at, unsigned offset) const {
        double sum = Number(at, packing::Offsets, packing::OffsetNumber(machine, offset));
        if (machine == packing::Machine::Aarch64) {
            unsigned high = (offset >> 1) & 1;
            sum += Bit(at, packing::OffsetLowBits, high) + Bit(at, packing::OffsetLowBits + 1 + high, offset & 1);
        }
        return sum;
    }
    double Number(size_t at, unsigned index, unsigned n) const {
        int top = 31 - __builtin_clz(n);
        double sum = 0;
        for (int i = top - 1; i >= 0; --i, index += 2) sum += Bit(at, index, 1) + Bit(at, index + 1, (n >> i) & 1);
        return sum + Bit(at, index, 0);
    }
    double Literal(size_t at, unsigned context, unsigned char value) const {
        unsigned symbol = 1;
        double sum = 0;
        for (int i = 7; i >= 0; --i) {
            unsigned b = (value >> i) & 1;
            sum += bit[b][context + symbol];
            symbol = symbol * 2 + b;
        }
        return local ? (1 - LocalShare) * sum + LocalShare * local->literalBits[at] : sum;
    }
};

struct Item {
    unsigned length;  // 1 for a literal
    unsigned offset;  // 0 for a literal
};

// The place of every byte in a field of the filter, as the decoder's scan
// finds it (all 0 but on x86-64).
std::vector<unsigned char> FieldPlaces(packing::Machine machine, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> fields(data.size(), 0);
    if (!packing::IsX86(machine)) return fields;
    packing::FieldScan scan;
    scan.opcodes = &packing::OperandOpcodes(machine);
    for (size_t i = 0; i < data.size(); ++i) fields[i] = (unsigned char)scan.Field(data.data(), (uint32_t)i, (uint32_t)data.size());
    return fields;
}

// The cheapest sequence of literals and matches by the given prices.
std::vector<Item> Parse(packing::Machine machine, const std::vector<unsigned char>& data,
                        const std::vector<unsigned char>& fields, const Prices& prices) {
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
        unsigned isMatch = packing::MatchContext(machine, (uint32_t)i, am);
        relax(i, i + 1,
              here.cost + prices.Bit(i, isMatch, 0) +
                  prices.Literal(i, packing::LiteralContext(machine, (uint32_t)i, previous, fields[i]), data[i]),
              {1, 0});
        double matchFlag = here.cost + prices.Bit(i, isMatch, 1);
        if (!am && here.lastOffset && here.lastOffset <= i) {
            size_t l = matchLength(i, here.lastOffset);
            for (size_t len = 2; len <= l; ++len)
                relax(i, i + len, matchFlag + prices.Bit(i, packing::IsRepeat, 1) + prices.Number(i, packing::LengthContext(machine, (uint32_t)i), (unsigned)len - 1),
                      {(unsigned)len, here.lastOffset});
        }
        if (i + 1 < n) {
            std::vector<unsigned>& list = seen[data[i] | data[i + 1] << 8];
            size_t best = 1;
            unsigned tried = 0;
            double explicitFlag = matchFlag + (am ? 0 : prices.Bit(i, packing::IsRepeat, 0));
            for (auto j = list.rbegin(); j != list.rend() && tried < MaxCandidates; ++j, ++tried) {
                size_t offset = i - *j;
                size_t l = matchLength(i, offset);
                if (l <= best) continue;
                double offsetPrice = explicitFlag + prices.Offset(machine, i, (unsigned)offset);
                for (size_t len = best + 1; len <= l; ++len)
                    relax(i, i + len, offsetPrice + prices.Number(i, packing::LengthContext(machine, (uint32_t)i), (unsigned)len - 1),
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

std::vector<unsigned char> Encode(packing::Machine machine, const std::vector<unsigned char>& data,
                                  const std::vector<unsigned char>& fields, const std::vector<Item>& items,
                                  Encoder& encoder, LocalModel& local) {
    size_t at = 0;
    unsigned afterMatch = 0, lastOffset = 0;
    for (const Item& item : items) {
        for (size_t q = at; q < at + item.length; ++q)
            encoder.Record(local, q, packing::LiteralContext(machine, (uint32_t)q, q ? data[q - 1] : 0, fields[q]), data[q]);
        unsigned isMatch = packing::MatchContext(machine, (uint32_t)at, afterMatch);
        if (!item.offset) {
            encoder.Bit(isMatch, 0);
            unsigned context = packing::LiteralContext(machine, (uint32_t)at, at ? data[at - 1] : 0, fields[at]),
                     symbol = 1;
            for (int i = 7; i >= 0; --i) {
                unsigned b = (data[at] >> i) & 1;
                encoder.Bit(context + symbol, b);
                symbol = symbol * 2 + b;
            }
            afterMatch = 0;
        } else {
            encoder.Bit(isMatch, 1);
            bool repeat = !afterMatch && item.offset == lastOffset;
            if (!afterMatch) encoder.Bit(packing::IsRepeat, repeat);
            if (!repeat) encoder.Offset(machine, item.offset);
            encoder.Number(packing::LengthContext(machine, (uint32_t)at), item.length - 1);
            lastOffset = item.offset;
            afterMatch = 1;
        }
        at += item.length;
    }
    return encoder.Finish();
}

}  // namespace

// The parse and its prices settle slowly on aarch64's code: 4 passes left
// the image 124 bytes larger than 16, more than 16 gave nothing (x86-64: 8
// bytes). The counts are smoothed by 2 in each direction, which was best
// among 0.1 to 8 on both.
constexpr int Passes = 16;

// Packs the program's bytes, passes each priced by the one before;
// the smallest result counts, once the decoder has given the bytes back.
std::vector<unsigned char> Pack(packing::Machine machine, const std::vector<unsigned char>& program) {
    std::vector<unsigned char> data = program, best;
    packing::Filter(machine, data.data(), (uint32_t)data.size(), true);
    std::vector<unsigned char> fields = FieldPlaces(machine, data);
    auto encoder = std::make_unique<Encoder>();
    LocalModel local{std::vector<uint16_t>(data.size() * packing::Literals), std::vector<double>(data.size())}, next = local;
    for (int pass = 0; pass < Passes; ++pass) {
        Prices prices(pass ? encoder->Counts() : nullptr, pass ? &local : nullptr);
        std::vector<Item> items = Parse(machine, data, fields, prices);
        encoder = std::make_unique<Encoder>();
        std::vector<unsigned char> packed = Encode(machine, data, fields, items, *encoder, next);
        std::swap(local, next);
        if (best.empty() || packed.size() < best.size()) best = packed;
    }
    std::vector<unsigned char> check(program.size() + 1, 0);
    // The decoder reads no further than the coder wrote, whatever follows the
    // stream (in the image: the model, all ProbabilityOne / 2).
    for (int i = 0; i < 8; ++i) best.push_back(i & 1 ? packing::ProbabilityOne / 2 >> 8 : 0);
    auto decoder = std::make_unique<packing::Decoder>();
    decoder->Expand(machine, best.data(), check.data() + 1, (uint32_t)program.size());
    best.resize(best.size() - 8);
    if (!std::equal(program.begin(), program.end(), check.begin() + 1)) Fail("the packed image does not unpack");
    return best;
}
