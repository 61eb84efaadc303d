/*
 * Hands out blocks from one arena that HeapStart is given. Free pieces carry their own list
 * headers, while blocks in use carry none, so the caller must remember each block's size for
 * HeapRelease. The list stays in address order and neighbours are joined on release, which the
 * merging and HeapTop rely on.
 */
#include "platform/core/heap.h"
#include "platform/core/exit_path.h"

namespace {
// A free piece of the arena; the list is kept in address order.
struct FreePiece {
    uint32_t size;
    FreePiece* next;
};
// Every block and piece is a multiple of this, so what is left after a split has room for a
// FreePiece header.
constexpr uint32_t Grain = 16;

uint8_t* origin = nullptr;
uint32_t arenaSize = 0;
FreePiece* freeList = nullptr;

// 20 becomes 35 & ~15 = 32; a request for 0 still takes 16, so each block has room for a header
// when it is released.
uint32_t Rounded(uint32_t size) { return size == 0 ? Grain : (size + Grain - 1) & ~(Grain - 1); }
}  // namespace

void HeapStart(void* arena, uint32_t size) {
    uintptr_t start = ((uintptr_t)arena + Grain - 1) & ~(uintptr_t)(Grain - 1);
    // The bytes skipped for alignment come off the size: an arena of 100 bytes at 0x1005 starts at
    // 0x1010, loses 11 and keeps 89, cut to 80. At least one grain must remain for the first
    // header.
    size -= (uint32_t)(start - (uintptr_t)arena);
    origin = (uint8_t*)start;
    arenaSize = size & ~(Grain - 1);
    freeList = (FreePiece*)origin;
    freeList->size = arenaSize;
    freeList->next = nullptr;
}

// First fit: takes the front of the first piece that is large enough. From a free piece of 112, a
// request for 20 takes 32 and leaves 80. The block's contents are not cleared, and a failed search
// ends the program instead of returning null.
void* HeapGet(uint32_t size) {
    size = Rounded(size);
    for (FreePiece** link = &freeList; *link; link = &(*link)->next) {
        FreePiece* p = *link;
        if (p->size < size) continue;
        if (p->size == size) {
            *link = p->next;
        } else {
            FreePiece* rest = (FreePiece*)((uint8_t*)p + size);
            rest->size = p->size - size;
            rest->next = p->next;
            *link = rest;
        }
        return p;
    }
    HeapOverflowFault();
}

// Apart from its one caller in the Viewer (the search prompt): the packed
// images are smaller so.
__attribute__((noinline)) void HeapRelease(void* block, uint32_t size) {
    // The size must round to the same value as in HeapGet; a wrong one would corrupt the list, as
    // nothing in the block can check it.
    if (!block) return;
    size = Rounded(size);
    FreePiece* piece = (FreePiece*)block;
    FreePiece** link = &freeList;
    while (*link && *link < piece) link = &(*link)->next;
    piece->size = size;
    piece->next = *link;
    *link = piece;
    // Joined with the following piece first, so that the join below passes the combined size on to
    // the preceding piece.
    if (piece->next && (uint8_t*)piece + piece->size == (uint8_t*)piece->next) {
        piece->size += piece->next->size;
        piece->next = piece->next->next;
    }
    if (link != &freeList) {
        // Here link is the next field inside the preceding piece, so subtracting the field's
        // offset gives that piece's start. The list head lies in no piece, hence the test above.
        FreePiece* before = (FreePiece*)((uint8_t*)link - __builtin_offsetof(FreePiece, next));
        if ((uint8_t*)before + before->size == (uint8_t*)piece) {
            before->size += piece->size;
            before->next = piece->next;
        }
    }
}

uint32_t HeapFreeTotal() {
    uint32_t total = 0;
    for (FreePiece* p = freeList; p; p = p->next) total += p->size;
    return total;
}

// All pieces are multiples of the grain, so a single HeapGet of this size succeeds unless the
// result is 0.
uint32_t HeapLargestFree() {
    uint32_t largest = 0;
    for (FreePiece* p = freeList; p; p = p->next)
        if (p->size > largest) largest = p->size;
    return largest;
}

uintptr_t HeapOrigin() { return (uintptr_t)origin; }

uintptr_t HeapTop() {
    // The free piece that reaches the arena's end starts where the used part ends.
    uint8_t* end = origin + arenaSize;
    for (FreePiece* p = freeList; p; p = p->next)
        if ((uint8_t*)p + p->size == end) return (uintptr_t)p;
    // No free piece touches the end, so the used part reaches all the way up.
    return (uintptr_t)end;
}
