// What the x86-64 decoder (decoder.s, which each system's unpacker includes
// in its instructions) takes from the packed format: the constants it spells
// out, held here to viewer/image_packing.h, and the one table it reads, the
// filter's opcodes, which each unpacker defines for its system's code.
#pragma once
#include <stddef.h>

#include "viewer/image_packing.h"

static_assert(packing::IsMatch == 0 && packing::IsRepeat == 8 && packing::Offsets == 9 && packing::Lengths == 57 &&
              packing::Literals == 256 && packing::LiteralContext(packing::Machine::X86_64, 0, 255) + 256 == 2304 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0, 8) + 256 == 4352 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0x0F) == 17 * 256 && packing::ModelSize == 4608 &&
              packing::ProbabilityBits == 11 &&
              packing::ProbabilityOne / 2 == 1024 && packing::AdaptShift == 4 && packing::FreshAdaptShift == 2 &&
              packing::TargetOfZero == 2033 && packing::TopValue == 0x1000000);
static_assert(offsetof(packing::StreamHeader, entry) == 0 && offsetof(packing::StreamHeader, output) == 4 &&
              offsetof(packing::StreamHeader, size) == 8 && offsetof(packing::StreamHeader, model) == 12 &&
              sizeof(packing::StreamHeader) == 16);

// The opcodes of the operands relative to the next instruction, as the
// bit string that the filter's bit test reads.
extern "C" const packing::OpcodeBits UnpackOperands;
