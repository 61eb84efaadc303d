// What the x86-64 decoder (decoder.s, which each system's unpacker includes
// in its instructions) takes from the packed format: the constants it spells
// out, held here to viewer/image_packing.h, the one table it reads, the
// filter's opcodes, which each unpacker defines for its system's code, and
// the fields of its instructions that the image tools write.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "viewer/image_packing.h"

static_assert(packing::IsMatch == 0 && packing::IsRepeat == 8 && packing::Offsets == 9 && packing::Lengths == 57 &&
              packing::Literals == 256 && packing::LiteralContext(packing::Machine::X86_64, 0, 0xE0) + 256 == 2304 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0, 8) + 256 == 4352 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0, 12) == 20 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x0F) == 21 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x8D) == 22 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x66) == 23 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x24) == 24 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0xFF) == 25 * 256 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x89) == 26 * 256 &&
              packing::ModelWords(packing::Machine::X86_64) == 6912 && packing::ProbabilityBits == 11 &&
              packing::ProbabilityOne / 2 == 1024 && packing::AdaptShift == 4 && packing::FreshAdaptShift == 2 &&
              packing::TargetOfZero == 2033 && packing::TopValue == 0x1000000);

// In place of the stream header of the other machines, the x86-64
// unpackers take its values as the 32-bit constants of their instructions,
// each beginning at its symbol, in this order: the image's end (where the
// model begins; in each system's unpacker), the program's entry, the place
// of its first byte, the end of its bytes and the stream's first byte, right
// behind the unpacker's bytes (in the decoder). The image tools write them
// in; each is below 2 GiB, as push takes its constant with the sign.
inline constexpr const char* DecoderFieldNames[] = {"UnpackModelField", "UnpackEntryField", "UnpackOutputField",
                                                    "UnpackEndField", "UnpackStreamField"};
inline constexpr unsigned DecoderFieldCount = sizeof DecoderFieldNames / sizeof *DecoderFieldNames;
struct DecoderFields {
    uint32_t model, entry, output, end, stream;
};
// Writes the fields into the unpacker's bytes (code, from the address
// codeAddress on), given each field's address in the order of the names;
// false when one lies outside the bytes or a value is not below 2 GiB.
inline bool WriteDecoderFields(unsigned char* code, uint64_t codeAddress, uint64_t codeSize,
                               const uint64_t (&addresses)[DecoderFieldCount], const DecoderFields& fields) {
    const uint32_t values[DecoderFieldCount] = {fields.model, fields.entry, fields.output, fields.end, fields.stream};
    for (unsigned i = 0; i < DecoderFieldCount; ++i) {
        if (addresses[i] < codeAddress || addresses[i] + 4 > codeAddress + codeSize || values[i] >= 0x80000000u)
            return false;
        __builtin_memcpy(code + (addresses[i] - codeAddress), &values[i], 4);
    }
    return true;
}

// The opcodes of the operands relative to the next instruction, as the
// bit string that the filter's bit test reads.
extern "C" const packing::OpcodeBits UnpackOperands;
